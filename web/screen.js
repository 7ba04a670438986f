// The one queue of everything written to the terminal: the program's
// output and the line editor's echo go through it in order, so that each
// is drawn where the terminal is once what came before it is on the
// screen.

// Writes to the terminal in order; a step (a function) runs once all that
// was queued before it is on the screen, and calls done when it is through.
// What the terminal has been given and not yet drawn is counted, so that
// those who write a lot can wait until it has caught up.
/** @import { Terminal } from "./xterm.mjs" */

export class Screen {
  /** @type {Terminal} */
  #terminal;
  #queue = [];
  #busy = false;
  #pending = 0; // bytes queued, or handed to the terminal and not yet drawn
  #waiting = [];

  /** @param {Terminal} terminal */
  constructor(terminal) {
    this.#terminal = terminal;
  }

  write(data) {
    this.#pending += data.length;
    const last = this.#queue.length - 1;
    if (typeof data === "string" && typeof this.#queue[last] === "string") this.#queue[last] += data;
    else this.#queue.push(data);
    this.#next();
  }

  then(step) {
    this.#queue.push(step);
    this.#next();
  }

  // Calls back at once if the terminal has less than most bytes to draw,
  // else once it has.
  whenBelow(most, callback) {
    if (this.#pending < most) callback();
    else this.#waiting.push({ most, callback });
  }

  #next() {
    while (!this.#busy && this.#queue.length > 0) {
      const item = this.#queue.shift();
      if (typeof item !== "function") {
        this.#terminal.write(item, () => this.#drawn(item.length));
        continue;
      }
      this.#busy = true;
      this.#terminal.write("", () =>
        item(() => {
          this.#busy = false;
          this.#next();
        })
      );
    }
  }

  #drawn(size) {
    this.#pending -= size;
    const ready = this.#waiting.filter(({ most }) => this.#pending < most);
    this.#waiting = this.#waiting.filter((waiter) => !ready.includes(waiter));
    for (const { callback } of ready) callback();
  }
}
