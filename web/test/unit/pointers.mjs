// The pointers around the chain (pointers.js), apart from the DOM: the
// sentence a screen reader hears of a line step, and where the labels go:
// each pointer over or under the box of its node, the program's lists
// above, each function's under its name below, labels of a row never
// overlapping, and what the line changed marked.
import assert from "node:assert/strict";
import { test } from "node:test";
import { changes, layout, words } from "../../pointers.js";

const A = 0x100; // the head, then three nodes
const B = 0x110;
const C = 0x120;
const D = 0x130;
const E = 0x140; // a node that is not drawn
const value = (name, type, number) => ({ name, type, value: number, address: 0 });

// A step of add() on working: its cursor and count, and add's node.
function adding({ current, count = 3, node = D, line = 20 }) {
  return {
    file: "linkedlist/LinkedList.cpp",
    line,
    calls: [{ name: "List::add", file: "linkedlist/LinkedList.cpp", line }],
    lists: [
      {
        name: "working",
        address: 0x10,
        frame: null,
        members: [
          value("count", "int", count),
          value("head", "pointer", A),
          value("current", "pointer", current),
        ],
      },
    ],
    frames: [{ name: "List::add", variables: [value("value", "int", 40), value("node", "pointer", node)] }],
    reads: [],
    writes: [],
    written: 0,
  };
}
const names = new Map([
  [A, "head"],
  [B, "1"],
  [C, "2"],
  [D, "4"],
]);
const nodeName = (address) => names.get(address) ?? null;

test("the sentence says where the line is and what it changed", () => {
  const cases = [
    [
      adding({ current: C }),
      adding({ current: D }),
      "Line 3 of 12, LinkedList.cpp line 20, in add: working.current now points to node 4; it pointed to node 2.",
    ],
    [
      adding({ current: D }),
      adding({ current: D, line: 21 }),
      "Line 3 of 12, LinkedList.cpp line 21, in add.",
    ],
    [
      adding({ current: D }),
      adding({ current: D, count: 4, line: 21 }),
      "Line 3 of 12, LinkedList.cpp line 21, in add: working.count is now 4; it was 3.",
    ],
    [
      adding({ current: D }),
      adding({ current: 0 }),
      "Line 3 of 12, LinkedList.cpp line 20, in add: working.current now points to none; it pointed to node 4.",
    ],
    [
      adding({ current: D }),
      adding({ current: A }),
      "Line 3 of 12, LinkedList.cpp line 20, in add: working.current now points to the head; it pointed to node 4.",
    ],
    [
      adding({ current: D }),
      adding({ current: E }),
      "Line 3 of 12, LinkedList.cpp line 20, in add: working.current now points to a node not in the list; it pointed to node 4.",
    ],
    [null, adding({ current: D }), "Line 3 of 12, LinkedList.cpp line 20, in add."],
  ];
  for (const [before, step, said] of cases)
    assert.equal(words(step, before, { n: 3, count: 12, nodeName }), said);
  const writing = { ...adding({ current: D }), writes: [{ node: D, field: "next", value: 0, before: null }] };
  assert.match(words(writing, writing, { n: 1, count: 1, nodeName }), /: it writes next of node 4\.$/);
});

test("what changed is known by where it is shown", () => {
  assert.deepEqual(
    changes(adding({ current: C }), adding({ current: D, node: B })).map(({ key }) => key),
    ["working.current", "List::add/node"]
  );
  assert.deepEqual(changes(null, adding({ current: D })), []);
});

test("each pointer goes over or under its node's box, its label in a row of its own place", () => {
  const boxes = new Map([
    [A, { x: 10, y: 26, width: 60, height: 34 }],
    [B, { x: 100, y: 26, width: 56, height: 34 }],
    [C, { x: 190, y: 26, width: 56, height: 34 }],
    [D, { x: 280, y: 26, width: 56, height: 34 }],
  ]);
  const step = adding({ current: D, node: D });
  const placed = layout(step, boxes, { width: 600, bottom: 90, changed: new Set(["working.current"]) });
  const label = (text) => [...placed.above, ...placed.below].find((one) => one.text === text);
  assert.deepEqual(label("working.head")?.to, { x: 40, y: 26 });
  assert.deepEqual(label("working.current")?.to, { x: 308, y: 26 });
  assert.equal(label("working.current")?.changed, true);
  assert.equal(label("working.head")?.changed, false);
  assert.deepEqual(label("node")?.to, { x: 308, y: 60 }, "a local's arrow ends under the box");
  assert.equal(label("working.count = 3")?.to, null);
  assert.ok(label("in List::add:")?.heading);
  assert.ok(placed.above.every((one) => one.y < 0) && placed.below.every((one) => one.y > 90));
  // Labels of a row never overlap, however many point to one node.
  const crowded = {
    ...step,
    frames: [{ name: "List::add", variables: ["a", "b", "c", "d"].map((name) => value(name, "pointer", D)) }],
  };
  const rows = new Map();
  for (const one of layout(crowded, boxes, { width: 600, bottom: 90 }).below) {
    const row = rows.get(one.y) ?? [];
    for (const other of row)
      assert.ok(
        one.x + one.width / 2 <= other.x - other.width / 2 ||
          one.x - one.width / 2 >= other.x + other.width / 2,
        `${one.text} and ${other.text} overlap`
      );
    rows.set(one.y, [...row, one]);
  }
  assert.ok(rows.size >= 4);
  // A pointer to a node not drawn, or none, is said in words.
  const apart = layout(adding({ current: E, node: 0 }), boxes, { width: 600, bottom: 90 });
  assert.ok(apart.above.some((one) => one.text === "working.current = a node not drawn" && one.to === null));
  assert.ok(apart.below.some((one) => one.text === "node = none"));
});
