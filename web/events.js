// The line trace as the page keeps it: the events of the list's own code
// (watch/Lines.cpp), three 32-bit words each, numbered from the program's
// first, in chunks added as it fills; the oldest are let go with
// the steps that made them (history.js), and past the most kept the rest
// of a command's are not kept, and counted. Where the module numbered
// each unit's guards comes first, and is kept apart (lines.js needs it).

import { EVENT } from "./contract.js";
/** @import { UnitGuards } from "./lines.js" */

const WORDS = 3;
// The events of the line trace kept at most, wherever it is kept (the
// page's history, or the shadow run's worker).
export const MOST_EVENTS = 4_000_000;
// The events a chunk of the log holds: the log grows and lets go a chunk
// at a time, so that no event kept is moved once it is taken.
const CHUNK = 1024;

export class LineLog {
  first = 0; // the events numbered first to end are kept
  end = 0;
  dropped = 0; // events not kept: past the most
  most;
  /** @type {Uint32Array[]} */
  #chunks = []; // the first holds the events from #base * CHUNK on
  #base = 0;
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
    const coming = (end - from) / WORDS;
    if (this.end - this.first + coming > this.most) this.#room(coming);
    const room = Math.max(0, this.most - (this.end - this.first));
    const taken = Math.min(room, coming);
    this.dropped += coming - taken;
    for (let left = taken; left > 0;) {
      const chunk = Math.floor(this.end / CHUNK) - this.#base;
      if (chunk === this.#chunks.length) this.#chunks.push(new Uint32Array(CHUNK * WORDS));
      const within = this.end % CHUNK;
      const part = Math.min(left, CHUNK - within);
      this.#chunks[chunk].set(words.subarray(from, from + part * WORDS), within * WORDS);
      from += part * WORDS;
      this.end += part;
      left -= part;
    }
  }

  // The events numbered from to to, as words (a view where they lie in
  // one chunk, else a copy: copy it to keep it).
  /**
   * @param {number} from
   * @param {number} to
   */
  slice(from, to) {
    if (from < this.first) throw new RangeError(`the events before ${this.first} are no longer kept`);
    const first = Math.floor(from / CHUNK);
    if (oneChunk(from, to))
      return (this.#chunks[first - this.#base] ?? new Uint32Array(0)).subarray(
        (from % CHUNK) * WORDS,
        (from % CHUNK) * WORDS + Math.max(0, to - from) * WORDS
      );
    const words = new Uint32Array((to - from) * WORDS);
    for (let n = from; n < to;) {
      const part = Math.min(to - n, CHUNK - (n % CHUNK));
      const chunk = this.#chunks[Math.floor(n / CHUNK) - this.#base];
      words.set(chunk.subarray((n % CHUNK) * WORDS, (n % CHUNK) * WORDS + part * WORDS), (n - from) * WORDS);
      n += part;
    }
    return words;
  }

  // The same events, in words of their own, whatever becomes of the log.
  /**
   * @param {number} from
   * @param {number} to
   */
  copy(from, to) {
    const words = this.slice(from, to);
    return oneChunk(from, to) ? words.slice() : words;
  }

  // Whether the list's code has run since the event numbered from: an
  // event there other than a list's words as a command begins.
  ran(from) {
    for (let n = Math.max(from, this.first); n < this.end; n += 1) {
      const chunk = this.#chunks[Math.floor(n / CHUNK) - this.#base];
      if ((chunk[(n % CHUNK) * WORDS] & 0xf) !== EVENT.object) return true;
    }
    return false;
  }

  // Lets go of the events before upTo, and of the chunks that held only
  // those.
  drop(upTo) {
    if (Math.min(upTo, this.end) <= this.first) return;
    this.first = Math.min(upTo, this.end);
    const gone = Math.min(Math.floor(this.first / CHUNK) - this.#base, this.#chunks.length);
    this.#chunks.splice(0, gone);
    this.#base += gone;
  }

  // The bytes it holds.
  get bytes() {
    return this.#chunks.length * CHUNK * WORDS * 4;
  }
}

// Whether the events numbered from to to lie in one chunk (slice gives a
// view of them there).
/**
 * @param {number} from
 * @param {number} to
 */
function oneChunk(from, to) {
  return to <= from || Math.floor((to - 1) / CHUNK) === Math.floor(from / CHUNK);
}
