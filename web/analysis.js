// What the steps did, worked out from the node store (store.js): a step's
// summary (the nodes it made, released and changed, the links it set),
// the chain from a head with each node's position, where the cursor was
// once a step was over, and the store held against a snapshot of the
// program's memory. A step's summary and its cursor are worked out once
// and kept here, by step, for as long as the step is.

import { WRITE } from "./memory.js";
import { Rover, chain } from "./store.js";
/** @import { Snapshot, Step } from "./types.js" */
/** @import { Store, View } from "./store.js" */
/** @typedef {{ nodes: number[], positionOf: (node: number) => number }} Walk a chain walked */

const slotOf = (address) => address >>> 3;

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

export class Analysis {
  /** @type {Store} */
  #store;
  #seen = new Marks();
  #places = new Marks();
  /** @type {{ source: Rover | null, at: number, head: number, walk: Walk } | null} */
  #walked = null; // the last walk, of a rover where it stood, or of the nodes now (source null)
  /** @type {Rover | null} */
  #ends = null; // the nodes as a step left them, moved from step to step
  #summaries = new WeakMap(); // a step: its summary
  #cursors = new WeakMap(); // a step: its cursor's node once it was over
  #writes = new WeakMap(); // a step: its writes that make nodes and set links

  /** @param {Store} store */
  constructor(store) {
    this.#store = store;
  }

  // What a step did, counted from its writes: the nodes made and still
  // live (a set), those released that stood before it (with their fields),
  // the nodes whose number or character the step changed (their addresses,
  // in the order of their first write, and what each held before), the
  // links set, and how many nodes it both made and released. It is worked
  // out once, from the step's writes and the nodes as the step left them.
  summary(step) {
    const known = this.#summaries.get(step);
    if (known) return known;
    const log = this.#store.log;
    const seen = this.#seen.begin(this.#store.room);
    const { stamp, flags, a: firstNumber, b: firstCharacter, current: mark } = seen;
    const MADE = 1;
    const NUMBER = 2;
    const CHARACTER = 4;
    const made = [];
    const released = [];
    const written = []; // nodes whose number or character the step set, once each
    let links = 0;
    let madeAndReleased = 0;
    const { kind: kinds, node: addresses, before: befores, mask } = log;
    for (let n = step.from; n < step.to; n += 1) {
      const kind = kinds[n & mask];
      const node = addresses[n & mask];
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
        (field === NUMBER ? firstNumber : firstCharacter)[slot] = befores[n & mask];
      }
    }
    const after = this.#end(step);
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
    const gone = released.map((node) => ({
      address: node,
      number: after.number(node),
      character: after.character(node),
    }));
    const summary = { made: live, released: gone, changed, wasNumber, wasCharacter, links, madeAndReleased };
    this.#summaries.set(step, summary);
    return summary;
  }

  // The writes of a step that make nodes and that set links, by number in
  // order (made, links), found once: the scene of a write within the step
  // reads these up to it, not every write before it.
  writes(step) {
    const known = this.#writes.get(step);
    if (known) return known;
    const { kind, mask } = this.#store.log;
    const made = [];
    const links = [];
    for (let n = step.from; n < step.to; n += 1) {
      const k = kind[n & mask];
      if (k === WRITE.made) made.push(n);
      else if (k === WRITE.link) links.push(n);
    }
    const found = { made: Int32Array.from(made), links: Int32Array.from(links) };
    this.#writes.set(step, found);
    return found;
  }

  // The nodes as a step left them.
  #end(step) {
    this.#ends ??= this.#store.rover(step.to);
    return this.#ends.moveTo(step.to);
  }

  // The chain from a head as a view (or a rover) holds it: its nodes in
  // order, and each node's position (1 for the first; 0 for a node not in
  // it).
  /**
   * @param {View | Rover} view
   * @param {number} head
   * @returns {Walk}
   */
  walk(view, head) {
    // The last walk is taken again where it is of the same nodes: a rover
    // that stands where it stood (the nodes after a write do not change),
    // or the nodes as they stand now, while they stand so.
    const cached = this.#walked;
    const source = view instanceof Rover ? view : null;
    const at = source ? source.at : this.#store.end;
    const now = source !== null || view.arrays !== null;
    if (now && cached?.source === source && cached.at === at && cached.head === head) return cached.walk;
    const places = this.#places.begin(this.#store.room);
    const { stamp, a: position } = places;
    const mark = places.current;
    const nodes = chain(view, head, Infinity, (node, at) => {
      stamp[node >>> 3] = mark;
      position[node >>> 3] = at;
    });
    const walk = {
      nodes,
      positionOf: (node) => (node !== 0 && stamp[node >>> 3] === mark ? position[node >>> 3] : 0),
    };
    this.#walked = now ? { source, at, head, walk } : null;
    return walk;
  }

  // Where the cursor was once a step was over: the address of its node, or
  // 0 for none; null where it is not known (or there is no step). walked:
  // the walk of the nodes as the step left them, if there is one at hand.
  /**
   * @param {Step | undefined} step
   * @param {Walk | null} [walked]
   * @returns {number | null}
   */
  cursorAfter(step, walked = null) {
    if (!step || step.after === null || step.after === undefined) return null;
    if (!this.#cursors.has(step)) {
      const nodes = walked?.nodes ?? chain(this.#end(step), step.head);
      this.#cursors.set(step, nodes.length - step.after > 0 ? nodes[nodes.length - step.after - 1] : 0);
    }
    return this.#cursors.get(step);
  }

  // The faults of the nodes kept here against a snapshot of the module's
  // memory: the same chain, node for node, where the snapshot took them;
  // head: the working list's head as the trace last told it (0: not yet).
  // The walk of the chain is the one the picture of the newest step takes
  // too: one walk a wait.
  check(snapshot, head) {
    const faults = [];
    if (head !== 0 && snapshot.head !== head) faults.push(`the head moved from ${head} to ${snapshot.head}`);
    const view = this.#store.view();
    const { nodes } = this.walk(view, snapshot.head);
    if (nodes.length !== snapshot.count)
      faults.push(`the chain holds ${nodes.length} nodes, the program's ${snapshot.count}`);
    for (const record of snapshot.nodes) {
      const address = nodes[record.position - 1];
      const fields = view.fields(record.address);
      if (
        address !== record.address ||
        fields.number !== record.number ||
        fields.character !== record.character ||
        fields.next !== record.next
      ) {
        faults.push(
          `node ${record.position} is ${address} holding ${fields.number}, ${fields.character}, next ${fields.next}; ` +
            `the program's is ${record.address} holding ${record.number}, ${record.character}, next ${record.next}`
        );
        break;
      }
    }
    return faults;
  }
}
