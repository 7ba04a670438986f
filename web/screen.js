// The one queue of everything written to the terminal: the program's
// output and the line editor's echo go through it in order, so that each
// is drawn where the terminal is once what came before it is on the
// screen. The queue may start before there is a terminal: what is written
// meanwhile is shown by a stand-in (shown(data)) and kept, and drawn, in
// order, once the terminal is attached.

// Writes to the terminal in order; a step (a function) runs once all that
// was queued before it is on the screen, and calls done when it is through.
// What the terminal has been given and not yet drawn is counted, so that
// those who write a lot can wait until it has caught up.
/** @import { Terminal } from "./xterm.mjs" */

export class Screen {
  /** @type {Terminal | null} */
  #terminal = null;
  #shown;
  #queue = [];
  #busy = false;
  #pending = 0; // bytes queued, or handed to the terminal and not yet drawn
  #waiting = [];

  // shown(data): what is written before the terminal is attached.
  /** @param {(data: string | Uint8Array) => void} shown */
  constructor(shown = () => {}) {
    this.#shown = shown;
  }

  // The terminal, for the steps (which run only once it is attached).
  get terminal() {
    return /** @type {Terminal} */ (this.#terminal);
  }

  get attached() {
    return this.#terminal !== null;
  }

  // The terminal is here: everything queued so far is drawn on it.
  /** @param {Terminal} terminal */
  attach(terminal) {
    this.#terminal = terminal;
    this.#next();
    this.#wake();
  }

  write(data) {
    this.#pending += data.length;
    if (this.#terminal === null) this.#shown(data);
    const last = this.#queue.length - 1;
    if (typeof data === "string" && typeof this.#queue[last] === "string") this.#queue[last] += data;
    else this.#queue.push(data);
    this.#next();
  }

  then(step) {
    this.#queue.push(step);
    this.#next();
  }

  // Calls back at once if the terminal is attached and has less than most
  // bytes to draw, else once it has.
  whenBelow(most, callback) {
    if (this.#terminal !== null && this.#pending < most) callback();
    else this.#waiting.push({ most, callback });
  }

  #next() {
    const terminal = this.#terminal;
    while (terminal !== null && !this.#busy && this.#queue.length > 0) {
      const item = this.#queue.shift();
      if (typeof item !== "function") {
        terminal.write(item, () => this.#drawn(item.length));
        continue;
      }
      this.#busy = true;
      terminal.write("", () =>
        item(() => {
          this.#busy = false;
          this.#next();
        })
      );
    }
  }

  #drawn(size) {
    this.#pending -= size;
    this.#wake();
  }

  #wake() {
    if (this.#terminal === null) return;
    const ready = this.#waiting.filter(({ most }) => this.#pending < most);
    this.#waiting = this.#waiting.filter((waiter) => !ready.includes(waiter));
    for (const { callback } of ready) callback();
  }
}
