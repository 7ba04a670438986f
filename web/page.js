// Runs one of the programs, compiled to WebAssembly, behind a terminal with
// the line discipline of a terminal in cooked mode: what is typed is echoed
// and can be corrected with Backspace, Enter hands the line and its line
// feed to the program, Ctrl-D hands over what is typed without a line feed
// (on an empty line: the end of input), Ctrl-C ends the program.
//
// window.session keeps what the program wrote, apart from the echo, and how
// it ended, for the tests and for anyone who wants to look.
const PROGRAMS = ["linkedlist", "jobentry"];
const STATUS = {
  1: "ended with exit status 1: quit, or the end of input",
  2: "ended with exit status 2: out of memory",
  3: "ended with exit status 3: its input or output failed",
  130: "was ended by Ctrl-C",
};

// The program's code loads and compiles while the terminal loads; each
// start creates a new instance of it.
const loading = import(`./${chosen()}.js`);
const compiling = fetch(`./${chosen()}.wasm`).then(async (response) => {
  if (!response.ok) throw new Error(`${response.url}: ${response.status} ${response.statusText}`);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch {
    return WebAssembly.compile(await response.arrayBuffer());  // served without its type
  }
});
const [{ Terminal }, { FitAddon }] = await Promise.all([import("./xterm.mjs"), import("./addon-fit.mjs")]);

const terminal = new Terminal({ convertEol: true, cursorBlink: true, scrollback: 10000 });
const fit = new FitAddon();
terminal.loadAddon(fit);
terminal.open(document.getElementById("terminal"));
fit.fit();
window.addEventListener("resize", () => fit.fit());

const statusLine = document.getElementById("status");
const again = document.getElementById("again");
const encoder = new TextEncoder();

// The run in progress: its program, the lines handed to it and not yet
// read (null: the end of input), and its waiting read, if any.
let run = null;

// The program's name from the address (?program=NAME), else the first.
function chosen() {
  const name = new URLSearchParams(window.location.search).get("program");
  return name !== null && /^[a-z_]+$/.test(name) ? name : PROGRAMS[0];
}

function start() {
  const program = chosen();
  for (const link of document.querySelectorAll("nav a")) {
    if (link.dataset.program === program) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  }
  document.title = `${program} in the browser`;
  if (run !== null) terminal.reset();
  statusLine.textContent = `${program} is running.`;
  again.hidden = true;
  const session = { program, output: [], errors: [], status: null, waiting: false };
  window.session = session;
  // typed: the line being typed, its echo from column to end.
  const current = { program, session, typed: "", column: 0, end: 0, queue: [], reader: null, over: false };
  run = current;

  const hooks = {
    pageRead(size) {
      return new Promise((resolve) => {
        if (run !== current) return;  // a run that was left waits for good
        current.reader = { size, resolve };
        session.waiting = true;
        serve(current);
      });
    },
    pageWrite(bytes, error) {
      if (run !== current) return;
      (error ? session.errors : session.output).push(bytes);
      terminal.write(bytes);
    },
    pageEnd(status) {
      if (run === current) end(current, status);
    },
    instantiateWasm(imports, receive) {
      compiling
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch(failed);
      return {};
    },
  };
  function failed(error) {
    if (run !== current) return;
    statusLine.textContent = `${program} could not be started: ${error.message}`;
    again.hidden = false;
  }
  loading.then((module) => module.default(hooks)).catch(failed);
  terminal.focus();
}

function end(current, status) {
  current.over = true;
  current.session.status = status;
  current.session.waiting = false;
  statusLine.textContent = `${current.program} ${STATUS[status] ?? `ended with exit status ${status}`}.`;
  again.hidden = false;
  again.focus();
}

// Hands the waiting read as many whole lines as it can take, or the end of
// input; a line longer than the read takes goes in parts.
function serve(current) {
  const reader = current.reader;
  if (reader === null || current.queue.length === 0) return;
  current.reader = null;
  current.session.waiting = false;
  if (current.queue[0] === null) {
    reader.resolve(new Uint8Array(0));
    return;
  }
  const parts = [];
  let size = 0;
  while (current.queue.length > 0 && current.queue[0] !== null && size < reader.size) {
    const line = current.queue[0];
    const room = reader.size - size;
    if (line.length > room) {
      parts.push(line.subarray(0, room));
      current.queue[0] = line.subarray(room);
      size += room;
    } else {
      parts.push(line);
      current.queue.shift();
      size += line.length;
    }
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  reader.resolve(bytes);
}

function hand(current, bytes) {
  current.queue.push(bytes);
  serve(current);
}

// How a typed character shows: a tab moves to the next stop of eight, a
// control character shows as ^ and its letter.
function shown(character, column) {
  if (character === "\t") return " ".repeat(8 - (column % 8));
  const code = character.codePointAt(0);
  if (code < 0x20) return "^" + String.fromCharCode(code + 0x40);
  return character;
}

function echoWidth(text, column) {
  let at = column;
  for (const character of text) at += [...shown(character, at)].length;
  return at - column;
}

function typed(data) {
  const current = run;
  if (current === null || current.over || data.startsWith("\x1b")) return;  // keys such as arrows do nothing
  let echo = "";
  for (const character of data) {
    if (character === "\r" || character === "\n") {
      echo += "\r\n";
      hand(current, encoder.encode(current.typed + "\n"));
      current.typed = "";
    } else if (character === "\x7f" || character === "\b") {
      if (current.typed === "") continue;
      const characters = [...current.typed];
      characters.pop();
      const rest = characters.join("");
      const end = current.column + echoWidth(rest, current.column);
      echo += "\b \b".repeat(current.end - end);
      current.typed = rest;
      current.end = end;
    } else if (character === "\x04") {
      hand(current, current.typed === "" ? null : encoder.encode(current.typed));
      current.typed = "";
    } else if (character === "\x03") {
      terminal.write(echo + "^C\r\n");
      end(current, 130);
      return;
    } else {
      if (current.typed === "") current.column = current.end = terminal.buffer.active.cursorX;
      const echoed = shown(character, current.end);
      echo += echoed;
      current.end += [...echoed].length;
      current.typed += character;
    }
  }
  terminal.write(echo);
}

terminal.onData(typed);
again.addEventListener("click", start);
start();
