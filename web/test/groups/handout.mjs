// A command's writes printed as a handout: Print the steps lays out a
// strip, one picture a write (and the list before the first), each with
// the line of the program that made it and its words, printed alone, dark
// on light in either scheme, and no picture split across a page.
import { enter, until } from "../harness.mjs";

// Whether a colour is light.
const light = (colour) =>
  colour
    .match(/\d+/g)
    .slice(0, 3)
    .reduce((sum, n) => sum + Number(n), 0) > 600;

export default async function handout(t) {
  for (const scheme of ["dark", "light"]) {
    await t.check(`handout.${scheme}`, async (faults, open) => {
      const page = await open({ program: "linkedlist", colorScheme: scheme });
      for (const line of ["e 10", "e 20", "e 30"]) await enter(page, line);
      await until(
        page,
        () => document.querySelector("#picture svg")?.dataset.count === "3",
        null,
        "three nodes drawn"
      );
      // How many writes the command made, as the picture says of it.
      const writes = Number(
        (await page.textContent("#write")).match(/^(\d+) writes?: the command's result/)?.[1] ?? NaN
      );
      // The print dialogue is not the test's: the strip is laid out first.
      await page.evaluate(() => {
        window.print = () => {
          window.printCalls = (window.printCalls ?? 0) + 1;
        };
      });
      await page.click("#print-steps");
      await until(page, () => window.printCalls === 1, null, "Print the steps should print");
      await page.emulateMedia({ media: "print" });
      const printed = await page.evaluate(() => {
        const shown = (element) => element.getClientRects().length > 0;
        const frames = [...document.querySelectorAll("#handout .frame")];
        return {
          app: shown(document.querySelector(".app")),
          title: document.querySelector("#handout h2")?.textContent,
          frames: frames.map((frame) => ({
            title: frame.querySelector("h3").textContent,
            pictured: frame.querySelector("svg") !== null && shown(frame.querySelector("svg")),
            nodes: frame.querySelectorAll("svg .node").length,
            code: frame.querySelector(".code")?.textContent ?? "",
            words: frame.querySelector(".words").textContent,
            unbroken: getComputedStyle(frame).breakInside,
            ground: getComputedStyle(frame.querySelector("svg .ground")).fill,
            text: getComputedStyle(frame.querySelector("svg text")).fill,
            right: frame.querySelector("svg").getBoundingClientRect().right,
          })),
          background: getComputedStyle(document.body).backgroundColor,
          colour: getComputedStyle(document.querySelector("#handout")).color,
          width: document.documentElement.clientWidth,
        };
      });
      if (printed.app) faults.push("the page itself should not be printed with the handout");
      if (!printed.title?.includes("e 30"))
        faults.push(`the handout should name its command: ${printed.title}`);
      if (printed.frames.length !== writes + 1)
        faults.push(
          `the handout should have a picture for each of the ${writes} writes and one before them: ${printed.frames.length}`
        );
      const [before, ...after] = printed.frames;
      if (before && (before.title !== "Before its first write" || before.nodes !== 2))
        faults.push(`the first picture should be the list before the command: ${JSON.stringify(before)}`);
      for (const [i, frame] of after.entries()) {
        if (
          frame.title !== `Write ${i + 1} of ${writes}` ||
          !/LinkedList\.cpp line \d+: \S/.test(frame.code) ||
          frame.words === ""
        )
          faults.push(
            `write ${i + 1} should be printed with its line of code and its words: ${JSON.stringify(frame)}`
          );
      }
      if (after.at(-1)?.nodes !== 3) faults.push("the last picture should hold the node added");
      for (const frame of printed.frames) {
        if (!frame.pictured || frame.unbroken !== "avoid" || frame.right > printed.width)
          faults.push(`each picture should be printed whole on its page: ${JSON.stringify(frame)}`);
        if (!light(frame.ground) || light(frame.text))
          faults.push(`the pictures should be dark on light: ${frame.text} on ${frame.ground}`);
      }
      if (!light(printed.background) || light(printed.colour))
        faults.push(`the handout should be dark on light: ${printed.colour} on ${printed.background}`);
      const pdf = (await page.pdf({ format: "A5" })).toString("latin1");
      const pages = pdf.match(/\/Type\s*\/Page[^s]/g)?.length ?? 0;
      if (!pdf.startsWith("%PDF-") || pages < 2)
        faults.push(`the handout should print to pages, a few pictures a page: ${pages} pages`);
      // Once printed, the page prints as itself again.
      await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
      if (!(await page.evaluate(() => document.querySelector(".app").getClientRects().length > 0)))
        faults.push("after the handout, print should show the page again");
    });
  }
}
