// The node store (store.js) on its own: the nodes as they stood after any
// write, through a View moved back and forth, with nodes made again where
// released ones stood; the log's drop of old writes; and the chain of
// nodes from a head.
import assert from "node:assert/strict";
import { test } from "node:test";
import { WRITE } from "../../memory.js";
import { Store, chain } from "../../store.js";

const H = 0x1000; // a sentinel
const A = 0x1010;
const B = 0x1018;
const C = 0x1020;
const D = 0x1028; // never made
const NAMES = new Map([
  [H, "H"],
  [A, "A"],
  [B, "B"],
  [C, "C"],
  [D, "D"],
]);
const HIGH = 0x80000008; // an address past 2^31: the trace gives it as a negative int32
const { made, number, character, link, released } = WRITE;

// A session's writes: each [kind, node, value]. B and A are released and
// made again at the same address, so that undoing that make must bring
// back the fields the released node held; links to an address past 2^31
// are set and replaced.
const WRITES = [
  [made, H, 0],
  [made, A, 0],
  [number, A, 5],
  [character, A, 0x41],
  [link, H, A],
  [made, B, 0],
  [number, B, -7],
  [link, A, B],
  [link, B, HIGH | 0],
  [number, A, 6],
  [link, A, 0],
  [released, B, 0], // 11: B's fields stay, marked dead
  [made, B, 0], // 12: a node where B stood
  [number, B, 9],
  [link, A, B],
  [character, A, 0xe9],
  [released, A, 0],
  [link, H, B],
  [made, A, 0], // 18: a node where A stood
  [number, A, 1],
  [link, A, HIGH | 0],
  [link, A, 0], // undone, A links past 2^31 again
];

// The nodes after each count of writes, from a plain model of what each
// write does: states[k] holds every node's fields after the first k.
function statesOf(writes) {
  const empty = { number: 0, character: 0, next: 0, live: false };
  let now = new Map([...NAMES.keys()].map((address) => [address, empty]));
  const states = [now];
  for (const [kind, node, value] of writes) {
    const fields = { ...now.get(node) };
    if (kind === made) Object.assign(fields, { number: 0, character: 0, next: 0, live: true });
    else if (kind === number) fields.number = value;
    else if (kind === character) fields.character = value & 0xff;
    else if (kind === link) fields.next = value >>> 0;
    else if (kind === released) fields.live = false;
    now = new Map(now).set(node, fields);
    states.push(now);
  }
  return states;
}

// What each write replaced, from the model: the field's value before it
// (a link's as an int32), and 0 for a make or a release.
function beforesOf(writes, states) {
  return writes.map(([kind, node], n) => {
    const fields = states[n].get(node);
    if (kind === number) return fields.number;
    if (kind === character) return fields.character;
    if (kind === link) return fields.next | 0;
    return 0;
  });
}

function storeOf(writes, site = (n) => 100 + n) {
  const store = new Store();
  writes.forEach(([kind, node, value], n) => store.write(kind, node, value, site(n)));
  return store;
}

// The view's nodes against the model's after k writes, read both ways a
// view is read: whole, and a field at a time.
function assertStands(view, states, k, why = "") {
  assert.equal(view.at, k, why);
  for (const [address, expected] of states[k]) {
    const where = `${why} after ${k} writes, node ${NAMES.get(address)}`;
    assert.deepEqual(view.fields(address), expected, where);
    const read = {
      number: view.number(address),
      character: view.character(address),
      next: view.next(address),
      live: view.live(address),
    };
    assert.deepEqual(read, expected, `${where}, a field at a time`);
  }
}

test("a view made at any write shows the nodes as they stood after it", () => {
  const store = storeOf(WRITES);
  const states = statesOf(WRITES);
  assert.equal(store.end, WRITES.length);
  for (let k = 0; k <= WRITES.length; k += 1) assertStands(store.view(k), states, k);
  assertStands(store.view(), states, WRITES.length, "the default view");
  assertStands(store.view(WRITES.length + 5), states, WRITES.length, "a view past the end");
});

test("one view moved back and forth to any write, the first and the end among them", () => {
  const store = storeOf(WRITES);
  const states = statesOf(WRITES);
  const end = WRITES.length;
  const view = store.view();
  // Each stop undoes or redoes across a make where a released node stood
  // (12 and 18), a release, and links to an address past 2^31.
  for (const to of [0, end, 1, 12, 11, 13, 12, 19, 18, 5, end, 8, 9, 0, 17, 19, 11, 12, end]) {
    view.moveTo(to);
    assertStands(view, states, to, `moved to ${to}:`);
  }
});

test("undoing a make where a released node stood brings its old fields back", () => {
  const store = storeOf(WRITES);
  // B was released after write 11 holding -7 and a link past 2^31; A after
  // write 16 holding 6, 0xe9 and a link to the B made at 12.
  const cases = [
    [12, B, { number: -7, character: 0, next: HIGH, live: false }],
    [13, B, { number: 0, character: 0, next: 0, live: true }],
    [18, A, { number: 6, character: 0xe9, next: B, live: false }],
    [19, A, { number: 0, character: 0, next: 0, live: true }],
  ];
  for (const [at, node, expected] of cases) {
    assert.deepEqual(store.view(at).fields(node), expected, `node ${NAMES.get(node)} after ${at} writes`);
  }
});

test("each write keeps its kind, node, value, site and what it replaced", () => {
  const store = storeOf(WRITES);
  const befores = beforesOf(WRITES, statesOf(WRITES));
  WRITES.forEach(([kind, node, value], n) => {
    assert.deepEqual(
      store.writeAt(n),
      { kind, node, value, before: befores[n], site: 100 + n },
      `write ${n}`
    );
    assert.equal(store.kindOf(n), kind, `the kind of write ${n}`);
    assert.equal(store.nodeOf(n), node, `the node of write ${n}`);
  });
  assert.equal(store.writeAt(9).before, 5, "A's number before it became 6");
  assert.equal(store.writeAt(10).before, B, "A's link before it was cleared");
});

test("a release of what is not a live node is no write", () => {
  const cases = [
    ["a block never made a node", [[released, D, 0]], 0],
    [
      "a node released twice",
      [
        [made, A, 0],
        [released, A, 0],
        [released, A, 0],
      ],
      2,
    ],
    [
      "a node made again after its release",
      [
        [made, A, 0],
        [released, A, 0],
        [made, A, 0],
        [released, A, 0],
      ],
      4,
    ],
  ];
  for (const [what, writes, end] of cases) {
    const store = storeOf(writes);
    assert.equal(store.end, end, what);
    assert.equal(store.view().live(A), false, what);
  }
});

test("a view made before a write is no longer fresh after it", () => {
  const store = storeOf(WRITES.slice(0, 5));
  const view = store.view(2);
  assert.equal(view.fresh, true);
  view.moveTo(5);
  assert.equal(view.fresh, true, "moving a view is no write");
  store.write(number, A, 8, 0);
  assert.equal(view.fresh, false);
  assert.equal(store.view().fresh, true);
});

test("dropping the oldest writes keeps every view from the first kept on", () => {
  const end = WRITES.length;
  const states = statesOf(WRITES);
  const befores = beforesOf(WRITES, states);
  for (const first of [1, 5, 11, 12, 13, 18, 19, end]) {
    const store = storeOf(WRITES);
    store.drop(first);
    store.drop(first - 1); // below the first kept: nothing more goes
    assert.equal(store.first, first, `dropped below ${first}`);
    assert.equal(store.end, end, `dropped below ${first}`);
    assertStands(store.view(0), states, first, `dropped below ${first}, a view asked for at 0:`);
    const view = store.view(first);
    for (const to of [end, first, Math.min(first + 7, end), first, end]) {
      view.moveTo(to);
      assertStands(view, states, to, `dropped below ${first}, moved to ${to}:`);
    }
    for (let n = first; n < end; n += 1) {
      assert.deepEqual(
        store.writeAt(n),
        { kind: WRITES[n][0], node: WRITES[n][1], value: WRITES[n][2], before: befores[n], site: 100 + n },
        `dropped below ${first}, write ${n}`
      );
    }
  }
});

test("writes told after a drop are kept with those before them", () => {
  const more = [
    [number, B, 40],
    [link, B, A],
    [released, B, 0],
    [made, B, 0],
    [character, B, 0x7a],
  ];
  const all = [...WRITES, ...more];
  const states = statesOf(all);
  const store = storeOf(WRITES);
  store.drop(12);
  more.forEach(([kind, node, value], i) => store.write(kind, node, value, 100 + WRITES.length + i));
  const view = store.view(12);
  for (const to of [all.length, 12, 18, WRITES.length + 3, WRITES.length + 2, all.length, 13]) {
    view.moveTo(to);
    assertStands(view, states, to, `moved to ${to}:`);
  }
});

test("a long log, dropped and written on, still undoes each write", () => {
  const store = new Store();
  store.write(made, A, 0, 0);
  for (let n = 1; n < 3000; n += 1) store.write(number, A, n * 3, 0);
  store.drop(1800);
  for (let n = 3000; n < 4500; n += 1) store.write(number, A, n * 3, 0);
  const view = store.view(1800);
  for (const at of [1800, 4500, 2999, 3000, 3001, 1801, 4499]) {
    view.moveTo(at);
    assert.equal(view.number(A), (at - 1) * 3, `after ${at} writes`);
  }
});

test("a rover moved back and forth stands as the nodes stood, across drops and a ring that grew", () => {
  const states = statesOf(WRITES);
  const end = WRITES.length;
  const stops = [0, end, 1, 12, 11, 13, 12, 19, 18, 5, end, 8, 9, 0, 17, 19, 11, 12, end];
  const store = storeOf(WRITES);
  const rover = store.rover(3);
  assertStands(rover, states, 3, "made at 3:");
  for (const to of stops) assertStands(rover.moveTo(to), states, to, `moved to ${to}:`);
  // Dropped below where it stands, it is moved from the nodes now.
  rover.moveTo(4);
  store.drop(12);
  for (const to of [13, 12, end, 0, 15]) {
    const k = Math.max(12, to);
    assertStands(rover.moveTo(to), states, k, `dropped below 12, moved to ${to}:`);
  }

  // A long log that fills its ring many times over, dropped and written
  // on: a rover stepping one write at a time, and leaping.
  const long = new Store();
  long.write(made, A, 0, 0);
  for (let n = 1; n < 5000; n += 1) long.write(number, A, n * 3, 0);
  const stepping = long.rover(1);
  long.drop(1800);
  for (let n = 5000; n < 13000; n += 1) long.write(number, A, n * 3, 0); // the ring grows once more
  for (const at of [1800, 1801, 1802, 12999, 13000, 4000, 4001, 3999, 1800, 13000]) {
    assert.equal(stepping.moveTo(at).number(A), (at - 1) * 3, `after ${at} writes`);
    const kept = Math.max(at - 1, 1800);
    assert.equal(long.writeAt(kept).value, kept * 3, `write ${kept} kept in the ring`);
  }
});

// A store whose chain from H is the nodes given, in order, each linked to
// the next, the last to `last`; and then the writes `then`.
function chained(nodes, { last = 0, then = [] } = {}) {
  const writes = [[made, H, 0], ...nodes.map((node) => [made, node, 0])];
  [H, ...nodes].forEach((node, i) => writes.push([link, node, i < nodes.length ? nodes[i] : last]));
  return storeOf([...writes, ...then]);
}

// The chain from head, from a view at the end, both as the view's arrays
// give it and through its overlay (a view moved back to the first write
// and on again to the end).
function bothWays(store, head, most) {
  const arrays = store.view();
  const moved = store.view(0);
  moved.moveTo(store.end);
  assert.ok(arrays.arrays, "a view at the end reads the arrays");
  assert.equal(moved.arrays, null, "a view moved back and on reads its overlay");
  return [
    ["arrays", arrays],
    ["overlay", moved],
  ].map(([how, view]) => {
    const told = [];
    const nodes = chain(view, head, most, (node, at) => told.push([node, at]));
    assert.deepEqual(
      told,
      nodes.map((node, i) => [node, i + 1]),
      `${how}: each node is told with its position`
    );
    return [how, nodes];
  });
}

test("the chain from a head, in order, up to the first node that is not live", () => {
  const cases = [
    ["three nodes", chained([A, B, C]), [A, B, C]],
    ["no node", chained([]), []],
    ["the last node released", chained([A, B, C], { then: [[released, C, 0]] }), [A, B]],
    ["a node in the middle released", chained([A, B, C], { then: [[released, B, 0]] }), [A]],
    ["a link to a block never made a node", chained([A, B], { last: D }), [A, B]],
    [
      "a node made again where a released one stood, linked again",
      chained([A, B], {
        then: [
          [released, B, 0],
          [made, B, 0],
          [number, B, 4],
          [link, A, B],
        ],
      }),
      [A, B],
    ],
    [
      "a node made again where a released one stood, its link not yet set",
      chained([A, B, C], {
        then: [
          [released, B, 0],
          [made, B, 0],
        ],
      }),
      [A, B],
    ],
  ];
  for (const [what, store, expected] of cases) {
    for (const [how, nodes] of bothWays(store, H)) assert.deepEqual(nodes, expected, `${what}, ${how}`);
  }
});

test("a chain is bounded: by how many are asked for, and by the room for nodes where links close a ring", () => {
  const ring = chained([A, B, C], { last: A });
  assert.ok(ring.room >= 1024);
  for (const [how, nodes] of bothWays(ring, H)) {
    assert.equal(nodes.length, ring.room, `a ring, ${how}`);
    assert.deepEqual(nodes.slice(0, 7), [A, B, C, A, B, C, A], `a ring, ${how}`);
  }
  for (const [how, nodes] of bothWays(ring, H, 5))
    assert.deepEqual(nodes, [A, B, C, A, B], `five of a ring, ${how}`);
  for (const [how, nodes] of bothWays(chained([A, B, C]), H, 2))
    assert.deepEqual(nodes, [A, B], `two of three, ${how}`);
  for (const [how, nodes] of bothWays(chained([A, B, C]), H, 3))
    assert.deepEqual(nodes, [A, B, C], `three of three, ${how}`);
});

test("the chain as a view in the past holds it", () => {
  const store = chained([A, B, C], {
    then: [
      [released, B, 0],
      [link, A, C],
      [link, C, A],
    ],
  });
  const cases = [
    [store.end - 3, [A, B, C]], // before the release
    [store.end - 2, [A]], // B released, A still linked to it
    [store.end - 1, [A, C]],
  ];
  for (const [at, expected] of cases)
    assert.deepEqual(chain(store.view(at), H), expected, `after ${at} writes`);
  assert.equal(chain(store.view(), H).length, store.room, "A and C closing a ring");
});
