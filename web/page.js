// Runs one of the programs, compiled to WebAssembly, behind a terminal
// (xterm.js) whose line discipline is line.js's.
//
// window.run records the run in progress, for the tests and for anyone
// who wants to look: what the program wrote (output and errors, apart from
// the echo), whether it waits for input, and its exit status once it ended.
import { LineEditor, Screen } from "./line.js";
import { Picture } from "./picture.js";

const { site, program, cannotStart } = window.boot;  // from index.html's inline script
const STATUS = {
  1: "ended with exit status 1: quit, or the end of input",
  2: "ended with exit status 2: out of memory",
  3: "ended with exit status 3: its input or output failed",
  130: "was ended by Ctrl-C",
};

const statusLine = document.getElementById("status");
const note = document.getElementById("note");
const again = document.getElementById("again");
const encoder = new TextEncoder();
const BACKLOG = 1 << 20;  // bytes of output the terminal may have to draw before the program reads on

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

async function load() {
  // The program's code loads and compiles while the terminal loads.
  const compiling = fetch(`./${program}.wasm`).then(async (response) => {
    if (!response.ok) throw new Error(`${response.url}: ${response.status} ${response.statusText}`);
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch {
      return WebAssembly.compile(await response.arrayBuffer());  // served without its type
    }
  });
  const parts = [import(`./${program}.js`), compiling, import("./xterm.mjs"), import("./addon-fit.mjs"),
    import("./addon-unicode11.mjs")];
  for (const part of parts) part.catch(() => {});  // each failure is told once, below
  const [factory, code, { Terminal }, { FitAddon }, { Unicode11Addon }] = await Promise.all(parts);
  return { factory: factory.default, code, Terminal, FitAddon, Unicode11Addon };
}

// What the program writes, a line at a time, for screen readers: a log
// that they read out as it grows, of its last lines. A prompt is a line of
// its own once the program waits after it.
const said = {
  log: document.getElementById("said"),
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

function begin({ factory, code, Terminal, FitAddon, Unicode11Addon }) {
  const terminal = new Terminal({
    convertEol: true, cursorBlink: true, scrollback: 10000, allowProposedApi: true,
  });
  const fit = new FitAddon();
  terminal.loadAddon(fit);
  terminal.loadAddon(new Unicode11Addon());
  terminal.unicode.activeVersion = "11";
  terminal.open(document.getElementById("terminal"));
  fit.fit();
  const screen = new Screen(terminal);
  const part = (id) => document.getElementById(id);
  const picture = new Picture(program, { figure: part("figure"), picture: part("picture"), words: part("picture-words"),
    step: part("step"), earlier: part("earlier"), later: part("later"), svg: part("save-svg"), png: part("save-png") });

  let current = null;  // the run in progress
  let leaving = false;  // Escape was pressed: the next Tab leaves the terminal

  function start() {
    if (current !== null) screen.then((done) => {
      terminal.reset();
      done();
    });
    said.clear();
    picture.clear();
    document.title = `${program} in the browser`;
    again.hidden = true;
    const record = { program, output: [], errors: [], status: null, waiting: false, typed: false };
    const decoder = new TextDecoder();
    // The run: its record, the lines handed to it and not yet read (null:
    // the end of input), its waiting read, its module and its line editor.
    const run = { record, queue: [], first: 0, reader: null, over: false, module: null };
    run.editor = new LineEditor(terminal, screen, {
      hand(text) {
        hand(run, text === null ? null : encoder.encode(text));
      },
      interrupt() {
        end(run, 130);
      },
    });
    window.run = record;
    current = run;
    let first = true;

    // What the module calls (console/RawWeb.cpp); the module becomes this
    // object, with its exports and memory added.
    const hooks = {
      pageRead(size) {
        return new Promise((resolve) => {
          if (current !== run) return;  // a run that was left waits for good
          run.reader = { size, resolve };
          // A program that writes a lot waits here for the terminal to draw it.
          screen.whenBelow(BACKLOG, () => serve(run));
        });
      },
      pageWrite(bytes, error) {
        if (current !== run) return;
        (error ? record.errors : record.output).push(bytes);
        said.add(decoder.decode(bytes, { stream: true }));
        run.editor.output(bytes);
        if (first) {
          first = false;
          screen.then((done) => {
            if (current === run && !run.over) statusLine.textContent = `${program} is running.`;
            done();
          });
        }
      },
      pageEnd(status) {
        if (current === run) end(run, status);
      },
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code)).catch(failed);
        return {};
      },
    };
    function failed(error) {
      if (current !== run) return;
      statusLine.textContent = `${program} could not be started: ${error.message}`;
      again.hidden = false;
    }
    run.module = hooks;
    factory(hooks).catch(failed);
    terminal.focus();
  }

  // Draws the program's list, and keeps how long that took.
  function draw(run) {
    if (typeof run.module._picture !== "function") return;
    const start = performance.now();
    try {
      picture.take(run.module);
    } catch (error) {
      console.error(`the picture of the list failed: ${error.message}`);
    }
    run.record.pictureTime = performance.now() - start;
  }

  function end(run, status) {
    draw(run);
    run.over = true;
    run.record.status = status;
    run.record.waiting = false;
    statusLine.textContent = `${program} ${STATUS[status] ?? `ended with exit status ${status}`}.`;
    again.hidden = false;
    again.focus();
  }

  // Hands the waiting read as many whole lines as it can take, or the end
  // of input; a line longer than the read takes goes in parts. The lines
  // handed over and not yet read are run.queue from run.first on.
  function serve(run) {
    const reader = run.reader;
    if (reader === null) return;
    const { queue } = run;
    if (run.first === queue.length) {
      draw(run);
      said.prompt();
      run.record.waiting = true;
      return;
    }
    run.reader = null;
    run.record.waiting = false;
    if (queue[run.first] === null) {
      reader.resolve(new Uint8Array(0));
      return;
    }
    const bytes = new Uint8Array(reader.size);
    let size = 0;
    while (run.first < queue.length && queue[run.first] !== null && size < reader.size) {
      const line = queue[run.first];
      const part = line.subarray(0, reader.size - size);
      bytes.set(part, size);
      size += part.length;
      if (part.length < line.length) queue[run.first] = line.subarray(part.length);
      else run.first += 1;
    }
    if (run.first > 4096 && run.first * 2 > queue.length) {
      queue.splice(0, run.first);
      run.first = 0;
    }
    reader.resolve(bytes.subarray(0, size));
  }

  function hand(run, bytes) {
    run.queue.push(bytes);
    serve(run);
  }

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
    const run = current;
    if (run === null || run.over) return;
    run.record.typed = true;
    run.editor.feed(data);
  });

  const keys = { "ctrl-c": "\x03", "ctrl-d": "\x04" };
  for (const button of document.querySelectorAll(".keys button")) {
    button.addEventListener("click", () => {
      terminal.focus();
      if (current !== null && !current.over) current.editor.feed(keys[button.dataset.key]);
    });
  }
  document.getElementById("copy").addEventListener("click", () => {
    copy(screenText(terminal), "Copied the session.");
  });
  again.addEventListener("click", start);

  // Leaving the page while a program runs and has been typed at asks first.
  window.addEventListener("beforeunload", (event) => {
    if (current !== null && !current.over && current.record.typed) event.preventDefault();
  });

  // The row with the cursor stays in view while the terminal has the
  // focus, also when an on-screen keyboard takes part of the screen.
  let viewing = false;
  function cursorInView() {
    viewing = false;
    if (!document.getElementById("terminal").contains(document.activeElement)) return;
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
