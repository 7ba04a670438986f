// What a program's nodes went through, as its trace tells it (memory.js):
// every node's fields as they stand now, kept from the program's first
// write on, and the writes themselves, each with what it replaced, so that
// the nodes can be seen as they stood after any write. The writes are
// grouped in steps, one a command, and the program's start before them.
//
// Nodes are known by their address in the module's memory; the fields of
// each are kept in arrays indexed by address / 8, as nodes are 8-byte
// aligned. A node released is kept, marked dead, until its place is used
// again.

import { WRITE } from "./memory.js";

// Steps kept to step back through, and writes: past either, the oldest
// steps go. At least this many of the newest steps stay, unless their
// writes alone pass the writes kept.
export const KEPT = Object.freeze({ steps: 1000, writes: 2_000_000, leastSteps: 200 });

const slotOf = (address) => address >>> 3;

// Arrays that grow as they fill.
function grown(array, size) {
  if (size <= array.length) return array;
  const bigger = new array.constructor(Math.max(size, array.length * 2, 1024));
  bigger.set(array);
  return bigger;
}

// The fields of every node, as they stand after the last write.
class Nodes {
  number = new Int32Array(0);
  character = new Uint8Array(0);
  next = new Uint32Array(0);
  live = new Uint8Array(0);

  room(address) {
    const size = slotOf(address) + 1;
    if (size <= this.live.length) return;
    this.number = grown(this.number, size);
    this.character = grown(this.character, size);
    this.next = grown(this.next, size);
    this.live = grown(this.live, size);
  }

  fields(address) {
    const slot = slotOf(address);
    return slot < this.live.length
      ? { number: this.number[slot], character: this.character[slot], next: this.next[slot], live: this.live[slot] === 1 }
      : { number: 0, character: 0, next: 0, live: false };
  }
}

// The writes, numbered from the program's first; those before `first`
// have been dropped. Each keeps what it replaced (`before`), and a node
// made where a dead one stood keeps that one's fields in `reused`.
class Log {
  first = 0;
  end = 0;
  kind = new Uint8Array(0);
  node = new Uint32Array(0);
  value = new Int32Array(0);
  before = new Int32Array(0);
  site = new Uint32Array(0);
  reused = new Map();

  push(kind, node, value, before, site) {
    const i = this.end - this.first;
    if (i >= this.kind.length) {
      for (const name of ["kind", "node", "value", "before", "site"]) this[name] = grown(this[name], i + 1);
    }
    this.kind[i] = kind;
    this.node[i] = node;
    this.value[i] = value;
    this.before[i] = before;
    this.site[i] = site;
    this.end += 1;
  }

  // The write numbered n.
  at(n) {
    const i = n - this.first;
    return { kind: this.kind[i], node: this.node[i], value: this.value[i], before: this.before[i], site: this.site[i] };
  }

  drop(upTo) {
    const count = upTo - this.first;
    if (count <= 0) return;
    for (const name of ["kind", "node", "value", "before", "site"]) this[name].copyWithin(0, count, this.end - this.first);
    for (const n of this.reused.keys()) if (n < upTo) this.reused.delete(n);
    this.first = upTo;
  }
}

// The nodes as they stood after a given write: those that differ from now
// in an overlay, moved one write at a time.
export class View {
  #nodes;
  #log;
  #overlay = new Map();
  #end;
  at;

  constructor(nodes, log, at) {
    this.#nodes = nodes;
    this.#log = log;
    this.#end = log.end;
    this.at = log.end;
    this.moveTo(at);
  }

  // Whether the writes since it was made leave it as it is.
  get fresh() {
    return this.#end === this.#log.end;
  }

  moveTo(at) {
    while (this.at > at) {
      this.at -= 1;
      this.#undo(this.at);
    }
    while (this.at < at) {
      this.#redo(this.at);
      this.at += 1;
    }
  }

  fields(address) {
    return this.#overlay.get(address) ?? this.#nodes.fields(address);
  }

  // A field of a node; these are read for every node of a long chain, so
  // they look at the overlay only when it holds something.
  number(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.number : this.#nodes.number[slotOf(address)] ?? 0;
  }

  character(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.character : this.#nodes.character[slotOf(address)] ?? 0;
  }

  next(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.next : this.#nodes.next[slotOf(address)] ?? 0;
  }

  live(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.live : this.#nodes.live[slotOf(address)] === 1;
  }

  // How many nodes there can be at most: a bound for walking a chain.
  get room() {
    return this.#nodes.live.length;
  }

  #touch(address) {
    let fields = this.#overlay.get(address);
    if (!fields) {
      fields = this.#nodes.fields(address);
      this.#overlay.set(address, fields);
    }
    return fields;
  }

  #undo(n) {
    const { kind, node, before } = this.#log.at(n);
    const fields = this.#touch(node);
    if (kind === WRITE.number) fields.number = before;
    else if (kind === WRITE.character) fields.character = before;
    else if (kind === WRITE.link) fields.next = before >>> 0;
    else if (kind === WRITE.released) fields.live = true;
    else if (kind === WRITE.made) Object.assign(fields, this.#log.reused.get(n) ?? {}, { live: false });
  }

  #redo(n) {
    const { kind, node, value } = this.#log.at(n);
    const fields = this.#touch(node);
    if (kind === WRITE.number) fields.number = value;
    else if (kind === WRITE.character) fields.character = value & 0xff;
    else if (kind === WRITE.link) fields.next = value >>> 0;
    else if (kind === WRITE.released) fields.live = false;
    else if (kind === WRITE.made) Object.assign(fields, { number: 0, character: 0, next: 0, live: true });
  }
}

// The nodes of a chain as a view holds them, from the node after head, in
// order, up to the first that is not live; never more than there can be
// nodes, should links ever close a ring.
export function chain(view, head, most = Infinity) {
  const addresses = [];
  const bound = Math.min(most, view.room);
  for (let node = view.next(head); node !== 0 && addresses.length < bound && view.live(node); node = view.next(node)) {
    addresses.push(node);
  }
  return addresses;
}

export class History {
  #nodes = new Nodes();
  #log = new Log();
  #steps = [];
  #open = { from: 0, taken: 0 };
  #sites = new Map();  // a site's number: the wasm offsets of its call stack
  #label;

  head = 0;  // the working list's sentinel, and the second list's, once known
  second = 0;
  characters = false;  // whether the nodes hold characters
  traced = false;
  dropped = 0;  // steps no longer kept
  ended = false;

  // label(from, to): what was typed between those offsets of the input.
  constructor(label) {
    this.#label = label;
  }

  get steps() {
    return this.#steps;
  }

  get end() {
    return this.#log.end;
  }

  get first() {
    return this.#log.first;
  }

  // Whether the command in progress has written anything yet.
  get writing() {
    return this.#log.end > this.#open.from;
  }

  write(kind, node, value, site) {
    this.traced = true;
    const nodes = this.#nodes;
    const slot = slotOf(node);
    if (kind === WRITE.released && nodes.live[slot] !== 1) return;  // a block that is not a node
    nodes.room(node);
    let before = 0;
    if (kind === WRITE.made) {
      if (nodes.live.length > slot && (nodes.number[slot] !== 0 || nodes.next[slot] !== 0 || nodes.character[slot] !== 0)) {
        this.#log.reused.set(this.#log.end, nodes.fields(node));
      }
      nodes.number[slot] = 0;
      nodes.character[slot] = 0;
      nodes.next[slot] = 0;
      nodes.live[slot] = 1;
    } else if (kind === WRITE.released) {
      nodes.live[slot] = 0;
    } else if (kind === WRITE.number) {
      before = nodes.number[slot];
      nodes.number[slot] = value;
    } else if (kind === WRITE.character) {
      before = nodes.character[slot];
      nodes.character[slot] = value;
    } else if (kind === WRITE.link) {
      before = nodes.next[slot] | 0;
      nodes.next[slot] = value >>> 0;
    }
    if (!this.#sites.has(site) || site === 0) this.#sites.set(site, stackOffsets());
    this.#log.push(kind, node, value, before, site);
  }

  // The program reads a command: the one before it, or its start, is over,
  // and the lists' heads are where they are.
  command(taken, after, head, second) {
    this.traced = true;
    this.head = head;
    this.second = second;
    this.#close(taken, after);
  }

  // The command in progress, as far as it has gone while the program waits
  // in the middle of it for more input (taken: the input taken so far;
  // after: the nodes after the cursor now), or null if it has written
  // nothing yet. It is not kept: the step the command makes once it is
  // over takes its place.
  inProgress(taken, after) {
    const open = this.#open;
    if (this.ended || this.#log.end === open.from || this.#steps.length === 0) return null;
    return {
      number: this.dropped + this.#steps.length + 1, label: `${this.#label(open.taken, taken)} …`, start: false,
      from: open.from, to: this.#log.end, after, head: this.head, second: this.second, unfinished: true,
    };
  }

  // The program has ended: the command in progress is over.
  finish(taken, after = null) {
    if (this.ended) return;
    this.ended = true;
    if (this.traced) this.#close(taken, after, true);
  }

  #close(taken, after, last = false) {
    const open = this.#open;
    const start = this.#steps.length === 0 && this.dropped === 0;
    const label = start ? "the program starts" : this.#label(open.taken, taken);
    if (last && label === "" && this.#log.end === open.from) return;  // input that ended before a command
    this.#steps.push({
      number: this.dropped + this.#steps.length + 1, label, start, from: open.from, to: this.#log.end, after,
      head: this.head, second: this.second,
    });
    this.#open = { from: this.#log.end, taken };
    this.#keep();
  }

  // Drops the oldest steps where too many are kept.
  #keep() {
    const steps = this.#steps;
    const over = () => steps.length > KEPT.steps ||
      (steps.length > KEPT.leastSteps && this.#log.end - steps[0].from > KEPT.writes);
    if (!over()) return;
    let drop = 0;
    while (steps.length - drop > KEPT.leastSteps &&
      (steps.length - drop > KEPT.steps * 0.9 || this.#log.end - steps[drop].from > KEPT.writes * 0.9)) drop += 1;
    if (drop === 0) return;
    steps.splice(0, drop);
    this.dropped += drop;
    this.#log.drop(steps[0].from);
  }

  // The nodes as they stood after the writes numbered below at.
  view(at = this.#log.end) {
    return new View(this.#nodes, this.#log, Math.max(this.#log.first, Math.min(at, this.#log.end)));
  }

  // The write numbered n: its kind, node, value, what it replaced and site.
  writeAt(n) {
    return this.#log.at(n);
  }

  // The wasm offsets of the call stack that made a write.
  stackOf(site) {
    return this.#sites.get(site) ?? [];
  }

  // What a step did, counted from its writes: the nodes made and still
  // live, those released that stood before it, the values changed (with
  // what they were), the links set, and the nodes both made and released.
  summary(step) {
    if (step.summary) return step.summary;
    const made = new Set();
    const released = [];
    const was = new Map();
    let links = 0;
    let madeAndReleased = 0;
    const log = this.#log;
    for (let n = step.from; n < step.to; n += 1) {
      const { kind, node, before } = log.at(n);
      if (kind === WRITE.made) made.add(node);
      else if (kind === WRITE.released) {
        if (made.delete(node)) madeAndReleased += 1;
        else released.push(node);
      } else if (kind === WRITE.link) links += 1;
      else if (!made.has(node)) {
        const old = was.get(node) ?? {};
        if (kind === WRITE.number && old.number === undefined) old.number = before;
        if (kind === WRITE.character && old.character === undefined) old.character = before;
        was.set(node, old);
      }
    }
    const after = this.view(step.to);
    const before = this.view(step.from);
    const changed = new Map();
    for (const [node, old] of was) {
      if (!after.live(node)) continue;
      const number = old.number ?? before.number(node);
      const character = old.character ?? before.character(node);
      if (number !== after.number(node) || character !== after.character(node)) changed.set(node, { number, character });
    }
    const gone = released.map((node) => ({ address: node, ...before.fields(node) }));
    step.summary = { made, released: gone, changed, links, madeAndReleased };
    return step.summary;
  }

  // The faults of the nodes kept here against a snapshot of the module's
  // memory: the same chain, node for node, where the snapshot took them.
  check(snapshot) {
    const faults = [];
    if (this.head !== 0 && snapshot.head !== this.head) faults.push(`the head moved from ${this.head} to ${snapshot.head}`);
    const view = this.view();
    const nodes = chain(view, snapshot.head, snapshot.count + 1);
    if (nodes.length !== snapshot.count) faults.push(`the chain holds ${nodes.length} nodes, the program's ${snapshot.count}`);
    for (const record of snapshot.nodes) {
      const address = nodes[record.position - 1];
      const fields = view.fields(record.address);
      if (address !== record.address || fields.number !== record.number || fields.character !== record.character ||
        fields.next !== record.next) {
        faults.push(`node ${record.position} is ${address} holding ${fields.number}, ${fields.character}, next ${fields.next}; ` +
          `the program's is ${record.address} holding ${record.number}, ${record.character}, next ${record.next}`);
        break;
      }
    }
    return faults;
  }
}

// The wasm offsets of the calls on the stack, innermost first: where in the
// program the write now being told was made.
function stackOffsets() {
  const limit = Error.stackTraceLimit;
  Error.stackTraceLimit = 24;
  const stack = new Error().stack;
  Error.stackTraceLimit = limit;
  return [...stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g)].map((match) => parseInt(match[1], 16));
}
