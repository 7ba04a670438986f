// A command's steps printed as a handout: Print the steps lays out a
// strip, one picture a line of the list's code that the command ran (and
// the list before the first), each with the line's file, number and text,
// the pointers drawn and its words, printed alone, dark on light in
// either scheme, no picture split across a page, and no more than 200
// pictures of a long command, saying how many lines were left out.
import { readFileSync } from "node:fs";
import path from "node:path";
import { enter, until } from "../harness.mjs";

const TABLE = "web/test/lines-three-nodes.txt";
const MOST = 200;

// Whether a colour is light.
const light = (colour) =>
  colour
    .match(/\d+/g)
    .slice(0, 3)
    .reduce((sum, n) => sum + Number(n), 0) > 600;

// The line numbers of LinkedList.cpp that the table says a command typed
// on linkedlist's three nodes runs, in order.
function tableLines(source, typed) {
  const text = readFileSync(path.join(source, TABLE), "utf8").split("\n");
  const from = text.findIndex((line) => line === `> ${typed}`);
  const numbers = [];
  for (const line of text.slice(from + 1)) {
    const match = /^ {2}List::\w+ (\d+)/.exec(line);
    if (!match) break;
    numbers.push(Number(match[1]));
  }
  return numbers;
}

// The same line run again, one after the other, once.
const once = (numbers) => numbers.filter((n, i) => n !== numbers[i - 1]);

// Prints the steps of the command shown, the print dialogue kept from the
// test, and gives what the strip holds as printed.
async function printedStrip(page) {
  await page.evaluate(() => {
    window.printCalls = 0;
    window.print = () => {
      window.printCalls += 1;
    };
  });
  await page.click("#print-steps");
  await until(page, () => window.printCalls === 1, null, "Print the steps should print");
  await page.emulateMedia({ media: "print" });
  return page.evaluate(() => {
    const shown = (element) => element.getClientRects().length > 0;
    const frames = [...document.querySelectorAll("#handout .frame")];
    return {
      app: shown(document.querySelector(".app")),
      title: document.querySelector("#handout h2")?.textContent,
      left: document.querySelector("#handout .left-out")?.textContent ?? "",
      frames: frames.map((frame) => ({
        title: frame.querySelector("h3").textContent,
        pictured: frame.querySelector("svg") !== null && shown(frame.querySelector("svg")),
        pointers: frame.querySelector("svg").classList.contains("pointers"),
        nodes: frame.querySelectorAll("svg .node").length,
        where: frame.querySelector(".code .where")?.textContent ?? "",
        code: frame.querySelector(".code code")?.textContent ?? "",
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
}

// The file and line of each of the newest command's line steps, as the
// run traced them.
const tracedLines = (page) =>
  page.evaluate(async () => {
    const { lines } = await window.run.lineSteps(-1);
    return Array.from({ length: lines.count }, (_, n) => {
      const { file, line } = lines.at(n);
      return { file: file.split("/").at(-1), line };
    });
  });

export default async function handout(t) {
  // The sources the page shows, the list's and the node's, by file name.
  const program = t.programs.find(({ name }) => name === "linkedlist");
  const sources = new Map(
    [...program.sources, ...(program.nodeSources ?? [])].map((file) => [
      file,
      readFileSync(path.join(t.source, "linkedlist", file), "utf8").split("\n"),
    ])
  );
  for (const scheme of ["dark", "light"]) {
    await t.check(`handout.${scheme}`, async (faults, open) => {
      const page = await open({ program: "linkedlist", colorScheme: scheme });
      for (const line of ["e 10", "e 20", "e 30", "e 40"]) await enter(page, line);
      await until(
        page,
        () => document.querySelector("#picture svg")?.dataset.count === "4",
        null,
        "four nodes drawn"
      );
      const traced = await tracedLines(page);
      const printed = await printedStrip(page);
      if (printed.app) faults.push("the page itself should not be printed with the handout");
      if (!printed.title?.includes("e 40"))
        faults.push(`the handout should name its command: ${printed.title}`);
      if (printed.frames.length !== traced.length + 1 || printed.left !== "")
        faults.push(
          `the handout should have a picture for each of the ${traced.length} lines and one before them: ` +
            `${printed.frames.length} (${printed.left})`
        );
      const [before, ...after] = printed.frames;
      if (before && (before.title !== "Before its first line" || before.nodes !== 3))
        faults.push(`the first picture should be the list before the command: ${JSON.stringify(before)}`);
      const listed = [];
      for (const [i, frame] of after.entries()) {
        const place = /^(\S+) line (\d+)(?:, in (\w+))?(: )?$/.exec(frame.where);
        const expected = traced[i];
        const text = sources.get(expected?.file)?.[expected.line - 1]?.trim() ?? "";
        if (
          frame.title !== `Line ${i + 1} of ${traced.length}` ||
          !place ||
          place[1] !== expected?.file ||
          Number(place[2]) !== expected?.line ||
          frame.code !== text ||
          !frame.words.startsWith(`Line ${i + 1} of ${traced.length}, ${place?.[1]} line ${place?.[2]}`) ||
          !frame.pointers
        )
          faults.push(
            `line ${i + 1} should be printed with its place ${JSON.stringify(expected)}, its text ` +
              `${JSON.stringify(text)}, its words and its pointers: ${JSON.stringify(frame)}`
          );
        if (place?.[1] === "LinkedList.cpp") listed.push(Number(place[2]));
      }
      const expected = once(tableLines(t.source, "e 40"));
      if (expected.length === 0 || JSON.stringify(once(listed)) !== JSON.stringify(expected))
        faults.push(`the lines of LinkedList.cpp should be those e 40 runs, ${expected}: ${once(listed)}`);
      if (after.at(-1)?.nodes !== 4) faults.push("the last picture should hold the node added");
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

  // A copy of a list of 60 nodes runs hundreds of lines: the handout
  // pictures the first of them, and says how many it left out.
  await t.check("handout.long", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    const numbers = Array.from({ length: 60 }, (_, i) => `e ${i + 1}`).join(" ");
    await enter(page, numbers);
    await enter(page, "c");
    const traced = await tracedLines(page);
    const printed = await printedStrip(page);
    const count = traced.length.toLocaleString("en");
    const left = (traced.length - (MOST - 1)).toLocaleString("en");
    if (traced.length <= MOST) faults.push(`c on 60 nodes should run over ${MOST} lines: ${traced.length}`);
    if (
      printed.frames.length !== MOST ||
      printed.frames.at(-1)?.title !== `Line ${MOST - 1} of ${count}` ||
      printed.left !== `The ${left} lines after line ${MOST - 1} are left out of this handout.`
    )
      faults.push(
        `the handout should hold ${MOST} pictures and say the ${left} lines after them are left out: ` +
          `${printed.frames.length} pictures, the last ${printed.frames.at(-1)?.title}; ${JSON.stringify(printed.left)}`
      );
    const wrong = printed.frames
      .slice(1)
      .findIndex((frame, i) => !frame.where.startsWith(`${traced[i].file} line ${traced[i].line}`));
    if (wrong >= 0)
      faults.push(
        `line ${wrong + 1} should be printed at ${JSON.stringify(traced[wrong])}: ${printed.frames[wrong + 1].where}`
      );
  });
}
