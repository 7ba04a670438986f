// One run of the program on the page, from its start to the Start again
// or Open that begins another: the run itself (run.js), the line editor
// that what is typed goes through (line.js), the session it records
// (session.js) and, once the picture is here, the picture's following of
// it (following.js, which comes with the picture's code). It tells the
// page how the run goes (on), and dispose() lets all of it go when
// another run takes its place.

import { LineEditor } from "./line.js";
import { Run } from "./run.js";
import { Session } from "./session.js";
/** @import { Following } from "./following.js" */
/** @import { ModuleFactory } from "./types.js" */

const BACKLOG = 1 << 20; // bytes of output the terminal may have to draw before the program reads on
const encoder = new TextEncoder();

export class Runner {
  #run;
  #editor;
  #session = new Session();
  /** @type {Following | null} */
  #following = null;
  #hand;

  // code: the program's module (loader.js); screen: the queue of writes to
  // the terminal (screen.js), which may come later; log: what a screen
  // reader hears (log.js), which starts afresh; sources: the program's
  // source lines; later: the picture's code (loader.js), which what is
  // handed to the program waits for. on: the rest of the page's part:
  // started(), waiting(), ended(status), failed(error).
  // code.shadow(), where given, starts the shadow run that gives this
  // run's line trace (shadowing.js), once it can.
  /**
   * @param {{ program: string, lists?: string[], factory: ModuleFactory, module: WebAssembly.Module, shadow?: () => Promise<import("./shadowing.js").Shadow | null> }} code
   * @param {{ screen: any, log: any, sources: any, later: any, on: any }} page
   */
  constructor({ program, lists = [], factory, module, shadow }, { screen, log, sources, later, on }) {
    log.clear();
    const run = new Run({
      program,
      lists,
      factory,
      code: module,
      ready: (go) => screen.whenBelow(BACKLOG, () => later.after(go)),
      siteOf: (stack) => sources.siteOf(stack),
      shadow: shadow ? shadow() : null,
      on: {
        output: (bytes) => {
          log.output(bytes);
          this.#session.output(bytes);
          this.#editor.output(bytes);
        },
        // The program runs once its first output is shown: at once on the
        // terminal's stand-in, else once the terminal has drawn it.
        started: () => {
          if (!screen.attached) on.started();
          else
            screen.then((done) => {
              if (!run.over) on.started();
              done();
            });
        },
        waiting: () => {
          this.draw();
          log.waiting();
          on.waiting();
        },
        ended: (status) => {
          this.draw();
          on.ended(status);
        },
        failed: (error) => on.failed(error),
      },
    });
    this.#run = run;
    // A line handed over (null: the end of input) waits for the picture.
    this.#hand = (text) => {
      const bytes = text === null ? null : encoder.encode(text);
      if (bytes) {
        log.typed(text);
        this.#session.typed(bytes);
      }
      later.after(() => run.hand(bytes));
    };
    this.#editor = new LineEditor(screen, {
      hand: this.#hand,
      interrupt: () => {
        this.#session.interrupted();
        run.end(130);
      },
    });
  }

  // What the tests and the benchmark read of the run (window.run).
  get record() {
    return this.#run.record;
  }

  // What the run's session recorded (session.js).
  get session() {
    return this.#session;
  }

  get over() {
    return this.#run.over;
  }

  // Whether the program waits for input.
  get waiting() {
    return this.#run.record.waiting;
  }

  // The line editor that what is typed at the terminal goes through.
  get editor() {
    return this.#editor;
  }

  // Whether leaving the page should ask first: the program runs, and has
  // been typed at.
  get unsaved() {
    return !this.#run.over && this.#run.record.typed;
  }

  // How the run stands, with the scene the picture shows, for a page
  // around this one that asks (frame.js).
  stands(scene) {
    return { over: this.over, waiting: this.waiting, exitStatus: this.#run.record.status, scene };
  }

  // What is typed or pasted at the terminal, as it gives it.
  typed(data) {
    if (this.#run.over) return;
    this.#run.markTyped();
    this.#editor.feed(data);
  }

  // Keys for the line editor, as typed (the Ctrl-C and Ctrl-D buttons, the
  // lines of a shared link or a file), while the program runs.
  feed(keys) {
    if (!this.#run.over) this.#editor.feed(keys);
  }

  // A line typed before the program was ready, already on the screen.
  hand(text) {
    this.#hand(text);
  }

  // The picture follows this run: following(run) makes its following of
  // it (following.js).
  /** @param {(run: Run) => Following} following */
  follow(following) {
    this.#following = following(this.#run);
  }

  // Draws the run as it now stands, once the picture follows it.
  draw() {
    this.#following?.draw();
  }

  dispose() {
    this.#following?.dispose();
    this.#editor.dispose();
    this.#run.dispose();
  }
}
