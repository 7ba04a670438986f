// The page: one of the programs, compiled to WebAssembly, run behind a
// terminal (xterm.js) whose line discipline is line.js's, with the picture
// of its list beside it. This module wires the parts together: the
// terminal and its queue (screen.js), the run (run.js), the picture
// (picture.js) with the program's source (source.js), and the page's
// buttons and keys.
import { LineEditor } from "./line.js";
import { Picture } from "./picture.js";
import { Run } from "./run.js";
import { Screen } from "./screen.js";
import { Sources } from "./source.js";

const { site, program, cannotStart } = window.boot;  // from index.html's inline script
const STATUS = {
  1: "ended with exit status 1: quit, or the end of input",
  2: "ended with exit status 2: out of memory",
  3: "ended with exit status 3: its input or output failed",
  130: "was ended by Ctrl-C",
};
const BACKLOG = 1 << 20;  // bytes of output the terminal may have to draw before the program reads on

const part = (id) => document.getElementById(id);
const statusLine = part("status");
const note = part("note");
const again = part("again");
const encoder = new TextEncoder();

for (const link of document.querySelectorAll("nav a")) {
  if (link.dataset.program === program) link.setAttribute("aria-current", "page");
}

function unknown() {
  statusLine.textContent = `There is no program named “${program}” here: pick ${site.programs.join(" or ")} above.`;
  document.body.classList.add("failed");
}

// Whether there is a program of that name: the two, or a module that the
// server has beside them (the tests' copies).
async function exists() {
  if (site.programs.includes(program)) return true;
  if (!new RegExp(site.programName).test(program)) return false;
  try {
    return (await fetch(`./${program}.js`, { method: "HEAD" })).ok;
  } catch {
    return true;  // let loading it say what is wrong
  }
}

// The program's code: its module, and its bytes, where the source of its
// writes is looked up.
let bytes;

async function load() {
  // The program's code loads and compiles while the terminal loads.
  const compiling = fetch(`./${program}.wasm`).then(async (response) => {
    if (!response.ok) throw new Error(`${response.url}: ${response.status} ${response.statusText}`);
    bytes = response.clone().arrayBuffer();
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch {
      return WebAssembly.compile(await bytes);  // served without its type
    }
  });
  const parts = [import(`./${program}.js`), compiling, import("./xterm.mjs"), import("./addon-fit.mjs"),
    import("./addon-unicode11.mjs")];
  for (const loading of parts) loading.catch(() => {});  // each failure is told once, below
  const [factory, code, { Terminal }, { FitAddon }, { Unicode11Addon }] = await Promise.all(parts);
  return { factory: factory.default, code, Terminal, FitAddon, Unicode11Addon };
}

// What the program writes, a line at a time, for screen readers: a log
// that they read out as it grows, of its last lines. A prompt is a line of
// its own once the program waits after it.
const said = {
  log: part("said"),
  partial: "",
  lines: [],  // not yet in the log
  most: 500,
  add(text) {
    const lines = (this.partial + text).split(/\r?\n/);
    this.partial = lines.pop();
    this.append(lines);
  },
  prompt() {
    this.append([this.partial]);
    this.partial = "";
  },
  append(lines) {
    if (this.lines.length === 0) requestAnimationFrame(() => this.show());
    this.lines.push(...lines.filter((line) => line.trim() !== "").slice(-this.most));
    if (this.lines.length > this.most) this.lines.splice(0, this.lines.length - this.most);
  },
  show() {
    this.log.append(...this.lines.map((line) => Object.assign(document.createElement("p"), { textContent: line })));
    this.lines = [];
    while (this.log.childElementCount > this.most) this.log.firstElementChild.remove();
  },
  clear() {
    this.log.replaceChildren();
    this.partial = "";
    this.lines = [];
  },
};

// The terminal's text as it reads, rows that wrap joined.
function screenText(terminal) {
  const buffer = terminal.buffer.active;
  let text = "";
  for (let row = 0; row < buffer.length; row += 1) {
    const line = buffer.getLine(row);
    text += (row > 0 && !line.isWrapped ? "\n" : "") + line.translateToString(true);
  }
  return text.trimEnd();
}

// Puts text on the clipboard, and says so.
async function copy(text, done) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const focused = document.activeElement;
    const area = Object.assign(document.createElement("textarea"), { value: text });
    document.body.append(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    focused?.focus();
    if (!copied) {
      note.textContent = "The browser did not let the page copy.";
      return;
    }
  }
  note.textContent = done;
}

function begin({ factory, code, Terminal, FitAddon, Unicode11Addon }) {
  const terminal = new Terminal({ convertEol: true, cursorBlink: true, scrollback: 10000, allowProposedApi: true });
  const fit = new FitAddon();
  terminal.loadAddon(fit);
  terminal.loadAddon(new Unicode11Addon());
  terminal.unicode.activeVersion = "11";
  terminal.open(part("terminal"));
  fit.fit();
  const screen = new Screen(terminal);
  const picture = new Picture(program, {
    figure: part("figure"), picture: part("picture"), words: part("picture-words"), said: part("picture-said"),
    step: part("step"), write: part("write"), earlier: part("earlier"), later: part("later"),
    previous: part("previous-write"), next: part("next-write"), svg: part("save-svg"), png: part("save-png"),
    source: { file: part("source-file"), code: part("source-code") },
  });
  const sources = new Sources(program, site.sources[program] ?? []);

  let run = null;
  let editor = null;
  let leaving = false;  // Escape was pressed: the next Tab leaves the terminal

  // Draws the program's list as its run now stands, and keeps how long
  // that took.
  function draw() {
    const start = performance.now();
    try {
      if (run.history.traced) picture.present(run.over ? null : run.inProgress);
      else if (run.record.snapshots.length > 0) picture.snapshot(run.record.snapshots.at(-1).snapshot);
    } catch (error) {
      console.error(`the picture of the list failed: ${error.stack}`);
    }
    run.record.pictureTime = performance.now() - start;
    run.record.drawnAt = performance.now();
  }

  function start() {
    if (run !== null) {
      run.dispose();
      screen.then((done) => {
        terminal.reset();
        done();
      });
    }
    said.clear();
    document.title = `${program} in the browser`;
    again.hidden = true;
    const decoder = new TextDecoder();
    const current = new Run({
      program, factory, code,
      ready: (go) => screen.whenBelow(BACKLOG, go),
      siteOf: (stack) => sources.siteOf(stack),
      on: {
        output(bytes) {
          said.add(decoder.decode(bytes, { stream: true }));
          editor.output(bytes);
        },
        started() {
          screen.then((done) => {
            if (!current.over) statusLine.textContent = `${program} is running.`;
            done();
          });
        },
        waiting() {
          draw();
          said.prompt();
        },
        ended(status) {
          draw();
          statusLine.textContent = `${program} ${STATUS[status] ?? `ended with exit status ${status}`}.`;
          again.hidden = false;
          again.focus();
        },
        failed(error) {
          statusLine.textContent = `${program} could not be started: ${error.message}`;
          again.hidden = false;
        },
      },
    });
    run = current;
    editor = new LineEditor(terminal, screen, {
      hand: (text) => current.hand(text === null ? null : encoder.encode(text)),
      interrupt: () => current.end(130),
    });
    picture.follow(current.history, sources);
    window.run = current.record;
    terminal.focus();
  }

  // The sources shown beside the writes come once the program runs.
  sources.load(bytes).then(() => picture.redraw(), (error) => console.error(`the program's source could not be loaded: ${error.message}`));

  // Keys the terminal does not hand to the program: Ctrl-C (Ctrl-Shift-C,
  // Cmd-C) over a selection copies it, and Escape then Tab (or Shift+Tab)
  // moves the focus on.
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.type !== "keydown") return true;
    if (["Shift", "Control", "Alt", "Meta"].includes(event.key)) return true;
    if (event.key === "Escape") {
      leaving = true;
      return false;
    }
    if (event.key === "Tab" && leaving) {
      leaving = false;
      return false;
    }
    leaving = false;
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && terminal.hasSelection()) {
      copy(terminal.getSelection(), "Copied the selection.");
      event.preventDefault();
      return false;
    }
    return true;
  });

  terminal.onData((data) => {
    if (run === null || run.over) return;
    run.record.typed = true;
    editor.feed(data);
  });

  const keys = { "ctrl-c": "\x03", "ctrl-d": "\x04" };
  for (const button of document.querySelectorAll(".keys button")) {
    button.addEventListener("click", () => {
      terminal.focus();
      if (run !== null && !run.over) editor.feed(keys[button.dataset.key]);
    });
  }
  part("copy").addEventListener("click", () => copy(screenText(terminal), "Copied the session."));
  again.addEventListener("click", start);

  // Leaving the page while a program runs and has been typed at asks first.
  window.addEventListener("beforeunload", (event) => {
    if (run !== null && !run.over && run.record.typed) event.preventDefault();
  });

  // The row with the cursor stays in view while the terminal has the
  // focus, also when an on-screen keyboard takes part of the screen.
  let viewing = false;
  function cursorInView() {
    viewing = false;
    if (!part("terminal").contains(document.activeElement)) return;
    const box = terminal.element.querySelector(".xterm-screen").getBoundingClientRect();
    const height = box.height / terminal.rows;
    const top = box.top + terminal.buffer.active.cursorY * height - height / 2;
    const bottom = top + 2 * height;  // half a row to spare on each side
    const view = window.visualViewport ?? { offsetTop: 0, height: window.innerHeight };
    if (bottom > view.offsetTop + view.height) window.scrollBy(0, Math.ceil(bottom - view.offsetTop - view.height));
    else if (top < view.offsetTop) window.scrollBy(0, Math.floor(top - view.offsetTop));
  }
  function keepCursorInView() {
    if (viewing) return;
    viewing = true;
    requestAnimationFrame(cursorInView);
  }
  function resized() {
    fit.fit();
    picture.redraw();
    keepCursorInView();
  }
  terminal.onWriteParsed(keepCursorInView);
  terminal.textarea.addEventListener("focus", keepCursorInView);
  window.addEventListener("resize", resized);
  window.visualViewport?.addEventListener("resize", resized);

  start();
}

let loaded;
if (!(await exists())) {
  unknown();
} else {
  try {
    loaded = await load();
  } catch (error) {
    cannotStart([...site.terminal, `${program}.js`, `${program}.wasm`], error.message);
  }
}
if (loaded) begin(loaded);
