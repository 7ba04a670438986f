// The page: one of the programs, compiled to WebAssembly, run behind a
// terminal, with the picture of its list beside it. This module makes the
// page's parts and wires them together, and does nothing else: the
// elements are named in parts.js; the terminal is terminal.js's (and,
// until its code has come after the program's, standin.js's), each run
// (with its line editor, its session and the picture's following of it)
// runner.js's, the status line status.js's, the session's controls
// controls.js's, the lines of a shared link or a file replay.js's, a
// course page's frame frame.js's, and what is loaded, and when,
// loader.js's: the picture's code comes once the program's has.
import { SessionControls, keeping } from "./controls.js";
import { connectFrame } from "./frame.js";
import {
  PictureCode,
  keepForOffline,
  programCode,
  tracedCode,
  programExists,
  terminalCode,
  wideCharacters,
} from "./loader.js";
import { Handout } from "./handout.js";
import { Log } from "./log.js";
import { ContractError } from "./memory.js";
import { partsOf } from "./parts.js";
import { Replay } from "./replay.js";
import { Runner } from "./runner.js";
import { Screen } from "./screen.js";
import { TooLong, linesOf, unpacked } from "./session.js";
import { Sight } from "./sight.js";
import { Sources } from "./source.js";
import { StandIn } from "./standin.js";
import { Note, Status } from "./status.js";
import { PageTerminal, touchKeys } from "./terminal.js";
import { Views } from "./views.js";
import { Working } from "./working.js";

const boot = window.boot; // from the boot script (boot.js), inline in index.html
const { site, program, embedded, cannotStart } = boot;
// The program as the site lists it; undefined for the tests' copies.
const listed = site.programs.find(({ name }) => name === program);
const parts = partsOf(document);
const note = new Note(parts.note);
const reload = () => location.reload();
const status = new Status(parts, { program, embedded, document, loaded: boot.loaded, reload });
const { copy, download } = keeping(note, { document, navigator, framed: window.parent !== window });
/** @type {Runner | null} */
let current = null; // the run (runner.js), once the program's code has come
/** @type {import("./picture.js").Picture | null} */
let picture = null; // the picture, once its code has come
/** @type {import("./guess.js").Guess | null} */
let guess = null; // and the guess
/** @type {((run: import("./run.js").Run) => import("./following.js").Following) | null} */
let follow = null; // and the picture's following of a run: follow(run)
let focusTerminal = () => {}; // once the terminal (or its stand-in) is there
new Working(parts.working.body, parts.working, () => focusTerminal());
const { panel, stage } = parts.views;
const sight = new Sight({ panel, stage, ...parts.picture, code: parts.picture.source.code });
new Views(parts.views.panel, parts.views.buttons, () => sight.again());
const handout = new Handout(parts.handout, {
  window,
  strip: async (width, most) => (picture ? picture.strip(width, most) : null),
});
const frame = connectFrame(
  window,
  boot,
  parts.embed,
  () => current?.stands(picture?.scene ?? null) ?? null,
  (words) => note.say(words)
);

// The cursor flag: whether the guess asks where the cursor will be. This
// is the one place where it is read for the program.
const guessesCursor = listed?.cursor ?? true;

async function begin() {
  // Until the terminal is here, its stand-in shows what the program writes
  // and keeps what is typed.
  const standIn = new StandIn(parts.standIn);
  const screen = new Screen((data) => standIn.write(data));
  /** @type {import("./xterm.mjs").Terminal | null} */
  let xterm = null;
  focusTerminal = () => (xterm ? xterm.focus() : standIn.focus());
  // Where the focus goes once what had it has gone (Start again hidden, the
  // guess's form closed, a replay's button disabled): to the guess, where
  // one waits, else to the terminal (or its stand-in); in a frame, only
  // where the frame has the focus.
  const refocus = () => {
    if (embedded && !document.hasFocus()) return;
    if (guess?.open) guess.focus();
    else if (xterm) xterm.focus();
    else standIn.focus();
  };
  const log = new Log(parts.said);
  const sources = new Sources(program, listed?.sources ?? [], listed?.nodeSources ?? []);
  const later = new PictureCode(boot);
  // The run now, for what comes once start() below has made the first
  // (keys typed, lines handed over, the picture's code).
  const runNow = () => /** @type {Runner} */ (current);
  const replay = new Replay(parts.replay, {
    type: (keys) => runNow().editor.feed(keys),
    waiting: () => current?.waiting ?? false,
    over: () => current === null || current.over,
    held: () => guess?.open ?? false,
    focus: refocus,
  });
  /** @type {() => void} */
  let waited = () => {};
  const firstWait = new Promise((resolve) => {
    waited = () => resolve(undefined);
  });
  /** @type {Awaited<ReturnType<typeof programCode>> & { shadow?: () => Promise<import("./shadowing.js").Shadow | null> }} */
  let code;
  try {
    code = await programCode(boot);
  } catch (error) {
    cannotStart([`${program}.js`, `${program}.wasm`], error.message);
    return;
  }
  // The sources shown beside the writes come once the program runs; where
  // they cannot, the note says why.
  sources.load(code.bytes).then(
    () => picture?.redraw(),
    async (error) => {
      const reason = await boot.whyNot([
        `${program}.wasm.map`,
        ...(listed?.sources ?? []),
        ...(listed?.nodeSources ?? []),
      ]);
      note.say(
        `The program's source could not be had, so the steps show no lines of it: ${reason ?? `${error.message}.`}`
      );
    }
  );

  // Each command's line trace comes from the program's traced module, run
  // again beside this one in a worker (shadowing.js), asked for once the
  // first menu is up, and made by the program's own JavaScript;
  // ?shadow=NAME runs the module NAME there instead, made by its own (a
  // test's copy). A program that is not the site's has its trace, if any,
  // from its own module.
  const asked = new URLSearchParams(location.search).get("shadow");
  const shadowed = asked || (listed ? `${program}_traced` : null);
  if (shadowed !== null) {
    code = {
      ...code,
      shadow: () => {
        const made = firstWait
          .then(() => Promise.all([import("./shadowing.js"), tracedCode(asked || program, shadowed)]))
          .then(([{ Shadow }, { factory, module }]) => new Shadow(shadowed, factory, module))
          .catch((error) => {
            console.warn(`the lines of the commands are not available: ${error.message}`);
            return null;
          });
        return made;
      },
    };
  }

  let running = false; // whether a run has started: until then there is nothing to copy or save
  const on = {
    started() {
      status.running();
      running = true;
      controls.enable(running);
      picture?.enableSaving(running);
      handout.enable(running);
      frame.status("running");
    },
    waiting() {
      waited();
      replay.waiting();
      frame.status("waiting");
      keepForOffline(window);
    },
    ended(exitStatus) {
      replay.ended();
      status.ended(exitStatus);
      frame.status("ended", exitStatus);
    },
    failed(error) {
      // A module the page cannot read is not started again: the site's
      // files are at odds, as where a host has one version of some and
      // another of the rest, and loading them again may help.
      if (error instanceof ContractError) cannotStart([], error.message);
      else status.failed(error);
    },
  };
  // A run, the first or one that takes the place of the one before.
  function start() {
    if (current !== null) {
      replay.stop("the program started again");
      current.dispose();
      screen.then((done) => {
        screen.terminal.reset();
        done();
      });
    }
    status.starting();
    if (!screen.attached) standIn.clear();
    current = new Runner(
      { program, lists: listed?.lists ?? [], ...code },
      { screen, log, sources, later, on }
    );
    if (follow) current.follow(follow);
    frame.restart();
    window.run = current.record;
    refocus();
  }
  const controls = new SessionControls(parts.session, {
    window,
    program,
    note,
    copy,
    download,
    run: () => current,
    open(lines, from) {
      start();
      replay.start(lines, from);
    },
  });

  // A shared session in the address: run its lines one at a time.
  const fragment = new URLSearchParams(location.hash.slice(1)).get("lines");
  start();
  standIn.handTo((keys) => runNow().typed(keys));
  if (fragment !== null) {
    try {
      replay.start(linesOf(await unpacked(fragment)), "A shared session");
    } catch (error) {
      note.say(
        error instanceof TooLong
          ? `The link's session is too long to run: ${error.message}. The program starts without it.`
          : "The link is damaged: its session could not be unpacked. The program starts without it."
      );
    }
  }
  touchKeys(
    parts.keys,
    () => focusTerminal(),
    (keys) => (xterm ? runNow().feed(keys) : standIn.press(keys))
  );
  parts.again.addEventListener("click", start);

  // The terminal, asked for now that the program's code is here: the
  // stand-in makes way for it, and what was typed there goes in as typed.
  for (const file of site.later) boot.preload(file);
  const terminalKit = await terminalCode(boot);
  const { keys, focused } = standIn.leave();
  const terminal = new PageTerminal(terminalKit, parts.terminal, {
    window,
    copy,
    typed: (data) => runNow().typed(data),
    resized: () => runNow().editor.refresh(),
  });
  xterm = terminal.xterm;
  screen.attach(xterm);
  // The page is up once the terminal has drawn what the stand-in showed.
  screen.then((done) => {
    status.up();
    done();
  });
  wideCharacters(xterm);
  if (focused) xterm.focus();
  if (keys !== "") runNow().typed(keys);
  // The picture's code, fetched beside the terminal's, and brought in once
  // the terminal is up: a page that cannot start draws no picture.
  later.bring(
    ({ Picture }, { Guess }, { Following }) => {
      const made = new Picture(program, parts.picture, { download });
      picture = made;
      const asking = new Guess(made, parts.guess, {
        cursor: guessesCursor,
        released: () => replay.released(),
        focus: refocus,
      });
      guess = asking;
      const shown = (scene) => frame.shown(scene);
      follow = (run) => new Following(run, { picture: made, guess: asking, sources, shown });
      runNow().follow(follow);
      made.enableSaving(running);
      runNow().draw();
    },
    (sentence) => note.offer(sentence, "Retry", reload)
  );
}

if (await programExists(boot)) {
  try {
    await begin();
  } catch (error) {
    cannotStart([...site.terminal, `${program}.js`, `${program}.wasm`], error.message);
  }
} else {
  boot.unknown();
}
