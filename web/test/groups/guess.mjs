// Guess first: after a command that changes the list, the picture waits
// for a guess, then draws the result and says what the guess got right.
import { enter, until } from "../harness.mjs";
import { pictureOf } from "../drawn.mjs";

export default async function guess(t) {
  await t.check("guess.right-and-wrong", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await page.check("#guess");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e 1");
    const asked = await page.evaluate(() => ({
      form: !document.getElementById("guessing").hidden,
      question: document.getElementById("guess-question").textContent,
      count: document.querySelector("#picture svg").dataset.count,
    }));
    if (
      !asked.form ||
      !asked.question.startsWith("What will the list hold after e 1?") ||
      asked.count !== "0"
    ) {
      faults.push(
        `after e 1 the picture should wait for a guess, showing the list before it: ${JSON.stringify(asked)}`
      );
    }
    // The program runs on meanwhile, and takes what is typed.
    if (!(await page.evaluate(() => window.run.waiting)))
      faults.push("the program should not wait for the guess");
    await enter(page, "t");
    await until(
      page,
      () => document.querySelector(".xterm-rows").textContent.includes("Element 1"),
      null,
      "while the guess waits, t should list the node"
    );
    await page.fill("#guess-values", "1");
    await page.fill("#guess-cursor", "1");
    await page.click("#guess-show");
    let shown = await pictureOf(page);
    if (shown.said !== "Right: the list holds 1. The cursor's node is 1: right." || shown.count !== 1) {
      faults.push(
        `a right guess should be told so, and the list drawn: "${shown.said}", ${shown.count} nodes`
      );
    }
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e 2");
    await page.fill("#guess-values", "2, 1");
    await page.fill("#guess-cursor", "1");
    await page.click("#guess-show");
    shown = await pictureOf(page);
    const told =
      "The list holds 1, 2. Node 1 holds 1, not 2; node 2 holds 2, not 1. The cursor is on node 2, not 1.";
    if (shown.said !== told || shown.count !== 2)
      faults.push(`a wrong guess should be told what it got wrong: "${shown.said}"`);
    // A command that changes nothing asks nothing.
    await page.focus(".xterm-helper-textarea");
    await enter(page, "t");
    if (await page.isVisible("#guessing"))
      faults.push("after t, which changes nothing, no guess should be asked");
  });

  await t.check("guess.jobentry", async (faults, open) => {
    const page = await open({ program: "jobentry" });
    await page.check("#guess");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e Ann A1 5");
    if (await page.isVisible("#guess-cursor")) faults.push("jobentry's guess asks no cursor");
    await page.fill("#guess-values", "0 0 4");
    await page.click("#guess-show");
    await until(
      page,
      () => document.getElementById("picture-said").textContent.includes("Node 3 holds 5, not 4"),
      null,
      "the guess should be told its third value is wrong"
    );
  });
}
