// What a program's nodes went through, as its trace tells it (memory.js):
// the writes, kept in the node store with what each replaced (store.js),
// grouped here in steps, one a command, and the program's start before
// them, the oldest let go past what is kept; and what each step did,
// worked out once (analysis.js). The run (run.js) tells a History the
// trace as it comes, and what a snapshot of the program's memory says;
// the picture reads its steps, its store and its analysis.
//
// A step is what a command did: its number (from 1, the start), its label
// (what was typed for it), the writes it made (from, up to to), the events
// of its line trace (linesFrom, up to linesTo: events.js), the nodes after
// the cursor once it was over (after; null where not known) and the lists'
// heads (head, second). A step is made once and not changed.

import { Analysis } from "./analysis.js";
import { LineLog, MOST_EVENTS } from "./events.js";
import { stackOffsets } from "./source.js";
import { Store } from "./store.js";
/** @import { Snapshot, Step } from "./types.js" */
/** @typedef {{ head: number, second: number }} Heads the lists' heads */

// Steps kept to step back through, and writes: past either, the oldest
// steps go. At least this many of the newest steps stay, unless their
// writes alone pass the writes kept.
// Events of the line trace: past these, the oldest steps' go first, then
// the rest of the command's (events.js).
export const KEPT = Object.freeze({ steps: 1000, writes: 2_000_000, leastSteps: 200, lines: MOST_EVENTS });

class Steps {
  #store;
  #lines;
  #label;
  /** @type {Step[]} */
  #steps = [];
  #open = { from: 0, taken: 0, lines: 0, dropped: 0 };
  #dropped = 0; // steps no longer kept
  #ended = false;

  // store: the writes (store.js); lines: the line trace (events.js);
  // label(from, to): what was typed between those offsets of the input.
  /**
   * @param {Store} store
   * @param {LineLog} lines
   * @param {(from: number, to: number) => string} label
   */
  constructor(store, lines, label) {
    this.#store = store;
    this.#lines = lines;
    this.#label = label;
  }

  // The steps kept, oldest first.
  get list() {
    return this.#steps;
  }

  // How many of the oldest steps are no longer kept.
  get dropped() {
    return this.#dropped;
  }

  // Whether the program has ended.
  get ended() {
    return this.#ended;
  }

  // Whether the command in progress has written anything yet.
  get writing() {
    return this.#store.end > this.#open.from;
  }

  // The command in progress, as far as it has gone while the program waits
  // in the middle of it for more input (taken: the input taken so far;
  // after: the nodes after the cursor now), or null if it has written
  // nothing yet. It is not kept: the step the command makes once it is
  // over takes its place.
  /**
   * @param {number} taken
   * @param {number} after
   * @param {Heads} heads
   * @returns {Step | null}
   */
  inProgress(taken, after, { head, second }) {
    const open = this.#open;
    const end = this.#store.end;
    if (this.#ended || end === open.from || this.#steps.length === 0) return null;
    return {
      number: this.#dropped + this.#steps.length + 1,
      label: `${this.#label(open.taken, taken)} …`,
      start: false,
      from: open.from,
      to: end,
      linesFrom: Math.max(open.lines, this.#lines.first),
      linesTo: this.#lines.end,
      after,
      head,
      second,
      unfinished: true,
    };
  }

  // The command in progress as far as its line trace has gone, whether or
  // not it has written anything (the line steps read it so), or null if
  // it has run none of the list's code yet (unless the trace is not here
  // to say: elsewhere, where assumed).
  /**
   * @param {Heads} heads
   * @param {boolean} [elsewhere]
   * @returns {Step | null}
   */
  lines({ head, second }, elsewhere = false) {
    const open = this.#open;
    if (this.#ended || this.#steps.length === 0 || !(elsewhere || this.#lines.ran(open.lines))) return null;
    return {
      number: this.#dropped + this.#steps.length + 1,
      label: `${this.#label(open.taken, open.taken)} …`,
      start: false,
      from: open.from,
      to: this.#store.end,
      linesFrom: Math.max(open.lines, this.#lines.first),
      linesTo: this.#lines.end,
      after: null,
      head,
      second,
      unfinished: true,
    };
  }

  // The program has ended: the command in progress is over, where there
  // was a trace to make a step of (close).
  /**
   * @param {number} taken
   * @param {number | null} after
   * @param {Heads} heads
   * @param {boolean} close
   */
  finish(taken, after, heads, close) {
    if (this.#ended) return;
    this.#ended = true;
    if (close) this.close(taken, after, heads, true);
  }

  // The command in progress is over (the program reads the next, or ends:
  // last), with the lists' heads as they are now.
  /**
   * @param {number} taken
   * @param {number | null} after
   * @param {Heads} heads
   * @param {boolean} [last]
   */
  close(taken, after, { head, second }, last = false) {
    const open = this.#open;
    const end = this.#store.end;
    const start = this.#steps.length === 0 && this.#dropped === 0;
    const label = start ? "the program starts" : this.#label(open.taken, taken);
    if (last && label === "" && end === open.from) return; // input that ended before a command
    this.#steps.push({
      number: this.#dropped + this.#steps.length + 1,
      label,
      start,
      from: open.from,
      to: end,
      linesFrom: open.lines,
      linesTo: this.#lines.end,
      linesDropped: this.#lines.dropped - open.dropped,
      after,
      head,
      second,
    });
    this.#open = { from: end, taken, lines: this.#lines.end, dropped: this.#lines.dropped };
    this.#keep();
  }

  // Lets go of the line trace of the oldest steps, as many as it takes
  // for needed events more (all but the command in progress's, at most).
  makeRoom(needed) {
    const lines = this.#lines;
    let upTo = lines.first;
    for (const step of this.#steps) {
      if (lines.end - upTo + needed <= lines.most) break;
      upTo = step.linesTo;
    }
    lines.drop(Math.min(upTo, this.#open.lines));
  }

  // Drops the oldest steps where too many are kept, and their writes.
  #keep() {
    const steps = this.#steps;
    const end = this.#store.end;
    const over = () =>
      steps.length > KEPT.steps || (steps.length > KEPT.leastSteps && end - steps[0].from > KEPT.writes);
    if (!over()) return;
    let drop = 0;
    while (
      steps.length - drop > KEPT.leastSteps &&
      (steps.length - drop > KEPT.steps * 0.9 || end - steps[drop].from > KEPT.writes * 0.9)
    )
      drop += 1;
    if (drop === 0) return;
    steps.splice(0, drop);
    this.#dropped += drop;
    this.#store.drop(steps[0].from);
    this.#lines.drop(steps[0].linesFrom);
  }
}

export class History {
  #store = new Store();
  /** @type {LineLog} */
  #lines;
  #steps;
  #analysis = new Analysis(this.#store);
  /** @type {import("./store.js").Rover | null} */
  #shown = null;
  /** @type {Map<number, number[]>} */
  #sites = new Map(); // a site's number: the wasm offsets of its call stack
  #head = 0; // the working list's sentinel, and the second list's, once known
  #second = 0;
  #characters = false; // whether the nodes hold characters
  #traced = false;

  // label(from, to): what was typed between those offsets of the input.
  /** @param {(from: number, to: number) => string} label */
  constructor(label) {
    this.#lines = new LineLog(KEPT.lines, (needed) => this.#steps.makeRoom(needed));
    this.#steps = new Steps(this.#store, this.#lines, label);
  }

  get store() {
    return this.#store;
  }

  // The nodes as they stood after the writes numbered below at, for the
  // picture: moved from where it last looked, so that a step back or on
  // costs the writes between.
  /** @param {number} at */
  shown(at) {
    this.#shown ??= this.#store.rover(at);
    return this.#shown.moveTo(at);
  }

  // The line trace kept (events.js).
  get lines() {
    return this.#lines;
  }

  get analysis() {
    return this.#analysis;
  }

  // The steps kept, oldest first, and how many before them are not.
  get steps() {
    return this.#steps.list;
  }

  get dropped() {
    return this.#steps.dropped;
  }

  get ended() {
    return this.#steps.ended;
  }

  // Whether the program has told its writes (a build without the trace
  // has the snapshots alone).
  get traced() {
    return this.#traced;
  }

  get head() {
    return this.#head;
  }

  get second() {
    return this.#second;
  }

  get characters() {
    return this.#characters;
  }

  // The writes kept: those numbered from first to end.
  get end() {
    return this.#store.end;
  }

  get first() {
    return this.#store.first;
  }

  // Whether the command in progress has written anything yet.
  get writing() {
    return this.#steps.writing;
  }

  write(kind, node, value, site) {
    this.#traced = true;
    this.#store.write(kind, node, value, site);
  }

  // A site the program has not told of before: the write about to be told
  // is being made now, so the call stack is where it was made.
  site(site) {
    this.#sites.set(site, stackOffsets());
  }

  // The wasm offsets of the call stack that made a write.
  stackOf(site) {
    return this.#sites.get(site) ?? [];
  }

  // The program reads a command: the one before it, or its start, is over,
  // and the lists' heads are where they are.
  /**
   * @param {number} taken
   * @param {number} after
   * @param {number} head
   * @param {number} second
   */
  command(taken, after, head, second) {
    this.#traced = true;
    this.#head = head;
    this.#second = second;
    this.#steps.close(taken, after, this.#heads());
  }

  // A snapshot of the program's memory was taken: the lists' heads, and
  // whether the nodes hold characters, are as it says.
  /** @param {Snapshot} snapshot */
  looked({ head, second, characters }) {
    this.#head = head;
    this.#second = second;
    this.#characters = characters;
  }

  // The command in progress, as far as it has gone (Steps.inProgress).
  /**
   * @param {number} taken
   * @param {number} after
   */
  inProgress(taken, after) {
    return this.#steps.inProgress(taken, after, this.#heads());
  }

  // The command in progress as far as its line trace has gone (Steps.lines;
  // elsewhere, where the trace is not the history's).
  linesInProgress(elsewhere = false) {
    return this.#steps.lines(this.#heads(), elsewhere);
  }

  // The program has ended: the command in progress is over.
  /**
   * @param {number} taken
   * @param {number | null} [after]
   */
  finish(taken, after = null) {
    this.#steps.finish(taken, after, this.#heads(), this.#traced);
  }

  // The faults of the nodes kept here against a snapshot (analysis.js).
  /** @param {Snapshot} snapshot */
  check(snapshot) {
    return this.#analysis.check(snapshot, this.#head);
  }

  #heads() {
    return { head: this.#head, second: this.#second };
  }
}
