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

const FIELDS = ["kind", "node", "value", "before", "site"];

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
      for (const name of FIELDS) this[name] = grown(this[name], i + 1);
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

  // The kind and the node of the write numbered n, read without making an
  // object: these are read for every write of a long step.
  kindOf(n) {
    return this.kind[n - this.first];
  }

  nodeOf(n) {
    return this.node[n - this.first];
  }

  drop(upTo) {
    const count = upTo - this.first;
    if (count <= 0) return;
    for (const name of FIELDS) this[name].copyWithin(0, count, this.end - this.first);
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

// The nodes of a chain as a view holds them, from the node after head, in
// order, up to the first that is not live; never more than there can be
// nodes, should links ever close a ring.
export function chain(view, head, most = Infinity, each = null) {
  const addresses = [];
  const bound = Math.min(most, view.room);
  const arrays = view.arrays;
  if (arrays) {
    const { next, live } = arrays;
    for (let node = next[head >>> 3]; node !== 0 && addresses.length < bound && live[node >>> 3] === 1; node = next[node >>> 3]) {
      addresses.push(node);
      if (each) each(node, addresses.length);
    }
    return addresses;
  }
  for (let node = view.next(head); node !== 0 && addresses.length < bound && view.live(node); node = view.next(node)) {
    addresses.push(node);
    if (each) each(node, addresses.length);
  }
  return addresses;
}

// Marks by node that start afresh each time they are begun, without
// clearing: a node is marked while its stamp is the current one. Each mark
// has flags and two numbers.
class Marks {
  stamp = new Uint32Array(0);
  flags = new Uint8Array(0);
  a = new Int32Array(0);
  b = new Int32Array(0);
  current = 0;

  begin(size) {
    if (size > this.stamp.length) {
      for (const name of ["stamp", "flags", "a", "b"]) this[name] = new this[name].constructor(size);
      this.current = 0;
    }
    this.current += 1;
    return this;
  }
}

export class History {
  #nodes = new Nodes();
  #seen = new Marks();
  #places = new Marks();
  #walked = null;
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
    this.#log.push(kind, node, value, before, site);
  }

  // A site the program has not told of before: the write about to be told
  // is being made now, so the call stack is where it was made.
  site(site) {
    this.#sites.set(site, stackOffsets());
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

  kindOf(n) {
    return this.#log.kindOf(n);
  }

  nodeOf(n) {
    return this.#log.nodeOf(n);
  }

  // The wasm offsets of the call stack that made a write.
  stackOf(site) {
    return this.#sites.get(site) ?? [];
  }

  // What a step did, counted from its writes: the nodes made and still
  // live (a set), those released that stood before it (with their fields),
  // the nodes whose number or character the step changed (their addresses,
  // in the order of their first write, and what each held before), the
  // links set, and how many nodes it both made and released. It is worked
  // out once, from the step's writes and the nodes as the step left them.
  summary(step) {
    if (step.summary) return step.summary;
    const log = this.#log;
    const seen = this.#seen.begin(this.#nodes.live.length);
    const { stamp, flags, a: firstNumber, b: firstCharacter, current: mark } = seen;
    const MADE = 1;
    const NUMBER = 2;
    const CHARACTER = 4;
    const made = [];
    const released = [];
    const written = [];  // nodes whose number or character the step set, once each
    let links = 0;
    let madeAndReleased = 0;
    const { kind: kinds, node: addresses, before: befores, first } = log;
    for (let n = step.from; n < step.to; n += 1) {
      const kind = kinds[n - first];
      const node = addresses[n - first];
      const slot = node >>> 3;
      if (stamp[slot] !== mark) {
        stamp[slot] = mark;
        flags[slot] = 0;
      }
      if (kind === WRITE.made) {
        flags[slot] = MADE;
        made.push(node);
      } else if (kind === WRITE.released) {
        if (flags[slot] & MADE) {
          flags[slot] &= ~MADE;
          madeAndReleased += 1;
        } else {
          released.push(node);
        }
      } else if (kind === WRITE.link) {
        links += 1;
      } else if (!(flags[slot] & MADE)) {
        const field = kind === WRITE.number ? NUMBER : CHARACTER;
        if (flags[slot] & field) continue;
        if (!(flags[slot] & (NUMBER | CHARACTER))) written.push(node);
        flags[slot] |= field;
        (field === NUMBER ? firstNumber : firstCharacter)[slot] = befores[n - first];
      }
    }
    const after = this.view(step.to);
    const live = new Set(made.filter((node) => flags[slotOf(node)] & MADE));
    const changed = [];
    const wasNumber = [];
    const wasCharacter = [];
    const arrays = after.arrays;
    for (const node of written) {
      const slot = slotOf(node);
      if (arrays ? arrays.live[slot] !== 1 : !after.live(node)) continue;
      const number = arrays ? arrays.number[slot] : after.number(node);
      const character = arrays ? arrays.character[slot] : after.character(node);
      const oldNumber = flags[slot] & NUMBER ? firstNumber[slot] : number;
      const oldCharacter = flags[slot] & CHARACTER ? firstCharacter[slot] & 0xff : character;
      if (oldNumber !== number || oldCharacter !== character) {
        changed.push(node);
        wasNumber.push(oldNumber);
        wasCharacter.push(oldCharacter);
      }
    }
    const gone = released.map((node) => ({ address: node, number: after.number(node), character: after.character(node) }));
    step.summary = { made: live, released: gone, changed, wasNumber, wasCharacter, links, madeAndReleased };
    return step.summary;
  }

  // The chain from a head as a view holds it: its nodes in order, and each
  // node's position (1 for the first; 0 for a node not in it).
  walk(view, head) {
    // The last walk of the nodes as they stand now, while they stand so.
    const cached = this.#walked;
    if (view.arrays && cached?.end === this.#log.end && cached.head === head) return cached.walk;
    const places = this.#places.begin(this.#nodes.live.length);
    const { stamp, a: position } = places;
    const mark = places.current;
    const nodes = chain(view, head, Infinity, (node, at) => {
      stamp[node >>> 3] = mark;
      position[node >>> 3] = at;
    });
    const walk = { nodes, positionOf: (node) => (node !== 0 && stamp[node >>> 3] === mark ? position[node >>> 3] : 0) };
    this.#walked = view.arrays ? { end: this.#log.end, head, walk } : null;
    return walk;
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
