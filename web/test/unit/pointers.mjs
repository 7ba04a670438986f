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
  // Stacked in rows or side by side, no arrow crosses another's label.
  assert.deepEqual(arrangementFaults(layout(crowded, boxes, { width: 600, bottom: 90 }), boxes, 600), []);
  // A pointer to a node not drawn, or none, is said in words.
  const apart = layout(adding({ current: E, node: 0 }), boxes, { width: 600, bottom: 90 });
  assert.ok(apart.above.some((one) => one.text === "working.current = a node not drawn" && one.to === null));
  assert.ok(apart.below.some((one) => one.text === "node = none"));
});

// The arrangement seen as drawn, worked out here apart from pointers.js:
// each label's box about its baseline (12 above it, 4 below), and its
// arrow from the label's edge on the chain's side to its node. A
// function's heading is drawn over the arrows that pass it.
const drawnOf = (placed) =>
  [...placed.above, ...placed.below]
    .filter((one) => !one.heading)
    .map((one) => {
      const box = {
        left: one.x - one.width / 2,
        right: one.x + one.width / 2,
        top: one.y - 12,
        bottom: one.y + 4,
      };
      const down = one.to !== null && one.to.y > one.y;
      const arrow = one.to && {
        x1: one.from ?? one.x,
        y1: down ? box.bottom : box.top - 2,
        x2: one.to.x,
        y2: one.to.y + (down ? -2 : 2),
      };
      return { one, box, arrow };
    });

// Whether a line runs through the inside of a box: looked at point by point.
const through = ({ x1, y1, x2, y2 }, { left, right, top, bottom }) =>
  Array.from({ length: 401 }, (_, i) => [x1 + ((x2 - x1) * i) / 400, y1 + ((y2 - y1) * i) / 400]).some(
    ([x, y]) => x > left + 0.01 && x < right - 0.01 && y > top + 0.01 && y < bottom - 0.01
  );

// The faults of an arrangement: labels that overlap, arrows that cross a
// label not their own, arrows that leave their label from outside it or
// end off their node, labels past the picture's edges.
function arrangementFaults(placed, boxes, width) {
  const faults = [];
  const drawn = drawnOf(placed);
  for (const [i, a] of drawn.entries()) {
    const { one, box, arrow } = a;
    if (box.left < 0 || box.right > width) faults.push(`${one.text} runs past the picture's edge`);
    if (arrow) {
      const node = [...boxes.values()].find((b) => arrow.x2 >= b.x && arrow.x2 <= b.x + b.width);
      if (!node) faults.push(`${one.text}'s arrow ends off every node`);
      if (arrow.x1 < box.left || arrow.x1 > box.right)
        faults.push(`${one.text}'s arrow leaves from outside it`);
    }
    for (const [j, b] of drawn.entries()) {
      if (i === j) continue;
      if (arrow && through(arrow, b.box)) faults.push(`${one.text}'s arrow crosses ${b.one.text}`);
      if (
        j > i &&
        box.left < b.box.right &&
        b.box.left < box.right &&
        box.top < b.box.bottom &&
        b.box.top < box.bottom
      )
        faults.push(`${one.text} overlaps ${b.one.text}`);
    }
  }
  return faults;
}

// The chain: the head and nodes as drawing.js lays them out, 90 apart.
const chainOf = (count, { from = 10 } = {}) =>
  new Map(
    Array.from({ length: count }, (_, i) => [
      0x100 + 0x10 * i,
      { x: from + 90 * i, y: 26, width: i === 0 ? 60 : 56, height: 34 },
    ])
  );
const AT = (i) => 0x100 + 0x10 * i; // the node at place i of the chain (0: the head)

// A step whose program's lists have these pointers, and whose functions
// these locals: [list or function, name, node's place in the chain, or
// null for none].
function pointing(members, locals = []) {
  const lists = [];
  for (const [list, name, at] of members) {
    let held = lists.find((one) => one.name === list);
    if (!held)
      lists.push((held = { name: list, address: 0x10 * (lists.length + 1), frame: null, members: [] }));
    held.members.push(value(name, "pointer", at === null ? 0 : AT(at)));
  }
  const frames = [];
  for (const [frame, name, at] of locals) {
    let held = frames.find((one) => one.name === frame);
    if (!held) frames.push((held = { name: frame, variables: [] }));
    held.variables.push(value(name, "pointer", at === null ? 0 : AT(at)));
  }
  return {
    file: "linkedlist/LinkedList.cpp",
    line: 20,
    calls: frames.map(({ name }) => ({ name, file: "linkedlist/LinkedList.cpp", line: 20 })),
    lists,
    frames,
    reads: [],
    writes: [],
    written: 0,
  };
}

test("no arrow crosses a label but its own, and the arrows onto one node end apart", () => {
  const LIST = [
    ["working", "head", 0],
    ["working", "current", 3],
    ["working", "previous", 2],
  ];
  // Each case: what it shows, the pointers and locals, the chain's length,
  // and the picture's width.
  const cases = [
    ["no pointers", pointing([]), 4, 600],
    [
      "the lists' pointers on neighbours",
      pointing([...LIST, ["second", "head", 4], ["second", "current", 5], ["second", "previous", 4]]),
      6,
      700,
    ],
    [
      "several pointers on one node",
      pointing([
        ["working", "head", 2],
        ["working", "current", 2],
        ["working", "previous", 2],
        ["second", "head", 2],
        ["second", "current", 2],
      ]),
      4,
      600,
    ],
    [
      "long names on the head, at the left edge",
      pointing([
        ["working", "head", 0],
        ["working", "previous", 0],
        ["a_working_list_named_long", "current", 1],
      ]),
      3,
      500,
    ],
    [
      "several on the last node, at the right edge of a narrow picture",
      pointing([
        ["working", "head", 3],
        ["working", "current", 3],
        ["working", "previous", 2],
        ["second", "current", 3],
      ]),
      4,
      360,
    ],
    [
      "each on a node of its own, and one on none",
      pointing([...LIST, ["second", "head", 1], ["second", "current", null]]),
      4,
      600,
    ],
    [
      "a function's locals on the head and its neighbours, under a function that called it",
      pointing(LIST, [
        ["List::copy", "sentinel", 0],
        ["List::copy", "node", 1],
        ["List::add", "node", 1],
        ["List::add", "previous", 0],
        ["List::add", "following", 2],
      ]),
      4,
      600,
    ],
    [
      "a function's locals below, beside the lists above",
      pointing(LIST, [
        ["List::copy", "sentinel", 0],
        ["List::copy", "node", 2],
        ["List::copy", "following", 3],
        ["List::copy", "gone", 2],
      ]),
      4,
      600,
    ],
  ];
  for (const [what, step, count, width] of cases) {
    const boxes = chainOf(count);
    const placed = layout(step, boxes, { width, bottom: 90 });
    assert.deepEqual(arrangementFaults(placed, boxes, width), [], what);
    // Each pointer is drawn once, onto its node or in words.
    const drawn = drawnOf(placed);
    const pointers = [
      ...step.lists.flatMap((list) => list.members),
      ...step.frames.flatMap((f) => f.variables),
    ];
    assert.equal(drawn.length, pointers.length, what);
    // The arrows onto one node end apart, each on its box.
    const ends = drawn.filter(({ arrow }) => arrow).map(({ arrow }) => `${arrow.x2},${arrow.y2}`);
    assert.equal(new Set(ends).size, ends.length, `${what}: two arrows end at one point`);
  }
  assert.deepEqual(layout(pointing([]), chainOf(2), { width: 600, bottom: 90 }).above, []);
});

test("a pointer on a node of its own stands over its node's middle, in the row nearest the chain", () => {
  const boxes = chainOf(4);
  const placed = layout(pointing([["working", "current", 2]]), boxes, { width: 600, bottom: 90 });
  const [label] = placed.above;
  const box = /** @type {{ x: number, width: number }} */ (boxes.get(AT(2)));
  assert.deepEqual([label.to?.x, label.y], [box.x + box.width / 2, -10]);
  assert.equal(placed.top, 20 + 2 * 10, "one row above the chain");
});
