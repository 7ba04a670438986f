// The site in a real browser, used as a person would: Debian's Chromium,
// headless, driven by playwright-core, on the site served from 127.0.0.1.
//
// usage: node browser.mjs SITE EXTRA SOURCE [SESSIONS]
//   SITE      the folder of the site
//   EXTRA     a folder of test-only modules served beside it
//   SOURCE    the source tree: its transcripts are typed one line at a time,
//             each once the program waits for input, and its model says what
//             the programs write
//   SESSIONS  how many random sessions a program (default 10)
//
// What the program writes, apart from the echo, and its exit status must be
// what each transcript, or the model, says, byte for byte. Then the keys of
// the line editor, the screen as it shows them, copying, screen readers,
// leaving the terminal by keyboard, the words when the page loads or cannot
// start, phones, the picture of the list, and never an error in the page's
// console. Every wait is for a condition; each check has a time limit of
// its own, and the run stops after a few failures.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch, serve } from "./serve.mjs";

const [site, extra, source, sessionCount = "10"] = process.argv.slice(2);
const WAIT = 30_000;  // ms for the page to get where it should
const LIMIT = 120_000;  // ms for a check
const MOST_FAILURES = 3;
const LONG_LINE = 200;  // a longer line is pasted, not typed

const results = { passed: 0, failed: 0 };
const pageErrors = [];
const { server, address } = await serve([site, extra]);
const browser = await launch();

class Stop extends Error {}

// Runs a check: body(faults, open) gathers faults, an error thrown among
// them; open(...) gives it pages, closed when it is over or out of time.
async function check(name, body, limit = LIMIT) {
  const contexts = [];
  const open = async (options = {}) => {
    const context = await browser.newContext({
      viewport: options.viewport ?? { width: 1000, height: 800 }, hasTouch: options.touch, isMobile: options.touch,
      permissions: ["clipboard-read", "clipboard-write"],
    });
    contexts.push(context);
    const page = await context.newPage();
    page.on("console", (message) => {
      if (message.type() === "error" && !options.failing) pageErrors.push(`${name}: ${message.text()}`);
    });
    page.on("pageerror", (error) => pageErrors.push(`${name}: ${error.message}`));
    if (options.program !== undefined) {
      await page.goto(`${address}?program=${options.program}`);
      await settled(page);
    }
    return page;
  };
  const faults = [];
  let timer;
  try {
    await Promise.race([
      body(faults, open),
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`still not done after ${limit / 1000} s`)), limit);
      }),
    ]);
  } catch (error) {
    faults.push(error.message.split("\n")[0]);
  } finally {
    clearTimeout(timer);
    await Promise.all(contexts.map((context) => context.close().catch(() => {})));
  }
  if (faults.length === 0) {
    results.passed += 1;
    console.log(`ok ${name}`);
    return;
  }
  results.failed += 1;
  console.log(`FAIL ${name}`);
  for (const fault of faults) console.log(`  ${fault}`);
  if (results.failed >= MOST_FAILURES) throw new Stop(`stopped after ${results.failed} failures`);
}

// Waits until the program waits for input or has ended; true if it waits.
async function settled(page) {
  await page.waitForFunction(() => window.run && (window.run.waiting || window.run.status !== null),
    null, { timeout: WAIT });
  return page.evaluate(() => window.run.status === null);
}

function ended(page, timeout = WAIT) {
  return page.waitForFunction(() => window.run.status !== null, null, { timeout });
}

// The rows of the screen as they read, blanks at their ends dropped.
function rows(page) {
  return page.evaluate(() => [...document.querySelectorAll(".xterm-rows > div")]
    .map((row) => row.textContent.replace(/\u00a0/g, " ").trimEnd()));
}

// Waits until the screen's last row that is not blank is the one given.
async function lastRow(page, expected, what) {
  try {
    await page.waitForFunction((row) => {
      const shown = [...document.querySelectorAll(".xterm-rows > div")]
        .map((div) => div.textContent.replace(/\u00a0/g, " ").trimEnd()).filter((text) => text !== "");
      return shown.at(-1) === row;
    }, expected, { timeout: 10_000 });
  } catch {
    const shown = (await rows(page)).filter((text) => text !== "");
    throw new Error(`${what}: the last row should read ${JSON.stringify(expected)}, ` +
      `it reads ${JSON.stringify(shown.at(-1))}`);
  }
}

// Types a line and Enter, and waits until the program waits again or has
// ended; true if it waits.
async function enter(page, line) {
  await page.keyboard.type(line);
  await page.keyboard.press("Enter");
  return settled(page);
}

async function paste(page, text) {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.setData("text/plain", data);
    document.querySelector(".xterm-helper-textarea")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
  }, text);
}

// Text that no key types, as an input method composes it.
async function compose(page, text) {
  const session = await page.context().newCDPSession(page);
  await session.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
  await session.send("Input.insertText", { text });
  await session.detach();
}

// Types a line's characters as keys: tab, and Ctrl-K, Ctrl-L and Ctrl-Z for
// vertical tab, form feed and Ctrl-Z; a long line is pasted instead.
async function typeText(page, text) {
  if (text.length > LONG_LINE) {
    await paste(page, text);
    return;
  }
  const keys = { "\t": "Tab", "\v": "Control+K", "\f": "Control+L", "\x1a": "Control+Z" };
  let run = "";
  for (const character of text) {
    if (keys[character] === undefined) {
      run += character;
      continue;
    }
    if (run) await page.keyboard.type(run);
    run = "";
    await page.keyboard.press(keys[character]);
  }
  if (run) await page.keyboard.type(run);
}

// Types the input a line at a time, each once the program waits, and ends
// it as a terminal would: Ctrl-D after a last line without a line end, and
// Ctrl-D on an empty line for the end of input. after(line), if given,
// runs each time the program waits again.
async function typeSession(page, input, after = async () => {}) {
  const lines = input.split("\n");
  const last = lines.pop();
  for (const line of lines) {
    if (!(await settled(page))) return;
    await typeText(page, line);
    await page.keyboard.press("Enter");
    if (await settled(page)) await after(line);
  }
  if (!(await settled(page))) return;
  if (last !== "") {
    await typeText(page, last);
    await page.keyboard.press("Control+D");
    if (!(await settled(page))) return;
  }
  await page.keyboard.press("Control+D");
  await ended(page);
}

// The run's record: what the program wrote, apart from the echo, and its
// exit status.
async function runOf(page) {
  const { output, status } = await page.evaluate(() => {
    const parts = window.run.output;
    const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return { output: btoa(text), status: window.run.status };
  });
  return { output: Buffer.from(output, "base64"), status };
}

// What tests/drivers/model.py says for the input: what the program writes, or
// with --nodes what its list holds once it has read each line.
function askModel(program, input, ...options) {
  return spawnSync("python3", [path.join(source, "tests", "drivers", "model.py"), program, ...options],
    { input, maxBuffer: 1 << 28 }).stdout;
}

const model = (program, input) => askModel(program, input);
const modelNodes = (program, input) => JSON.parse(askModel(program, input, "--nodes"));

// What the picture shows: the count, the cursor's position (0: none), the
// nodes drawn with what the last command did to each, the nodes shown as
// removed, and the words.
function pictureOf(page) {
  return page.evaluate(() => {
    const svg = document.querySelector("#picture svg");
    const number = (element, name) => Number(element.getAttribute(name));
    return svg && {
      count: number(svg, "data-count"),
      cursor: svg.querySelector(".cursor") ? number(svg.querySelector(".cursor"), "data-position") : 0,
      nodes: [...svg.querySelectorAll(".node[data-position]")].map((node) => ({
        position: number(node, "data-position"), number: number(node, "data-number"),
        character: number(node, "data-character"), change: node.getAttribute("data-change") })),
      removed: [...svg.querySelectorAll(".node.removed")].map((node) => number(node, "data-number")),
      elements: svg.querySelectorAll("*").length,
      words: document.getElementById("picture-words").textContent,
      step: document.getElementById("step").textContent,
    };
  });
}

// The faults of a picture against the nodes and cursor the model says the
// list has: every node drawn where it stands, all of them when there are
// two dozen or fewer.
function pictureFaults(picture, expected, what) {
  if (picture === null) return [`${what}: there is no picture`];
  const faults = [];
  const { nodes, cursor } = expected;
  if (picture.count !== nodes.length) faults.push(`${what}: the picture counts ${picture.count} nodes, not ${nodes.length}`);
  if (picture.cursor !== cursor) faults.push(`${what}: the picture's cursor is on node ${picture.cursor}, not ${cursor}`);
  if (nodes.length <= 24 && picture.nodes.length !== nodes.length) {
    faults.push(`${what}: the picture draws ${picture.nodes.length} of ${nodes.length} nodes`);
  }
  for (const node of picture.nodes) {
    const [number, character] = nodes[node.position - 1] ?? [];
    if (node.number !== number || node.character !== character) {
      faults.push(`${what}: node ${node.position} shows ${node.number} and ${node.character}, ` +
        `not ${number} and ${character}`);
      break;
    }
  }
  return faults;
}

// The values of the last listing in output, the lines that t (or p) writes.
function listed(program, output) {
  const pattern = program === "linkedlist" ? / Element (\d+)   (-?\d+)\n/g : / \nPriority (-?\d+)\n/g;
  return [...output.toString("latin1").matchAll(pattern)].map((match) => Number(match.at(-1)));
}

// Types the session, and after each line held the picture against the
// model's list, and after each t (or p) against the lines it wrote.
async function typeSessionWatched(page, program, input, faults) {
  const states = modelNodes(program, Buffer.from(input, "latin1"));
  let line = 0;
  let before = 0;
  const listing = program === "linkedlist" ? /^\s*[tT]\s*$/ : /^\s*[pP]\s*$/;
  await typeSession(page, input, async (typed) => {
    const picture = await pictureOf(page);
    faults.push(...pictureFaults(picture, states[line], `after line ${line + 1}, ${JSON.stringify(typed.slice(0, 40))}`));
    const { output } = await runOf(page);
    const values = listed(program, output.subarray(before));
    if (listing.test(typed) && values.length > 0 && picture !== null) {  // read as a command, not an answer
      const drawn = picture.nodes.map((node) => node.number);
      const shown = picture.nodes.map((node) => values[node.position - 1]);
      if (values.length !== picture.count || shown.join() !== drawn.join()) {
        faults.push(`after line ${line + 1}: the picture shows ${drawn.join(", ")}, the program listed ${values.join(", ")}`);
      }
    }
    before = output.length;
    line += 1;
  });
}

function difference(expected, got) {
  if (Buffer.compare(expected, got) === 0) return null;
  let at = 0;
  while (at < expected.length && at < got.length && expected[at] === got[at]) at += 1;
  const around = (data) => JSON.stringify(data.subarray(Math.max(0, at - 60), at + 60).toString("latin1"));
  return `output differs at byte ${at} (expected ${expected.length} bytes, got ${got.length})\n` +
    `    expected: ${around(expected)}\n    got:      ${around(got)}`;
}

function compare(got, expected, status) {
  const faults = [];
  const diff = difference(expected, got.output);
  if (diff) faults.push(diff);
  if (got.status !== status) faults.push(`exit status: expected ${status}, got ${got.status}`);
  return faults;
}

// A byte that no key hands over as it is: Enter's carriage return,
// Backspace's DEL, NUL, and bytes of 0x80 and above.
const untypeable = (byte) => byte === 0x00 || byte === 0x0d || byte === 0x7f || byte >= 0x80;

async function transcriptsTyped() {
  for (const program of ["linkedlist", "jobentry"]) {
    const folder = path.join(source, "tests", "transcripts", program);
    for (const file of readdirSync(folder).filter((name) => name.endsWith(".in")).sort()) {
      const name = `${program}.${file.slice(0, -3)}`;
      const input = readFileSync(path.join(folder, file));
      if (input.some(untypeable)) {
        console.log(`left out ${name}: it holds bytes that no key types`);
        continue;
      }
      const expected = readFileSync(path.join(folder, file.replace(/\.in$/, ".out")));
      const statusFile = path.join(folder, file.replace(/\.in$/, ".status"));
      const status = existsSync(statusFile) ? Number(readFileSync(statusFile, "latin1")) : 1;
      await check(name, async (faults, open) => {
        const page = await open({ program });
        await typeSessionWatched(page, program, input.toString("latin1"), faults);
        faults.push(...compare(await runOf(page), expected, status));
      });
    }
  }
}

async function randomSessions() {
  for (const program of ["linkedlist", "jobentry"]) {
    const sessions = JSON.parse(execFileSync("python3",
      [path.join(source, "web", "test", "sessions.py"), program, sessionCount, "2026"], { maxBuffer: 1 << 28 }));
    await check(`${program}.random-sessions`, async (faults, open) => {
      const page = await open({ program });
      for (const session of sessions) {
        if (session !== sessions[0]) {
          await page.click("#again");
          await settled(page);
        }
        const found = [];
        await typeSessionWatched(page, program, session.input, found);
        found.push(...compare(await runOf(page), Buffer.from(session.output, "base64"), session.status));
        if (found.length > 0) {
          faults.push(`seed ${session.seed}:`, ...found);
          return;
        }
      }
    }, 300_000);
  }
}

// Keys pressed at the prompt, then what the program must have been handed:
// each run ends with Ctrl-D on an empty line, and its output must be the
// model's for that input.
const KEYS = [
  ["Ctrl-D on a typed line hands it over without a line end", ["e 1", "Control+D", "2", "Enter"], "e 12\n"],
  ["Backspace takes a whole emoji", ["e ", "😀", "Backspace", "7", "Enter"], "e 7\n"],
  ["Backspace takes a letter with its combining mark", ["e 3", "e\u0301", "Backspace", "4", "Enter"], "e 34\n"],
  ["Left, Right, Home, End and Delete edit in place", ["e 1", "ArrowLeft", "2", "Home", "Delete", "E", "End", "3",
    "ArrowLeft", "ArrowLeft", "ArrowRight", "9", "Enter"], "E 2193\n"],
  ["Up and Down bring back earlier lines", ["e 5", "Enter", "e 6", "Enter", "ArrowUp", "ArrowUp", "Backspace", "7",
    "Enter", "ArrowUp", "ArrowDown", "t", "Enter"], "e 5\ne 6\ne 7\nt\n"],
  ["a paste goes in at the caret", ["e 12", "ArrowLeft", { paste: "34" }, "Enter"], "e 1342\n"],
  ["a pasted line is handed at once, the rest stays to edit", [{ paste: "e 8\ne" }, " 9", "Enter", "t", "Enter"],
    "e 8\ne 9\nt\n"],
  ["Tab types a tab", ["e", "Tab", "5", "Enter", "t", "Enter"], "e\t5\nt\n"],
  ["Backspace on an empty line takes nothing", ["Backspace", "e 2", "Enter"], "e 2\n"],
];

async function press(page, key) {
  if (typeof key === "object") await paste(page, key.paste);
  else if (/^[A-Z][a-zA-Z]+$|^Control\+/.test(key)) await page.keyboard.press(key);
  else if (/^[\x20-\x7e]*$/.test(key)) await page.keyboard.type(key);
  else await compose(page, key);
}

async function keyboard() {
  await check("keyboard.table", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    for (const [what, keys, handed] of KEYS) {
      for (const key of keys) await press(page, key);
      await settled(page);
      await page.keyboard.press("Control+D");
      await ended(page);
      const found = compare(await runOf(page), model("linkedlist", handed), 1);
      if (found.length > 0) faults.push(`${what} (expected to hand ${JSON.stringify(handed)}):`, ...found);
      await page.click("#again");
      await settled(page);
    }
  });

  await check("keyboard.screen", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    // The screen follows the line as it is edited.
    await page.keyboard.type("e 12");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("3");
    await lastRow(page, "   cmd>  e 13", "Backspace, then 3");
    await page.keyboard.press("Home");
    await page.keyboard.press("Delete");
    await lastRow(page, "   cmd>   13", "Home, then Delete");
    await page.keyboard.press("End");
    for (let i = 0; i < 5; i += 1) await page.keyboard.press("Backspace");
    await lastRow(page, "   cmd>", "Backspace past the start of the line");
    await page.keyboard.type("e ");
    await compose(page, "山田");
    await lastRow(page, "   cmd>  e 山田", "wide characters");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("7");
    await lastRow(page, "   cmd>  e 7", "wide characters taken back with Backspace");
    await page.keyboard.press("Enter");
    await settled(page);
    // A tab straight after the prompt goes to the next stop from where the
    // prompt ends on the screen.
    await page.keyboard.press("Tab");
    await page.keyboard.type("t");
    await lastRow(page, "   cmd>         t", "a tab after the prompt");
    await page.keyboard.press("Enter");
    await settled(page);
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...compare(await runOf(page), model("linkedlist", "e 7\n\tt\n"), 1));
  });

  await check("keyboard.ctrl-c-and-start-again", async (faults, open) => {
    // Ctrl-C ends the program while it waits for a number; Enter on the
    // focused button starts it again, on a cleared screen.
    const page = await open({ program: "linkedlist" });
    await enter(page, "e");
    await page.keyboard.type("41");
    await page.keyboard.press("Control+C");
    await ended(page);
    const status = await page.evaluate(() => window.run.status);
    const said = await page.textContent("#status");
    if (status !== 130 || !said.includes("ended by Ctrl-C")) faults.push(`expected the end by Ctrl-C, got status ${status}, "${said}"`);
    const focused = await page.evaluate(() => document.activeElement?.id);
    if (focused !== "again") faults.push(`"Start again" should have the focus, not ${focused}`);
    await page.keyboard.press("Enter");
    if (!(await settled(page))) faults.push("after Start again the program should wait for a command");
    await lastRow(page, "   cmd>", "after Start again");
    const screen = (await rows(page)).join("\n");
    if (screen.includes("41") || screen.includes("Enter a number")) faults.push(`the screen should have been cleared: ${JSON.stringify(screen)}`);
    if ((await runOf(page)).output.toString("latin1") !== model("linkedlist", "").toString("latin1").slice(0, -1)) {
      faults.push("after Start again the menu should be written anew, and nothing else");
    }
  });

  await check("keyboard.copy", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "t");
    await page.keyboard.type("e 6");
    // A word of the screen selected with the mouse, then Ctrl-C and
    // Ctrl-Shift-C: copied, and the program runs on.
    const word = await (await page.waitForFunction(() => {
      const row = [...document.querySelectorAll(".xterm-rows > div")].find((div) => div.textContent.includes("Element"));
      const box = row?.getBoundingClientRect();
      return box && { x: box.left + 30, y: box.top + box.height / 2 };
    }, null, { timeout: WAIT })).jsonValue();
    for (const keys of ["Control+C", "Control+Shift+C"]) {
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await page.mouse.dblclick(word.x, word.y);
      await page.keyboard.press(keys);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      if (copied !== "Element") faults.push(`${keys} over a selection should copy it, copied ${JSON.stringify(copied)}`);
    }
    if (await page.evaluate(() => window.run.status) !== null) faults.push("copying should leave the program running");
    await page.mouse.click(word.x, word.y);  // and the selection goes
    // Copy session: the whole session as it reads on the screen, the line
    // being typed too.
    await page.click("#copy");
    const session = await page.evaluate(() => navigator.clipboard.readText());
    const expected = model("linkedlist", "e 5\nt\n").toString("latin1").slice(0, -1);
    const typed = expected.replace("cmd>  ", "cmd>  e 5\n").replace(/(cmd>  )( Element)/, "$1t\n$2") + "e 6";
    if (session !== typed) faults.push(`Copy session should copy the session as it reads: ${difference(Buffer.from(typed), Buffer.from(session))}`);
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("Control+C");
    await ended(page);
    if (await page.evaluate(() => window.run.status) !== 130) faults.push("Ctrl-C with nothing selected should end the program");
  });

  await check("screen-reader", async (faults, open) => {
    // What the program writes reaches the accessibility tree.
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "t");
    const tree = (await page.locator("body").ariaSnapshot()).split("\n");
    const start = tree.findIndex((line) => line.trim() === '- log "What the program wrote":');
    const indent = (line) => line.length - line.trimStart().length;
    const log = [];
    for (let i = start + 1; start >= 0 && i < tree.length && indent(tree[i]) > indent(tree[start]); i += 1) {
      log.push(tree[i].trim());
    }
    if (!log.includes("- paragraph: Element 1 5")) {
      faults.push(`the accessibility tree should hold the line " Element 1   5" in a log: ${log.slice(-12).join(" | ")}`);
    }
    if (log.filter((line) => line !== "").at(-1) !== "- paragraph: cmd>") {
      faults.push(`the log should end with the prompt the program waits after: ${JSON.stringify(log.slice(-3))}`);
    }
    if (!/- status: linkedlist is running\./.test(tree)) faults.push("the status line should be a live region that says the program runs");
  });

  await check("keyboard.no-trap", async (faults, open) => {
    // Tab types a tab; Escape, then Tab, moves on, and Shift+Tab back.
    const page = await open({ program: "linkedlist" });
    const inTerminal = () => page.evaluate(() => document.getElementById("terminal").contains(document.activeElement));
    await page.keyboard.press("Escape");
    await page.keyboard.press("Shift+Tab");
    const before = await page.evaluate(() => document.activeElement?.textContent);
    if (await inTerminal() || !before) faults.push("Escape, then Shift+Tab, should move the focus back to a control before the terminal");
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
    faults.push(...compare(await runOf(page), model("linkedlist", "\tt\n"), 1));
  });
}

async function endings() {
  await check("out-of-memory-at-the-maximum", async (faults, open) => {
    const page = await open({ program: "linkedlist_small_memory" });
    await paste(page, "e 1\n".repeat(40_000));
    await ended(page, 120_000);
    const { output, status } = await runOf(page);
    const trailer = "\n Out of memory\n";
    if (status !== 2) faults.push(`exit status: expected 2, got ${status}`);
    if (!output.toString("latin1").endsWith(trailer)) {
      faults.push(`the output should end with ${JSON.stringify(trailer)}: ${JSON.stringify(output.subarray(-80).toString("latin1"))}`);
    }
    const said = await page.textContent("#status");
    if (!said.includes("exit status 2: out of memory")) faults.push(`the page should say the program ran out of memory: "${said}"`);
  });

  await check("input-that-fails", async (faults, open) => {
    const page = await open({ program: "linkedlist_failing_input" });
    await ended(page);
    const { status } = await runOf(page);
    const line = await page.evaluate(() => new TextDecoder().decode(window.run.errors[0]));
    const said = await page.textContent("#status");
    if (status !== 3) faults.push(`exit status: expected 3, got ${status}`);
    if (line !== "linkedlist: cannot read the input: I/O error\n") faults.push(`the line on standard error should say why: ${JSON.stringify(line)}`);
    if (!said.includes("exit status 3: its input or output failed")) faults.push(`the page should say the input failed: "${said}"`);
    await lastRow(page, "   cmd>  linkedlist: cannot read the input: I/O error", "the line on standard error");
  });

  await check("a-paste-across-the-read", async (faults, open) => {
    // The console reads 64 KiB at a time: a number that a read cuts in two
    // arrives whole.
    const page = await open({ program: "linkedlist" });
    const input = `e${" ".repeat(65_533)}12345\nt\n`;
    await paste(page, input);
    await settled(page);
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...compare(await runOf(page), model("linkedlist", input), 1));
  });

  await check("leaving-the-page", async (faults, open) => {
    // While a program runs and has been typed at, leaving asks first; with
    // nothing typed, or once the program has ended, it does not.
    const leaves = async (page) => {
      let asked = false;
      page.on("dialog", (dialog) => {
        asked = true;
        dialog.dismiss();
      });
      await Promise.all([page.waitForEvent("close", { timeout: WAIT }), page.close({ runBeforeUnload: true })]);
      return !asked;
    };
    const typing = await open({ program: "jobentry" });
    await typing.keyboard.type("e");
    const asking = typing.waitForEvent("dialog", { timeout: WAIT });
    await typing.close({ runBeforeUnload: true });
    const dialog = await asking;
    if (dialog.type() !== "beforeunload") faults.push(`leaving after typing should ask first, not with a ${dialog.type()}`);
    await dialog.accept();

    const clicked = await open({ program: "jobentry" });
    await clicked.click("#copy");
    if (!(await leaves(clicked))) faults.push("leaving with nothing typed should not ask");
    const quit = await open({ program: "jobentry" });
    await quit.keyboard.type("q");
    await quit.keyboard.press("Enter");
    await ended(quit);
    if (!(await leaves(quit))) faults.push("leaving after the program ended should not ask");
  });
}

async function loading() {
  await check("loading-words", async (faults, open) => {
    // On a slow network the page says what it loads before the terminal is
    // there, and says that it runs once the menu is on the screen.
    const page = await open();
    const network = await page.context().newCDPSession(page);
    await network.send("Network.enable");
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 400, downloadThroughput: 50_000, uploadThroughput: 50_000 });
    await page.goto(`${address}?program=jobentry`, { waitUntil: "commit" });
    await page.waitForFunction(() => document.getElementById("status")?.textContent === "Loading jobentry…",
      null, { timeout: WAIT });
    if (await page.evaluate(() => document.querySelector(".xterm") !== null)) faults.push("the terminal was there before the words");
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await settled(page);
    await page.waitForFunction(() => document.getElementById("status").textContent === "jobentry is running.",
      null, { timeout: WAIT });
  });

  const failures = [
    ["opened from a file", () => pathToFileURL(path.join(site, "index.html")).href, /served? .*over HTTP, for example with python3 -m http\.server/],
    ["served with the wrong type", () => `${address}wrong-type/`, /sends page\.js as application\/octet-stream: it must send \.mjs and \.js files as JavaScript/],
    ["a file missing", () => `${address}without-xterm/`, /xterm\.mjs is missing from the site\./],
    ["the folder without its slash", () => `${address}hosted/site`, /page\.js is missing from the site\. The address should end with a slash: open \/hosted\/site\/ instead\./],
    ["an unknown program", () => `${address}?program=foo`, /There is no program named “foo” here: pick linkedlist or jobentry above\./],
  ];
  for (const [what, url, words] of failures) {
    await check(`cannot-start.${what.replaceAll(" ", "-")}`, async (faults, open) => {
      const page = await open({ failing: true });
      await page.goto(url());
      try {
        await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("status").textContent),
          words.source, { timeout: WAIT });
      } catch {
        faults.push(`the page should say why: ${words}, it says "${await page.textContent("#status")}"`);
      }
      if (await page.isVisible("#again")) faults.push("the page should not offer to start again");
      if (await page.isVisible("#terminal")) faults.push("the page should show no terminal");
    });
  }
}

async function phones() {
  await check("phone.keys", async (faults, open) => {
    // A touch screen has no Ctrl key: the page's buttons send Ctrl-D and Ctrl-C.
    const page = await open({ program: "linkedlist", viewport: { width: 390, height: 844 }, touch: true });
    await page.keyboard.type("e 4");
    await page.tap("button[data-key=ctrl-d]");
    await enter(page, "2");
    await page.tap("button[data-key=ctrl-d]");
    await ended(page);
    faults.push(...compare(await runOf(page), model("linkedlist", "e 42\n"), 1));
    await page.tap("#again");
    await settled(page);
    await page.tap("button[data-key=ctrl-c]");
    await ended(page);
    if (await page.evaluate(() => window.run.status) !== 130) faults.push("the Ctrl-C button should end the program");
    const small = await page.evaluate(() => [...document.querySelectorAll("a, button")]
      .filter((element) => element.offsetParent !== null && element.getBoundingClientRect().height < 44)
      .map((element) => element.textContent.trim()));
    if (small.length > 0) faults.push(`links and buttons should be at least 44 px tall: ${small.join(", ")}`);
  });

  await check("phone.landscape", async (faults, open) => {
    // The prompt's row is in view, also once an on-screen keyboard takes
    // half the screen.
    const page = await open({ program: "jobentry", viewport: { width: 844, height: 390 }, touch: true });
    for (const height of [390, 200]) {
      await page.setViewportSize({ width: 844, height });
      await enter(page, "e");
      try {
        await page.waitForFunction(() => {
          const box = document.querySelector(".xterm-screen").getBoundingClientRect();
          const rowHeight = box.height / document.querySelectorAll(".xterm-rows > div").length;
          const prompt = [...document.querySelectorAll(".xterm-rows > div")]
            .findLastIndex((row) => row.textContent.replace(/\u00a0/g, " ").includes("Patient Name :"));
          const top = box.top + prompt * rowHeight;
          return prompt >= 0 && top >= 0 && top + rowHeight <= window.innerHeight;
        }, null, { timeout: 10_000 });
      } catch {
        faults.push(`at 844 x ${height} the prompt's row should be in view`);
      }
      await enter(page, "Ann A1 3");
    }
  });

  await check("narrow-screen", async (faults, open) => {
    const width = 360;
    const page = await open({ program: "jobentry", viewport: { width, height: 740 } });
    const fits = await page.evaluate(() => {
      const box = document.querySelector(".xterm-screen").getBoundingClientRect();
      return { page: document.documentElement.scrollWidth, left: box.left, right: box.right };
    });
    if (fits.page > width || fits.left < 0 || fits.right > width) {
      faults.push(`the terminal should fit a ${width} px screen: page ${fits.page} px, terminal from ${fits.left} to ${fits.right}`);
    }
    const input = "e\nAnn\nA17\n5\ne Bob B2 -2147483648\ne Cy C3 7\np\nq\n";
    await typeSession(page, input);
    faults.push(...compare(await runOf(page), model("jobentry", input), 1));
    const picture = await page.evaluate(() => ({ page: document.documentElement.scrollWidth,
      right: document.querySelector(".list").getBoundingClientRect().right }));
    if (picture.page > width || picture.right > width) {
      faults.push(`the picture should fit a ${width} px screen: page ${picture.page} px, picture to ${picture.right}`);
    }
  });
}

// What each command is shown to have done to the list.
const CHANGES = {
  linkedlist: [
    ["e 1", { added: 1 }], ["e 2", { added: 1 }], ["e 3", { added: 1 }], ["i", { changed: 2 }],
    ["a", { added: 5 }], ["r 9 1", { changed: 1 }], ["d 9", { removed: 1 }], ["c", {}], ["s 2", {}], ["t", {}],
  ],
  jobentry: [["e Ann A1 5", { added: 3 }], ["p", {}], ["e Bob B2 3", { added: 3 }]],
};

async function picture() {
  for (const [program, commands] of Object.entries(CHANGES)) {
    await check(`picture.${program}.changes`, async (faults, open) => {
      const page = await open({ program });
      for (const [command, expected] of commands) {
        await enter(page, command);
        const { nodes, removed } = await pictureOf(page);
        const got = { added: nodes.filter((node) => node.change === "added").length,
          changed: nodes.filter((node) => node.change === "changed").length, removed: removed.length };
        const want = { added: 0, changed: 0, removed: 0, ...expected };
        if (JSON.stringify(got) !== JSON.stringify(want)) {
          faults.push(`${command}: expected ${JSON.stringify(want)} marked, got ${JSON.stringify(got)}`);
        }
      }
    });
  }

  await check("picture.a-long-list", async (faults, open) => {
    // 100,000 nodes: the first and the last few drawn, the words say how many.
    const page = await open({ program: "linkedlist" });
    await paste(page, Array.from({ length: 100_000 }, (_, i) => `e ${i}\n`).join(""));
    await page.waitForFunction(() => window.run.waiting && document.querySelector("#picture svg")?.dataset.count === "100000",
      null, { timeout: 120_000 });
    const shown = await pictureOf(page);
    if (shown.elements > 300) faults.push(`the picture of 100,000 nodes should stay small, it has ${shown.elements} elements`);
    if (!shown.words.startsWith("The list holds 100,000 nodes after its head node: 0, 1, 2, …, 99997, 99998, 99999.")) {
      faults.push(`the words should say how many nodes: "${shown.words}"`);
    }
    const drawn = shown.nodes.map((node) => `${node.position}:${node.number}`);
    if (drawn[0] !== "1:0" || drawn.at(-1) !== "100000:99999" || shown.nodes.length > 24) {
      faults.push(`the first and the last nodes should be drawn: ${drawn.join(" ")}`);
    }
  }, 240_000);

  await check("picture.save-and-step-back", async (faults, open) => {
    const page = await open({ program: "jobentry" });
    for (const line of ["e Ann A1 5", "e Bob B2 3"]) {
      await enter(page, line);
    }
    const now = await pictureOf(page);
    // Saved as SVG: the same values; as PNG: a picture of the same size.
    const saved = async (button) => {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: WAIT }), page.click(button)]);
      return readFileSync(await download.path());
    };
    const svg = (await saved("#save-svg")).toString("utf8");
    const parsed = await page.evaluate((text) => {
      const made = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return { name: made.nodeName, numbers: [...made.querySelectorAll(".node[data-position]")].map((node) => Number(node.getAttribute("data-number"))),
        width: Number(made.getAttribute("width")), height: Number(made.getAttribute("height")) };
    }, svg);
    if (parsed.name !== "svg" || parsed.numbers.join() !== now.nodes.map((node) => node.number).join()) {
      faults.push(`the saved SVG should show the same values: ${JSON.stringify(parsed)}`);
    }
    const png = await saved("#save-png");
    const size = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      return { width: image.width, height: image.height };
    }, [...png]);
    if (size.width !== parsed.width || size.height !== parsed.height) {
      faults.push(`the PNG should be the picture's size, ${parsed.width} x ${parsed.height}, not ${size.width} x ${size.height}`);
    }
    // Step back: the picture before the last command; a command returns to the present.
    await page.click("#earlier");
    let back = await pictureOf(page);
    if (back.count !== 3 || back.step !== "step 2 of 3 (the program is at the last)") faults.push(`Earlier should show the picture before the last command: ${back.count} nodes, "${back.step}"`);
    await page.focus("#figure");
    await page.keyboard.press("ArrowLeft");
    back = await pictureOf(page);
    if (back.count !== 0 || !back.step.startsWith("step 1 of 3")) faults.push(`Left should step back once more: ${back.count} nodes, "${back.step}"`);
    await page.keyboard.press("ArrowRight");
    if ((await pictureOf(page)).count !== 3) faults.push("Right should step forward");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "p");
    const present = await pictureOf(page);
    if (present.count !== 6 || present.step !== "step 4 of 4") faults.push(`a command should return to the present: ${present.count} nodes, "${present.step}"`);
    // The words are in the accessibility tree, as a live region.
    const tree = await page.locator("body").ariaSnapshot();
    const words = "The list holds 6 nodes after its head node: 0 and 'A', 0 and 'A', 5, 0 and 'B', 0 and 'B', 3.";
    if (!tree.split("\n").some((line) => line.trim().startsWith("- status:") && line.replaceAll("''", "'").includes(words))) {
      faults.push(`the words should be a live region in the accessibility tree: ${tree.slice(-800)}`);
    }
  });
}

try {
  await picture();
  await keyboard();
  await endings();
  await loading();
  await phones();
  await transcriptsTyped();
  await randomSessions();
  await check("no-errors-in-the-page-console", async (faults) => faults.push(...pageErrors));
} catch (error) {
  if (!(error instanceof Stop)) throw error;
  console.log(error.message);
} finally {
  await browser.close();
  server.close();
}
console.log(`${results.passed} passed, ${results.failed} failed`);
process.exitCode = results.failed === 0 ? 0 : 1;
