// What every group of the browser test shares: checks that each run in
// browser contexts of their own under a time limit, and what a person does
// on the page (types, pastes, waits for the program) and sees there (the
// screen's rows, the run's record, the picture). Every wait is for a
// condition. What the programs should write comes from the model, through
// oracle.py, which asks the Python drivers' modules.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

export const WAIT = 30_000; // ms for the page to get where it should
const LIMIT = 120_000; // ms for a check
const MOST_FAILURES = 3;
const LONG_LINE = 200; // a longer line is pasted, not typed

export class Stop extends Error {}

// The checks of one run of the test: results, what the pages wrote to
// their consoles as errors, and the programs, as programs.json at the top
// of the source tree lists them.
export class Checks {
  passed = 0;
  failed = 0;
  pageErrors = [];

  constructor({ browser, address, site, extra, source }) {
    Object.assign(this, { browser, address, site, extra, source });
    this.programs = JSON.parse(readFileSync(path.join(source, "programs.json"), "utf8")).programs;
  }

  // Runs a check: body(faults, open) gathers faults, an error thrown among
  // them; open(options) gives it a page in a context of its own, closed
  // when the check is over or out of time. options: viewport, touch,
  // program (opened and waited for), failing (its console errors are
  // expected), and any of Playwright's context options.
  async check(name, body, limit = LIMIT) {
    const contexts = [];
    const open = async ({
      viewport = { width: 1000, height: 800 },
      touch,
      program,
      failing,
      ...more
    } = {}) => {
      const context = await this.browser.newContext({
        viewport,
        hasTouch: touch,
        isMobile: touch,
        permissions: ["clipboard-read", "clipboard-write"],
        ...more,
      });
      contexts.push(context);
      const page = await context.newPage();
      page.on("console", (message) => {
        if (message.type() === "error" && !failing) this.pageErrors.push(`${name}: ${message.text()}`);
      });
      page.on("pageerror", (error) => this.pageErrors.push(`${name}: ${error.message}`));
      if (program !== undefined) {
        await page.goto(`${this.address}?program=${program}`);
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
      this.passed += 1;
      console.log(`ok ${name}`);
      return;
    }
    this.failed += 1;
    console.log(`FAIL ${name}`);
    for (const fault of faults) console.log(`  ${fault}`);
    if (this.failed >= MOST_FAILURES) throw new Stop(`stopped after ${this.failed} failures`);
  }

  // What oracle.py answers, given input on its standard input.
  ask(args, input = "") {
    const run = spawnSync("python3", [path.join(this.source, "web", "test", "oracle.py"), ...args], {
      input,
      maxBuffer: 1 << 28,
      env: { ...process.env, PYTHONPATH: path.join(this.source, "tests", "drivers") },
    });
    if (run.status !== 0) throw new Error(`oracle.py ${args.join(" ")} failed: ${run.stderr}`);
    return JSON.parse(run.stdout);
  }

  // What the model says the program writes for the input, and its status;
  // text is handed over as the page hands what is typed, in UTF-8.
  model(program, input) {
    const { output, status } = this.ask(["model", program], Buffer.from(input, "utf8"));
    return { output: Buffer.from(output, "base64"), status };
  }

  // The nodes and the cursor the model says the list has once the program
  // has read each line of the input.
  nodes(program, input) {
    return this.ask(["nodes", program], Buffer.from(input, "utf8"));
  }

  // The faults of a run against the output and status expected.
  compare(got, expected, status, what = "the output") {
    const faults = [];
    if (Buffer.compare(expected, got.output) !== 0) {
      faults.push(
        this.ask(
          ["difference"],
          JSON.stringify({
            expected: expected.toString("base64"),
            got: got.output.toString("base64"),
            what,
          })
        )
      );
    }
    if (got.status !== status) faults.push(`exit status: expected ${status}, got ${got.status}`);
    return faults;
  }

  // The faults of a run of the input against the model.
  asModelSays(got, program, input) {
    const { output, status } = this.model(program, input);
    return this.compare(got, output, status);
  }

  // The menus and prompts of both dialogues.
  get texts() {
    this.dialogue ??= this.ask(["texts"]);
    return this.dialogue;
  }

  // The row on which the program waits for a command, with what is typed
  // there, as the screen shows it.
  prompted(program, typed = "") {
    return (this.texts[program].menu.split("\n").at(-1) + typed).trimEnd();
  }
}

// Clicks a button of the Session menu, opening the menu first.
export async function fromSession(page, button) {
  if (!(await page.isVisible(button))) await page.click(".session summary");
  await page.click(button);
}

// Waits until the program waits for input or has ended; true if it waits.
export async function settled(page, timeout = WAIT) {
  await page.waitForFunction(() => window.run && (window.run.waiting || window.run.status !== null), null, {
    timeout,
  });
  return page.evaluate(() => window.run.status === null);
}

export function ended(page, timeout = WAIT) {
  return page.waitForFunction(() => window.run.status !== null, null, { timeout });
}

// The rows of the screen as they read, blanks at their ends dropped.
export function rows(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll(".xterm-rows > div")].map((row) =>
      row.textContent.replace(/\u00a0/g, " ").trimEnd()
    )
  );
}

// Waits until the screen's last row that is not blank is the one given.
export async function lastRow(page, expected, what) {
  try {
    await page.waitForFunction(
      (row) => {
        const shown = [...document.querySelectorAll(".xterm-rows > div")]
          .map((div) => div.textContent.replace(/\u00a0/g, " ").trimEnd())
          .filter((text) => text !== "");
        return shown.at(-1) === row;
      },
      expected,
      { timeout: 10_000 }
    );
  } catch {
    const shown = (await rows(page)).filter((text) => text !== "");
    throw new Error(
      `${what}: the last row should read ${JSON.stringify(expected)}, ` +
        `it reads ${JSON.stringify(shown.at(-1))}`
    );
  }
}

// Waits until a condition on the page holds, or fails with what was wanted.
// The condition is asked again each frame, and an answer that is a promise
// (the clipboard's, the caches') is awaited: waitForFunction takes a
// promise for true.
export async function until(page, condition, arg, what, timeout = WAIT) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(condition, arg))) {
    if (Date.now() > end) throw new Error(`${what}: still not so after ${timeout / 1000} s`);
    await page.evaluate(() => new Promise(requestAnimationFrame));
  }
}

// Types a line and Enter, and waits until the program waits again or has
// ended; true if it waits.
export async function enter(page, line) {
  await page.keyboard.type(line);
  await page.keyboard.press("Enter");
  return settled(page);
}

export async function paste(page, text) {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.setData("text/plain", data);
    document
      .querySelector(".xterm-helper-textarea")
      .dispatchEvent(
        new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true })
      );
  }, text);
}

// Text that no key types, as an input method composes it; done once the
// screen shows it once more than before, as a person sees it before typing
// on. The terminal takes a composition from its text box a moment after it
// ends, and a key pressed before then makes it take the wrong part of the
// box instead.
export async function compose(page, text) {
  const before = (await rows(page)).join("\n").split(text).length - 1;
  const session = await page.context().newCDPSession(page);
  await session.send("Input.imeSetComposition", {
    text,
    selectionStart: text.length,
    selectionEnd: text.length,
  });
  await session.send("Input.insertText", { text });
  await session.detach();
  await until(
    page,
    ({ text, before }) =>
      [...document.querySelectorAll(".xterm-rows > div")]
        .map((row) => row.textContent.replace(/\u00a0/g, " ").trimEnd())
        .join("\n")
        .split(text).length -
        1 >
      before,
    { text, before },
    `${JSON.stringify(text)}, composed, should show on the screen`
  );
}

// Presses a key as Playwright names it, types a run of ASCII, composes
// other text, or pastes ({ paste: text }).
export async function press(page, key) {
  if (typeof key === "object") await paste(page, key.paste);
  else if (/^[A-Z][a-zA-Z]+$|^(Control|Shift)\+/.test(key)) await page.keyboard.press(key);
  else if (/^[\x20-\x7e]*$/.test(key)) await page.keyboard.type(key);
  else await compose(page, key);
}

// Types a line's characters as keys: tab, and Ctrl-K, Ctrl-L and Ctrl-Z for
// vertical tab, form feed and Ctrl-Z; a long line is pasted instead.
export async function typeText(page, text) {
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
export async function typeSession(page, input, after = async () => {}) {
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
export async function runOf(page) {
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
