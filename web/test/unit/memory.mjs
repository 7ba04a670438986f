// The program's memory as the page reads it (memory.js), on a module of
// the test's own: its heap an ArrayBuffer seen as HEAP32 and HEAPU32, laid
// out as the contract says. The snapshot of the working list, the notes
// of the trace, and whether the module was built for the page's contract.
import assert from "node:assert/strict";
import { test } from "node:test";
import { CALLS, EXPORTS, LAYOUT, TABLE } from "../../contract.js";
import { contractFaults, readNotes, readSnapshot, traced } from "../../memory.js";

// A module's heap of bytes, and its views as emscripten gives them.
function heapOf(bytes) {
  const buffer = new ArrayBuffer(bytes);
  return { HEAP32: new Int32Array(buffer), HEAPU32: new Uint32Array(buffer) };
}

// Writes a block of a layout at an address, each field through the view of
// its type.
function put(heap, at, layout, values) {
  for (const name of layout.fields) {
    const words = layout.types[name] === "uint32" ? heap.HEAPU32 : heap.HEAP32;
    words[(at + layout.offsets[name]) >> 2] = values[name];
  }
}

// A module whose snapshot() lays out the header given and its records at
// an address, on a heap that it may first grow (new views, as memory
// growth gives).
function snapshotting(header, records, { at = 1024, grows = false } = {}) {
  const module = { ...heapOf(4096) };
  module._snapshot = () => {
    if (grows) Object.assign(module, heapOf(65536));
    put(module, at, LAYOUT.header, header);
    records.forEach((record, i) =>
      put(module, at + LAYOUT.header.size + i * LAYOUT.record.size, LAYOUT.record, record)
    );
    return at;
  };
  return module;
}

const HIGH = 0x80000010; // an address past 2^31
const RECORDS = [
  { position: 1, address: HIGH, number: -5, character: 0x41, next: HIGH + 8 },
  { position: 2, address: HIGH + 8, number: 2147483647, character: -56, next: 0x1000 }, // a signed char's 200
  { position: 3, address: 0x1000, number: 0, character: 0, next: 0 },
];
const node = ({ position, address, number, character, next }) => ({
  position,
  address,
  number,
  character: character & 0xff,
  next,
});

test("a snapshot of the working list, read as the module laid it out", () => {
  const header = { count: 3, cursor: 2, taken: 3, head: HIGH + 16, second: 0, characters: 1 };
  const cases = [
    [
      "three nodes, with characters",
      snapshotting(header, RECORDS),
      { count: 3, cursor: 2, head: HIGH + 16, second: 0, characters: true, nodes: RECORDS.map(node) },
    ],
    [
      "the first two taken of thirty, and a second list",
      snapshotting({ ...header, count: 30, taken: 2, second: HIGH + 24 }, RECORDS),
      {
        count: 30,
        cursor: 2,
        head: HIGH + 16,
        second: HIGH + 24,
        characters: true,
        nodes: RECORDS.slice(0, 2).map(node),
      },
    ],
    [
      "an empty list, without characters",
      snapshotting({ count: 0, cursor: 0, taken: 0, head: 0x2000, second: 0, characters: 0 }, []),
      { count: 0, cursor: 0, head: 0x2000, second: 0, characters: false, nodes: [] },
    ],
    [
      "memory grown by the snapshot: read from the new views",
      snapshotting(header, RECORDS, { at: 40000, grows: true }),
      { count: 3, cursor: 2, head: HIGH + 16, second: 0, characters: true, nodes: RECORDS.map(node) },
    ],
  ];
  for (const [what, module, expected] of cases) {
    assert.deepEqual(readSnapshot(module), expected, what);
  }
});

test("the notes of the trace, handed to the history in order", () => {
  const notes = [
    { kind: 0, node: HIGH, value: 0, site: 0 },
    { kind: 1, node: HIGH, value: -7, site: 4000000000 },
    { kind: 3, node: 0x1000, value: HIGH | 0, site: 12 },
    { kind: 4, node: HIGH + 8, value: 0, site: 1 },
  ];
  const cases = [
    ["all four", 512, 4],
    ["the first two", 512, 2],
    ["none", 512, 0],
    ["all four, from another place", 2048, 4],
  ];
  for (const [what, at, count] of cases) {
    const module = heapOf(4096);
    notes.forEach((note, i) => put(module, at + i * LAYOUT.note.size, LAYOUT.note, note));
    const written = [];
    readNotes(module, at, count, {
      write: (kind, node, value, site) => written.push({ kind, node, value, site }),
    });
    assert.deepEqual(written, notes.slice(0, count), what);
  }
});

// A module as emscripten makes it with the page's functions: the exports,
// the calls, and its contract() at an address, as the page's TABLE has it
// unless a word is given otherwise.
function contracted({ without = [], word = null } = {}) {
  const module = heapOf(4096);
  const at = 256;
  for (const name of Object.keys(EXPORTS)) module[`_${name}`] = () => 0;
  for (const name of Object.keys(CALLS)) module[name] = () => 0;
  module._contract = () => at;
  TABLE.forEach(({ value }, i) => {
    module.HEAPU32[(at >> 2) + i] = word?.[0] === i ? word[1] : value;
  });
  for (const name of without) delete module[name];
  return module;
}

test("a module built for the page's contract agrees with it; one built otherwise is told in words", () => {
  const hex = (word) => `0x${word.toString(16).padStart(8, "0")}`;
  const checksum = TABLE[0].value;
  const other = (checksum ^ 0x80000001) >>> 0;
  const size = TABLE[1];
  const last = TABLE.at(-1);
  const cases = [
    ["the same contract", contracted(), []],
    [
      "a layout's size otherwise",
      contracted({ word: [1, size.value + 4] }),
      [`${size.name} is ${size.value + 4} there, ${size.value} here`],
    ],
    [
      "the last field's offset otherwise",
      contracted({ word: [TABLE.length - 1, last.value + 8] }),
      [`${last.name} is ${last.value + 8} there, ${last.value} here`],
    ],
    [
      "another checksum",
      contracted({ word: [0, other] }),
      [`the checksum of its contract is ${hex(other)}, of the page's ${hex(checksum)}`],
    ],
    ["an export missing", contracted({ without: ["_traceFlush"] }), ["the module has no traceFlush"]],
    [
      "two calls missing",
      contracted({ without: ["pageEnd", "traceSite"] }),
      ["the page has no pageEnd", "the page has no traceSite"],
    ],
  ];
  for (const [what, module, faults] of cases) assert.deepEqual(contractFaults(module), faults, what);
});

test("whether a module tells its writes: it has the snapshot and was not built without the trace", () => {
  const cases = [
    [{ _snapshot: () => 0 }, true],
    [{ _snapshot: () => 0, traced: true }, true],
    [{ _snapshot: () => 0, traced: false }, false],
    [{}, false],
  ];
  for (const [module, expected] of cases)
    assert.equal(traced(module), expected, JSON.stringify(Object.keys(module)));
});
