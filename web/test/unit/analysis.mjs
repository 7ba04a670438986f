// What each step did (analysis.js), worked out from a node store: a step's
// summary, the chain's walk with each node's position, where the cursor
// was once a step was over, and the store held against a snapshot of the
// program's memory.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Analysis } from "../../analysis.js";
import { WRITE } from "../../memory.js";
import { Store } from "../../store.js";

const H = 0x2000; // the working list's sentinel
const S = 0x2008; // another sentinel
const A = 0x2010;
const B = 0x2018;
const C = 0x2020;
const D = 0x2028;
const E = 0x2030;
const { made, number, character, link, released } = WRITE;

// The list as it stands before each step: H, then A (5, 'a'), B (6, 'b')
// and C (7, no character); S, a sentinel of its own, then E (8).
const STANDING = [
  [made, H, 0],
  [made, A, 0],
  [number, A, 5],
  [character, A, 0x61],
  [link, H, A],
  [made, B, 0],
  [number, B, 6],
  [character, B, 0x62],
  [link, A, B],
  [made, C, 0],
  [number, C, 7],
  [link, B, C],
  [made, S, 0],
  [made, E, 0],
  [number, E, 8],
  [link, S, E],
];

// A store with the standing list and then a step's writes, and the step:
// what it wrote (from, to), its head, and the nodes after the cursor once
// it was over (after).
function stepped(writes, { after = null, before = STANDING } = {}) {
  const store = new Store();
  for (const [kind, node, value] of before) store.write(kind, node, value, 0);
  const from = store.end;
  for (const [kind, node, value] of writes) store.write(kind, node, value, 0);
  return { store, analysis: new Analysis(store), step: { from, to: store.end, head: H, after } };
}

const NOTHING = {
  made: [],
  released: [],
  changed: [],
  wasNumber: [],
  wasCharacter: [],
  links: 0,
  madeAndReleased: 0,
};

test("a step's summary: made and still live, released that stood before, changed once each with what they held first", () => {
  const cases = [
    [
      "a node added after the head",
      [
        [made, D, 0],
        [number, D, 9],
        [link, D, A],
        [link, H, D],
      ],
      { made: [D], links: 2 },
    ],
    [
      "a number written twice: what it held first",
      [
        [number, A, 8],
        [number, A, 10],
      ],
      { changed: [A], wasNumber: [5], wasCharacter: [0x61] },
    ],
    [
      "a number written and written back: no change",
      [
        [number, A, 8],
        [number, A, 5],
      ],
      {},
    ],
    ["a character alone", [[character, B, 0x7a]], { changed: [B], wasNumber: [6], wasCharacter: [0x62] }],
    [
      "a node's number and character, the node once",
      [
        [number, A, 1],
        [character, A, 0x71],
        [number, A, 2],
        [character, A, 0x72],
      ],
      { changed: [A], wasNumber: [5], wasCharacter: [0x61] },
    ],
    [
      "nodes in the order of their first write",
      [
        [number, C, 70],
        [number, A, 50],
        [number, C, 71],
        [number, B, 60],
      ],
      { changed: [C, A, B], wasNumber: [7, 5, 6], wasCharacter: [0, 0x61, 0x62] },
    ],
    [
      "a node that stood before, released with its fields",
      [
        [link, A, C],
        [released, B, 0],
      ],
      { released: [{ address: B, number: 6, character: 0x62 }], links: 1 },
    ],
    [
      "a node written, then released: not changed, released as it was left",
      [
        [number, B, 60],
        [link, A, C],
        [released, B, 0],
      ],
      { released: [{ address: B, number: 60, character: 0x62 }], links: 1 },
    ],
    [
      "a node of its own, made and released",
      [
        [made, D, 0],
        [number, D, 3],
        [link, C, D],
        [link, C, 0],
        [released, D, 0],
      ],
      { links: 2, madeAndReleased: 1 },
    ],
    [
      "a node made twice where it was released in between",
      [
        [made, D, 0],
        [released, D, 0],
        [made, D, 0],
        [number, D, 4],
        [link, C, D],
      ],
      { made: [D], links: 1, madeAndReleased: 1 },
    ],
    [
      "every node released, the head too",
      [
        [released, A, 0],
        [released, B, 0],
        [released, C, 0],
        [released, H, 0],
      ],
      {
        released: [
          { address: A, number: 5, character: 0x61 },
          { address: B, number: 6, character: 0x62 },
          { address: C, number: 7, character: 0 },
          { address: H, number: 0, character: 0 },
        ],
      },
    ],
    ["no writes", [], {}],
  ];
  for (const [what, writes, expected] of cases) {
    const { analysis, step } = stepped(writes);
    const summary = analysis.summary(step);
    assert.deepEqual({ ...summary, made: [...summary.made] }, { ...NOTHING, ...expected }, what);
    assert.equal(analysis.summary(step), summary, `${what}: worked out once`);
  }
});

test("a step's summary counts only its own writes", () => {
  // The standing list's writes make nodes and set numbers; the step after
  // them changes one value.
  const { store, analysis, step } = stepped([[number, B, 16]]);
  const start = { from: 0, to: step.from, head: H, after: null };
  const summary = analysis.summary(start);
  assert.deepEqual([...summary.made], [H, A, B, C, S, E]);
  assert.deepEqual(summary.changed, []);
  assert.equal(summary.links, 4);
  assert.deepEqual(analysis.summary(step).changed, [B]);
  store.write(number, A, 11, 0); // a write after the step
  assert.deepEqual(analysis.summary({ ...step }).changed, [B], "a step asked of again, as a new object");
});

test("the walk gives each node of the chain its position, and 0 to any other", () => {
  const { store, analysis } = stepped([
    [made, D, 0],
    [link, D, B],
    [link, A, D],
    [released, C, 0],
  ]);
  const cases = [
    [
      "the chain now",
      store.view(),
      [A, D, B],
      [
        [A, 1],
        [D, 2],
        [B, 3],
        [C, 0],
        [H, 0],
        [E, 0],
        [0, 0],
      ],
    ],
    [
      "as it stood",
      store.view(STANDING.length),
      [A, B, C],
      [
        [A, 1],
        [B, 2],
        [C, 3],
        [D, 0],
      ],
    ],
    [
      "D linked, not yet in the chain",
      store.view(STANDING.length + 2),
      [A, B, C],
      [
        [D, 0],
        [B, 2],
      ],
    ],
    [
      "D in the chain",
      store.view(STANDING.length + 3),
      [A, D, B, C],
      [
        [D, 2],
        [C, 4],
      ],
    ],
  ];
  for (const [what, view, nodes, positions] of cases) {
    const walk = analysis.walk(view, H);
    assert.deepEqual(walk.nodes, nodes, what);
    for (const [node, position] of positions)
      assert.equal(walk.positionOf(node), position, `${what}: ${node}`);
  }
  const other = analysis.walk(store.view(), S);
  assert.deepEqual(other.nodes, [E], "from another head");
  assert.equal(other.positionOf(E), 1);
  assert.equal(other.positionOf(A), 0);
});

test("a walk of the nodes as they stand is walked again once a write is told", () => {
  const { store, analysis } = stepped([]);
  assert.deepEqual(analysis.walk(store.view(), H).nodes, [A, B, C]);
  store.write(link, B, 0, 0);
  assert.deepEqual(analysis.walk(store.view(), H).nodes, [A, B]);
  store.write(released, A, 0, 0);
  assert.deepEqual(analysis.walk(store.view(), H).nodes, []);
  assert.deepEqual(analysis.walk(store.view(), S).nodes, [E], "another head, the same writes");
});

test("a walk stops at a node released, and is bounded where links close a ring", () => {
  const { store, analysis } = stepped([[link, C, A]]);
  const walk = analysis.walk(store.view(), H);
  assert.equal(walk.nodes.length, store.room);
  assert.deepEqual(walk.nodes.slice(0, 4), [A, B, C, A]);
  store.write(released, B, 0, 0);
  assert.deepEqual(analysis.walk(store.view(), H).nodes, [A]);
});

test("the cursor once a step was over: the node with `after` nodes after it in the chain it left", () => {
  // The step adds D after C; a later write empties the list, which the
  // step's cursor does not see.
  const cases = [
    [0, D, "D"],
    [1, C, "C"],
    [3, A, "A"],
    [4, 0, "none: before the first node"],
    [9, 0, "none: before the first node"],
    [null, null, "not known"],
    [undefined, null, "not known"],
  ];
  for (const [after, expected, what] of cases) {
    const { store, analysis, step } = stepped(
      [
        [made, D, 0],
        [link, C, D],
      ],
      { after }
    );
    store.write(link, H, 0, 0);
    assert.equal(analysis.cursorAfter(step), expected, `${after} after the cursor: ${what}`);
  }
  const { analysis } = stepped([]);
  assert.equal(analysis.cursorAfter(null), null, "no step");
});

test("the cursor is worked out once a step, and from a walk given", () => {
  // The chain the step left is A, B, C: one after the cursor is B. The
  // walk given is another, so that what it gives shows.
  const { analysis, step } = stepped([], { after: 1 });
  const walked = { nodes: [E, D, C, A, B] };
  assert.equal(analysis.cursorAfter(step, walked), A, "the walk given");
  assert.equal(analysis.cursorAfter(step), A, "kept for the step");
  assert.equal(analysis.cursorAfter({ ...step }), B, "the same writes as another step, walked");
});

// A snapshot of the program's memory as readSnapshot gives it: the chain
// from head, each node [address, number, character, next].
function snapshotOf(head, nodes, count = nodes.length) {
  return {
    head,
    count,
    nodes: nodes.map(([address, number, character, next], i) => ({
      position: i + 1,
      address,
      number,
      character,
      next,
    })),
  };
}

const MATCHING = [
  [A, 5, 0x61, B],
  [B, 6, 0x62, C],
  [C, 7, 0, 0],
];

test("the store held against a snapshot: no fault where they agree, one for each way they differ", () => {
  const cases = [
    ["the same chain", snapshotOf(H, MATCHING), H, []],
    ["the same chain, the head not yet told", snapshotOf(H, MATCHING), 0, []],
    ["the first nodes of the chain taken", snapshotOf(H, MATCHING.slice(0, 2), 3), H, []],
    [
      "a number changed",
      snapshotOf(H, [MATCHING[0], [B, 60, 0x62, C], MATCHING[2]]),
      H,
      [`node 2 is ${B} holding 6, 98, next ${C}; the program's is ${B} holding 60, 98, next ${C}`],
    ],
    [
      "a character changed",
      snapshotOf(H, [[A, 5, 0x41, B], MATCHING[1], MATCHING[2]]),
      H,
      [`node 1 is ${A} holding 5, 97, next ${B}; the program's is ${A} holding 5, 65, next ${B}`],
    ],
    [
      "a node missing past those taken",
      snapshotOf(H, MATCHING.slice(0, 2), 4),
      H,
      ["the chain holds 3 nodes, the program's 4"],
    ],
    ["a moved head", snapshotOf(S, [[E, 8, 0, 0]]), H, [`the head moved from ${H} to ${S}`]],
  ];
  for (const [what, snapshot, head, faults] of cases) {
    const { analysis } = stepped([]);
    assert.deepEqual(analysis.check(snapshot, head), faults, what);
  }
});

test("a node missing among those taken is a fault of the count and of the first node that differs", () => {
  const cases = [
    [
      "the program lacks C",
      [],
      snapshotOf(H, [MATCHING[0], [B, 6, 0x62, 0]]),
      [
        "the chain holds 3 nodes, the program's 2",
        `node 2 is ${B} holding 6, 98, next ${C}; the program's is ${B} holding 6, 98, next 0`,
      ],
    ],
    [
      "the store lacks C",
      [[link, B, 0]],
      snapshotOf(H, MATCHING),
      [
        "the chain holds 2 nodes, the program's 3",
        `node 2 is ${B} holding 6, 98, next 0; the program's is ${B} holding 6, 98, next ${C}`,
      ],
    ],
  ];
  for (const [what, writes, snapshot, faults] of cases) {
    const { analysis } = stepped(writes);
    assert.deepEqual(analysis.check(snapshot, H), faults, what);
  }
});

test("a rover's walk is taken again while it stands where it stood; the check holds the walk of the nodes now against a snapshot", () => {
  const { store, analysis } = stepped([
    [link, B, 0],
    [made, D, 0],
    [link, B, D],
  ]);
  const rover = store.rover(STANDING.length);
  const first = analysis.walk(rover, H);
  assert.deepEqual(first.nodes, [A, B, C]);
  assert.equal(analysis.walk(rover, H), first, "standing where it stood: the same walk");
  rover.moveTo(STANDING.length + 1);
  const moved = analysis.walk(rover, H);
  assert.deepEqual(moved.nodes, [A, B], "moved on by a write: walked again");
  rover.moveTo(store.end);
  assert.deepEqual(analysis.walk(rover, H).nodes, [A, B, D]);

  // The check at a wait, on the walk of the nodes now.
  const snapshot = {
    count: 3,
    cursor: 3,
    head: H,
    second: 0,
    characters: false,
    nodes: [A, B, D].map((address, i) => ({
      position: i + 1,
      address,
      number: store.view().number(address),
      character: store.view().character(address),
      next: store.view().next(address),
    })),
  };
  assert.deepEqual(analysis.check(snapshot, H), []);
  assert.deepEqual(
    analysis.check({ ...snapshot, count: 4 }, H),
    ["the chain holds 3 nodes, the program's 4"],
    "a count that differs"
  );
});
