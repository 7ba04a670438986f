// The list's own code, line by line: from the line trace of a command
// (watch/Lines.cpp: every block begun, function entered and left, load
// and store, with its address and value), the program's table of its code
// (PROGRAM.lines.json, made at build time from the debug information of
// the list's units: watch/lines.mjs) and the memory as the command began,
// the steps the command went through, one a line that ran, each with the
// value of every member of each list and of every parameter and local of
// the functions on the stack, by the names the code gives them, and the
// nodes' fields the line read and wrote.
//
// Nothing here knows a name of the list's code: a member or a local
// renamed or added there comes here through the table.
//
// Steps are made lazily: one pass over the events counts them; a step is
// then made by moving a cursor through the events to it, forward by
// applying them, backward by undoing the stores (each event keeps what it
// replaced), so that a neighbouring step costs only its own events.

import { EVENT } from "./contract.js";
/** @import { LineStep, LineValue } from "./types.js" */

/**
 * A unit's guards as the module numbered them: the unit's file and the
 * number of its mark's guard (watch/Uninstrumented.h).
 * @typedef {{ file: string, guard: number }} UnitGuards
 */

const KIND = 0xf;
const isNode = (type) => type?.members.some((m) => m.type === "pointer" && m.to === type.name);

// A function as the table describes it, with what the events would
// otherwise look up in its variables each time found once: the offsets of
// those in its frame, those that live in a block only, its this, and the
// size of each object it holds, by name.
function described(code, classes) {
  const sizes = new Map();
  for (const v of code.variables) if (!sizes.has(v.name)) sizes.set(v.name, classes[v.class]?.size ?? 0);
  return {
    ...code,
    offsets: new Set(code.variables.flatMap((v) => (v.offset === undefined ? [] : [v.offset]))),
    scoped: code.variables.filter((v) => v.from !== undefined),
    self: code.variables.find((v) => v.artificial && v.name === "this") ?? null,
    sizes,
  };
}

// The program's table, with its units' guards numbered as the module
// numbered them.
export class LineTable {
  /** @type {any[]} */
  #blocks = []; // by guard number
  functions;
  classes;
  nodeClass;
  listClass; // the name of a class that is a list, if any

  /**
   * @param {any} table PROGRAM.lines.json
   * @param {UnitGuards[]} units
   */
  constructor(table, units) {
    this.classes = Object.fromEntries(
      Object.entries(table.classes).map(([name, c]) => [name, { name, ...c }])
    );
    this.functions = Object.fromEntries(
      Object.entries(table.functions).map(([linkage, code]) => [linkage, described(code, this.classes)])
    );
    this.nodeClass = Object.values(this.classes).find(isNode) ?? null;
    this.listClass = Object.keys(this.classes).find((name) => this.isList(name)) ?? null;
    for (const unit of table.units) {
      const told = units.find(({ file }) => file === unit.file || file.endsWith(`/${unit.file}`));
      if (!told) throw new Error(`the module did not tell where the guards of ${unit.file} begin`);
      const base = told.guard - unit.mark;
      unit.guards.forEach(([name, entry, sites], i) => {
        this.#blocks[base + i] = {
          function: name,
          entry: entry === 1,
          code: this.functions[name] ?? null,
          sites: sites.map(([kind, size, file, line, at, parameter, add]) => ({
            kind,
            size,
            file: file === null ? null : table.files[file],
            line,
            at,
            parameter: parameter ?? null,
            add: add ?? 0,
          })),
        };
      });
    }
  }

  block(guard) {
    const block = this.#blocks[guard];
    if (!block) throw new Error(`no block of the list's code has the guard ${guard}`);
    return block;
  }

  // Whether a class is a list: it links to nodes, and is not one.
  isList(name) {
    const type = this.classes[name];
    return !!type && type !== this.nodeClass && type.members.some((m) => m.type === "pointer");
  }
}

// A frame of a function of the list's code.
class Frame {
  /**
   * @param {any} code the function, as the table describes it (or null)
   */
  constructor(code) {
    this.code = code;
    this.base = 0; // its frame's base, once entered
    this.block = null;
    this.guard = 0; // its block's guard
    this.index = 0; // the next site of its block
    this.line = code?.line ?? 0;
    this.file = code?.file ?? "";
    /** @type {Map<string, number>} */
    this.objects = new Map(); // the addresses of the objects it holds: in its frame, or passed by value
    /** @type {Set<number>} */
    this.touched = new Set(); // the words of those objects loaded or stored since it began
    /** @type {Set<number>} */
    this.set = new Set(); // the offsets of its variables stored since it began
  }

  copy() {
    const frame = new Frame(this.code);
    Object.assign(frame, this, {
      objects: new Map(this.objects),
      touched: new Set(this.touched),
      set: new Set(this.set),
    });
    return frame;
  }
}

// A command's line steps.
export class LineSteps {
  #table;
  #events;
  #base; // reads a word of memory as the command began
  #names;
  /** @type {Map<number, number>} */
  #memory = new Map(); // what the events have shown of memory, over #base
  #before; // each store's value before it, and whether it was known
  #known;
  #ends; // the event after each step's last
  #written; // the writes to nodes made by the end of each step
  /** @type {{ at: number, frames: Frame[] }[]} */
  #checkpoints = [];
  /** @type {Frame[]} */
  #frames = [];
  /** @type {Map<number, Frame[]>} */
  #holders = new Map(); // each byte of an object a frame holds: the frames that hold it
  #at = 0; // the events applied
  /** @type {{ name: string, address: number }[]} */
  #lists = []; // the program's lists, by index
  #stepOf = []; // while counting: per step, its first event

  /**
   * @param {LineTable} table
   * @param {Uint32Array} events the command's events, three words each
   * @param {(address: number) => number | null} memory a word of memory as the command began, null if not known
   * @param {string[]} [names] the names of the program's lists, by index
   */
  constructor(table, events, memory, names = []) {
    this.#table = table;
    this.#events = events;
    this.#base = memory;
    this.#names = names;
    const count = events.length / 3;
    this.#before = new Uint32Array(count);
    this.#known = new Uint8Array(count);
    this.#count();
  }

  // How many steps.
  get count() {
    return this.#ends.length;
  }

  // How many writes to nodes are made by the end of the step numbered n
  // (from 0), without taking the step.
  /** @param {number} n */
  written(n) {
    return this.#written[n];
  }

  // The step numbered n, from 0.
  /**
   * @param {number} n
   * @returns {LineStep}
   */
  at(n) {
    if (!(n >= 0 && n < this.count)) throw new RangeError(`no step ${n} of ${this.count}`);
    const end = this.#ends[n];
    const from = n === 0 ? 0 : this.#ends[n - 1];
    this.#move(from);
    const reads = [];
    const writes = [];
    while (this.#at < end) {
      const touched = this.#apply(this.#at);
      if (touched) (touched.write ? writes : reads).push(touched.field);
      this.#at += 1;
    }
    return { ...this.#step(reads, writes), written: this.#written[n] };
  }

  // One pass over the events: where each step ends (a step is a line run:
  // the loads and stores of one frame on one line, its entry included; a
  // block begun again, as a loop goes round, runs its line again), with a
  // checkpoint of the frames now and then.
  #count() {
    const ends = [];
    const written = [];
    let writes = 0;
    let pending = false; // a write noted that goes with a step to come
    // The line of the step being counted: its frame's depth, file and line.
    /** @type {{ depth: number, file?: string, line?: number }} */
    let key = { depth: -1 };
    /** @param {number} depth @param {Frame | undefined} top */
    const onKey = (depth, top) => depth === key.depth && top?.file === key.file && top?.line === key.line;
    let again = false; // a block of the step began again
    let blocks = new Set(); // the guards begun within the step
    const events = this.#events;
    for (let i = 0; i < events.length / 3; i += 1) {
      if (i % 512 === 0) this.#checkpoints.push({ at: i, frames: this.#frames.map((f) => f.copy()) });
      const head = events[3 * i];
      const kind = head & KIND;
      const depth = this.#frames.length;
      this.#apply(i, true);
      this.#at = i + 1;
      if (kind === EVENT.write) {
        // A write is noted as the node's setter is called (and goes with
        // the setter's line, which stores the field), after the node is
        // made (with the line that holds the new node, once the
        // constructor has returned), before a block is released (with the
        // line that releases it).
        writes += 1;
        let next = i + 1;
        while (next < events.length / 3 && (events[3 * next] & KIND) === EVENT.guard) next += 1;
        const called = next < events.length / 3 && (events[3 * next] & KIND) === EVENT.enter;
        const top = this.#frames[this.#frames.length - 1];
        if (!called && onKey(depth, top) && written.length > 0) written[written.length - 1] = writes;
        else pending = true;
        continue;
      }
      if (kind === EVENT.guard) {
        if (blocks.has(head >>> 4)) again = true;
        blocks.add(head >>> 4);
        continue;
      }
      if (kind !== EVENT.load && kind !== EVENT.store && kind !== EVENT.enter) continue;
      const top = this.#frames[this.#frames.length - 1];
      if (onKey(depth, top) && kind !== EVENT.enter && !again) {
        ends[ends.length - 1] = i + 1;
        if (pending) written[written.length - 1] = writes;
        pending = false;
        continue;
      }
      pending = false;
      ends.push(i + 1);
      written.push(writes);
      key = { depth, file: top?.file, line: top?.line };
      again = false;
      blocks = new Set(top ? [top.guard] : []);
    }
    // A write noted after the last step goes with it.
    if (pending && written.length > 0) written[written.length - 1] = writes;
    this.#ends = Uint32Array.from(ends);
    this.#written = Uint32Array.from(written);
  }

  // Moves the cursor to just before the event numbered to.
  #move(to) {
    if (to === this.#at) return;
    if (to < this.#at) {
      for (let i = this.#at - 1; i >= to; i -= 1) this.#undo(i);
      // The frames as they were: from the checkpoint before, without memory.
      let c = this.#checkpoints.length - 1;
      while (this.#checkpoints[c].at > to) c -= 1;
      const checkpoint = this.#checkpoints[c];
      this.#frames = checkpoint.frames.map((f) => f.copy());
      this.#holders = new Map();
      for (const frame of this.#frames) for (const [name, at] of frame.objects) this.#index(frame, name, at);
      for (let i = checkpoint.at; i < to; i += 1) this.#apply(i, false, true);
      this.#at = to;
      return;
    }
    while (this.#at < to) {
      this.#apply(this.#at);
      this.#at += 1;
    }
  }

  #read(address) {
    const value = this.#memory.get(address);
    return value !== undefined ? value : this.#base(address);
  }

  // Applies the event numbered i: the frames it changes and the memory it
  // shows or changes (unless framesOnly). Returns the node field it read
  // or wrote, if any. While counting, each store keeps what it replaced.
  #apply(i, counting = false, framesOnly = false) {
    const events = this.#events;
    const head = events[3 * i];
    const kind = head & KIND;
    const address = events[3 * i + 1];
    const value = events[3 * i + 2];
    const frames = this.#frames;
    if (kind === EVENT.object) {
      if (framesOnly) return null;
      this.#remember(i, address, value, counting);
      const list = head >>> 4;
      if (!this.#lists[list] || address < this.#lists[list].address)
        this.#lists[list] = { name: this.#names[list] ?? `list ${list + 1}`, address };
      return null;
    }
    if (kind === EVENT.write) return null; // the write trace's, counted apart
    if (kind === EVENT.guard) {
      const block = this.#table.block(head >>> 4);
      if (block.entry || frames.length === 0) frames.push(new Frame(block.code));
      const top = frames[frames.length - 1];
      top.block = block;
      top.guard = head >>> 4;
      top.index = 0;
      // A block that begins with a call (the node made on the line that
      // holds it) is at its own line while the callee runs, not at the
      // last line that loaded or stored.
      const first = block.sites[0];
      if (!block.entry && first) {
        top.line = first.line;
        top.file = first.file;
      }
      return null;
    }
    const top = frames[frames.length - 1];
    if (!top?.block) return null; // events before the first guard: none are made
    const site = top.block.sites[top.index];
    top.index += 1;
    if (!site || site.kind !== kindName(kind))
      throw new Error(`the trace and the table differ at event ${i} in ${top.code?.name}`);
    top.line = site.line;
    top.file = site.file;
    // A local whose block the code has left is not set when it comes back
    // into it: it shows once its line stores it again.
    if (top.set.size > 0)
      for (const v of top.code?.scoped ?? [])
        if (site.at < v.from || site.at >= v.to) top.set.delete(v.offset);
    if (kind === EVENT.enter) {
      top.base = address;
      // A call made before its caller's first statement loads or stores
      // anything is on that statement's line, not on the function's own,
      // where its parameters were stored: the line the caller goes on to.
      const caller = frames[frames.length - 2];
      const next = caller?.block?.sites[caller.index];
      if (next && caller.line === caller.code?.line) {
        caller.line = next.line;
        caller.file = next.file;
      }
      for (const v of top.code?.variables ?? [])
        if (v.type === "object" && v.offset !== undefined) this.#hold(top, v.name, address + v.offset);
      return null;
    }
    if (kind === EVENT.exit) {
      this.#letGo(/** @type {Frame} */ (frames.pop()));
      return null;
    }
    if (site.parameter !== null && !top.objects.has(site.parameter))
      this.#hold(top, site.parameter, address - site.add);
    // A word of an object a frame holds is known from when the code
    // touches it: before, it holds whatever the stack held.
    for (const frame of this.#holders.get(address) ?? []) frame.touched.add(address);
    if (kind === EVENT.store) {
      const offset = address - top.base;
      if (top.code?.offsets.has(offset)) top.set.add(offset);
    }
    if (framesOnly) return null;
    if (kind === EVENT.store) this.#remember(i, address, value, counting);
    else if (!this.#memory.has(address)) this.#memory.set(address, value);
    const field = this.#nodeField(address);
    if (!field) return null;
    if (kind === EVENT.load) return { write: false, field: { node: field.node, field: field.name } };
    const before = this.#known[i] ? this.#before[i] : null;
    return { write: true, field: { node: field.node, field: field.name, value, before } };
  }

  // A frame holds an object from now: its bytes are indexed, so that a
  // load or a store finds the frames whose objects it touches at once.
  /**
   * @param {Frame} frame
   * @param {string} name
   * @param {number} at
   */
  #hold(frame, name, at) {
    frame.objects.set(name, at);
    this.#index(frame, name, at);
  }

  /**
   * @param {Frame} frame
   * @param {string} name
   * @param {number} at
   */
  #index(frame, name, at) {
    for (let byte = at; byte < at + this.#sizeOf(frame, name); byte += 1) {
      const holders = this.#holders.get(byte);
      if (holders) holders.push(frame);
      else this.#holders.set(byte, [frame]);
    }
  }

  // A frame returned: its objects are no longer held.
  /** @param {Frame} frame */
  #letGo(frame) {
    for (const [name, at] of frame.objects)
      for (let byte = at; byte < at + this.#sizeOf(frame, name); byte += 1) {
        const holders = (this.#holders.get(byte) ?? []).filter((holder) => holder !== frame);
        if (holders.length > 0) this.#holders.set(byte, holders);
        else this.#holders.delete(byte);
      }
  }

  // A store, or an object's word: memory holds value at address now.
  #remember(i, address, value, counting) {
    if (counting) {
      const before = this.#read(address);
      this.#known[i] = before === null ? 0 : 1;
      this.#before[i] = before ?? 0;
    }
    this.#memory.set(address, value);
  }

  #undo(i) {
    const kind = this.#events[3 * i] & KIND;
    if (kind !== EVENT.store && kind !== EVENT.object) return;
    const address = this.#events[3 * i + 1];
    if (this.#known[i]) this.#memory.set(address, this.#before[i]);
    else this.#memory.delete(address);
  }

  // The node and its field at an address, where a frame of the node's own
  // methods holds the node as this (its fields are its own to touch).
  #nodeField(address) {
    const type = this.#table.nodeClass;
    if (!type) return null;
    for (let f = this.#frames.length - 1; f >= 0; f -= 1) {
      const frame = this.#frames[f];
      const self = this.#thisOf(frame);
      if (self === null || !frame.code?.name.startsWith(`${type.name}::`)) continue;
      if (address < self || address >= self + type.size) continue;
      const member = type.members.find((m) => m.offset === address - self);
      if (member) return { node: self, name: member.name };
    }
    return null;
  }

  #thisOf(frame) {
    const self = frame.code?.self;
    if (!self || !frame.set.has(self.offset)) return null;
    return this.#read(frame.base + self.offset);
  }

  // A value as the page shows it.
  /** @returns {LineValue} */
  #value(name, type, address) {
    const word = this.#read(address);
    const value = word === null ? null : type === "int" ? word | 0 : type === "char" ? word & 0xff : word;
    return { name, type, value, address };
  }

  // The size of an object a frame holds, by its name.
  #sizeOf(frame, name) {
    return frame.code?.sizes.get(name) ?? 0;
  }

  // The members of a list; of one a frame holds, only those its code has
  // touched are known.
  /**
   * @param {any} type
   * @param {number} address
   * @param {Frame | null} [frame]
   */
  #members(type, address, frame = null) {
    return type.members
      .filter((m) => m.type === "pointer" || m.type === "int" || m.type === "char")
      .map((m) => {
        const value = this.#value(m.name, m.type, address + m.offset);
        return frame && !frame.touched.has(address + m.offset) ? { ...value, value: null } : value;
      });
  }

  #step(reads, writes) {
    const frames = this.#frames;
    const top = frames[frames.length - 1];
    const table = this.#table;
    const lists = [];
    const seen = new Set();
    const addList = (name, className, address, holder) => {
      if (seen.has(address) || !table.isList(className)) return;
      seen.add(address);
      const members = this.#members(table.classes[className], address, holder);
      lists.push({ name, address, frame: holder ? (holder.code?.name ?? "?") : null, members });
    };
    const { listClass } = table;
    for (const list of this.#lists) if (list && listClass) addList(list.name, listClass, list.address, null);
    const shown = frames.map((frame) => {
      const variables = [];
      const at = frame.block ? (frame.block.sites[Math.max(0, frame.index - 1)]?.at ?? 0) : 0;
      for (const v of frame.code?.variables ?? []) {
        if (v.artificial) continue;
        if (v.from !== undefined && (at < v.from || at >= v.to)) continue;
        if (v.type === "object") {
          // Shown once the code has touched it: a list made in the frame once made.
          const address = frame.objects.get(v.name);
          if (
            address !== undefined &&
            frame.touched.size > 0 &&
            [...frame.touched].some((word) => word >= address && word < address + this.#sizeOf(frame, v.name))
          )
            addList(v.name, v.class, address, frame);
          continue;
        }
        if (v.offset === undefined || !frame.set.has(v.offset)) continue;
        if (v.type === "pointer" || v.type === "int" || v.type === "char")
          variables.push(this.#value(v.name, v.type, frame.base + v.offset));
      }
      return { name: frame.code?.name ?? "?", variables };
    });
    return {
      file: top?.file ?? "",
      line: top?.line ?? 0,
      calls: frames.map((frame) => ({ name: frame.code?.name ?? "?", file: frame.file, line: frame.line })),
      lists,
      frames: shown,
      reads,
      writes,
    };
  }
}

const NAMES = Object.fromEntries(Object.entries(EVENT).map(([name, number]) => [number, name]));
const kindName = (kind) => NAMES[kind];

// A word of memory as the node store shows it (store.js's View, which
// view() gives): a field of a node it knows (nodes are 8-byte aligned),
// by the node class's members (a pointer is the link, a char the
// character, an int the number); null elsewhere.
/**
 * @param {() => { fields(address: number): { number: number, character: number, next: number, live: boolean } }} view
 * @param {any} type the node class, as the table describes it
 * @returns {(address: number) => number | null}
 */
export function nodeMemory(view, type) {
  const members = (type?.members ?? []).map((m) => ({
    offset: m.offset,
    field: m.type === "pointer" ? "next" : m.type === "char" ? "character" : "number",
  }));
  return (address) => {
    for (const { offset, field } of members) {
      if ((address - offset) % 8 !== 0) continue;
      const fields = view().fields(address - offset);
      if (fields.live) return fields[field] >>> 0;
    }
    return null;
  };
}
