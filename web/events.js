// The line trace as the page keeps it: the events of the list's own code
// (watch/Lines.cpp), three 32-bit words each, numbered from the program's
// first, in one array that grows as it fills; the oldest are let go with
// the steps that made them (history.js), and past the most kept the rest
// of a command's are not kept, and counted. Where the module numbered
// each unit's guards comes first, and is kept apart (lines.js needs it).

import { EVENT } from "./contract.js";
/** @import { UnitGuards } from "./lines.js" */

const WORDS = 3;

export class LineLog {
  first = 0; // the events numbered first to end are kept
  end = 0;
  dropped = 0; // events not kept: past the most
  most;
  #words = new Uint32Array(0);
  #skip = 0; // events let go of but still at the start of #words
  #room;
  /** @type {UnitGuards[]} */
  units = [];

  // most: the events kept at most; room(needed), when those kept and
  // those coming would pass it, lets go of the oldest (drop) as it can.
  /**
   * @param {number} most
   * @param {(needed: number) => void} [room]
   */
  constructor(most, room = () => {}) {
    this.most = most;
    this.#room = room;
  }

  // Takes count events from the words given on (an array of 32-bit words,
  // the module's memory); read(address) reads a C string there.
  /**
   * @param {Uint32Array} words
   * @param {number} at the first event's first word
   * @param {number} count
   * @param {(address: number) => string} read
   */
  take(words, at, count, read) {
    let from = at;
    const end = at + WORDS * count;
    while (from < end && (words[from] & 0xf) === EVENT.unit) {
      this.units.push({ guard: words[from] >>> 4, file: read(words[from + 1]) });
      from += WORDS;
    }
    if (this.end - this.first + (end - from) / WORDS > this.most) this.#room((end - from) / WORDS);
    const room = Math.max(0, this.most - (this.end - this.first));
    const taken = Math.min(room, (end - from) / WORDS);
    this.dropped += (end - from) / WORDS - taken;
    if (taken === 0) return;
    // Those let go of are moved out when they are many; else it grows.
    if (this.#skip * 4 > this.end - this.first + taken) this.#compact();
    const used = (this.#skip + this.end - this.first) * WORDS;
    if (used + taken * WORDS > this.#words.length) {
      // Grown by half, so that what is held but not used stays under 6 bytes an event.
      const bigger = new Uint32Array(
        Math.max(used + taken * WORDS, Math.ceil((this.#words.length * 1.5) / WORDS) * WORDS, 3 * 1024)
      );
      bigger.set(this.#words.subarray(0, used));
      this.#words = bigger;
    }
    this.#words.set(words.subarray(from, from + taken * WORDS), used);
    this.end += taken;
  }

  // The events numbered from to to, as words (a view: copy it to keep it).
  /**
   * @param {number} from
   * @param {number} to
   */
  slice(from, to) {
    if (from < this.first) throw new RangeError(`the events before ${this.first} are no longer kept`);
    const at = this.#skip - this.first;
    return this.#words.subarray((from + at) * WORDS, (to + at) * WORDS);
  }

  // Whether the list's code has run since the event numbered from: an
  // event there other than a list's words as a command begins.
  ran(from) {
    const words = this.#words;
    for (let n = Math.max(from, this.first); n < this.end; n += 1)
      if ((words[(n - this.first + this.#skip) * WORDS] & 0xf) !== EVENT.object) return true;
    return false;
  }

  // Lets go of the events before upTo. They are moved out only once they
  // are a quarter of those kept, so that letting go of a few at a time
  // does not move all the others each time.
  drop(upTo) {
    const count = Math.min(upTo, this.end) - this.first;
    if (count <= 0) return;
    this.first += count;
    this.#skip += count;
    if (this.#skip * 4 > this.end - this.first) this.#compact();
  }

  // Moves the events kept to the start, and shrinks what is held with
  // what is kept.
  #compact() {
    const used = (this.end - this.first) * WORDS;
    this.#words.copyWithin(0, this.#skip * WORDS, this.#skip * WORDS + used);
    this.#skip = 0;
    if (used * 3 < this.#words.length && this.#words.length > 3 * 1024)
      this.#words = this.#words.slice(0, Math.max(3 * 1024, Math.ceil((used * 1.5) / WORDS) * WORDS));
  }

  // The bytes it holds.
  get bytes() {
    return this.#words.byteLength;
  }
}
