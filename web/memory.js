// The boundary between the page and a program, on the page's side; the
// program's side is web/watch/Watched.cpp (and console/RawWeb.cpp). What
// the two agree on is contract.js, which the build makes from
// web/watch/contract.json, as it makes the module's side of it: every
// layout and kind of write here is read from there.
//
// At start, contractFaults says whether the module was built for that
// contract. The trace: the module calls traceWrites(notes, count) with the
// notes of the writes a command makes to nodes, in blocks (readNotes hands
// each to the history), traceSite(site) before the first write it notes at
// a site, and traceCommand(taken, after, head, second) each time the
// program reads a command; traceLines(events, count) with the events of
// the list's own code (readEvents hands them to the history's line log). The snapshot: snapshot(), exported, fills a
// buffer of the module's with the working list as it stands (readSnapshot).
import { CALLS, EXPORTS, HEAP_START, LAYOUT, TABLE, WRITE } from "./contract.js";
/** @import { History } from "./history.js" */
/** @import { Module, Snapshot } from "./types.js" */

export { WRITE };

// Whether the module tells the page its writes: a build without the trace
// has the snapshot alone.
/** @param {Module} module */
export function traced(module) {
  return typeof module._snapshot === "function" && module.traced !== false;
}

// A field of a layout as the module's memory holds it: the view of the
// memory that reads it as the contract types it, and its word in the
// layout. Memory growth replaces the views: take them after the module's
// last call.
function fieldOf(module, layout, name) {
  if (!layout.fields.includes(name))
    throw new Error(`the contract's ${layout.fields.join(", ")} have no ${name}`);
  return [layout.types[name] === "uint32" ? module.HEAPU32 : module.HEAP32, layout.offsets[name] >> 2];
}

// A block of the module's memory read as a layout: an object of its fields.
function blockOf(module, layout) {
  const fields = layout.fields.map((name) => [name, ...fieldOf(module, layout, name)]);
  return (address) =>
    Object.fromEntries(fields.map(([name, words, at]) => [name, words[(address >> 2) + at]]));
}

// Hands the history's line trace the count events from the address events
// on (a unit's name, a C string, read from the module's memory).
/**
 * @param {Module} module
 * @param {number} events
 * @param {number} count
 * @param {History} history
 */
export function readEvents(module, events, count, history) {
  if (LAYOUT.event.size !== 12) throw new Error("an event is three words");
  const bytes = module.HEAPU8;
  const read = (address) => {
    let end = address;
    while (bytes[end] !== 0) end += 1;
    return new TextDecoder().decode(bytes.subarray(address, end));
  };
  history.lines.take(module.HEAPU32, events >>> 2, count, read);
}

// Hands the history the count notes from the address notes on, in order,
// each a write: its kind, node, value and site.
/**
 * @param {Module} module
 * @param {number} notes
 * @param {number} count
 * @param {History} history
 */
export function readNotes(module, notes, count, history) {
  const note = LAYOUT.note;
  const [[kinds, kind], [nodes, node], [values, value], [sites, site]] = [
    "kind",
    "node",
    "value",
    "site",
  ].map((name) => fieldOf(module, note, name));
  const step = note.size >> 2;
  for (let at = notes >> 2, end = at + step * count; at < end; at += step) {
    history.write(kinds[at + kind], nodes[at + node], values[at + value], sites[at + site]);
  }
}

// The working list as the module's memory holds it: its count, the
// cursor's position (0 for none), the head's address and the second
// list's, whether nodes hold characters, and the nodes taken, each with
// its position, address, number, character and next node's address.
/**
 * @param {Module} module
 * @returns {Snapshot}
 */
export function readSnapshot(module) {
  const at = module._snapshot();
  const header = blockOf(module, LAYOUT.header)(at); // read after the call: memory may have grown
  const record = blockOf(module, LAYOUT.record);
  const nodes = [];
  for (let i = 0; i < header.taken; i += 1) {
    const { position, address, number, character, next } = record(
      at + LAYOUT.header.size + i * LAYOUT.record.size
    );
    nodes.push({ position, address, number, character: character & 0xff, next });
  }
  return {
    count: header.count,
    cursor: header.cursor,
    head: header.head,
    second: header.second,
    characters: header.characters === 1,
    nodes,
  };
}

// Before anything of the program runs: its free store moved to where the
// contract has every module's begin, so that each build of a program, with
// the same input, puts each node at the same address. A module whose own
// data reach past that place fails, as it must not run with its nodes
// elsewhere; one without the function fails its contract (contractFaults).
/** @param {Module} module */
export function settleHeap(module) {
  if (typeof module._settleHeap !== "function") return;
  if (module._settleHeap() === 0)
    throw new Error(`its data reach past byte ${HEAP_START}, where every module's free store is to begin`);
}

// A module that was not built for the page's contract: the page does not
// start it.
export class ContractError extends Error {
  /** @param {string[]} faults */
  constructor(faults) {
    super(`its module was not built for this page's contract: ${faults.join("; ")}`);
    this.name = "ContractError";
    this.faults = faults;
  }
}

// Where the module (made with the page's functions, and started no
// further than its runtime) and the page do not agree, in words: the
// functions that either side lacks, then the words of the module's
// contract() that differ from the page's, the layouts first. None where
// they agree.
/**
 * @param {Module} module
 * @returns {string[]}
 */
export function contractFaults(module) {
  const lacking = (names, prefix) =>
    Object.keys(names).filter((name) => typeof module[`${prefix}${name}`] !== "function");
  const unexported = lacking(EXPORTS, "_");
  if (unexported.length > 0) return [`the module has no ${unexported.join(", ")}`];
  const faults = lacking(CALLS, "").map((name) => `the page has no ${name}`);
  const words = module.HEAPU32;
  const at = module._contract() >> 2;
  const [checksum, ...layouts] = TABLE.map(({ name, value }, i) => ({ name, value, got: words[at + i] }));
  for (const { name, value, got } of layouts) {
    if (got !== value) faults.push(`${name} is ${got} there, ${value} here`);
  }
  const hex = (word) => `0x${word.toString(16).padStart(8, "0")}`;
  if (checksum.got !== checksum.value) {
    faults.push(
      `${checksum.name} of its contract is ${hex(checksum.got)}, of the page's ${hex(checksum.value)}`
    );
  }
  return faults;
}
