// The terminal's line as a person types at it: what the program is handed
// for the keys pressed, what the screen shows while the line is edited,
// Ctrl-C, copying, and leaving the terminal by keyboard.
import { ended, enter, fromSession, lastRow, press, rows, runOf, settled, until } from "../harness.mjs";

// Keys pressed at the prompt, then what the program must have been handed:
// each run ends with Ctrl-D on an empty line, and its output must be the
// model's for that input.
const KEYS = [
  ["Ctrl-D on a typed line hands it over without a line end", ["e 1", "Control+D", "2", "Enter"], "e 12\n"],
  [
    "Ctrl-D with the caret inside the line hands all of it",
    ["e 12", "ArrowLeft", "Control+D", "3", "Enter"],
    "e 123\n",
  ],
  [
    "Ctrl-D with the caret at the start hands all of it",
    ["e 12", "Home", "Control+D", "3", "Enter"],
    "e 123\n",
  ],
  ["Backspace takes a whole emoji", ["e ", "😀", "Backspace", "7", "Enter"], "e 7\n"],
  [
    "Backspace takes a letter with its combining mark",
    ["e 3", "e\u0301", "Backspace", "4", "Enter"],
    "e 34\n",
  ],
  [
    "Right steps over a whole emoji",
    ["e 3", "😀", "4", "Home", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight", "5", "Enter"],
    "e 3😀54\n",
  ],
  ["Delete takes a whole emoji", ["e 3", "😀", "4", "ArrowLeft", "ArrowLeft", "Delete", "Enter"], "e 34\n"],
  [
    "Left, Right, Home, End and Delete edit in place",
    [
      "e 1",
      "ArrowLeft",
      "2",
      "Home",
      "Delete",
      "E",
      "End",
      "3",
      "ArrowLeft",
      "ArrowLeft",
      "ArrowRight",
      "9",
      "Enter",
    ],
    "E 2193\n",
  ],
  ["the caret stays after what it typed", ["e 12", "ArrowLeft", "ArrowLeft", "3", "4", "Enter"], "e 3412\n"],
  [
    "Up and Down bring back earlier lines",
    [
      "e 5",
      "Enter",
      "e 6",
      "Enter",
      "ArrowUp",
      "ArrowUp",
      "Backspace",
      "7",
      "Enter",
      "ArrowUp",
      "ArrowDown",
      "t",
      "Enter",
    ],
    "e 5\ne 6\ne 7\nt\n",
  ],
  [
    "Up, then Down, brings back the line being typed",
    ["e 5", "Enter", "e 9", "ArrowUp", "ArrowDown", "Enter"],
    "e 5\ne 9\n",
  ],
  [
    "a line typed twice in a row is recalled once",
    ["e 1", "Enter", "e 2", "Enter", "e 2", "Enter", "ArrowUp", "ArrowUp", "Enter"],
    "e 1\ne 2\ne 2\ne 1\n",
  ],
  ["a paste goes in at the caret", ["e 12", "ArrowLeft", { paste: "34" }, "Enter"], "e 1342\n"],
  [
    "a pasted line is handed at once, the rest stays to edit",
    [{ paste: "e 8\ne" }, " 9", "Enter", "t", "Enter"],
    "e 8\ne 9\nt\n",
  ],
  ["Tab types a tab", ["e", "Tab", "5", "Enter", "t", "Enter"], "e\t5\nt\n"],
  ["Backspace on an empty line takes nothing", ["Backspace", "e 2", "Enter"], "e 2\n"],
];

export default async function keyboard(t) {
  await t.check("keyboard.table", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    for (const [what, typed, lines] of KEYS) {
      // Then t, whose listing shows every number the lines entered.
      const keys = [...typed, "t", "Enter"];
      const handed = `${lines}t\n`;
      for (const key of keys) await press(page, key);
      await settled(page);
      await page.keyboard.press("Control+D");
      await ended(page);
      const found = t.asModelSays(await runOf(page), "linkedlist", handed);
      if (found.length > 0) faults.push(`${what} (expected to hand ${JSON.stringify(handed)}):`, ...found);
      await page.click("#again");
      await settled(page);
    }
  });

  await t.check("keyboard.screen", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    const row = (typed) => t.prompted("linkedlist", typed);
    // The screen follows the line as it is edited.
    await page.keyboard.type("e 12");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("3");
    await lastRow(page, row("e 13"), "Backspace, then 3");
    await page.keyboard.press("Home");
    await page.keyboard.press("Delete");
    await lastRow(page, row(" 13"), "Home, then Delete");
    await page.keyboard.press("End");
    for (let i = 0; i < 5; i += 1) await page.keyboard.press("Backspace");
    await lastRow(page, row(), "Backspace past the start of the line");
    await page.keyboard.type("e ");
    await press(page, "山田");
    await lastRow(page, row("e 山田"), "wide characters");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("7");
    await lastRow(page, row("e 7"), "wide characters taken back with Backspace");
    await page.keyboard.press("Enter");
    await settled(page);
    // A tab straight after the prompt goes to the next stop from where the
    // prompt ends on the screen.
    await page.keyboard.press("Tab");
    await page.keyboard.type("t");
    const prompt = t.texts.linkedlist.menu.split("\n").at(-1);
    await lastRow(
      page,
      `${prompt.padEnd(8 * (Math.floor(prompt.length / 8) + 1))}t`,
      "a tab after the prompt"
    );
    await page.keyboard.press("Enter");
    await settled(page);
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", "e 7\n\tt\n"));
  });

  await t.check("keyboard.ctrl-c-and-start-again", async (faults, open) => {
    // Ctrl-C ends the program while it waits for a number, and the line
    // being typed is not handed over; Enter on the focused button starts
    // it again, on a cleared screen, with a fresh picture and log.
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "e");
    await page.keyboard.type("41");
    await page.keyboard.press("Control+C");
    await ended(page);
    const { output, status } = await runOf(page);
    const said = await page.textContent("#status");
    if (status !== 130 || !said.includes("ended by Ctrl-C"))
      faults.push(`expected the end by Ctrl-C, got status ${status}, "${said}"`);
    const handed = t.model("linkedlist", "e 5\ne\n").output;
    const step = await page.textContent("#step");
    const log = await page.evaluate(() => document.getElementById("said").textContent);
    if (Buffer.compare(output, handed.subarray(0, -1)) !== 0 || step.includes("41") || log.includes("41")) {
      faults.push(
        `Ctrl-C should end the program without handing it the line being typed: "${step}"`,
        ...t.compare({ output, status: 130 }, handed.subarray(0, -1), 130)
      );
    }
    const focused = await page.evaluate(() => document.activeElement?.id);
    if (focused !== "again") faults.push(`"Start again" should have the focus, not ${focused}`);
    await page.keyboard.press("Enter");
    if (!(await settled(page))) faults.push("after Start again the program should wait for a command");
    await lastRow(page, t.prompted("linkedlist"), "after Start again");
    const screen = (await rows(page)).join("\n");
    if (screen.includes("41") || screen.includes(t.texts.linkedlist.prompts.number.trim())) {
      faults.push(`the screen should have been cleared: ${JSON.stringify(screen)}`);
    }
    const menu = t.model("linkedlist", "").output.subarray(0, -1);
    if (Buffer.compare((await runOf(page)).output, menu) !== 0) {
      faults.push("after Start again the menu should be written anew, and nothing else");
    }
    const fresh = await page.evaluate(() => ({
      step: document.getElementById("step").textContent,
      log: [...document.querySelectorAll("#said p")].map((line) => line.textContent),
    }));
    if (!/^Step 1 of 1: the program starts$/.test(fresh.step))
      faults.push(`after Start again the pictures should start anew: "${fresh.step}"`);
    if (fresh.log.some((line) => line.includes(t.texts.linkedlist.prompts.number.trim()))) {
      faults.push(`after Start again the log should start anew: ${JSON.stringify(fresh.log.slice(-4))}`);
    }
  });

  await t.check("keyboard.copy", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "t");
    await page.keyboard.type("e 6");
    // A word of the screen selected with the mouse, then Ctrl-C and
    // Ctrl-Shift-C: copied and said, and the program runs on. The word is
    // found where it is each time, once it and the terminal's rows have
    // stayed put for a few frames: the note saying what was copied moves
    // the terminal, which then fits its rows again.
    const wordAt = () =>
      page.evaluate(async () => {
        const where = () => {
          const rows = [...document.querySelectorAll(".xterm-rows > div")];
          const box = rows.find((div) => div.textContent.includes("Element"))?.getBoundingClientRect();
          return box && { x: box.left + 30, y: box.top + box.height / 2, rows: rows.length };
        };
        for (let before = null, still = 0; ;) {
          await new Promise(requestAnimationFrame);
          const now = where();
          still =
            now && before && now.x === before.x && now.y === before.y && now.rows === before.rows
              ? still + 1
              : 0;
          if (still === 4) return now;
          before = now;
        }
      });
    let word;
    for (const keys of ["Control+C", "Control+Shift+C"]) {
      await page.evaluate(() => navigator.clipboard.writeText(""));
      word = await wordAt();
      await page.mouse.dblclick(word.x, word.y);
      await page.keyboard.press(keys);
      try {
        await until(
          page,
          () =>
            navigator.clipboard
              .readText()
              .then(
                (text) =>
                  text === "Element" &&
                  document.getElementById("note").textContent === "Copied the selection."
              ),
          null,
          keys,
          10_000
        );
      } catch {
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        faults.push(`${keys} over a selection should copy it, copied ${JSON.stringify(copied)}`);
      }
    }
    if ((await page.evaluate(() => window.run.status)) !== null)
      faults.push("copying should leave the program running");
    await page.mouse.click(word.x, word.y); // and the selection goes
    // Copy session: the whole session as it reads on the screen, the line
    // being typed too.
    await page.evaluate(() => navigator.clipboard.writeText(""));
    await fromSession(page, "#copy");
    await until(
      page,
      () => navigator.clipboard.readText().then((text) => text !== ""),
      null,
      "Copy session should put the session on the clipboard"
    );
    const session = await page.evaluate(() => navigator.clipboard.readText());
    const expected = t.model("linkedlist", "e 5\nt\n").output.toString("latin1").slice(0, -1);
    const prompt = t.texts.linkedlist.menu.split("\n").at(-1);
    const typed =
      expected.replace(prompt, `${prompt}e 5\n`).replace(`${prompt} Element`, `${prompt}t\n Element`) + "e 6";
    if (session !== typed) {
      faults.push(
        `Copy session should copy the session as it reads: ${t.ask(
          ["difference"],
          JSON.stringify({
            expected: Buffer.from(typed).toString("base64"),
            got: Buffer.from(session).toString("base64"),
          })
        )}`
      );
    }
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("Control+C");
    await ended(page);
    if ((await page.evaluate(() => window.run.status)) !== 130)
      faults.push("Ctrl-C with nothing selected should end the program");
  });

  await t.check("keyboard.no-trap", async (faults, open) => {
    // Tab types a tab; Escape, then Tab, moves on, and Shift+Tab back.
    const page = await open({ program: "linkedlist" });
    const inTerminal = () =>
      page.evaluate(() => document.getElementById("terminal").contains(document.activeElement));
    await page.keyboard.press("Escape");
    await page.keyboard.press("Shift+Tab");
    const before = await page.evaluate(
      () => document.activeElement !== document.body && document.activeElement?.tagName
    );
    if ((await inTerminal()) || !before)
      faults.push("Escape, then Shift+Tab, should move the focus back to a control before the terminal");
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Tab");
    if (await inTerminal()) faults.push("Escape, then Tab, should move the focus out of the terminal");
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("Tab");
    if (!(await inTerminal())) faults.push("Tab alone should stay in the terminal");
    await enter(page, "t");
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", "\tt\n"));
  });
}
