// What a program's nodes went through, as its trace tells it (memory.js),
// kept in three parts: the nodes and the log of their writes (store.js),
// the writes grouped in steps, one a command, and the program's start
// before them (steps.js), and what each step did, worked out once
// (analysis.js). The run (run.js) tells it the trace as it comes, and what
// a snapshot of the program's memory says; the picture reads the parts.

import { Analysis } from "./analysis.js";
import { stackOffsets } from "./source.js";
import { Steps } from "./steps.js";
import { Store } from "./store.js";

export class History {
  #store = new Store();
  #steps;
  #analysis = new Analysis(this.#store);
  #sites = new Map();  // a site's number: the wasm offsets of its call stack
  #head = 0;  // the working list's sentinel, and the second list's, once known
  #second = 0;
  #characters = false;  // whether the nodes hold characters
  #traced = false;

  // label(from, to): what was typed between those offsets of the input.
  constructor(label) {
    this.#steps = new Steps(this.#store, label);
  }

  get store() {
    return this.#store;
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
  command(taken, after, head, second) {
    this.#traced = true;
    this.#head = head;
    this.#second = second;
    this.#steps.close(taken, after, this.#heads());
  }

  // A snapshot of the program's memory was taken: the lists' heads, and
  // whether the nodes hold characters, are as it says.
  looked({ head, second, characters }) {
    this.#head = head;
    this.#second = second;
    this.#characters = characters;
  }

  // The command in progress, as far as it has gone (steps.js).
  inProgress(taken, after) {
    return this.#steps.inProgress(taken, after, this.#heads());
  }

  // The program has ended: the command in progress is over.
  finish(taken, after = null) {
    this.#steps.finish(taken, after, this.#heads(), this.#traced);
  }

  // The faults of the nodes kept here against a snapshot (analysis.js).
  check(snapshot) {
    return this.#analysis.check(snapshot, this.#head);
  }

  #heads() {
    return { head: this.#head, second: this.#second };
  }
}
