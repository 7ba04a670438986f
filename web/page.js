// The page: one of the programs, compiled to WebAssembly, run behind a
// terminal (xterm.js) whose line discipline is line.js's, with the picture
// of its list beside it. This module wires the parts together: the
// terminal and its queue (screen.js), the run (run.js) with its session
// (session.js), its log for screen readers (log.js) and the lines of a
// shared link or a file handed over one at a time (replay.js), the picture
// (picture.js) with the program's source (source.js) and the guess
// (guess.js), and the page's buttons, keys, links and frame. The picture's
// code and the guess's come once the program's has: on a slow network the
// first prompt does not wait for them.
import { LineEditor } from "./line.js";
import { Log } from "./log.js";
import { ContractError } from "./memory.js";
import { Replay } from "./replay.js";
import { Run } from "./run.js";
import { Screen } from "./screen.js";
import { Session, linesOf, packed, unpacked } from "./session.js";
import { Sources } from "./source.js";

const boot = window.boot;  // from index.html's inline script
const { site, program, embedded, cannotStart } = boot;
// The program as the site lists it; undefined for the tests' copies.
const listed = site.programs.find(({ name }) => name === program);
const STATUS = {
  1: "ended with exit status 1: quit, or the end of input",
  2: "ended with exit status 2: out of memory",
  3: "ended with exit status 3: its input or output failed",
  130: "was ended by Ctrl-C",
};
const BACKLOG = 1 << 20;  // bytes of output the terminal may have to draw before the program reads on
const LONGEST_LINK = 8000;  // characters of a shared link at most

const part = (id) => document.getElementById(id);
const statusLine = part("status");
const note = part("note");
const again = part("again");
const encoder = new TextEncoder();
const say = (words) => {
  note.textContent = words;
};
// Says something, and offers a button that does what it names.
function sayAndOffer(words, label, action) {
  say(words);
  const button = Object.assign(document.createElement("button"), { type: "button", textContent: label });
  button.addEventListener("click", action);
  note.append(" ", button);
}

for (const link of document.querySelectorAll("nav a")) {
  if (link.dataset.program === program) link.setAttribute("aria-current", "page");
}
part("retry").addEventListener("click", () => location.reload());
if (embedded) {
  part("embed-name").textContent = program;
  const full = new URL(location.href);
  full.searchParams.delete("embed");
  full.searchParams.delete("origin");
  part("full-page").href = full.href;
}

// The origin of the page around this one that may hear of the run: named
// in the address, and never any other.
const listener = (() => {
  if (window.parent === window || !boot.origin) return null;
  try {
    const { origin, protocol } = new URL(boot.origin);
    return origin === boot.origin && /^https?:$/.test(protocol) ? origin : null;
  } catch {
    return null;
  }
})();
function tell(message) {
  if (listener) window.parent.postMessage({ source: "linkedlists", program, ...message }, listener);
}

function unknown() {
  statusLine.textContent = `There is no program named “${program}” here: pick ${site.programs.map(({ name }) => name).join(" or ")} above.`;
  part("loading").hidden = true;
  document.body.classList.add("failed");
}

// Whether there is a program of that name: one the site lists, or a
// module that the server has beside them (the tests' copies).
async function exists() {
  if (listed) return true;
  if (!new RegExp(site.programName).test(program)) return false;
  try {
    return (await fetch(`./${program}.js`, { method: "HEAD" })).ok;
  } catch {
    return true;  // let loading it say what is wrong
  }
}

// The program's code, compiled, and its bytes, where the source of its
// writes is looked up. The inline script fetches it for the site's
// programs; the tests' copies are fetched here.
async function code() {
  const { bytes } = listed ? await boot.fetched(`${program}.wasm`)
    : { bytes: new Uint8Array(await (await fetch(`./${program}.wasm`).then((response) => {
      if (!response.ok) throw new Error(`${program}.wasm: ${response.status} ${response.statusText}`);
      return response;
    })).arrayBuffer()) };
  return { bytes, module: await WebAssembly.compile(bytes) };
}

// Puts text on the clipboard, and says so.
async function copy(text, done) {
  // A frame the course page has not allowed the clipboard (its allow
  // attribute) copies the older way, which Chrome still lets it.
  const allowed = document.featurePolicy?.allowsFeature("clipboard-write") ?? true;
  try {
    if (!allowed) throw new Error("the clipboard is not allowed");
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
      say("The browser did not let the page copy.");
      return;
    }
  }
  say(done);
}

// Saves a file. In a frame, which a course page may keep from saving, the
// page says so and offers to copy the text instead.
function download(blob, name, text = null) {
  const url = URL.createObjectURL(blob);
  const link = Object.assign(document.createElement("a"), { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
  if (window.parent === window) return;
  const words = `Saving ${name}: if nothing was saved, the page around this one does not let it save files.`;
  if (text === null) say(words);
  else sayAndOffer(words, `Copy ${name} instead`, () => copy(text, `Copied ${name}.`));
}

// The terminal's colours, from the page's.
function theme() {
  const light = matchMedia("(prefers-color-scheme: light)").matches;
  return light
    ? { background: "#ffffff", foreground: "#15191d", cursor: "#15191d", cursorAccent: "#ffffff", selectionBackground: "#b3d1f0", brightCyan: "#005f87" }
    : { background: "#000000", foreground: "#e6e6e6", cursor: "#e6e6e6", cursorAccent: "#000000", selectionBackground: "#3a5068" };
}
const still = () => matchMedia("(prefers-reduced-motion: reduce)").matches;

// The site, kept for use without a network once it has been visited. The
// service worker is registered once the program first waits: fetching the
// whole site for the cache earlier would share a slow network with what
// the first prompt needs.
let kept = false;
function keepForOffline() {
  if (kept || !("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  kept = true;
  navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`offline use is not available: ${error.message}`));
}

async function begin() {
  const [{ Terminal }, { FitAddon }] = await Promise.all([
    boot.fetched("xterm.mjs").then(() => import("./xterm.mjs")), import("./addon-fit.mjs"), boot.styled()]);
  const terminal = new Terminal({ convertEol: true, cursorBlink: !still(), scrollback: 10000, allowProposedApi: true,
    theme: theme() });
  const fit = new FitAddon();
  terminal.loadAddon(fit);
  terminal.open(part("terminal"));
  fit.fit();
  const screen = new Screen(terminal);
  const log = new Log(part("said"));
  const sources = new Sources(program, listed?.sources ?? []);
  let picture = null;
  let guess = null;
  // Until the picture is here, the program's reads and the lines handed to
  // it wait for it, in order, so that every command is drawn as it ends.
  let beforePicture = [];
  const afterPicture = (go) => {
    if (beforePicture === null) go();
    else beforePicture.push(go);
  };
  function drawFrom({ Picture }, { Guess }) {
    picture = new Picture(program, {
      figure: part("figure"), picture: part("picture"), words: part("picture-words"), said: part("picture-said"),
      step: part("step"), write: part("write"), earlier: part("earlier"), later: part("later"),
      previous: part("previous-write"), next: part("next-write"), svg: part("save-svg"), png: part("save-png"),
      source: { file: part("source-file"), code: part("source-code") },
    }, { download });
    guess = new Guess(picture, {
      toggle: part("guess"), form: part("guessing"), question: part("guess-question"), values: part("guess-values"),
      cursor: part("guess-cursor"), cursorField: part("guess-cursor-field"),
    }, { cursor: listed?.cursor ?? true });
    picture.follow(run.history, sources);
    enable();
    draw();
  }
  async function withoutPicture(error) {
    const reason = await boot.whyNot(site.later) ?? `${error.message}.`;
    sayAndOffer(`The picture of the list cannot be drawn: ${reason} The program runs without it.`, "Retry",
      () => location.reload());
  }
  // The picture's code, fetched once the program's has come. Whether it
  // comes or not, what waited for it then goes on, in order: what it hands
  // on meanwhile is queued behind.
  async function bringPicture() {
    let code = null;
    try {
      code = await Promise.all([import("./picture.js"), import("./guess.js")]);
    } catch (error) {
      withoutPicture(error);
    }
    try {
      if (code !== null) drawFrom(...code);
    } catch (error) {
      console.error(`the picture of the list failed: ${error.stack}`);
    }
    const waiting = beforePicture;
    while (waiting.length > 0) waiting.shift()();
    beforePicture = null;
  }

  // Lines typed before the program is ready are kept, and handed over in
  // order once it is.
  const early = [];
  let run = null;
  let guessedAt = 0;  // the run's steps the guess has been offered
  let toldStep = null;  // the step the page around this one heard of last: its number, and whether it ended
  let session = null;
  let leaving = false;  // Escape was pressed: the next Tab leaves the terminal
  const editor = () => run?.editor ?? waitingEditor;
  const waitingEditor = new LineEditor(terminal, screen, {
    hand: (text) => early.push(text),
    interrupt: () => {},
  });

  // Draws the program's list as its run now stands, and keeps how long
  // that took.
  function draw() {
    if (picture === null) return;
    const start = performance.now();
    try {
      if (run.history.traced) {
        picture.present(run.over ? null : run.inProgress);
        if (run.history.steps.length > guessedAt) {
          guessedAt = run.history.steps.length;
          guess.stepped(picture.scene);
        }
        const step = picture.scene;
        const shown = step && `${step.step.number} ${step.ended}`;
        if (step && shown !== toldStep) {
          toldStep = shown;
          tell({ type: "step", command: step.step.label, count: step.count, values: step.values, cursor: step.cursor });
        }
      } else if (run.record.snapshots.length > 0) {
        picture.snapshot(run.record.snapshots.at(-1).snapshot);
      }
    } catch (error) {
      console.error(`the picture of the list failed: ${error.stack}`);
    }
    run.record.pictureTime = performance.now() - start;
    run.record.drawnAt = performance.now();
  }

  // What cannot work yet is disabled: the session's controls until the
  // program runs, the picture's until it is here too.
  let running = false;
  function enable() {
    for (const id of ["copy", "save-session", "save-input", "share"]) part(id).disabled = !running;
    for (const id of ["save-svg", "save-png"]) part(id).disabled = !running || picture === null;
  }

  function start(factory, code) {
    if (run !== null) {
      run.dispose();
      screen.then((done) => {
        terminal.reset();
        done();
      });
    }
    log.clear();
    document.title = `${program} in the browser`;
    again.hidden = true;
    session = new Session();
    const current = new Run({
      program, factory, code: code.module,
      ready: (go) => screen.whenBelow(BACKLOG, () => afterPicture(go)),
      siteOf: (stack) => sources.siteOf(stack),
      on: {
        output(bytes) {
          log.output(bytes);
          session.output(bytes);
          current.editor.output(bytes);
        },
        started() {
          screen.then((done) => {
            if (current.over) {
              done();
              return;
            }
            statusLine.textContent = `${program} is running.`;
            boot.loaded();
            running = true;
            enable();
            tell({ type: "status", status: "running" });
            done();
          });
        },
        waiting() {
          draw();
          log.waiting();
          replay.waiting();
          tell({ type: "status", status: "waiting" });
          keepForOffline();
        },
        ended(status) {
          draw();
          replay.ended();
          statusLine.textContent = `${program} ${STATUS[status] ?? `ended with exit status ${status}`}.`;
          again.hidden = false;
          if (!embedded || document.hasFocus()) again.focus();
          tell({ type: "status", status: "ended", exitStatus: status });
        },
        failed(error) {
          // A module the page cannot read is not started again: the site's
          // files are at odds, as where a host has one version of some and
          // another of the rest, and loading them again may help.
          if (error instanceof ContractError) {
            cannotStart([], error.message);
            return;
          }
          statusLine.textContent = `${program} could not be started: ${error.message}`;
          boot.loaded();
          again.hidden = false;
        },
      },
    });
    const hand = (text) => {
      const bytes = text === null ? null : encoder.encode(text);
      if (bytes) {
        log.typed(text);
        session.typed(bytes);
      }
      afterPicture(() => current.hand(bytes));
    };
    current.editor = new LineEditor(terminal, screen, {
      hand,
      interrupt: () => {
        session.interrupted();
        current.end(130);
      },
    });
    run = current;
    picture?.follow(current.history, sources);
    guessedAt = 0;
    toldStep = null;
    window.run = current.record;
    if (!embedded) terminal.focus();
    // Typed before the program was ready, and already on the screen.
    for (const text of early.splice(0)) hand(text);
  }

  const replay = new Replay({ holder: part("replay"), words: part("replay-words"), next: part("replay-next"),
    all: part("replay-all") }, () => run);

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
    if (run?.over) return;
    if (run) run.record.typed = true;
    editor().feed(data);
  });

  // The sources shown beside the writes come once the program runs.
  const loading = Promise.all([import(`./${program}.js`), code()]);
  loading.catch(() => {});  // told below
  let factory;
  let compiled;
  try {
    [{ default: factory }, compiled] = await loading;
  } catch (error) {
    cannotStart([`${program}.js`, `${program}.wasm`], error.message);
    return;
  }
  sources.load(compiled.bytes).then(() => picture?.redraw(),
    (error) => console.error(`the program's source could not be loaded: ${error.message}`));
  import("./addon-unicode11.mjs").then(({ Unicode11Addon }) => {
    terminal.loadAddon(new Unicode11Addon());
    terminal.unicode.activeVersion = "11";
  }, () => {});

  bringPicture();

  // A shared session in the address: run its lines one at a time.
  const fragment = new URLSearchParams(location.hash.slice(1)).get("lines");
  start(factory, compiled);
  if (fragment !== null) {
    try {
      replay.start(linesOf(await unpacked(fragment)), "A shared session");
    } catch (error) {
      say(`The link's session could not be read (${error.message}): the program starts without it.`);
    }
  }

  const keys = { "ctrl-c": "\x03", "ctrl-d": "\x04" };
  for (const button of document.querySelectorAll(".keys button")) {
    button.addEventListener("click", () => {
      terminal.focus();
      if (run !== null && !run.over) run.editor.feed(keys[button.dataset.key]);
    });
  }
  again.addEventListener("click", () => start(factory, compiled));

  // The session: copied, saved as text, its input saved or shared.
  const name = () => `${program}-session`;
  part("copy").addEventListener("click", () => copy(session.text + editor().typing, "Copied the session."));
  part("save-session").addEventListener("click", () => {
    const text = session.text;
    download(new Blob([text], { type: "text/plain" }), `${name()}.txt`, text);
  });
  const saveInput = () => {
    const bytes = session.input;
    download(new Blob([bytes], { type: "text/plain" }), `${name()}.in`, new TextDecoder().decode(bytes));
  };
  part("save-input").addEventListener("click", saveInput);
  part("share").addEventListener("click", async () => {
    const link = new URL(location.href);
    link.hash = `lines=${await packed(session.input)}`;
    if (link.href.length > LONGEST_LINK) {
      part("shared").hidden = true;
      sayAndOffer(`A link to this session would be ${link.href.length.toLocaleString("en")} characters long, more than ` +
        `${LONGEST_LINK.toLocaleString("en")}: save its input instead, and open the file.`, "Save input", saveInput);
      return;
    }
    part("shared").hidden = false;
    part("share-link").value = link.href;
    await copy(link.href, "Copied a link to this session: opening it runs the program on the lines typed.");
  });

  // A file of lines typed, opened or dropped on the page: run one at a time
  // in a run of its own.
  async function open(file) {
    const lines = linesOf(new Uint8Array(await file.arrayBuffer()));
    start(factory, compiled);
    replay.start(lines, `The file ${file.name}`);
  }
  part("open").addEventListener("change", (event) => {
    const [file] = event.target.files;
    if (file) open(file);
    event.target.value = "";
  });
  document.addEventListener("dragover", (event) => {
    if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
  });
  document.addEventListener("drop", (event) => {
    const [file] = event.dataTransfer?.files ?? [];
    if (!file) return;
    event.preventDefault();
    open(file);
  });

  // A page around this one, at the origin named, may ask how the run stands.
  window.addEventListener("message", (event) => {
    if (listener === null || event.origin !== listener || event.source !== window.parent) return;
    if (event.data?.source !== "linkedlists" || event.data.type !== "ask") return;
    const scene = picture?.scene;
    tell({ type: "state", status: run?.over ? "ended" : run?.record.waiting ? "waiting" : "running",
      exitStatus: run?.record.status ?? null, command: scene?.step?.label ?? null, count: scene?.count ?? 0,
      values: scene?.values ?? [], cursor: scene?.cursor ?? null });
  });

  // Leaving the page while a program runs and has been typed at asks first.
  window.addEventListener("beforeunload", (event) => {
    if (run !== null && !run.over && run.record.typed) event.preventDefault();
  });

  // The terminal keeps to its place as the window changes: its rows and
  // columns fit again, and the line being typed is drawn again, whole.
  let fitting = false;
  function resized() {
    if (fitting) return;
    fitting = true;
    requestAnimationFrame(() => {
      fitting = false;
      const { cols, rows } = terminal;
      fit.fit();
      if (terminal.cols !== cols || terminal.rows !== rows) editor().refresh();
      terminal.scrollToBottom();
    });
  }
  new ResizeObserver(resized).observe(part("terminal"));
  for (const [query, change] of [["(prefers-color-scheme: light)", () => {
    terminal.options.theme = theme();
    picture?.redraw();
  }], ["(prefers-reduced-motion: reduce)", () => {
    terminal.options.cursorBlink = !still();
  }]]) matchMedia(query).addEventListener("change", change);

  // For print: the whole session as text.
  const forPrint = () => {
    part("printed-session").textContent = session.text;
  };
  window.addEventListener("beforeprint", forPrint);
  matchMedia("print").addEventListener("change", (event) => {
    if (event.matches) forPrint();
  });
}

if (await exists()) {
  try {
    await begin();
  } catch (error) {
    cannotStart([...site.terminal, `${program}.js`, `${program}.wasm`], error.message);
  }
} else {
  unknown();
}
