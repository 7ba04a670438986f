// The page's side of a shadow run (shadow.js, a worker): the program's
// traced module run again, off the page's thread, on what the live run is
// handed, for the line trace of each command. The live run tells it each
// part of the input it hands over and each snapshot it takes, in order;
// lines(step) asks for a command's events. It never holds the live run
// up: what it is told is posted, and a question is answered once the
// shadow has run that far. A shadow that fails, or is let go, answers
// every question, asked or to come, with the reason in words.

/** @import { UnitGuards } from "./lines.js" */
/** @import { Snapshot, Step } from "./types.js" */

/**
 * A command's events, as the shadow kept them: words (three a step), how
 * many it did not keep (dropped), the units' first guards, and whether
 * they are the live run's too (differs: its lists did not match the live
 * run's at some point up to that command; gone: let go of, as the oldest).
 * @typedef {{ words: Uint32Array, dropped: number, units: UnitGuards[], differs: boolean, gone: boolean }} Shadowed
 */

export class Shadow {
  #worker;
  /** @type {Map<number, (answer: Shadowed | string) => void>} */
  #asked = new Map();
  #next = 0;
  // What the shadow's log held at its last answer: events kept, the bytes
  // that hold them, and the events not kept.
  log = { kept: 0, bytes: 0, dropped: 0 };
  /** @type {string | null} */
  #why = null; // why it answers nothing, once it cannot

  // name: the traced module's (its table is NAME.lines.json); factory: the
  // address of its JavaScript; module: its WebAssembly, compiled.
  /**
   * @param {string} name
   * @param {string} factory
   * @param {WebAssembly.Module} module
   */
  constructor(name, factory, module) {
    this.name = name;
    this.#worker = new Worker(new URL("./shadow.js", import.meta.url), { type: "module" });
    this.#worker.onmessage = ({ data }) => {
      if (data.failed !== undefined) this.#stop(`the shadow run failed: ${data.failed}`);
      else {
        this.log = data.log;
        this.#answered(data.answer);
      }
    };
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.#stop(`the shadow run failed: ${event.message ?? "its worker did not load"}`);
    };
    this.#worker.postMessage({ start: { factory, module } });
  }

  // A part of the input handed to the live run (null: the end of input).
  /** @param {Uint8Array | null} bytes */
  hand(bytes) {
    if (this.#why === null) this.#worker.postMessage({ hand: bytes === null ? null : bytes.slice() });
  }

  // The live run's list once it had been handed at bytes.
  /**
   * @param {number} at
   * @param {Snapshot} snapshot
   */
  looked(at, snapshot) {
    if (this.#why === null) this.#worker.postMessage({ look: { at, snapshot: JSON.stringify(snapshot) } });
  }

  // A command's events (its step's number; unfinished for the command in
  // progress), or why there are none, in words.
  /**
   * @param {Step} step
   * @returns {Promise<Shadowed | string>}
   */
  lines(step) {
    if (this.#why !== null) return Promise.resolve(this.#why);
    const id = (this.#next += 1);
    return new Promise((resolve) => {
      this.#asked.set(id, resolve);
      this.#worker.postMessage({ ask: { id, number: step.number, unfinished: step.unfinished === true } });
    });
  }

  // Lets it go, with the run it follows.
  dispose() {
    this.#stop("the run it followed is over");
  }

  /** @param {any} answer */
  #answered(answer) {
    const resolve = this.#asked.get(answer.id);
    this.#asked.delete(answer.id);
    resolve?.({ ...answer, words: new Uint32Array(answer.words) });
  }

  /** @param {string} why */
  #stop(why) {
    if (this.#why !== null) return;
    this.#why = why;
    this.#worker.terminate();
    for (const resolve of this.#asked.values()) resolve(why);
    this.#asked.clear();
  }
}
