// Lines handed to the program one at a time, each once it waits: those of a
// shared link, or of a file of lines typed. Next hands one; Run to end
// hands each that is left as the program comes to wait for it. Neither
// hands a line while a guess waits to be answered: Run to end goes on once
// it is. A new run stops the replay. The words beside the buttons say how
// far it has gone.

import { count } from "./words.js";

export class Replay {
  #parts;
  #type;
  #waiting;
  #over;
  #held;
  #focus;
  #lines = [];
  #from = "";
  #given = 0; // how many have been handed over
  #all = false; // Run to end was pressed
  #said = ""; // the words, apart from a wait for a guess
  #pressed = false; // a button of the replay was pressed, and the focus has gone nowhere else since

  // parts: the holder, its words, and the buttons next and all. type(keys)
  // types keys at the terminal's line editor, Enter as a carriage return;
  // waiting() says whether the program waits for input, over() whether
  // there is no program running to hand lines to, held() whether a guess
  // waits to be answered; focus() puts the focus where it goes once a
  // button of the replay, which had it, can no longer be pressed.
  constructor(parts, { type, waiting, over, held = () => false, focus = () => {} }) {
    this.#parts = parts;
    this.#type = type;
    this.#waiting = waiting;
    this.#over = over;
    this.#held = held;
    this.#focus = focus;
    parts.next.addEventListener("click", () => {
      this.#pressed = true;
      if (!this.#held()) this.#next();
    });
    parts.all.addEventListener("click", () => {
      this.#pressed = true;
      this.#all = true;
      if (this.#waiting() && !this.#held()) this.#next();
      else this.#tell();
    });
  }

  // Lines to hand over, from where they came (a sentence's start).
  start(lines, from) {
    this.#lines = lines;
    this.#from = from;
    this.#given = 0;
    this.#all = false;
    this.#parts.holder.hidden = false;
    this.#tell(`${from}: ${count(lines.length)} line${lines.length === 1 ? "" : "s"} to run, one at a time.`);
  }

  // The program waits: with Run to end pressed, the next line goes, unless
  // a guess waits.
  waiting() {
    if (this.#given < this.#lines.length && this.#all && !this.#held()) this.#next();
    else this.#tell();
  }

  // A guess is in, or skipped: with Run to end pressed, the next line goes
  // if the program waits.
  released() {
    this.waiting();
  }

  // The program has ended: nothing more is handed over.
  ended() {
    this.#all = false;
    this.#tell();
  }

  // The program starts again, or another run takes the place of this one:
  // the lines left are not handed to it, and the words say where the
  // replay stopped and why (a sentence's end).
  stop(why) {
    const left = this.#lines.length - this.#given;
    this.#all = false;
    if (left === 0) return;
    const total = count(this.#lines.length);
    const of = `The replay of ${this.#from.charAt(0).toLowerCase()}${this.#from.slice(1)}`;
    const at =
      this.#given === 0
        ? `${of} stopped before its first line`
        : `${of} stopped at line ${count(this.#given)} of ${total}`;
    this.#lines = this.#lines.slice(0, this.#given);
    this.#tell(`${at}: ${why}.`);
  }

  #next() {
    if (this.#given >= this.#lines.length || this.#over()) return;
    const line = this.#lines[this.#given];
    this.#given += 1;
    this.#type(line.endsWith("\n") ? `${line.slice(0, -1)}\r` : line);
    const last = this.#given === this.#lines.length;
    this.#tell(
      `Line ${count(this.#given)} of ${count(this.#lines.length)} handed over${last ? ": that was the last; type on." : "."}`
    );
  }

  // Says how far the replay has gone, and enables the buttons that can
  // hand a line. Where one of them had the focus (or had it until it was
  // disabled while the program ran), it keeps it; once neither can hand a
  // line, for good or until a guess is in, focus() moves it on.
  #tell(words = this.#said) {
    const { words: said, next, all, holder } = this.#parts;
    this.#said = words;
    const left = this.#given < this.#lines.length;
    const held = left && this.#held();
    said.textContent = held ? `${words} The next line waits for your guess.` : words;
    next.disabled = !left || held || !this.#waiting();
    all.disabled = !left;
    const document = holder.ownerDocument;
    if (!document) return; // parts in no page have no focus to keep
    const focused = document.activeElement;
    const had = focused === next || focused === all || (this.#pressed && focused === document.body);
    this.#pressed = had;
    if (!had) return;
    if (!left || held) {
      this.#pressed = false;
      this.#focus();
    } else if (focused === document.body && !next.disabled) {
      next.focus();
    }
  }
}
