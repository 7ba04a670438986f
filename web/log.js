// What a screen reader hears of the terminal: a log of its last lines, read
// out as it grows. Each line typed is told after the prompt it answers,
// then what the program wrote; a prompt is a line of its own once the
// program waits after it. The program's first words are its menu: when it
// writes the menu again unchanged, the log says so in a few words instead.

const MOST = 500; // lines kept
const AGAIN = "(the menu again)";

export class Log {
  #element;
  #partial = ""; // the line being written, not yet ended
  #block = []; // the lines written since the program last waited
  /** @type {string[] | null} */
  #menu = null; // the lines the program wrote before it first waited
  #pending = []; // lines not yet in the log
  #prompt = null; // the prompt the program waits after, the last line of the log
  #decoder = new TextDecoder();

  constructor(element) {
    this.#element = element;
  }

  // What the program wrote.
  output(bytes) {
    const lines = (this.#partial + this.#decoder.decode(bytes, { stream: true })).split(/\r?\n/);
    this.#partial = /** @type {string} */ (lines.pop());
    this.#block.push(...lines.filter((line) => line.trim() !== ""));
  }

  // The program waits: what it wrote since it last waited goes into the
  // log, the prompt it waits after as a line of its own.
  waiting() {
    const block = [...this.#block];
    if (this.#partial.trim() !== "") block.push(this.#partial);
    if (block.length === 0) return; // a blank line answered nothing: the same prompt waits
    this.#block = [];
    this.#partial = "";
    const prompt = block.at(-1);
    if (this.#menu === null) {
      this.#menu = block.slice(0, -1);
    } else if (this.#menu.length > 2 && block.length > this.#menu.length) {
      const before = block.length - 1 - this.#menu.length;
      if (this.#menu.every((line, i) => line === block[before + i]))
        block.splice(before, this.#menu.length, AGAIN);
    }
    this.#add(block);
    this.#prompt = prompt ?? null;
  }

  // A line typed: told after the prompt it answers, where the program
  // waits after one; else on a line of its own.
  typed(text) {
    const line = text.replace(/\r?\n$/, "");
    if (this.#prompt === null) {
      this.#add([line]);
      return;
    }
    const answered = `${this.#prompt} ${line}`.trimEnd();
    if (this.#pending.length > 0) this.#pending[this.#pending.length - 1] = answered;
    else if (this.#element.lastElementChild) this.#element.lastElementChild.textContent = answered;
    this.#prompt = null;
  }

  #add(lines) {
    if (lines.length === 0) return;
    if (this.#pending.length === 0) requestAnimationFrame(() => this.#show());
    this.#pending.push(...lines.slice(-MOST));
    if (this.#pending.length > MOST) this.#pending.splice(0, this.#pending.length - MOST);
  }

  #show() {
    this.#element.append(
      ...this.#pending.map((line) => Object.assign(document.createElement("p"), { textContent: line }))
    );
    this.#pending = [];
    while (this.#element.childElementCount > MOST) this.#element.firstElementChild.remove();
  }

  clear() {
    this.#element.replaceChildren();
    this.#partial = "";
    this.#block = [];
    this.#menu = null;
    this.#pending = [];
    this.#prompt = null;
    this.#decoder = new TextDecoder();
  }
}
