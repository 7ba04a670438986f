// What the picture says of a line of the list's code (linetold.js): the
// sentence a screen reader hears at the line, with the counts of the
// steps, the lines and the writes, a write's own words after the line's,
// and the line of the source to mark, in the file the line is in or, for a
// file not shown, at the call that led there.
import assert from "node:assert/strict";
import { test } from "node:test";
import { lineTold } from "../../linetold.js";

const L = "linkedlist/LinkedList.cpp";
const N = "linkedlist/Node.cpp";
const HEAD = 0x1000;
const NODES = [0x1010, 0x1020, 0x1030, 0x1040]; // positions 1 to 4

// A line step of add, at a line of a file, with working.current at an
// address, the calls that led there, and the writes it made by its end.
const at = ({ file = L, line = 20, current = NODES[3], calls, written = 0, writes = [] } = {}) => ({
  file,
  line,
  calls: calls ?? [{ name: "List::add", file, line }],
  lists: [
    {
      name: "working",
      address: 0x500,
      frame: null,
      members: [
        { name: "head", type: "pointer", value: HEAD, address: 0x500 },
        { name: "current", type: "pointer", value: current, address: 0x504 },
      ],
    },
  ],
  frames: [{ name: "List::add", variables: [] }],
  reads: [],
  writes,
  written,
});

// Line steps of count lines, where the writes made by the end of each are
// written[n].
const stepsOf = (count, written = []) => ({ count, written: (n) => written[n] ?? 0 });

// The scene of a command: four nodes, a step, its writes, and what is said
// of the write shown.
const sceneOf = ({
  number = 5,
  label = "e 40",
  start = false,
  writes = 0,
  linesDropped,
  said = "",
  site = null,
} = {}) =>
  /** @type {any} */ ({
    nodes: NODES.map((address, i) => ({ address, position: i + 1 })),
    head: HEAD,
    step: { number, label, start, writes, linesDropped },
    said,
    site,
  });

// Sources that hold the files given, as source.js's lineSite gives a line.
const sourcesOf = (...files) =>
  /** @type {any} */ ({
    lineSite: (file, line, calls) =>
      files.includes(file)
        ? {
            file,
            line,
            text: `line ${line}`,
            function: { name: calls.at(-1).name, start: 1, end: 40 },
            callers: [],
            calls,
          }
        : null,
  });

test("the sentence of a line: where it is, of how many, and what it changed", () => {
  const cases = [
    [
      "a pointer moved",
      at({ current: NODES[3] }),
      at({ current: NODES[2] }),
      3,
      12,
      "Line 3 of 12, LinkedList.cpp line 20, in add: working.current now points to node 4; it pointed to node 3.",
    ],
    ["no change, no write", at(), at(), 3, 12, "Line 3 of 12, LinkedList.cpp line 20, in add."],
    [
      "the first line: nothing before it to change from",
      at(),
      null,
      1,
      12,
      "Line 1 of 12, LinkedList.cpp line 20, in add.",
    ],
    [
      "onto the head, then to none",
      at({ current: 0 }),
      at({ current: HEAD }),
      1234,
      5678,
      "Line 1234 of 5678, LinkedList.cpp line 20, in add: working.current now points to none; it pointed to the head.",
    ],
    [
      "a node not in the list",
      at({ current: 0x9990 }),
      at({ current: NODES[0] }),
      2,
      2,
      "Line 2 of 2, LinkedList.cpp line 20, in add: working.current now points to a node not in the list; it pointed to node 1.",
    ],
  ];
  for (const [what, step, before, n, count, sentence] of cases) {
    const told = lineTold(step, before, stepsOf(count), sceneOf(), { n, kept: 7, sources: null });
    assert.equal(told.sentence, sentence, what);
    assert.equal(told.where, "", `${what}: no write`);
  }
});

test("the counts: the step of the commands kept, the line of the command's lines", () => {
  const cases = [
    [{ number: 5, label: "e 40" }, 7, 3, 12, "Step 5 of 7: e 40", "Line 3 of 12"],
    [{ number: 1, label: "", start: true }, 1, 1, 1, "Step 1 of 1: the program starts", "Line 1 of 1"],
    [{ number: 1200, label: "t" }, 12345, 4321, 98765, "Step 1,200 of 12,345: t", "Line 4,321 of 98,765"],
    [
      { number: 2, label: "c", linesDropped: 2500 },
      3,
      9,
      10,
      "Step 2 of 3: c",
      "Line 9 of 10 (2,500 more of its events are not kept)",
    ],
  ];
  for (const [step, kept, n, count, told, line] of cases) {
    const shown = lineTold(at(), at(), stepsOf(count), sceneOf(step), { n, kept, sources: null });
    assert.deepEqual([shown.told, shown.line], [told, line], told);
  }
});

test("a line that writes: its writes counted, and the write's words after the line's", () => {
  const site = {
    file: L,
    line: 19,
    text: "    previous->setNext(node);",
    function: { name: "add", start: 13, end: 22 },
    callers: [],
    calls: [{ name: "add", line: 19 }],
  };
  const said = "Write 4 of 4: LinkedList.cpp line 19, in add: node 3 links to the new node.";
  const calledSite = { ...site, calls: [{ name: "copy", line: 70 }, ...site.calls] };
  const calledSaid =
    "Write 4 of 4: LinkedList.cpp line 19, in add, called from copy at line 70: node 3 links to the new node.";
  const line = "Line 14 of 16, Node.cpp line 9, in setNext";
  const inSetNext = (written) =>
    at({
      file: N,
      line: 9,
      calls: [
        { name: "List::add", file: L, line: 19 },
        { name: "Node::setNext", file: N, line: 9 },
      ],
      written,
      writes: [{ node: NODES[2], field: "next", value: 0x9990, before: 0 }],
    });
  // Each case: the writes made by the end of the line before and of this
  // one, the scene's words and site, and what is said beside the buttons
  // and in the sentence.
  const cases = [
    [
      "its one write, its place left to the panel",
      3,
      4,
      said,
      site,
      "Write 4 of 4",
      `${line}. Write 4 of 4: node 3 links to the new node.`,
    ],
    [
      "a write called from further out keeps its place",
      3,
      4,
      calledSaid,
      calledSite,
      "Write 4 of 4",
      `${line}. ${calledSaid}`,
    ],
    [
      "two writes at once",
      2,
      4,
      said,
      site,
      "Writes 3 to 4 of 4",
      `${line}. Write 4 of 4: node 3 links to the new node.`,
    ],
    [
      "none of its own: the line's own words of the fields",
      4,
      4,
      said,
      site,
      "",
      `${line}: it writes next of node 3.`,
    ],
  ];
  for (const [what, before, made, words, where, beside, sentence] of cases) {
    const scene = sceneOf({ writes: 4, said: words, site: where });
    const told = lineTold(inSetNext(made), inSetNext(before), stepsOf(16, { 12: before }), scene, {
      n: 14,
      kept: 7,
      sources: null,
    });
    assert.deepEqual([told.where, told.sentence], [beside, sentence], what);
  }
});

test("the line marked: in the file it is in, else at the nearest call from a file shown", () => {
  const calls = [
    { name: "List::copy", file: L, line: 70 },
    { name: "List::add", file: L, line: 15 },
    { name: "Node::Node", file: "linkedlist/Node.h", line: 13 },
  ];
  const step = at({ file: "linkedlist/Node.h", line: 13, calls });
  const cases = [
    [
      "the node's header shown",
      sourcesOf(L, "linkedlist/Node.h"),
      "linkedlist/Node.h",
      13,
      [
        { name: "copy", line: 70 },
        { name: "add", line: 15 },
        { name: "Node", line: 13 },
      ],
    ],
    [
      "only the list's file: at the call",
      sourcesOf(L),
      L,
      15,
      [
        { name: "copy", line: 70 },
        { name: "add", line: 15 },
      ],
    ],
    ["no file shown", sourcesOf(), null, 0, []],
    ["no sources", null, null, 0, []],
  ];
  for (const [what, sources, file, line, chain] of cases) {
    const { site } = lineTold(step, step, stepsOf(3), sceneOf(), { n: 2, kept: 7, sources });
    assert.deepEqual(site && [site.file, site.line, site.calls], file && [file, line, chain], what);
  }
});
