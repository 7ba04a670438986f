// The list's own code stepped line by line: on a list of three nodes, each
// command's lines with the pointers each leaves, held against the table in
// lines-three-nodes.txt (the commands typed, and below each, line by line,
// what the code's pointers point to); seeded random sessions of each
// program, every command's steps held against a model of its code
// (lines-model.mjs, lines-model-jobentry.mjs); and a copy of linkedlist
// whose list code has a local renamed, whose steps name it so with nothing
// of the page changed.
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { enter } from "../harness.mjs";
import { JobDialogue, jobLines } from "../lines-model-jobentry.mjs";
import { freshModel, listLines, modelCommand, namedChanges, stepChanges } from "../lines-model.mjs";

// The steps of the command just typed, as the table writes them: each step
// in the list's own file (the node's methods left out), its function and
// line, then every pointer in view, the program's lists' members first,
// then the lists in frames, then each frame's locals, outer first: a node
// by its position in the working list as the command began, a sentinel as
// head (head 2 for the second list's), a node made by the command as new
// 1, new 2..., and 0 as none. A step that shows what the one before it
// showed is left out.
async function pointerLines(page, file) {
  const steps = await page.evaluate(async (file) => {
    const kept = await window.run.lineSteps(-1);
    if (!kept) return null;
    const { lines } = kept;
    const all = [];
    for (let n = 0; n < lines.count; n += 1) {
      const step = lines.at(n);
      const inner = step.calls.at(-1);
      if (step.file !== file) continue;
      // The program's lists, then each frame: the lists it holds, its locals.
      const pointers = [];
      const short = (name) => name.replace(/^.*::/, "");
      const of = (list) =>
        list.members.filter((m) => m.type === "pointer").map((m) => [`${list.name}.${m.name}`, m.value]);
      for (const list of step.lists.filter(({ frame }) => frame === null))
        pointers.push([
          `${list.name}:`,
          of(list).map(([name, value]) => [name.replace(/^[^.]*\./, ""), value]),
        ]);
      for (const frame of step.frames) {
        const held = step.lists.filter((list) => list.frame === frame.name).flatMap(of);
        const own = frame.variables.filter((v) => v.type === "pointer").map((v) => [v.name, v.value]);
        if (held.length + own.length > 0) pointers.push([`${short(frame.name)}:`, [...held, ...own]]);
      }
      all.push({ where: `${inner.name} ${step.line}`, pointers });
    }
    return all;
  }, file);
  return steps;
}

// Each step of a command (number: its step's, -1 for the one just typed),
// as the model reads it: its pointers as [key, value], the program's lists'
// members first (LIST.MEMBER), then each frame of the list's own functions
// (not the node's), outer first: the lists it holds (FUNCTION.LIST.MEMBER),
// then its locals (FUNCTION.NAME). With the number of the step they are
// from, and each step's file and line.
function pointersOfSteps(page, number = -1) {
  return page.evaluate(async (number) => {
    const kept = await window.run.lineSteps(number);
    if (!kept) return null;
    const { lines } = kept;
    const short = (name) => name.replace(/^.*::/, "");
    const steps = [];
    const where = [];
    for (let n = 0; n < lines.count; n += 1) {
      const step = lines.at(n);
      where.push([step.file, step.line]);
      const pointers = [];
      const of = (prefix, list) => {
        for (const m of list.members)
          if (m.type === "pointer") pointers.push([`${prefix}${list.name}.${m.name}`, m.value]);
      };
      for (const list of step.lists) if (list.frame === null) of("", list);
      for (const frame of step.frames) {
        if (frame.name.startsWith("Node::")) continue;
        for (const list of step.lists) if (list.frame === frame.name) of(`${short(frame.name)}.`, list);
        for (const v of frame.variables)
          if (v.type === "pointer") pointers.push([`${short(frame.name)}.${v.name}`, v.value]);
      }
      steps.push(pointers);
    }
    return { number: kept.step.number, steps, where };
  }, number);
}

// Names the addresses: the nodes of the chain before the command, by
// position; the sentinels; the nodes made since.
function named(steps, chain, heads) {
  const names = new Map([[0, "none"]]);
  heads.forEach((head, i) => head !== 0 && names.set(head, i === 0 ? "head" : `head ${i + 1}`));
  chain.forEach((address, i) => names.set(address, String(i + 1)));
  let made = 0;
  const name = (address) => {
    if (address === null) return "?";
    if (!names.has(address)) names.set(address, `new ${(made += 1)}`);
    return names.get(address);
  };
  const lines = [];
  for (const { where, pointers } of steps) {
    const groups = pointers.map(
      ([label, values]) => `${label} ${values.map(([n, v]) => `${n}=${name(v)}`).join(" ")}`
    );
    const line = `  ${where.padEnd(20)} ${groups.join(" | ")}`.trimEnd();
    if (lines.at(-1) !== line) lines.push(line);
  }
  return lines;
}

const TABLE = "web/test/lines-three-nodes.txt";
const LIST_FILE = "linkedlist/LinkedList.cpp";
const JOB_FILE = "jobentry/JobEntry.cpp";

// Each step's line as the models name it: a line of the list's file (file)
// by its number, any other as FILE:LINE.
const linesOf = (where, file) => where.map(([at, line]) => (at === file ? line : `${at}:${line}`));
const BUILT_LIST = ["e 10", "e 20", "e 30"];

// The table: for each program ("= PROGRAM: what makes its three nodes"),
// each command (after "> "), the lines typed for it, and the lines
// expected.
function readTable(text) {
  const commands = [];
  let program = null;
  for (const line of text.split("\n")) {
    if (line.startsWith("#") || line.trim() === "") continue;
    const named = /^= (\w+): (.*)$/.exec(line);
    if (named) program = { name: named[1], built: named[2].split(" | ") };
    else if (line.startsWith("> ")) commands.push({ program, typed: line.slice(2).split(" | "), lines: [] });
    else commands.at(-1)?.lines.push(line.trimEnd());
  }
  return commands;
}

export default async function lines(t) {
  const table = readTable(readFileSync(path.join(t.source, TABLE), "utf8"));
  const remade = [];
  await t.check(
    "lines.three-nodes",
    async (faults, open) => {
      for (const { program, typed, lines: expected } of table) {
        if (remade.at(-1) !== `= ${program.name}: ${program.built.join(" | ")}`)
          remade.push(`= ${program.name}: ${program.built.join(" | ")}`);
        const page = await open({ program: program.name });
        for (const line of program.built) await enter(page, line);
        const { chain, heads } = await page.evaluate(() => {
          const { snapshot } = window.run.snapshots.at(-1);
          return {
            chain: snapshot.nodes.map((node) => node.address),
            heads: [snapshot.head, snapshot.second],
          };
        });
        for (const line of typed) await enter(page, line);
        const file = program.name === "linkedlist" ? LIST_FILE : JOB_FILE;
        const steps = await pointerLines(page, file);
        if (!steps) {
          faults.push(`${typed.join(" | ")}: no line steps kept`);
          continue;
        }
        const got = named(steps, chain, heads);
        remade.push(`> ${typed.join(" | ")}`, ...got, "");
        const at = got.findIndex((line, i) => line !== expected[i]);
        if (at >= 0 || got.length !== expected.length) {
          const i = at >= 0 ? at : Math.min(got.length, expected.length);
          faults.push(
            `${typed.join(" | ")}: line ${i + 1} of its steps should read ${JSON.stringify(expected[i] ?? "(no more)")}, ` +
              `it reads ${JSON.stringify(got[i] ?? "(no more)")}`
          );
        }
        await page.close();
      }
      // Where they differ, the steps as they are now, beside the build, to
      // read against the table.
      if (faults.length > 0) writeFileSync("lines-three-nodes.got.txt", remade.join("\n"));
    },
    300_000
  );

  await t.check(
    "lines.model-of-each-command",
    async (faults, open) => {
      // Seeded sessions of random commands on lists of up to 20 nodes.
      const source = (file) => readFileSync(path.join(t.source, file), "utf8");
      const code = listLines(source(LIST_FILE), source("linkedlist/LinkedList.h"));
      let seed = 2027;
      const random = (below) => {
        seed = (seed * 1103515245 + 12345) % 2 ** 31;
        return Math.floor((seed / 2 ** 31) * below);
      };
      for (let session = 0; session < 10 && faults.length === 0; session += 1) {
        const page = await open({ program: "linkedlist" });
        const model = freshModel(code);
        for (let n = 0; n < 16 && faults.length === 0; n += 1) {
          const size = model.chain.length;
          const some = () =>
            size > 0 && random(3) > 0 ? model.numbers.get(model.chain[random(size)]) : random(60) - 10;
          const choices = [
            ["e", random(90) - 20],
            ["e", random(90) - 20],
            ["i"],
            ["c"],
            ...(size + 5 <= 20 ? [["a"]] : []),
            ["r", random(90), random(size + 2)],
            ["s", some()],
            ["d", some()],
            ["t"],
          ]
            // On an empty list a command does not read its numbers: they would be read as commands.
            .filter(([command, ...given]) => size > 0 || command === "e" || given.length === 0)
            .filter(([command]) => size < 20 || command !== "e");
          const [command, ...numbers] = choices[random(choices.length)];
          const typed = [command, ...numbers].join(" ");
          const { chain, heads } = await page.evaluate(() => {
            const { snapshot } = window.run.snapshots.at(-1);
            return {
              chain: snapshot.nodes.map((node) => node.address),
              heads: [snapshot.head, snapshot.second],
            };
          });
          const before = [...model.chain];
          const expected = namedChanges(modelCommand(model, command, ...numbers), before, ["W", "S"]);
          await enter(page, typed);
          const kept = await pointersOfSteps(page);
          if (!kept) {
            faults.push(`session ${session + 1}, ${typed}: no line steps kept`);
            break;
          }
          const got = namedChanges(stepChanges(kept.steps, linesOf(kept.where, LIST_FILE)), chain, heads);
          const at = got.findIndex((change, i) => change !== expected[i]);
          if (at >= 0 || got.length !== expected.length) {
            const i = at >= 0 ? at : Math.min(got.length, expected.length);
            faults.push(
              `session ${session + 1}, command ${n + 1} (${typed}) on ${size} nodes: change ${i + 1} should be ` +
                `${expected[i] ?? "(none)"}, the steps make ${got[i] ?? "(none)"} ` +
                `(before it: ${got.slice(Math.max(0, i - 3), i).join(", ")})`
            );
          }
        }
        await page.close();
      }
    },
    600_000
  );

  await t.check(
    "lines.model-of-jobentry",
    async (faults, open) => {
      // Seeded sessions of cases entered (a line at a time, or several
      // answers on a line, with blank lines and priorities the dialogue asks
      // again for), printed, and letters that name no command, on up to 20
      // cases; after each line typed, every command it ran or finished.
      const code = jobLines(readFileSync(path.join(t.source, JOB_FILE), "utf8"));
      let seed = 4051;
      const random = (below) => {
        seed = (seed * 1103515245 + 12345) % 2 ** 31;
        return Math.floor((seed / 2 ** 31) * below);
      };
      const pick = (list) => list[random(list.length)];
      const name = () => pick(["Ann", "Bob", "Alexandra", "Zo", "x", "Maria-Luisa"]);
      const identifier = () => pick(["A1", "B2", "7", "id-77", "Z"]);
      const priority = () =>
        pick([String(random(200) - 100), `+${random(50)}`, `-${random(50)}`, "2147483647", "-2147483648"]);
      const refused = () => pick(["abc", "99999999999", "-2147483649", "+", "-x"]);
      // What is typed for a command, line by line: each of these enters one
      // case,
      const entering = [
        () => [`e ${name()} ${identifier()} ${priority()}`],
        () => [pick(["e", "E"]), name(), "", identifier(), refused(), priority()],
        () => [`e ${name()}`, `${identifier()} ${refused()} ${priority()}`],
        // A letter straight after the number is the next command.
        () => [`e ${name()} ${identifier()} ${random(100)}${pick(["a", "x", "p"])}`],
        () => [`E ${name()} ${identifier()} ${priority()} p`],
      ];
      // and these none.
      const others = [() => [pick(["p", "P"])], () => ["print"], () => [pick(["x", "3 ?", ""])]];
      for (let session = 0; session < 10 && faults.length === 0; session += 1) {
        const page = await open({ program: "jobentry" });
        const dialogue = new JobDialogue(code);
        const head = await page.evaluate(() => window.run.snapshots.at(-1).snapshot.head);
        const addressOf = new Map([["H", head]]);
        // Every other session long enough to reach 20 cases.
        const length = session % 2 === 0 ? 16 : 36;
        for (let n = 0; n < length && faults.length === 0; n += 1) {
          const cases = dialogue.chain.length / 3;
          const plan = pick(cases < 20 ? [...entering, ...others] : others);
          for (const line of plan()) {
            const where = `session ${session + 1}, plan ${n + 1}, "${line}" on ${cases} cases`;
            await enter(page, line);
            for (const command of dialogue.type(line)) {
              // An open command's steps are the ones in progress; where it has
              // run none of the list's code, the last command's are there.
              const kept = await pointersOfSteps(page, command.over ? command.number : -1);
              if (!command.ran) {
                if (command.over ? kept?.steps.length !== 0 : kept?.number === command.number)
                  faults.push(`${where}: command ${command.number} should run none of the list's code`);
                continue;
              }
              if (kept?.number !== command.number) {
                faults.push(`${where}: no line steps kept for command ${command.number}`);
                break;
              }
              const made = stepChanges(kept.steps, linesOf(kept.where, JOB_FILE));
              const chain = command.chain.map((id) => addressOf.get(id));
              const got = namedChanges(made, chain, [head]);
              const expected = namedChanges(command.changes.out, command.chain, ["H"]);
              const at = got.findIndex((change, i) => change !== expected[i]);
              if (at >= 0 || got.length !== expected.length) {
                const i = at >= 0 ? at : Math.min(got.length, expected.length);
                faults.push(
                  `${where}: in command ${command.number}, change ${i + 1} should be ` +
                    `${expected[i] ?? "(none)"}, the steps make ${got[i] ?? "(none)"} ` +
                    `(before it: ${got.slice(Math.max(0, i - 3), i).join(", ")})`
                );
                break;
              }
              // The nodes it made, where they are.
              command.changes.out.forEach(([, id], i) => id !== null && addressOf.set(id, made[i][1]));
            }
            if (faults.length > 0) break;
            // And the chain drawn is the model's, in its order.
            const drawn = await page.evaluate(() =>
              window.run.snapshots.at(-1).snapshot.nodes.map((node) => node.address)
            );
            const chain = dialogue.chain.map((id) => addressOf.get(id));
            if (drawn.join() !== chain.join())
              faults.push(`${where}: the chain should be ${chain.join(", ")}, it is ${drawn.join(", ")}`);
          }
        }
        await page.close();
      }
    },
    600_000
  );

  await t.check("lines.stepping-in-the-page", async (faults, open) => {
    // Next line through e 40 on 10, 20 and 30 from its first line, as a
    // person presses it, to the line that moves the cursor onto the new
    // node; then back.
    // On a screen tall enough for the line buttons.
    const page = await open({ program: "linkedlist", viewport: { width: 1366, height: 1100 } });
    for (const line of [...BUILT_LIST, "e 40"]) await enter(page, line);
    const said = () => page.locator("#picture-said").textContent();
    const where = () => page.locator("#line").textContent();
    // From the command's result, First step goes to its first line.
    await page.click("#first-step");
    await page.waitForFunction(() => /^Line 1 of /.test(document.querySelector("#line").textContent));
    let found = false;
    while (!found && !(await page.isDisabled("#next-line"))) {
      const before = await where();
      await page.click("#next-line");
      await page.waitForFunction((text) => document.querySelector("#line").textContent !== text, before);
      found = (await said()).includes("working.current now points to node 4; it pointed to node 3");
    }
    if (!found) {
      faults.push(`no line said that working.current moved onto node 4: the last said "${await said()}"`);
      return;
    }
    if (!(await said()).startsWith("Line ") || !(await said()).includes("LinkedList.cpp line 20, in add"))
      faults.push(`the sentence should name the line, LinkedList.cpp line 20, in add: "${await said()}"`);
    const marked = await page.locator(".source .current").textContent();
    if (!marked.includes("current = node;"))
      faults.push(`the source should mark current = node;, it marks "${marked}"`);
    const drawn = await page.evaluate(() => {
      const labels = [...document.querySelectorAll("#picture .variable")];
      const current = labels.find((label) => label.textContent === "working.current");
      const box = document.querySelector('#picture g[data-position="4"] rect');
      const path = current?.querySelector("path")?.getAttribute("d") ?? "";
      const end = path.split(" L ")[1]?.split(" ").map(Number) ?? [];
      return {
        changed: current?.classList.contains("changed") ?? false,
        onto: box
          ? Math.abs(end[0] - (Number(box.getAttribute("x")) + Number(box.getAttribute("width")) / 2)) < 1
          : false,
        node: labels.some((label) => label.textContent === "node" && label.querySelector("path")),
        heading: labels.some((label) => label.textContent === "in List::add:"),
      };
    });
    if (!drawn.changed || !drawn.onto)
      faults.push(`working.current should be drawn onto node 4, marked as changed: ${JSON.stringify(drawn)}`);
    if (!drawn.node || !drawn.heading)
      faults.push(`add's node should be drawn under "in List::add:": ${JSON.stringify(drawn)}`);
    const now = await where();
    await page.click("#previous-line");
    await page.waitForFunction((text) => document.querySelector("#line").textContent !== text, now);
    // The line before is in the node's setNext, which line 19 called.
    // It writes: the write's words say which field, of which node.
    const wrote = await said();
    if (
      !wrote.includes("Node.cpp line 9, in setNext") ||
      !wrote.includes(" Write 4 of 4: node 3 links to the new node.")
    )
      faults.push(`Previous line should go back into setNext, called from line 19: "${await said()}"`);
    // And Page Down on the picture goes on to the line after, as Next line does.
    const back = await where();
    await page.focus("#figure");
    await page.keyboard.press("PageDown");
    await page.waitForFunction((text) => document.querySelector("#line").textContent !== text, back);
    if (!(await said()).includes("LinkedList.cpp line 20, in add"))
      faults.push(`Page Down should go on to line 20: "${await said()}"`);
  });

  await t.check("lines.node-source", async (faults, open) => {
    // A command's lines stepped through one by one: where a line is the
    // node's code (its constructor, made of the header's initialisers, and
    // its methods), the source panel shows the node's file with that line
    // marked, under the calls from the list's line that led there.
    const source = (file) => readFileSync(path.join(t.source, file), "utf8").split("\n");
    // The line of a text in a file, after the line that defines the
    // function named, where one is.
    const lineOf = (file, text, name = "") => {
      const lines = source(file);
      const from = name ? lines.findIndex((line) => line.includes(`::${name}(`)) : 0;
      const at = lines.findIndex((line, i) => i >= from && line.includes(text));
      if (from < 0 || at < 0) throw new Error(`${file} holds no "${text}" in ${name || "it"}`);
      return at + 1;
    };
    // Each program, the lines that make its nodes and the command stepped,
    // then panels it should show in that order (others between): the file,
    // the text of the line marked, and the calls from the outermost, each
    // with the text of its line in its own file.
    const cases = [
      [
        "linkedlist",
        [...BUILT_LIST, "e 40"],
        [
          ["Node.h", "int data = 0;", [["LinkedList.cpp", "add", "Node* node = new Node;"]], "Node"],
          ["Node.h", "Node* next = nullptr;", [["LinkedList.cpp", "add", "Node* node = new Node;"]], "Node"],
          ["Node.cpp", "Node::set(", [["LinkedList.cpp", "add", "node->set(value);"]], "set"],
          ["Node.cpp", "Node::getNext(", [["LinkedList.cpp", "add", "node->setNext(previous"]], "getNext"],
          ["Node.cpp", "Node::setNext(", [["LinkedList.cpp", "add", "previous->setNext(node);"]], "setNext"],
          ["LinkedList.cpp", "current = node;", [], "add"],
        ],
      ],
      [
        "jobentry",
        ["e Ann A1 5", "e Bob B2 3"],
        [
          [
            "Node.h",
            "char data1 = 0;",
            [
              ["JobEntry.cpp", "add1", "Node* node = newNode();"],
              ["JobEntry.cpp", "newNode", "return new Node;"],
            ],
            "Node",
          ],
          ["Node.cpp", "Node::set1(", [["JobEntry.cpp", "add1", "node->set1(value);"]], "set1"],
        ],
      ],
    ];
    for (const [program, typed, panels] of cases) {
      const page = await open({ program, viewport: { width: 1366, height: 1100 } });
      for (const line of typed) await enter(page, line);
      await page.click("#first-step");
      await page.waitForFunction(() => /^Line 1 of /.test(document.querySelector("#line").textContent));
      const seen = [];
      for (;;) {
        seen.push(
          await page.evaluate(() => ({
            heading: document.getElementById("source-file").textContent,
            marked: document.querySelector(".source .current")?.textContent ?? "",
            said: document.getElementById("picture-said").textContent,
          }))
        );
        if (await page.isDisabled("#next-line")) break;
        const before = await page.locator("#line").textContent();
        await page.click("#next-line");
        await page.waitForFunction((text) => document.querySelector("#line").textContent !== text, before);
        if ((await page.locator("#line").textContent()) === "") break; // the command's result
      }
      let from = 0;
      for (const [file, text, callers, name] of panels) {
        const shown = `${program}/${file}`;
        const line = lineOf(shown, text);
        const calls = [
          ...callers.map(([caller, fn, at]) => `${fn}, line ${lineOf(`${program}/${caller}`, at, fn)}`),
          `${name}, line ${line}`,
        ].join(" → ");
        const heading = `${shown}: ${calls}`;
        const at = seen.findIndex(
          (panel, i) =>
            i >= from &&
            panel.heading === heading &&
            panel.marked.includes(text) &&
            panel.said.includes(`${file} line ${line}, in ${name}`)
        );
        if (at < 0) {
          faults.push(
            `${program} ${typed.at(-1)}: after "${seen[from - 1]?.heading ?? "its first line"}", no line showed ` +
              `"${heading}" marking "${text}": ${seen
                .slice(from)
                .map((panel) => `${panel.heading} [${panel.marked.trim()}]`)
                .join(" | ")}`
          );
          break;
        }
        from = at + 1;
      }
      await page.close();
    }
  });

  await t.check("lines.a-local-renamed", async (faults, open) => {
    for (const [program, name, other] of [
      ["linkedlist", "trailing", "behind"],
      ["linkedlist_renamed", "behind", "trailing"],
    ]) {
      const page = await open({ program });
      for (const line of ["e 1", "e 2", "d 1"]) await enter(page, line);
      const names = await page.evaluate(async () => {
        const kept = await window.run.lineSteps(-1);
        const seen = new Set();
        if (!kept) return [];
        for (let n = 0; n < kept.lines.count; n += 1)
          for (const frame of kept.lines.at(n).frames)
            if (frame.name === "List::remove")
              for (const variable of frame.variables) seen.add(variable.name);
        return [...seen];
      });
      if (!names.includes(name) || names.includes(other))
        faults.push(
          `${program}: remove()'s locals should be named ${name}, not ${other}: ${names.join(", ")}`
        );
    }
  });
}
