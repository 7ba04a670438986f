// The node store: every node's fields as they stand now, kept from the
// program's first write on, and the log of the writes themselves, each
// with what it replaced, so that the nodes can be seen as they stood after
// any write (a View).
//
// Nodes are known by their address in the module's memory; the fields of
// each are kept in arrays indexed by address / 8, as nodes are 8-byte
// aligned. A node released is kept, marked dead, until its place is used
// again.

import { WRITE } from "./memory.js";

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
      ? {
          number: this.number[slot],
          character: this.character[slot],
          next: this.next[slot],
          live: this.live[slot] === 1,
        }
      : { number: 0, character: 0, next: 0, live: false };
  }
}

const FIELDS = ["kind", "node", "value", "before", "site"];

// The writes, numbered from the program's first; those before `first`
// have been dropped. Each keeps what it replaced (`before`), and a node
// made where a dead one stood keeps that one's fields in `reused`. The
// fields are kept in a ring: write n at n & mask, so that dropping the
// oldest moves nothing; the ring doubles when it is full.
class Log {
  first = 0;
  end = 0;
  mask = 1023;
  kind = new Uint8Array(1024);
  node = new Uint32Array(1024);
  value = new Int32Array(1024);
  before = new Int32Array(1024);
  site = new Uint32Array(1024);
  /** @type {Map<number, { number: number, character: number, next: number, live: boolean }>} */
  reused = new Map();

  push(kind, node, value, before, site) {
    if (this.end - this.first > this.mask) this.#grow();
    const i = this.end & this.mask;
    this.kind[i] = kind;
    this.node[i] = node;
    this.value[i] = value;
    this.before[i] = before;
    this.site[i] = site;
    this.end += 1;
  }

  #grow() {
    const size = (this.mask + 1) * 2;
    const mask = size - 1;
    for (const name of FIELDS) {
      const bigger = new this[name].constructor(size);
      for (let n = this.first; n < this.end; n += 1) bigger[n & mask] = this[name][n & this.mask];
      this[name] = bigger;
    }
    this.mask = mask;
  }

  // The write numbered n.
  at(n) {
    const i = n & this.mask;
    return {
      kind: this.kind[i],
      node: this.node[i],
      value: this.value[i],
      before: this.before[i],
      site: this.site[i],
    };
  }

  // The kind and the node of the write numbered n, read without making an
  // object: these are read for every write of a long step.
  kindOf(n) {
    return this.kind[n & this.mask];
  }

  nodeOf(n) {
    return this.node[n & this.mask];
  }

  // Lets go of the writes below upTo: their places in the ring are free.
  // The nodes made again are noted in the order of their writes, so those
  // dropped are the first.
  drop(upTo) {
    if (upTo <= this.first) return;
    for (const n of this.reused.keys()) {
      if (n >= upTo) break;
      this.reused.delete(n);
    }
    this.first = Math.min(upTo, this.end);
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
    return fields ? fields.number : (this.#nodes.number[slotOf(address)] ?? 0);
  }

  character(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.character : (this.#nodes.character[slotOf(address)] ?? 0);
  }

  next(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.next : (this.#nodes.next[slotOf(address)] ?? 0);
  }

  live(address) {
    const fields = this.#overlay.size > 0 && this.#overlay.get(address);
    return fields ? fields.live : this.#nodes.live[slotOf(address)] === 1;
  }

  // How many nodes there can be at most: a bound for walking a chain.
  get room() {
    return this.#nodes.live.length;
  }

  // The fields of every node as arrays by address / 8, where the view is
  // the nodes as they stand now; else null.
  get arrays() {
    return this.#overlay.size === 0 ? this.#nodes : null;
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

// The nodes as they stood after a given write, in arrays of their own
// (by address / 8, as the store's), moved from where they last stood one
// write at a time, back or on: stepping through the writes costs the
// writes stepped over, however many are kept. Where the newest write is
// nearer, or the writes between have been dropped, they start again from
// the nodes as they stand now.
export class Rover {
  #nodes;
  #log;
  at = 0;
  // The fields, as Nodes keeps them: read by chain() as arrays.
  #fields = {
    number: new Int32Array(0),
    character: new Uint8Array(0),
    next: new Uint32Array(0),
    live: new Uint8Array(0),
  };

  constructor(nodes, log) {
    this.#nodes = nodes;
    this.#log = log;
    this.#fromNow();
  }

  #fromNow() {
    const nodes = this.#nodes;
    this.#fields = {
      number: nodes.number.slice(),
      character: nodes.character.slice(),
      next: nodes.next.slice(),
      live: nodes.live.slice(),
    };
    this.at = this.#log.end;
  }

  moveTo(at) {
    const log = this.#log;
    const to = Math.max(log.first, Math.min(at, log.end));
    if (this.at < log.first || this.at > log.end || Math.abs(to - this.at) > log.end - to) this.#fromNow();
    while (this.at > to) {
      this.at -= 1;
      this.#apply(this.at, false);
    }
    while (this.at < to) {
      this.#apply(this.at, true);
      this.at += 1;
    }
    return this;
  }

  // Write n done again (forward) or undone.
  #apply(n, forward) {
    const log = this.#log;
    const i = n & log.mask;
    const kind = log.kind[i];
    const slot = slotOf(log.node[i]);
    const fields = this.#fields;
    if (slot >= fields.live.length) {
      const size = this.#nodes.live.length;
      for (const name of /** @type {const} */ (["number", "character", "next", "live"]))
        fields[name] = grown(fields[name], size);
    }
    const value = forward ? log.value[i] : log.before[i];
    if (kind === WRITE.number) fields.number[slot] = value;
    else if (kind === WRITE.character) fields.character[slot] = value & 0xff;
    else if (kind === WRITE.link) fields.next[slot] = value >>> 0;
    else if (kind === WRITE.released) fields.live[slot] = forward ? 0 : 1;
    else if (kind === WRITE.made) {
      const was = forward ? undefined : log.reused.get(n);
      fields.number[slot] = was?.number ?? 0;
      fields.character[slot] = was?.character ?? 0;
      fields.next[slot] = was?.next ?? 0;
      fields.live[slot] = forward ? 1 : 0;
    }
  }

  fields(address) {
    const slot = slotOf(address);
    const { number, character, next, live } = this.#fields;
    return slot < live.length
      ? { number: number[slot], character: character[slot], next: next[slot], live: live[slot] === 1 }
      : { number: 0, character: 0, next: 0, live: false };
  }

  number(address) {
    return this.#fields.number[slotOf(address)] ?? 0;
  }

  character(address) {
    return this.#fields.character[slotOf(address)] ?? 0;
  }

  next(address) {
    return this.#fields.next[slotOf(address)] ?? 0;
  }

  live(address) {
    return this.#fields.live[slotOf(address)] === 1;
  }

  get room() {
    return this.#fields.live.length;
  }

  get arrays() {
    return this.#fields;
  }
}

// The nodes of a chain as a view (or a rover) holds them, from the node
// after head, in order, up to the first that is not live; never more than
// there can be nodes, should links ever close a ring.
/**
 * @param {View | Rover} view
 * @param {number} head
 * @param {number} [most]
 * @param {((node: number, position: number) => void) | null} [each]
 * @returns {number[]}
 */
export function chain(view, head, most = Infinity, each = null) {
  const addresses = [];
  const bound = Math.min(most, view.room);
  const arrays = view.arrays;
  if (arrays) {
    const { next, live } = arrays;
    for (
      let node = next[head >>> 3];
      node !== 0 && addresses.length < bound && live[node >>> 3] === 1;
      node = next[node >>> 3]
    ) {
      addresses.push(node);
      if (each) each(node, addresses.length);
    }
    return addresses;
  }
  for (
    let node = view.next(head);
    node !== 0 && addresses.length < bound && view.live(node);
    node = view.next(node)
  ) {
    addresses.push(node);
    if (each) each(node, addresses.length);
  }
  return addresses;
}

export class Store {
  #nodes = new Nodes();
  #log = new Log();

  // The writes told, numbered from the program's first: those from first
  // to end are kept.
  get end() {
    return this.#log.end;
  }

  get first() {
    return this.#log.first;
  }

  // How many nodes there can be at most: the size of the arrays by slot.
  get room() {
    return this.#nodes.live.length;
  }

  // The log's arrays, read without making an object for each write: the
  // kind, node and what each replaced of write n are at n & mask.
  get log() {
    const { kind, node, before, mask } = this.#log;
    return { kind, node, before, mask };
  }

  write(kind, node, value, site) {
    const nodes = this.#nodes;
    const slot = slotOf(node);
    if (kind === WRITE.released && nodes.live[slot] !== 1) return; // a block that is not a node
    nodes.room(node);
    let before = 0;
    if (kind === WRITE.made) {
      if (
        nodes.live.length > slot &&
        (nodes.number[slot] !== 0 || nodes.next[slot] !== 0 || nodes.character[slot] !== 0)
      ) {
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
    this.#log.push(kind, node, value, before, site);
  }

  // Lets go of the writes numbered below upTo.
  drop(upTo) {
    this.#log.drop(upTo);
  }

  // A Rover of its own, for one who steps back and forth: moved to the
  // nodes as they stood after the writes numbered below at.
  rover(at = this.#log.end) {
    return new Rover(this.#nodes, this.#log).moveTo(at);
  }

  // The nodes as they stood after the writes numbered below at.
  view(at = this.#log.end) {
    return new View(this.#nodes, this.#log, Math.max(this.#log.first, Math.min(at, this.#log.end)));
  }

  // The write numbered n: its kind, node, value, what it replaced and site.
  writeAt(n) {
    return this.#log.at(n);
  }

  kindOf(n) {
    return this.#log.kindOf(n);
  }

  nodeOf(n) {
    return this.#log.nodeOf(n);
  }
}
