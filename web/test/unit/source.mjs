// The program's source beside each write (source.js): a source map's
// mappings decoded, a call's line looked up within its function's body of
// a module, and the offsets read from the text of a V8 stack.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Sources, decode, offsetsOf } from "../../source.js";

// Each segment is [offset, source, line, source column] as deltas, in
// base64 VLQ (the sign in the lowest bit, five bits a digit, 32 for more
// digits); its digits are worked out by hand beside it.
const SEGMENTS = [
  ["mBCEA", 19, 1, 3], // +19 (38: "m" 6+32, "B" 1), source +1, line +2
  ["MACA", 25, 1, 4], // +6, line +1
  ["E", 27], // the offset alone (+2): no row
  ["GCQA", 30, 2, 12], // +3, source +1, line +8
  ["IDPA", 34, 1, 5], // +4, source -1 ("D" 3), line -7 ("P" 15)
  ["kBD+FA", 52, 0, 100], // +18 ("k" 4+32, "B"), source -1, line +95 (190: "+" 30+32, "F" 5)
  ["QC3FA", 60, 1, 9], // +8, source +1, line -91 (183: "3" 23+32, "F" 5)
  ["wHAEA", 180, 1, 11], // +120 (240: "w" 16+32, "H" 7), line +2
  ["oBCSA", 200, 2, 20], // +20 (40: "o" 8+32, "B"), source +1, line +9
  ["8BDVA", 230, 1, 10], // +30 (60: "8" 28+32, "B"), source -1, line -10 ("V" 21)
  ["w4JAAAA", 5230, 1, 10], // +5000 (10000: "w" 16+32, "4" 24+32, "J" 9), and a name's field
];
const MAPPINGS = SEGMENTS.map(([segment]) => segment).join(",");
const rows = (segments) => {
  const kept = segments.filter((segment) => segment.length > 2);
  return {
    offsets: kept.map(([, offset]) => offset),
    sources: kept.map(([, , source]) => source),
    lines: kept.map(([, , , line]) => line),
  };
};

test("base64 VLQ mappings decoded into offsets, sources and lines", () => {
  const cases = [
    ["", { offsets: [], sources: [], lines: [] }],
    ["AAAA", { offsets: [0], sources: [0], lines: [1] }],
    ["C,E", { offsets: [], sources: [], lines: [] }], // offsets alone
    ["EAAA,,DAAA", { offsets: [2, 1], sources: [0, 0], lines: [1, 1] }], // an empty segment, and back by 1
    ["gZAAA,hZAAA", { offsets: [400, 0], sources: [0, 0], lines: [1, 1] }], // +400 (800: "g" 0+32, "Z" 25), -400 (801)
    ["AAgBA,AAhBA", { offsets: [0, 0], sources: [0, 0], lines: [17, 1] }], // lines +16 and -16
    // Six digits: 2^26 - 1 (2^27 - 2: "+" 30+32, "/" 31+32 four times, "D" 3), and its negative.
    ["+////DAAA", { offsets: [2 ** 26 - 1], sources: [0], lines: [1] }],
    ["/////DAAA", { offsets: [-(2 ** 26 - 1)], sources: [0], lines: [1] }],
    [MAPPINGS, rows(SEGMENTS)],
  ];
  for (const [mappings, expected] of cases)
    assert.deepEqual(decode(mappings), expected, JSON.stringify(mappings));
});

// A module whose code section holds three bodies, and where each lies:
// bytes 0-7 the magic number and version; 8-13 a type section (id, size
// 4, four bytes); 14 the code section's id, 15-16 its size (235, two
// digits), 17 its count; 18 the first body's size (20), the body at
// 19-38; 39 the second's (10), at 40-49; 50-51 the third's (200, two
// digits), at 52-251.
const BODIES = [
  [19, 39],
  [40, 50],
  [52, 252],
];
function module() {
  return new Uint8Array([
    0x00,
    0x61,
    0x73,
    0x6d,
    0x01,
    0x00,
    0x00,
    0x00,
    0x01,
    0x04,
    0x01,
    0x60,
    0x00,
    0x00,
    0x0a,
    0xeb,
    0x01,
    0x03,
    0x14,
    ...new Array(20).fill(0x01),
    0x0a,
    ...new Array(10).fill(0x02),
    0xc8,
    0x01,
    ...new Array(200).fill(0x03),
  ]).buffer;
}

const FILE = "linkedlist/LinkedList.cpp";
const TEXT = [
  '#include "LinkedList.h"',
  "",
  "void List::add(int value) {",
  "    Node* node = new Node(value);",
  "    cursor->setNext(node);",
  "}",
  "",
  "int List::remove() {",
  "    Node* gone = cursor->next();",
  "    cursor->setNext(gone->next());  // {",
  "    delete gone;",
  "    return 0;",
  "}",
].join("\n");
// The map's sources: the runtime's header, the list's source (named from
// another folder), and a header whose member initialiser made code.
const MAP = {
  version: 3,
  sources: ["system/lib/libcxx/new", `../${FILE}`, "linkedlist/Node.h"],
  mappings: MAPPINGS,
};

// Sources loaded from a site that serves these files.
async function loaded(served = { "./linkedlist.wasm.map": JSON.stringify(MAP), [`./${FILE}`]: TEXT }) {
  globalThis.fetch = async (url) => ({
    ok: url in served,
    status: url in served ? 200 : 404,
    json: async () => JSON.parse(served[url]),
    text: async () => served[url],
  });
  const sources = new Sources("linkedlist", [FILE]);
  assert.equal(sources.siteOf([25]), null, "nothing before the sources are loaded");
  await sources.load(Promise.resolve(module()));
  return sources;
}

const ADD = { name: "add", start: 3, end: 6 };
const REMOVE = { name: "remove", start: 8, end: 13 };

test("a call's line is the last the map gives at or before it, from the list's sources, within its function", async () => {
  const sources = await loaded();
  assert.equal(sources.ready, true);
  // Each case: a call's offset, and its line and function, or null.
  const cases = [
    [5, null], // before the code section
    [BODIES[0][0], [3, ADD]], // the first row of the first body
    [24, [3, ADD]],
    [25, [4, ADD]],
    [27, [4, ADD]], // an offset that the map gives no row
    [31, [4, ADD]], // the row at 30 is the header's
    [38, [5, ADD]], // the last byte of the first body
    [39, null], // the second body's size, after the first body
    [45, null], // the second body has no rows: not the first body's
    [55, null], // the third body's only row so far is the runtime's
    [100, [9, REMOVE]],
    [181, [11, REMOVE]],
    [210, [11, REMOVE]], // the row at 200 is the header's
    [240, [10, REMOVE]], // a line before the one above it
    [251, [10, REMOVE]],
    [252, null], // past the last body
    [5230, null],
  ];
  for (const [offset, expected] of cases) {
    const site = sources.siteOf([offset]);
    const why = `at ${offset} (0x${offset.toString(16)})`;
    if (expected === null) {
      assert.equal(site, null, why);
      continue;
    }
    const [line, fn] = expected;
    assert.deepEqual(
      site,
      {
        file: FILE,
        line,
        text: TEXT.split("\n")[line - 1],
        function: fn,
        callers: [],
        calls: [{ name: fn.name, line }],
      },
      why
    );
  }
});

test("a write's site is the first call on the stack from the list's sources, and the calls outward its callers", async () => {
  const sources = await loaded();
  const cases = [
    [[], null],
    [[45, 55, 252], null],
    [
      [45, 240, 27],
      {
        line: 10,
        function: REMOVE,
        callers: ["add"],
        calls: [
          { name: "add", line: 4 },
          { name: "remove", line: 10 },
        ],
      },
    ],
    [
      [100, 24, 181],
      {
        line: 9,
        function: REMOVE,
        callers: ["add", "remove"],
        calls: [
          { name: "remove", line: 11 },
          { name: "add", line: 3 },
          { name: "remove", line: 9 },
        ],
      },
    ],
  ];
  for (const [stack, expected] of cases) {
    const site = sources.siteOf(stack);
    if (expected === null) assert.equal(site, null, stack.join(", "));
    else
      assert.deepEqual(
        site,
        { file: FILE, text: TEXT.split("\n")[expected.line - 1], ...expected },
        stack.join(", ")
      );
  }
  assert.deepEqual(sources.lines(FILE, ADD), TEXT.split("\n").slice(2, 6));
});

// The node's header, whose member initialisers are the lines of the
// class's implicit constructor.
const HEADER = "linkedlist/Node.h";
const HEADER_TEXT = [
  "#pragma once",
  "",
  "class Node {",
  "public:",
  "    int get() const;",
  "",
  "private:",
  "    int data = 0;",
  "    Node* next = nullptr;",
  "};",
].join("\n");

test("a line of a file shown beside the lines only is marked in its function, and never told as a write's", async () => {
  globalThis.fetch = async (url) => ({
    ok: true,
    status: 200,
    json: async () => MAP,
    text: async () => (url === `./${HEADER}` ? HEADER_TEXT : TEXT),
  });
  const sources = new Sources("linkedlist", [FILE], [HEADER]);
  await sources.load(Promise.resolve(module()));
  const NODE = { name: "Node", start: 3, end: 10 };
  const calls = (line) => [
    { name: "add", line: 4 },
    { name: "Node", line },
  ];
  // Each case: the file and line, and the function that holds it, or null.
  const cases = [
    [HEADER, 8, NODE],
    [HEADER, 9, NODE],
    [HEADER, 11, null], // past its last line
    [FILE, 5, ADD],
    ["linkedlist/Other.h", 1, null], // a file not shown
  ];
  for (const [file, line, fn] of cases) {
    const site = sources.lineSite(file, line, calls(line));
    const text = file === HEADER ? HEADER_TEXT : TEXT;
    assert.deepEqual(
      site,
      fn && {
        file,
        line,
        text: text.split("\n")[line - 1],
        function: fn,
        callers: ["add"],
        calls: calls(line),
      },
      `${file} line ${line}`
    );
  }
  // The rows at 30 and 200 are the header's: a write there is still told
  // at the list's line before them.
  assert.equal(sources.siteOf([31])?.file, FILE);
  assert.equal(sources.siteOf([210])?.line, 11);
  assert.deepEqual(sources.lines(HEADER, NODE), HEADER_TEXT.split("\n").slice(2, 10));
});

test("a program whose sources the site does not keep has no sites; a source missing fails the load", async () => {
  const none = new Sources("jobentry", []);
  await none.load(module());
  assert.equal(none.ready, false);
  assert.equal(none.siteOf([25]), null);
  await assert.rejects(
    loaded({ "./linkedlist.wasm.map": JSON.stringify(MAP) }),
    new RegExp(`^Error: ${FILE}: 404$`)
  );
});

test("the offsets of the wasm frames of a V8 stack, innermost first", () => {
  const stack = [
    "Error",
    "    at stackOffsets (http://127.0.0.1:8000/source.js:1:2345)",
    "    at Module.traceSite (http://127.0.0.1:8000/memory.js:1:99)",
    "    at Node::setNext(Node*) (wasm://wasm/0012ab34:wasm-function[7]:0x191)",
    "    at List::add(int) (wasm://wasm/0012ab34:wasm-function[12]:0x2a0f)",
    "    at wasm://wasm/0012ab34:wasm-function[130]:0x1f",
    "    at main (wasm://wasm/0012ab34:wasm-function[3]:0xabcdef)",
  ].join("\n");
  const cases = [
    [stack, [0x191, 0x2a0f, 0x1f, 0xabcdef]],
    ["Error\n    at run (http://127.0.0.1:8000/run.js:1:2)", []],
    ["", []],
  ];
  for (const [text, expected] of cases) assert.deepEqual(offsetsOf(text), expected, text);
});
