// The site in a real browser, used as a person would: Debian's Chromium,
// headless, driven by playwright-core, on the site served from 127.0.0.1.
//
// usage: node browser.mjs SITE EXTRA TRANSCRIPTS [SESSIONS]
//   SITE         the folder of the site
//   EXTRA        a folder of test-only modules served beside it
//   TRANSCRIPTS  tests/transcripts, whose cases are typed one line at a time,
//                each once the program waits for input
//   SESSIONS     how many random sessions a program (default 10)
//
// What the program writes, apart from the echo, and its exit status must be
// what each transcript, or the model for each random session, says, byte for
// byte. Then: Backspace and Ctrl-D at the keyboard, Ctrl-C and starting
// again, out of memory at the module's fixed maximum, a narrow phone-sized
// viewport, and never an error in the page's console.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "./serve.mjs";

const [site, extra, transcripts, sessionCount = "10"] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const WAIT = 30_000;  // ms for the page to get where it should
const LONG_LINE = 200;  // a longer line is pasted, not typed

const results = { passed: 0, failed: 0 };
function report(name, faults) {
  if (faults.length === 0) {
    results.passed += 1;
    console.log(`ok ${name}`);
  } else {
    results.failed += 1;
    console.log(`FAIL ${name}`);
    for (const fault of faults) console.log(`  ${fault}`);
  }
}

function difference(expected, got) {
  if (Buffer.compare(expected, got) === 0) return null;
  let at = 0;
  while (at < expected.length && at < got.length && expected[at] === got[at]) at += 1;
  const around = (data) => JSON.stringify(data.subarray(Math.max(0, at - 60), at + 60).toString("latin1"));
  return `output differs at byte ${at} (expected ${expected.length} bytes, got ${got.length})\n` +
    `    expected: ${around(expected)}\n    got:      ${around(got)}`;
}

const { server, address } = await serve([site, extra]);
const browser = await launch();
const pageErrors = [];

async function open(program, viewport = { width: 1000, height: 800 }) {
  const page = await browser.newPage({ viewport });
  page.on("console", (message) => {
    if (message.type() === "error") pageErrors.push(`${program}: ${message.text()}`);
  });
  page.on("pageerror", (error) => pageErrors.push(`${program}: ${error.message}`));
  await page.goto(`${address}?program=${program}`);
  await settled(page);
  return page;
}

// Waits until the program waits for input or has ended; true if it waits.
async function settled(page) {
  await page.waitForFunction(() => window.session && (window.session.waiting || window.session.status !== null),
    null, { timeout: WAIT });
  return page.evaluate(() => window.session.status === null);
}

function ended(page, timeout = WAIT) {
  return page.waitForFunction(() => window.session.status !== null, null, { timeout });
}

async function paste(page, text) {
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.setData("text/plain", data);
    document.querySelector(".xterm-helper-textarea")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
  }, text);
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
// Ctrl-D on an empty line for the end of input.
async function typeSession(page, input) {
  const lines = input.split("\n");
  const last = lines.pop();
  for (const line of lines) {
    if (!(await settled(page))) return;
    await typeText(page, line);
    await page.keyboard.press("Enter");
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

async function outcome(page) {
  const { output, status } = await page.evaluate(() => {
    const parts = window.session.output;
    const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    let text = "";
    for (const byte of bytes) text += String.fromCharCode(byte);
    return { output: btoa(text), status: window.session.status };
  });
  return { output: Buffer.from(output, "base64"), status };
}

// What tests/model.py says the program writes for the input.
function modelOutput(kind, input) {
  return execFileSync("python3", ["-c",
    "import sys; sys.path.insert(0, sys.argv[1]); import model; "
    + "sys.stdout.buffer.write(getattr(model, sys.argv[2])(sys.stdin.buffer.read())[0])",
    path.join(here, "..", "..", "tests"), kind], { input });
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

// Runs a check that gathers its faults, an error thrown among them, and
// reports it.
async function check(name, body) {
  const faults = [];
  try {
    await body(faults);
  } catch (error) {
    faults.push(error.message);
  }
  report(name, faults);
}

async function transcriptsTyped() {
  for (const program of ["linkedlist", "jobentry"]) {
    const folder = path.join(transcripts, program);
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
      const page = await open(program);
      await check(name, async (faults) => {
        await typeSession(page, input.toString("latin1"));
        faults.push(...compare(await outcome(page), expected, status));
      });
      await page.close();
    }
  }
}

async function randomSessions() {
  for (const program of ["linkedlist", "jobentry"]) {
    const sessions = JSON.parse(execFileSync("python3",
      [path.join(here, "sessions.py"), program, sessionCount, "2026"], { maxBuffer: 1 << 28 }));
    const page = await open(program);
    for (const session of sessions) {
      const name = `${program}.random-session.${session.seed}`;
      await check(name, async (faults) => {
        if (session !== sessions[0]) {
          await page.click("#again");
          await settled(page);
        }
        await typeSession(page, session.input);
        faults.push(...compare(await outcome(page), Buffer.from(session.output, "base64"), session.status));
      });
    }
    await page.close();
  }
}

async function atTheKeyboard() {
  const page = await open("linkedlist");
  await check("keyboard.backspace-and-ctrl-d", async (faults) => {
    // A typo corrected: Backspace takes back the 2, and the screen shows it.
    await page.keyboard.type("e 12");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("3");
    await page.keyboard.press("Enter");
    await settled(page);
    const screen = await page.evaluate(() => document.querySelector(".xterm-rows").textContent);
    if (!screen.includes("cmd>  e 13")) faults.push(`the screen should show the corrected line "e 13": ${JSON.stringify(screen.slice(-300))}`);
    await page.keyboard.type("t");
    await page.keyboard.press("Enter");
    await settled(page);
    // Ctrl-D on an empty line ends the input.
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...compare(await outcome(page), modelOutput("linkedlist", "e 13\nt\n"), 1));
    const said = await page.textContent("#status");
    if (!said.includes("exit status 1")) faults.push(`the page should say how the program ended: "${said}"`);
    if (!(await page.isVisible("#again"))) faults.push("the page should offer to start again");
  });
  await check("keyboard.ctrl-c-and-start-again", async (faults) => {
    // Ctrl-C ends the program while it waits for a number; Enter on the
    // focused button starts it again.
    await page.keyboard.press("Enter");
    await settled(page);
    await page.keyboard.type("e");
    await page.keyboard.press("Enter");
    await settled(page);
    await page.keyboard.press("Control+C");
    await ended(page);
    const status = await page.evaluate(() => window.session.status);
    const said = await page.textContent("#status");
    if (status !== 130 || !said.includes("Ctrl-C")) faults.push(`expected the end by Ctrl-C, got status ${status}, "${said}"`);
    const focused = await page.evaluate(() => document.activeElement?.id);
    if (focused !== "again") faults.push(`"Start again" should have the focus, not ${focused}`);
    await page.keyboard.press("Enter");
    if (!(await settled(page))) faults.push("after Start again the program should wait for a command");
    const { output } = await outcome(page);
    if (!output.toString("latin1").endsWith("cmd>  ")) faults.push("after Start again the menu should be written anew");
  });
  await page.close();
}

async function outOfMemory() {
  const page = await open("linkedlist_small_memory");
  await check("out-of-memory-at-the-maximum", async (faults) => {
    await paste(page, "e 1\n".repeat(40_000));
    await ended(page, 120_000);
    const { output, status } = await outcome(page);
    const trailer = "\n Out of memory\n";
    if (status !== 2) faults.push(`exit status: expected 2, got ${status}`);
    if (!output.toString("latin1").endsWith(trailer)) {
      faults.push(`the output should end with ${JSON.stringify(trailer)}: ${JSON.stringify(output.subarray(-80).toString("latin1"))}`);
    }
  });
  await page.close();
}

async function narrowScreen() {
  const width = 360;
  const page = await open("jobentry", { width, height: 740 });
  await check("narrow-screen", async (faults) => {
    const fits = await page.evaluate(() => {
      const box = document.querySelector(".xterm-screen").getBoundingClientRect();
      return { page: document.documentElement.scrollWidth, left: box.left, right: box.right };
    });
    if (fits.page > width || fits.left < 0 || fits.right > width) {
      faults.push(`the terminal should fit a ${width} px screen: page ${fits.page} px, terminal from ${fits.left} to ${fits.right}`);
    }
    const session = "e\nAnn\nA17\n5\np\nq\n";
    await typeSession(page, session);
    faults.push(...compare(await outcome(page), modelOutput("jobentry", session), 1));
  });
  await page.close();
}

try {
  await transcriptsTyped();
  await randomSessions();
  await atTheKeyboard();
  await outOfMemory();
  await narrowScreen();
  report("no-errors-in-the-page-console", pageErrors);
} finally {
  await browser.close();
  server.close();
}
console.log(`${results.passed} passed, ${results.failed} failed`);
process.exitCode = results.failed === 0 ? 0 : 1;
