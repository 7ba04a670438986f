// Lines handed to the program one at a time, each once it waits: those of a
// shared link, or of a file of lines typed. Next hands one; Run to end
// hands each that is left as the program comes to wait for it. The words
// beside the buttons say how far it has gone.

export class Replay {
  #parts;
  #type;
  #waiting;
  #over;
  #lines = [];
  #given = 0; // how many have been handed over
  #all = false; // Run to end was pressed

  // parts: the holder, its words, and the buttons next and all. type(keys)
  // types keys at the terminal's line editor, Enter as a carriage return;
  // waiting() says whether the program waits for input, over() whether
  // there is no program running to hand lines to.
  constructor(parts, { type, waiting, over }) {
    this.#parts = parts;
    this.#type = type;
    this.#waiting = waiting;
    this.#over = over;
    parts.next.addEventListener("click", () => this.#next());
    parts.all.addEventListener("click", () => {
      this.#all = true;
      if (this.#waiting()) this.#next();
    });
  }

  // Lines to hand over, from where they came (a sentence's start).
  start(lines, from) {
    this.#lines = lines;
    this.#given = 0;
    this.#all = false;
    this.#parts.holder.hidden = false;
    this.#tell(`${from}: ${lines.length} line${lines.length === 1 ? "" : "s"} to run, one at a time.`);
  }

  // The program waits: with Run to end pressed, the next line goes.
  waiting() {
    if (this.#given < this.#lines.length && this.#all) this.#next();
    else this.#tell(this.#parts.words.textContent);
  }

  // The program has ended: nothing more is handed over.
  ended() {
    this.#all = false;
    this.#tell(this.#parts.words.textContent);
  }

  #next() {
    if (this.#given >= this.#lines.length || this.#over()) return;
    const line = this.#lines[this.#given];
    this.#given += 1;
    this.#type(line.endsWith("\n") ? `${line.slice(0, -1)}\r` : line);
    const last = this.#given === this.#lines.length;
    this.#tell(
      `Line ${this.#given} of ${this.#lines.length} handed over${last ? ": that was the last; type on." : "."}`
    );
  }

  #tell(words) {
    const { words: said, next, all } = this.#parts;
    said.textContent = words;
    const left = this.#given < this.#lines.length;
    next.disabled = !left || !this.#waiting();
    all.disabled = !left;
  }
}
