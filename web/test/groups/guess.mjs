// Guess first: after a command that changes the list, the picture waits
// for a guess, showing the list as it was, and nothing on the page gives
// the answer away before it is in: commands typed meanwhile, the picture's
// buttons and a replay all wait for it. Then it draws the result and says
// what the guess got right, the values and the cursor each on its own.
import { deflateRawSync } from "node:zlib";
import { enter, runOf, settled, until } from "../harness.mjs";
import { pictureOf } from "../drawn.mjs";

// Whether the terminal has the focus.
const terminalFocused = (page) =>
  page.evaluate(() => document.activeElement?.classList.contains("xterm-helper-textarea") ?? false);

// The picture while a guess waits: the count drawn, the step line, the live sentence.
const held = (page) =>
  page.evaluate(() => ({
    form: !document.getElementById("guessing").hidden,
    count: Number(document.querySelector("#picture svg").dataset.count),
    step: document.getElementById("step").textContent,
    said: document.getElementById("picture-said").textContent,
  }));

// Answers the guess: values, and the cursor's node where given.
async function answer(page, values, cursor = null) {
  await page.fill("#guess-values", values);
  if (cursor !== null) await page.fill("#guess-cursor", cursor);
  await page.click("#guess-show");
}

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
    // Each of the values and the cursor is judged on its own, in plain
    // words; after Show the terminal has the focus again.
    const cases = [
      ["e 1", "1", "1", "The values are right: 1. The cursor is right: it is on node 1."],
      [
        "e 2",
        "2, 1",
        "1",
        "The values are wrong: the list holds 1, 2. Node 1 holds 1, not 2; node 2 holds 2, not 1. " +
          "The cursor is wrong: it is on node 2, not node 1.",
      ],
      [
        "e 3",
        "1 2 3",
        "1",
        "The values are right: 1, 2, 3. The cursor is wrong: it is on node 3, not node 1.",
      ],
      [
        "d 2",
        "1 x",
        "",
        "The values are wrong: the list holds 1, 3. Node 2 holds 3; “x” is not a number. " +
          "You did not guess the cursor: it is on node 2.",
      ],
    ];
    for (const [line, values, cursor, told] of cases) {
      if (line !== "e 1") await enter(page, line);
      await answer(page, values, cursor);
      const shown = await pictureOf(page);
      if (shown.said !== told)
        faults.push(
          `${line}, guessed ${values} and ${cursor || "no cursor"}: "${told}"`,
          `  it says "${shown.said}"`
        );
      if (!(await terminalFocused(page)))
        faults.push(`after Show (${line}) the terminal should have the focus`);
      await page.focus(".xterm-helper-textarea");
    }
    // A command that changes nothing asks nothing.
    await enter(page, "t");
    if (await page.isVisible("#guessing"))
      faults.push("after t, which changes nothing, no guess should be asked");
  });

  await t.check("guess.nothing-gives-it-away", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await page.check("#guess");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e 10");
    await answer(page, "10", "1");
    await enter(page, "e 20");
    // A command that changes nothing: the picture stays on the question.
    await enter(page, "t");
    await until(
      page,
      () => document.querySelector(".xterm-rows").textContent.includes("Element 2"),
      null,
      "t should list the nodes"
    );
    let shown = await held(page);
    if (
      !shown.form ||
      shown.count !== 1 ||
      !shown.step.startsWith("Step 3: e 20, waiting for your guess") ||
      shown.said !== "What will the list hold after e 20?"
    ) {
      faults.push(
        `after t the picture should stay on the question of e 20, with the list before it: ${JSON.stringify(shown)}`
      );
    }
    // The picture's buttons and keys wait too.
    const buttons = await page.evaluate(() =>
      ["earlier", "later", "previous-write", "next-write"].filter(
        (id) => !document.getElementById(id).disabled
      )
    );
    if (buttons.length > 0) faults.push(`while the guess waits, ${buttons.join(", ")} should be disabled`);
    await page.focus("#figure");
    for (const key of ["End", "ArrowDown", "ArrowRight"]) await page.keyboard.press(key);
    if ((await held(page)).count !== 1)
      faults.push("while the guess waits, the picture's keys should not move it on");
    // Another command that changes the list: the guess is skipped, in
    // words, and the new one asked.
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e 30");
    shown = await held(page);
    if (
      shown.count !== 2 ||
      shown.said !==
        "Skipped the guess for e 20: e 30 changed the list before it was answered. " +
          "What will the list hold after e 30?"
    ) {
      faults.push(`e 30 should skip the guess for e 20 in words, and ask its own: ${JSON.stringify(shown)}`);
    }
    // Skip: said, and the newest step shown.
    await page.click("#guess-skip");
    const after = await pictureOf(page);
    if (
      after.said !== "Skipped the guess for e 30: the list holds 10, 20, 30." ||
      after.count !== 3 ||
      !after.step.startsWith("Step 5 of 5: e 30")
    ) {
      faults.push(
        `Skip should say so and show the newest step: "${after.said}", ${after.count} nodes, "${after.step}"`
      );
    }
    if (!(await terminalFocused(page))) faults.push("after Skip the terminal should have the focus");
  });

  await t.check("guess.a-replay-waits", async (faults, open) => {
    const page = await open();
    const lines = "e 1\nt\ne 2\nt\n";
    await page.goto(`${t.address}?program=linkedlist#lines=${deflateRawSync(lines).toString("base64url")}`);
    await settled(page);
    await page.check("#guess");
    const waits = async (line, count) => {
      await until(
        page,
        (line) =>
          document.getElementById("replay-words").textContent ===
            `Line ${line} of 4 handed over. The next line waits for your guess.` && window.run.waiting,
        line,
        `Run to end should wait for the guess of line ${line}`
      );
      const shown = await held(page);
      const typed = (await runOf(page)).output;
      const expected = t
        .model("linkedlist", lines.split("\n").slice(0, line).join("\n") + "\n")
        .output.subarray(0, -1);
      if (!shown.form || shown.count !== count || !typed.equals(expected)) {
        faults.push(
          `at line ${line} the replay should wait, the picture on the list before it: ${JSON.stringify(shown)}, ${typed.length} bytes written`
        );
      }
      if (!(await page.isDisabled("#replay-next")))
        faults.push(`at line ${line}, Next should wait for the guess`);
    };
    // Next, from the keyboard: the guess takes the focus from it, and
    // gives it to the terminal once it is answered.
    await page.focus("#replay-next");
    await page.keyboard.press("Enter");
    await waits(1, 0);
    if ((await page.evaluate(() => document.activeElement?.id)) !== "guess-values")
      faults.push("once Next has asked a guess, its field should have the focus");
    await page.keyboard.type("1");
    await page.focus("#guess-cursor");
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    await until(
      page,
      () => document.activeElement?.classList.contains("xterm-helper-textarea"),
      null,
      "once the guess is answered, the terminal should have the focus"
    );
    // Run to end: it goes on, and waits for the next guess.
    await page.click("#replay-all");
    await waits(3, 1);
    await page.click("#guess-skip");
    await until(
      page,
      () =>
        document.getElementById("replay-words").textContent ===
          "Line 4 of 4 handed over: that was the last; type on." && window.run.waiting,
      null,
      "once the guess is skipped, Run to end should go on to the end"
    );
    const shown = await pictureOf(page);
    if (shown.count !== 2 || !shown.step.startsWith("Step 5 of 5: t"))
      faults.push(`the newest step should be shown: ${shown.count} nodes, "${shown.step}"`);
  });

  await t.check("guess.jobentry", async (faults, open) => {
    const page = await open({ program: "jobentry" });
    await page.check("#guess");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e Ann A1 5");
    if (await page.isVisible("#guess-cursor")) faults.push("jobentry's guess asks no cursor");
    const asked = await page.evaluate(() => ({
      question: document.getElementById("guess-question").textContent,
      label: document.getElementById("guess-values-label").textContent,
    }));
    if (
      !asked.question.includes(
        "its number, then its character in quotes where it holds one, as 0 'A' 0 '1' 5"
      ) ||
      asked.label !== "The nodes, first to last"
    ) {
      faults.push(
        `jobentry's guess should ask for each node's number and character, and say how: ${JSON.stringify(asked)}`
      );
    }
    // The characters are asked for, and judged; a word that is not a
    // number is told so.
    const cases = [
      ["0 'A' 0 'A' 5", "The values are right: 0 'A', 0 'A', 5."],
      [
        "0 'A' 0 'A' 5 0 'B' 0 x",
        "The values are wrong: the list holds 0 'A', 0 'A', 5, 0 'B', 0 'B', 3. " +
          "Node 5 holds 0 'B', not 0; node 6 holds 3; “x” is not a number. A character goes in quotes, as 'A'.",
      ],
    ];
    for (const [values, told] of cases) {
      if (values !== cases[0][0]) await enter(page, "e Bob B2 3");
      await answer(page, values);
      const said = await page.textContent("#picture-said");
      if (said !== told || said.includes("NaN"))
        faults.push(`guessed ${values}: "${told}"`, `  it says "${said}"`);
      await page.focus(".xterm-helper-textarea");
    }
  });
}
