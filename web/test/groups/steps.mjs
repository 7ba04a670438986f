// A command stepped write by write: one step a command, the writes each
// command makes today with the statement of the list's source that made
// each (its line found by its text, so that lines added to the source move
// nothing here), and what the picture, its sentence and the code beside it
// show as a person steps through them.
import { readFileSync } from "node:fs";
import path from "node:path";
import { ended, enter, paste, settled, until } from "../harness.mjs";
import { WRITE, moved, pictureOf, sourced } from "../drawn.mjs";

const KIND = Object.fromEntries(Object.entries(WRITE).map(([name, kind]) => [kind, name]));

// The writes each command makes on a list of 1, 2 and 3 (cursor on 3), or
// in jobentry on the list of one case, in order: each its kind, the
// function it is made in and the statement that makes it, found in the
// program's sources (programs.json) by its text; and the methods the
// command calls, in which each write must be made (itself, or a method it
// called).
const ADD = [
  "made add Node* node = new Node;",
  "number add node->set(value);",
  "link add node->setNext(previous->getNext());",
  "link add previous->setNext(node);",
];
const CASE = (set) => [
  "made newNode return new Node;",
  set,
  "link link node->setNext(previous->getNext());",
  "link link previous->setNext(node);",
];
const WRITES = {
  linkedlist: [
    ["e 4", ["add"], ADD],
    ["i", ["reverse"], Array(3).fill("number reverse node->set(values.back());")],
    [
      "c",
      ["copy"],
      ["made List head(new Node)", ...ADD, ...ADD, ...ADD, ...Array(4).fill("released copy delete gone;")],
    ],
    [
      "a",
      ["add", "addLists", "List"],
      [
        ...ADD,
        ...ADD,
        ...ADD,
        ...ADD,
        ...ADD,
        "link addLists last->setNext(second.head->getNext());",
        "released addLists delete second.head;",
        "made List head(new Node)",
      ],
    ],
    ["r 9 2", ["replace"], ["number replace node->set(value);"]],
    ["d 2", ["remove"], ["link remove trailing->setNext(node->getNext());", "released remove delete node;"]],
    ["s 2", [], []],
    ["t", [], []],
  ],
  jobentry: [
    [
      "e Bob B2 3",
      ["add1", "add2", "add"],
      [
        ...CASE("character add1 node->set1(value);"),
        ...CASE("character add1 node->set1(value);"),
        ...CASE("number add node->set(value);"),
      ],
    ],
  ],
};
const BEFORE = { linkedlist: ["e 1", "e 2", "e 3"], jobentry: ["e Ann A1 5"] };

// The lines of a file of the source tree.
const read = (t, file) => readFileSync(path.join(t.source, file), "utf8").split("\n");

// Where a statement is: the file among the program's sources that defines
// the function (NAME::function), and the line of the function that holds
// the statement's text.
function where(t, program, name, statement) {
  const { sources } = t.programs.find((listed) => listed.name === program);
  for (const file of sources.map((source) => `${program}/${source}`)) {
    const lines = read(t, file);
    const start = lines.findIndex((line) => line.includes(`::${name}(`));
    if (start === -1) continue;
    const end = lines[start].trimEnd().endsWith("}") ? start : lines.indexOf("}", start);
    const at = lines.slice(start, end + 1).findIndex((line) => line.includes(statement));
    if (at !== -1) return { file, line: start + at + 1 };
  }
  throw new Error(`${program}'s sources have no ${name} holding "${statement}"`);
}

// The line of a statement of linkedlist's list's function.
const lineOf = (t, name, statement) => where(t, "linkedlist", name, statement).line;

// Where a line of the node's method is marked: its line of Node.cpp, under
// the call from the statement of the list's function that called it.
function inNode(t, program, name, statement, method) {
  const lines = read(t, `${program}/Node.cpp`);
  const line = lines.findIndex((text) => text.includes(`Node::${method}(`)) + 1;
  const from = where(t, program, name, statement).line;
  return {
    source: `${program}/Node.cpp: ${name}, line ${from} → ${method}, line ${line}`,
    marked: lines[line - 1],
  };
}

// A write expected, "KIND FUNCTION STATEMENT", as the page tells it: kind,
// function, file and line.
function located(t, program, write) {
  const [, kind, name, statement] = /^(\S+) (\S+) (.+)$/.exec(write);
  const { file, line } = where(t, program, name, statement);
  return `${kind} ${name} ${file}:${line}`;
}

// The writes of the last step, as the page was told them.
function lastWrites(page) {
  return page.evaluate(() => {
    const [before, after] = window.run.snapshots;
    return window.run.writes(before.end, after.end);
  });
}

export default async function steps(t) {
  await namedSteps(t);
  await sourcePanel(t);
  await stepControls(t);
  for (const [program, commands] of Object.entries(WRITES)) {
    await t.check(`steps.${program}.writes`, async (faults, open) => {
      const page = await open({ program });
      await sourced(page);
      for (const [command, methods, expected] of commands) {
        const wanted = expected.map((write) => located(t, program, write));
        for (const line of BEFORE[program]) await enter(page, line);
        await enter(page, command);
        const writes = await lastWrites(page);
        const got = writes.map(
          ({ kind, site }) => `${KIND[kind]} ${site?.function.name} ${site?.file}:${site?.line}`
        );
        if (got.join(" | ") !== wanted.join(" | ")) {
          faults.push(
            `${command} should write ${expected.join(" | ")}`,
            `  at ${wanted.join(" | ")}`,
            `  it writes ${got.join(" | ")}`
          );
        }
        for (const { site } of writes) {
          if (!site) continue;
          const source = read(t, site.file);
          if (site.text !== source[site.line - 1])
            faults.push(
              `${command}: line ${site.line} should read "${source[site.line - 1]}", the page shows "${site.text}"`
            );
          if (![site.function.name, ...site.callers].some((name) => methods.includes(name))) {
            faults.push(
              `${command}: a write made in ${site.function.name} (called from ${site.callers.join(", ") || "the command loop"}) lies outside ${methods.join(", ")}`
            );
          }
        }
        await page.keyboard.press("Control+D");
        await ended(page);
        await page.click("#again");
        await settled(page);
      }
    });
  }

  await t.check("steps.one-a-command", async (faults, open) => {
    // A command whose parts come on lines of their own is one step,
    // labelled with all that was typed for it; in the middle of it, the
    // picture shows it as far as it has gone.
    const page = await open({ program: "jobentry" });
    const step = () => page.textContent("#step");
    await enter(page, "e");
    await enter(page, "Ann");
    let label = await step();
    if (label !== "Step 2 of 2: e Ann …")
      faults.push(`in the middle of a case, the picture should show it as far as it has gone: "${label}"`);
    const half = await pictureOf(page);
    if (half.count !== 1) faults.push(`after the name, one node: ${half.count}`);
    await enter(page, "A1");
    await enter(page, "5");
    label = await step();
    if (label !== "Step 2 of 2: e Ann A1 5")
      faults.push(`the case should be one step, labelled e Ann A1 5: "${label}"`);
    // What the case did is worked out from all its writes, not from the
    // part of it seen while it was in progress.
    const whole = await pictureOf(page);
    const added = whole.nodes.filter((node) => node.change === "added").length;
    if (
      added !== 3 ||
      !whole.words.includes(
        "The command e Ann A1 5 added 3 nodes (0 and 'A', 0 and 'A', 5) and moved the cursor."
      )
    ) {
      faults.push(
        `the whole case should be marked and told as adding 3 nodes: ${added} marked, "${whole.words}"`
      );
    }

    const list = await open({ program: "linkedlist" });
    for (const line of ["e", "5", "r", "9", "1"]) await enter(list, line);
    const labels = await list.evaluate(async () => {
      const steps = [];
      const figure = document.getElementById("figure");
      // Each press is made once the figure is no longer busy with it.
      const made = () =>
        new Promise((done) => {
          const check = () =>
            figure.getAttribute("aria-busy") === "true" ? requestAnimationFrame(check) : done();
          check();
        });
      for (const button = document.getElementById("earlier"); !button.disabled; await made()) {
        steps.push(document.getElementById("step").textContent);
        button.click();
      }
      steps.push(document.getElementById("step").textContent);
      return steps;
    });
    if (
      labels.join(" | ") !==
      "Step 3 of 3: r 9 1 | Step 2 of 3: e 5 (the program is at step 3) | Step 1 of 3: the program starts (the program is at step 3)"
    ) {
      faults.push(
        `e, 5, r, 9 and 1 on lines of their own should make two steps, e 5 and r 9 1: ${labels.join(" | ")}`
      );
    }
  });

  await t.check("steps.write-by-write", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await sourced(page);
    for (const line of ["e 1", "e 2"]) await enter(page, line);
    await page.focus("#figure");
    // e 2, write by write from its end: each with its line, the sentence
    // (the line's, then the write's, with the line of the list's code that
    // made it) and what the picture shows.
    const at = (statement) => `LinkedList.cpp line ${where(t, "linkedlist", "add", statement).line}, in add`;
    // A write made in the node's method is marked there, in Node.cpp,
    // under the call from add's line that made it.
    const node = (statement, method) => inNode(t, "linkedlist", "add", statement, method);
    const expected = [
      [
        "Shift+ArrowLeft",
        "Write 4 of 4",
        `Write 4 of 4: ${at("previous->setNext(node);")}: node 1 links to the new node.`,
        node("previous->setNext(node);", "setNext"),
        { chain: 2, apart: 0, set: 1 },
      ],
      [
        "Shift+ArrowLeft",
        "Write 3 of 4",
        `Write 3 of 4: ${at("node->setNext(previous->getNext());")}: the new node links to none.`,
        node("node->setNext(previous->getNext());", "setNext"),
        { chain: 1, apart: 1, set: 1 },
      ],
      [
        "Shift+ArrowLeft",
        "Write 2 of 4",
        `Write 2 of 4: ${at("node->set(value);")}: the new node's number becomes 2 (it was 0).`,
        node("node->set(value);", "set"),
        { chain: 1, apart: 1, set: 0 },
      ],
      [
        "Shift+ArrowLeft",
        "Write 1 of 4",
        `Write 1 of 4: ${at("Node* node = new Node;")}: a new node is made, holding 0, linked to none.`,
        "Node* node = new Node;",
        { chain: 1, apart: 1, set: 0 },
      ],
      ["Shift+ArrowLeft", "Before its first line", "Before e 2.", null, { chain: 1, apart: 0, set: 0 }],
    ];
    for (const [key, where, said, line, shows] of expected) {
      await page.keyboard.press(key);
      const shown = await pictureOf(page);
      const got = {
        chain: shown.nodes.length,
        apart: shown.apart.length,
        set: Math.min(shown.set, shown.setSigns),
      };
      if (
        shown.write !== where ||
        !toldAs(shown.said, said) ||
        (typeof line === "string" && !shown.line?.endsWith(line)) ||
        (line !== null &&
          typeof line === "object" &&
          (shown.source !== line.source || !shown.line?.endsWith(line.marked))) ||
        JSON.stringify(got) !== JSON.stringify(shows)
      ) {
        faults.push(
          `${key} to "${where}": "${said}" beside ${JSON.stringify(line)}, ${JSON.stringify(shows)}`,
          `  got "${shown.write}": "${shown.said}" beside ${shown.source}: ${shown.line}, ${JSON.stringify(got)}`
        );
      }
    }
    await page.keyboard.press("ArrowLeft");
    if (!(await pictureOf(page)).step.startsWith("Step 2 of 3: e 1"))
      faults.push("Left before a command's first line should go to the one before");
    await page.click("#next-write");
    if ((await pictureOf(page)).write !== "Write 1 of 4")
      faults.push("Next write from a command's result should go to the next one's first write");

    // A node released is crossed out, then gone; the copy is built apart
    // and released; the second list's nodes join the chain.
    await page.focus(".xterm-helper-textarea");
    for (const line of ["e 5", "d 5"]) await enter(page, line);
    await page.focus("#figure");
    await page.keyboard.press("Shift+ArrowLeft");
    let shown = await pictureOf(page);
    if (
      shown.removed.length !== 1 ||
      shown.removed[0].number !== 5 ||
      shown.nodes.some((node) => node.number === 5)
    ) {
      faults.push(
        `d 5, at its release: the node holding 5 should be crossed out, apart from the chain: ${JSON.stringify(shown.removed)}`
      );
    }
    if (
      !/^Line \d+ of \d+, LinkedList\.cpp line \d+, in remove[:.].* Write \d+ of \d+: the node holding 5, apart from the list, is released\.$/.test(
        shown.said
      )
    ) {
      faults.push(
        `d 5, at its release: the sentence should say which write it is, and what it did: "${shown.said}"`
      );
    }
    await page.focus(".xterm-helper-textarea");
    for (const line of ["e 5", "e 6", "e 5", "d 5"]) await enter(page, line);
    await page.focus("#figure");
    await page.keyboard.press("Shift+ArrowLeft");
    await page.keyboard.press("Shift+ArrowLeft");
    shown = await pictureOf(page);
    if (shown.removed.length !== 0 || shown.set !== 1)
      faults.push(
        `d 5, at the second unlinking: the first node released should be gone: ${JSON.stringify(shown.removed)}`
      );

    await page.focus(".xterm-helper-textarea");
    await enter(page, "c");
    await page.focus("#figure");
    // To the last write before its four releases.
    for (let i = 0; i < 5; i += 1) await page.keyboard.press("Shift+ArrowLeft");
    shown = await pictureOf(page);
    if (shown.apart.length !== 4 || shown.apart.map((node) => node.number).join() !== "0,1,2,6") {
      faults.push(
        `c, once built: the copy's head and its three nodes apart from the list: ${JSON.stringify(shown.apart.map((node) => node.number))}`
      );
    }
    await page.focus(".xterm-helper-textarea");
    await enter(page, "a");
    await page.focus("#figure");
    await page.keyboard.press("Shift+ArrowLeft");
    await page.keyboard.press("Shift+ArrowLeft");
    await page.keyboard.press("Shift+ArrowLeft");
    shown = await pictureOf(page);
    const link = inNode(t, "linkedlist", "addLists", "last->setNext(second.head->getNext());", "setNext");
    if (
      shown.count !== 8 ||
      !/ Write \d+ of \d+: node 3 links to /.test(shown.said) ||
      shown.source !== link.source ||
      !shown.line?.endsWith(link.marked)
    ) {
      faults.push(
        `a, at its link: the second list's nodes join the chain, 8 nodes, in setNext called from addLists: ` +
          `${shown.count}, "${shown.said}" beside ${shown.source}: ${shown.line}`
      );
    }
    await page.keyboard.press("Shift+ArrowRight");
    shown = await pictureOf(page);
    if (shown.removed.length !== 1 || !shown.said.includes("the second list's head node is released")) {
      faults.push(`a, next: the second list's head node released: "${shown.said}"`);
    }
  });

  await t.check("steps.kept", async (faults, open) => {
    // The last thousand commands are kept; the page says when older ones
    // have gone.
    const page = await open({ program: "linkedlist" });
    await paste(page, "t\n".repeat(1200));
    await until(
      page,
      () => window.run.waiting && document.getElementById("step").textContent.startsWith("Step 1,201 of"),
      null,
      "the picture of the last of 1,200 commands"
    );
    await page.focus("#figure");
    await page.keyboard.press("Home");
    await moved(page);
    const first = await page.textContent("#step");
    const match = /^Step ([\d,]+) of 1,201: t.*the ([\d,]+) before it are no longer kept$/.exec(first);
    const kept = match && 1201 - Number(match[1].replaceAll(",", "")) + 1;
    if (!match || kept < 200 || Number(match[2].replaceAll(",", "")) !== 1201 - kept) {
      faults.push(
        `the first step kept should say how many went before it, and at least 200 should stay: "${first}"`
      );
    }
  });

  await t.check("steps.lines-being-made", async (faults, open) => {
    // While a long command's lines come from the run in the background,
    // the line beside the steps says they are being made, then clears once
    // the slider stands over them. Every text the line had is kept, since
    // the making may take less than a frame.
    const page = await open({ program: "linkedlist" });
    await paste(page, Array.from({ length: 20_000 }, (_, i) => `e ${i}\n`).join(""));
    await until(
      page,
      () => /^Step 20,001 of 20,001/.test(document.getElementById("step").textContent),
      null,
      "the picture of the 20,000th e"
    );
    await page.evaluate(() => {
      const line = /** @type {HTMLElement} */ (document.getElementById("line"));
      const texts = /** @type {any} */ (window.lineTexts = []);
      new MutationObserver(() => texts.push(line.textContent)).observe(line, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await enter(page, "i");
    await until(
      page,
      () => document.getElementById("step-slider").getAttribute("aria-valuetext").includes(" line "),
      null,
      "i stepped by its lines"
    );
    const texts = await page.evaluate(() => /** @type {any} */ (window).lineTexts);
    const shown = await controlsOf(page);
    if (!texts.includes("The lines of this command are being made…") || shown.line !== "")
      faults.push(
        `the line beside the steps should say the lines are being made, then nothing: it had ` +
          `${JSON.stringify(texts)}, and now "${shown.line}"`
      );
  });

  await t.check("steps.commands-that-run-no-list-code", async (faults, open) => {
    // A command that runs none of the list's code is stepped by its
    // writes (it has none), and the line beside the steps says why; one
    // that runs some says nothing there, and is stepped by its lines.
    const cases = [
      ["linkedlist", "x", "This command ran none of the list's code."],
      ["jobentry", "x", "This command ran none of the list's code."],
      ["linkedlist", "t", ""],
    ];
    for (const [program, command, note] of cases) {
      const page = await open({ program });
      await enter(page, command);
      await until(
        page,
        (command) => document.getElementById("step").textContent.startsWith(`Step 2 of 2: ${command}`),
        command,
        `the picture of ${command}`
      );
      // Once its lines are looked at, as the page does while idle, and made.
      await until(
        page,
        () => {
          const slider = document.getElementById("step-slider");
          const line = document.getElementById("line").textContent;
          return (
            (line !== "" && !line.startsWith("The lines of this command are being made")) ||
            slider.getAttribute("aria-valuetext").includes(" line ")
          );
        },
        null,
        `${program} ${command}: a note beside the steps, or the slider over its lines`
      );
      const shown = await controlsOf(page);
      const lined = shown.valueText.includes(" line ");
      if (shown.line !== note || lined !== (note === ""))
        faults.push(
          `${program} ${command}: "${note}" beside its steps, stepped by its ${note ? "writes" : "lines"}; ` +
            `got "${shown.line}", the slider "${shown.valueText}"`
        );
      await page.close();
    }
  });

  await t.check(
    "steps.lines-no-longer-kept",
    async (faults, open) => {
      // A session whose line trace passes the events kept: 2,000 nodes,
      // then copies of them, each some 300,000 events of the list's code.
      // The oldest commands kept have let go of their lines: the page says
      // so beside them, and steps them by their writes.
      const page = await open({ program: "linkedlist" });
      const NODES = 2000;
      const COPIES = 16;
      await paste(page, `${Array.from({ length: NODES }, (_, i) => `e ${i}`).join("\n")}\n`);
      await paste(page, "c\n".repeat(COPIES));
      const last = (NODES + COPIES + 1).toLocaleString("en");
      await until(
        page,
        (last) =>
          window.run.waiting && document.getElementById("step").textContent.startsWith(`Step ${last} of`),
        last,
        "the picture of the last copy",
        120_000
      );
      const events = await page.evaluate(() => window.run.lineEvents());
      // The newest copy keeps its lines: once they are made, the run in the
      // background that makes them has come to the end, and let go of the
      // oldest commands' lines.
      await page.focus("#figure");
      await until(
        page,
        () => document.getElementById("step-slider").getAttribute("aria-valuetext").includes(" line "),
        null,
        "the newest copy stepped by its lines",
        120_000
      );
      const newest = await controlsOf(page);
      if (newest.line !== "") faults.push(`the newest copy keeps its lines, yet says "${newest.line}"`);
      await page.keyboard.press("Home");
      await until(
        page,
        () => {
          const line = document.getElementById("line").textContent;
          return line !== "" && !line.startsWith("The lines of this command are being made");
        },
        null,
        "a note beside the oldest command kept"
      );
      const oldest = await controlsOf(page);
      const step = await page.textContent("#step");
      if (
        !/^Step [\d,]+ of [\d,]+: e \d+/.test(step) ||
        oldest.line !== "The lines of this command's code are no longer kept." ||
        oldest.write !== "4 writes: the command's result" ||
        oldest.valueText !== "the command's result, after step 4 of 4"
      )
        faults.push(
          `the oldest e kept, its lines gone (${JSON.stringify(events)}): "${step}", "${oldest.line}", ` +
            `"${oldest.write}", the slider "${oldest.valueText}"`
        );
    },
    300_000
  );
}

// Whether the sentence of a line that writes tells the write as expected,
// "Write K of N: FILE line L, in F: WORDS", after the line's own words:
// the write's place may be left out, as the source panel marks it.
function toldAs(said, expected) {
  const [, number, place, words] = /^(Write [\d,]+ of [\d,]+: )(?:([^:]+): )?(.*)$/.exec(expected) ?? [];
  if (!number) return said === expected;
  return (
    /^Line [\d,]+ of [\d,]+, /.test(said) &&
    (said.endsWith(` ${number}${place}: ${words}`) || said.endsWith(` ${number}${words}`))
  );
}

// The sentence of each write of a command, from its first to its last,
// as Right steps through them from the step before.
async function sentences(page) {
  await page.focus("#figure");
  await page.keyboard.press("ArrowUp");
  const said = [];
  for (;;) {
    await page.keyboard.press("Shift+ArrowRight");
    const shown = await pictureOf(page);
    if (!shown.write.startsWith("Write")) break;
    // The write's own words, after those of the line that made it.
    said.push({
      said: shown.said.replace(/^Line [\d,]+ of [\d,]+, .*?\. (?=Write )/, ""),
      apart: shown.apart,
      removed: shown.removed,
      nodes: shown.nodes,
    });
  }
  await page.focus(".xterm-helper-textarea");
  return said;
}

async function namedSteps(t) {
  await t.check("steps.named", async (faults, open) => {
    // d 20 on 10, 20, 30: the node passed over hangs apart from the chain
    // until it is released, and no node is named by a position the write
    // gave it; a value written again is not a change; the nodes a command
    // makes are told apart.
    const page = await open({ program: "linkedlist" });
    await sourced(page);
    for (const line of ["e 10", "e 20", "e 30", "d 20"]) await enter(page, line);
    const [unlink, release] = await sentences(page);
    if (
      !unlink?.said.endsWith(
        "node 1 links to the node holding 30 (node 3 until now), past node 2, holding 20, which now hangs apart from the list."
      ) ||
      unlink.apart.map((node) => node.number).join() !== "20" ||
      unlink.nodes.map((node) => node.number).join() !== "10,30"
    ) {
      faults.push(
        `d 20, its unlinking: the 20 node hangs apart, named as it was: "${unlink?.said}", apart ${JSON.stringify(unlink?.apart.map((node) => node.number))}`
      );
    }
    if (
      release?.apart.length !== 0 ||
      release.removed.map((node) => node.number).join() !== "20" ||
      !release.said.endsWith("the node holding 20, apart from the list, is released.")
    ) {
      faults.push(`d 20, its release: the 20 node crossed out: "${release?.said}"`);
    }
    await enter(page, "r 30 2");
    const [same] = await sentences(page);
    if (
      !same?.said.endsWith("node 2's number is set to 30, the value it held.") ||
      same.nodes.some((node) => node.change === "changed")
    ) {
      faults.push(
        `r 30 2 writes the value node 2 holds: not a change: "${same?.said}", ${JSON.stringify(same?.nodes)}`
      );
    }

    // c: the writes made in add are told with the call that led there.
    await enter(page, "c");
    const copied = await sentences(page);
    const add = where(t, "linkedlist", "add", "Node* node = new Node;").line;
    const made = copied.find(({ said }) => said.includes(`LinkedList.cpp line ${add}, in add`));
    if (!made || !/, in add, called from copy at line \d+: a new node is made/.test(made.said))
      faults.push(`c: a write in add should name the call from copy: "${made?.said}"`);

    const jobs = await open({ program: "jobentry" });
    await sourced(jobs);
    await enter(jobs, "e Bob B2 12");
    const told = (await sentences(jobs)).map(({ said }) =>
      said.replace(/^Write [\d,]+ of [\d,]+: (?:[^:]+ line \d+, in [^:]+: )?/, "")
    );
    for (const said of told) {
      const [linked, to] = said.replace(/\.$/, "").split(" links to ");
      if (linked === to || /holding [^,]*'s number/.test(said))
        faults.push(`e Bob B2 12: a sentence should name each node once and plainly: "${said}"`);
    }
    if (!told.includes("the number of the third node made becomes 12 (it was 0)."))
      faults.push(`e Bob B2 12: its last number written: ${JSON.stringify(told)}`);
  });
}

// The source panel as it shows: the heading, the line marked, whether the
// line after it is covered by the mark, and whether the marked line and
// the lines around it (as many as there are, up to three) stand inside
// the panel's view.
async function panelOf(page) {
  await moved(page);
  return page.evaluate(() => {
    const code = document.getElementById("source-code");
    const lines = [...code.querySelectorAll(".line")];
    const at = lines.findIndex((line) => line.classList.contains("current"));
    if (at < 0) return null;
    const box = code.getBoundingClientRect();
    const rect = (i) => lines[i].getBoundingClientRect();
    // Inside the panel, and where it stands beside the terminal, inside
    // each box around it that scrolls, and the window.
    const frames = [box];
    for (let at = code.parentElement; at && innerWidth >= 700; at = at.parentElement) {
      if (/(auto|scroll|hidden)/.test(getComputedStyle(at).overflowY))
        frames.push(at.getBoundingClientRect());
    }
    if (innerWidth >= 700) frames.push({ top: 0, bottom: innerHeight });
    const inView = (i) =>
      frames.every((frame) => rect(i).top >= frame.top - 0.5 && rect(i).bottom <= frame.bottom + 0.5);
    // As many lines around it as the panel has room for, up to three.
    const room = Math.floor((code.clientHeight / lines[at].getBoundingClientRect().height - 1) / 2);
    const wanted = [at, ...[1, 2, 3].filter((d) => d <= room).flatMap((d) => [at - d, at + d])].filter(
      (i) => i >= 0 && i < lines.length
    );
    // The mark's painted edge: its box, as the style paints it.
    const marked = rect(at);
    const next = at + 1 < lines.length ? rect(at + 1) : null;
    const style = getComputedStyle(lines[at]);
    const spill = Number.parseFloat(style.outlineWidth) || 0;
    return {
      heading: document.getElementById("source-file").textContent,
      line: lines[at].textContent.trimEnd(),
      covered:
        next !== null &&
        (style.outlineStyle !== "none" ? marked.bottom + spill : marked.bottom) > next.top + 0.01,
      unseen: wanted.filter((i) => !inView(i)).map((i) => lines[i].textContent.trimEnd()),
      lines: lines.length,
      height: box.height,
    };
  });
}

async function sourcePanel(t) {
  for (const viewport of [
    { width: 1366, height: 768 },
    { width: 390, height: 844 },
  ]) {
    await t.check(`steps.source-panel.${viewport.width}`, async (faults, open) => {
      // c on five nodes, write by write: the call chain above the code,
      // the line marked hides none of the next, and it stands in the
      // panel's view with the lines around it.
      const page = await open({ program: "linkedlist", viewport });
      await sourced(page);
      for (const line of ["e 10", "e 20", "e 30", "e 40", "e 50", "c"]) await enter(page, line);
      await page.focus("#figure");
      await page.keyboard.press("ArrowUp");
      const seen = new Set();
      for (;;) {
        await page.keyboard.press("Shift+ArrowRight");
        await moved(page);
        if (!(await page.textContent("#write")).startsWith("Write")) break;
        const panel = await panelOf(page);
        if (panel === null) {
          faults.push(`${await page.textContent("#write")}: no line marked`);
          continue;
        }
        seen.add(panel.heading);
        if (panel.covered) faults.push(`"${panel.line}": the line after it is covered by the mark`);
        if (panel.unseen.length > 0)
          faults.push(
            `"${panel.line}": out of the panel's view (${panel.lines} lines in ${panel.height} px): ${panel.unseen.join(" | ")}`
          );
      }
      const add = where(t, "linkedlist", "add", "Node* node = new Node;").line;
      const chained = [...seen].find((heading) => heading.includes(" → add, line "));
      if (!chained || !/^linkedlist\/LinkedList\.cpp: copy, line \d+ → add, line \d+$/.test(chained))
        faults.push(`c's writes in add should name the call chain: ${[...seen].join(" | ")}`);
      if (![...seen].includes(`${chained?.split(" → ")[0]} → add, line ${add}`))
        faults.push(`c's first write in add is at line ${add}: ${[...seen].join(" | ")}`);
    });
  }
}

// Where the picture is, as shown: the write line beside the steps, the
// live sentence, the slider and Play.
async function controlsOf(page) {
  await moved(page);
  return page.evaluate(() => {
    const slider = document.getElementById("step-slider");
    return {
      line: document.getElementById("line").textContent,
      write: document.getElementById("write").textContent,
      said: document.getElementById("picture-said").textContent,
      slider: `${slider.value}/${slider.max}`,
      valueText: slider.getAttribute("aria-valuetext"),
      play: document.getElementById("play").textContent,
      pressed: document.getElementById("play").getAttribute("aria-pressed"),
      disabled: [...document.querySelectorAll(".steps button, #step-slider, #speed")]
        .filter((control) => control.disabled)
        .map((control) => control.id),
    };
  });
}

async function stepControls(t) {
  await t.check("steps.controls", async (faults, open) => {
    // e 4 on three nodes: each control by key and by button, the slider,
    // and Play to the command's end at the speed chosen, over the 16 lines
    // of the list's code that it runs. Of List::add's lines, those that
    // write: the line that holds the new node (15, once Node's constructor
    // has run, lines 3 to 5), then the bodies of set and of each setNext
    // (lines 8, 12 and 14; the ones before each call it, and getNext).
    const page = await open({ program: "linkedlist" });
    for (const line of ["e 1", "e 2", "e 3", "e 4"]) await enter(page, line);
    await page.focus("#figure");
    const WRITES = new Map([
      [6, "Write 1 of 4"],
      [8, "Write 2 of 4"],
      [12, "Write 3 of 4"],
      [14, "Write 4 of 4"],
    ]);
    const RESULT = "4 writes: the command's result";
    // Where the picture should be: a line (0 before the first, null the
    // result), and the line and the write shown there.
    const shownAt = (line) =>
      line === null
        ? { line: "", write: RESULT, slider: "16/16" }
        : line === 0
          ? { line: "", write: "Before its first line", slider: "0/16" }
          : { line: `Line ${line} of 16`, write: WRITES.get(line) ?? "", slider: `${line}/16` };
    const expect = async (what, at) => {
      const want = shownAt(at);
      const shown = await controlsOf(page);
      if (
        shown.line !== want.line ||
        shown.write !== want.write ||
        shown.slider !== want.slider ||
        (want.line !== "" && !shown.said.startsWith(`${want.line}, `)) ||
        (want.write.startsWith("Write") && !shown.said.includes(` ${want.write}: `))
      )
        faults.push(
          `${what}: "${want.line}" "${want.write}" at ${want.slider}, got "${shown.line}" "${shown.write}" at ${shown.slider}, saying "${shown.said}"`
        );
    };
    // Each key from where the one before left it, from the command's
    // result, and where it lands.
    const table = [
      ["Shift+Home", 1],
      ["Shift+ArrowRight", 6],
      ["Shift+ArrowRight", 8],
      ["ArrowRight", 9],
      ["Shift+ArrowLeft", 8],
      ["Shift+End", 16],
      ["ArrowLeft", 15],
      ["Shift+ArrowLeft", 14],
      ["Shift+ArrowLeft", 12],
      ["Shift+ArrowRight", 14],
      ["ArrowRight", 15],
      ["Shift+ArrowRight", null],
      ["ArrowLeft", 16],
      ["ArrowRight", null],
    ];
    for (const [key, line] of table) {
      await page.keyboard.press(key);
      await expect(key, line);
    }
    for (const [button, line] of [
      ["#first-step", 1],
      ["#next-step", 2],
      ["#next-write", 6],
      ["#last-step", 16],
      ["#previous-step", 15],
      ["#previous-write", 14],
      ["#previous-line", 13],
      ["#next-line", 14],
    ]) {
      await page.click(button);
      await expect(button, line);
    }
    await page.fill("#step-slider", "2");
    await expect("the slider at 2", 2);
    const named = await controlsOf(page);
    if (named.valueText !== "line 2 of 16")
      faults.push(`the slider should say where it is: ${named.valueText}`);

    // The slider's own keys move it a line.
    await page.keyboard.press("ArrowLeft");
    await expect("Left on the slider", 1);
    // Play, at 16 steps a second, from the command's result: it plays the
    // command from its start, line by line, to its result, then stops.
    await page.focus("#figure");
    await page.keyboard.press("Shift+End");
    await page.keyboard.press("ArrowRight");
    await expect("Right to the result", null);
    await page.selectOption("#speed", "16");
    await page.evaluate(() => {
      const [line, write] = ["line", "write"].map((id) => document.getElementById(id));
      window.seen = [];
      new MutationObserver(() => window.seen.push(`${line.textContent}/${write.textContent}`)).observe(
        document.getElementById("figure"),
        { childList: true, characterData: true, subtree: true }
      );
    });
    await page.click("#play");
    const playing = await controlsOf(page);
    if (playing.play !== "Pause" || playing.pressed !== "true")
      faults.push(`Play should turn to Pause while it plays: ${playing.play}, ${playing.pressed}`);
    await until(
      page,
      () => document.getElementById("play").textContent === "Play",
      null,
      "Play should stop at the command's result"
    );
    await expect("after Play", null);
    const played = await page.evaluate(() => window.seen.filter((seen, i, all) => seen !== all[i - 1]));
    const lines = [0, ...Array.from({ length: 16 }, (_, i) => i + 1), null].map((line) => {
      const { line: told, write } = shownAt(line);
      return `${told}/${write}`;
    });
    // Play and Pause are told in the figure too: those are not steps.
    const steps = played.filter((seen) => lines.includes(seen));
    if (steps.join(" | ") !== lines.join(" | "))
      faults.push(`Play from the result should show each line of the command in turn: ${steps.join(" | ")}`);
    // At one step a second, Space plays and Space pauses after the first.
    await page.selectOption("#speed", "1");
    await page.focus("#figure");
    await page.keyboard.press("Shift+Home");
    await page.keyboard.press("Space");
    await until(
      page,
      () => document.getElementById("line").textContent === "Line 2 of 16",
      null,
      "a step played"
    );
    await page.keyboard.press("Space");
    const paused = await controlsOf(page);
    if (paused.play !== "Play" || paused.line !== "Line 2 of 16")
      faults.push(`Space should pause where it is: ${paused.play}, "${paused.line}"`);
  });

  await t.check("steps.controls-from-a-line", async (faults, open) => {
    // d 20 on 10, 20 and 30 runs 50 lines of the list's code; two write:
    // line 36, setNext's body called from remove's trailing->setNext (the
    // unlinking), and line 37, remove's delete node (the release). From a
    // known line (the slider's, or the command's result), each control
    // lands where it should: a line (0: before the first), the result
    // (null), or e 30's result (the command before).
    const page = await open({ program: "linkedlist" });
    await sourced(page);
    for (const line of ["e 10", "e 20", "e 30", "d 20"]) await enter(page, line);
    // The slider stands over the command's lines once they are made.
    await until(
      page,
      () => document.getElementById("step-slider").getAttribute("aria-valuetext").includes("line 50 of 50"),
      null,
      "the slider over d 20's lines"
    );
    const KEYS = {
      next: "ArrowRight",
      previous: "ArrowLeft",
      nextWrite: "Shift+ArrowRight",
      previousWrite: "Shift+ArrowLeft",
      first: "Shift+Home",
      last: "Shift+End",
      earlier: "ArrowUp",
      later: "ArrowDown",
    };
    const BEFORE = "e 30";
    const cases = [
      [20, "next", 21],
      [20, "previous", 19],
      [20, "nextWrite", 36],
      [20, "previousWrite", 0],
      [20, "first", 1],
      [20, "last", 50],
      [20, "earlier", BEFORE],
      [20, "later", 20], // the newest command: nowhere later
      [35, "next", 36],
      [36, "next", 37],
      [36, "previous", 35],
      [36, "nextWrite", 37],
      [36, "previousWrite", 0],
      [37, "nextWrite", null],
      [37, "previousWrite", 36],
      [40, "previousWrite", 37],
      [50, "next", null],
      [50, "nextWrite", null],
      [1, "previous", 0],
      [0, "next", 1],
      [0, "nextWrite", 36],
      [0, "previous", BEFORE],
      [null, "previous", 50],
      [null, "previousWrite", 37],
      [null, "first", 1],
      [null, "next", null], // the newest result: nowhere on
    ];
    const where = async () => {
      const shown = await controlsOf(page);
      const step = await page.textContent("#step");
      if (!step.startsWith("Step 5 of 5: d 20")) return step.startsWith("Step 4 of 5: e 30") ? BEFORE : step;
      if (shown.write === "2 writes: the command's result") return null;
      if (shown.write === "Before its first line") return 0;
      const line = /^Line (\d+) of 50$/.exec(shown.line);
      return line ? Number(line[1]) : `${shown.line} ${shown.write}`;
    };
    // Where the picture stands once it is at WANTED, or as it stands after
    // a second of frames: a move is queued, and drawn in its own time.
    const reached = async (wanted) => {
      for (let frame = 0; frame < 60; frame += 1) {
        if ((await where()) === wanted) return wanted;
        await page.evaluate(() => new Promise(requestAnimationFrame));
      }
      return where();
    };
    for (const [from, move, to] of cases) {
      await page.focus("#figure");
      await page.keyboard.press("End");
      if (from !== null) await page.fill("#step-slider", String(from));
      const start = await reached(from);
      if (start !== from) {
        faults.push(`could not start from line ${from}: at ${start}`);
        continue;
      }
      await page.focus("#figure");
      await page.keyboard.press(KEYS[move]);
      const landed = await reached(to);
      if (landed !== to) faults.push(`${move} from line ${from}: to ${to}, landed on ${landed}`);
    }
    // The lines that write, as the page tells them, with the source
    // marked at the line that made each write: the node's setNext, under
    // the call from remove's line, and remove's own delete.
    const unlinking = inNode(t, "linkedlist", "remove", "trailing->setNext(node->getNext());", "setNext");
    const release = `linkedlist/LinkedList.cpp: remove, line ${lineOf(t, "remove", "delete node;")}`;
    for (const [line, write, heading, statement] of [
      [36, "Write 1 of 2", unlinking.source, unlinking.marked],
      [37, "Write 2 of 2", release, "delete node;"],
    ]) {
      await page.fill("#step-slider", String(line));
      const shown = await controlsOf(page);
      const panel = await panelOf(page);
      const marked = panel?.line ?? "";
      if (shown.write !== write || !marked.endsWith(statement) || panel?.heading !== heading)
        faults.push(
          `line ${line}: "${write}" beside ${heading}: ${statement}, got "${shown.write}" beside ${panel?.heading}: "${marked}"`
        );
    }
  });

  await t.check("steps.controls-touch-and-motion", async (faults, open) => {
    // On a touch screen under reduced motion: nothing plays unless asked,
    // and a tap on each control moves as a click does.
    const page = await open({
      program: "linkedlist",
      viewport: { width: 390, height: 844 },
      touch: true,
      reducedMotion: "reduce",
    });
    for (const line of ["e 1", "e 2"]) await enter(page, line);
    const idle = await controlsOf(page);
    if (idle.play !== "Play" || idle.write !== "4 writes: the command's result")
      faults.push(`a command under reduced motion should not play by itself: ${JSON.stringify(idle)}`);
    // The panel of a phone is short: its controls are Previous and Next
    // write, Play and the slider. The first tap is on a button, as a
    // person's is: it moves, though the panel then takes the room for
    // stepping and its buttons move with it.
    for (const write of ["Write 4 of 4", "Write 3 of 4", "Write 2 of 4"]) {
      await page.tap("#previous-write");
      const tapped = await controlsOf(page);
      if (tapped.write !== write) faults.push(`Previous write tapped, to "${write}": "${tapped.write}"`);
    }
    await page.tap("#play");
    await until(
      page,
      () => document.getElementById("play").textContent === "Play",
      null,
      "Play, asked, plays to the end"
    );
    if ((await controlsOf(page)).write !== "4 writes: the command's result")
      faults.push("Play under reduced motion, once asked, plays to the command's result");
  });

  await t.check("steps.controls-wait-for-a-guess", async (faults, open) => {
    // A guess open: every step control waits, Space and the keys too.
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 1");
    await page.check("#guess");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "e 2");
    await until(page, () => !document.getElementById("guessing").hidden, null, "the guess asked");
    const held = await controlsOf(page);
    const all = [
      "first-step",
      "previous-step",
      "next-step",
      "last-step",
      "previous-write",
      "next-write",
      "play",
      "step-slider",
      "earlier",
      "later",
    ];
    const free = all.filter((id) => !held.disabled.includes(id));
    if (free.length > 0) faults.push(`while a guess is open, these should wait: ${free.join(", ")}`);
    await page.focus("#figure");
    for (const key of ["Space", "Shift+Home", "ArrowLeft"]) await page.keyboard.press(key);
    const after = await controlsOf(page);
    if (after.play !== "Play" || !after.said.startsWith("What will the list hold"))
      faults.push(`keys on the picture should wait for the guess: ${after.play}, "${after.said}"`);
  });
}
