// The line steps of a command (lines.js) on their own, from a small table
// of the shape the build makes (two units: a list's add(), which stores a
// local and calls the node's set(), and a walk that loops) and line
// traces written as the module would make them: the lines, calls, frames,
// lists and node writes of each step; steps taken in any order equal to
// those taken in order; a by-value list found from the loads through it;
// and a trace that the table does not describe.
import assert from "node:assert/strict";
import { test } from "node:test";
import { EVENT } from "../../contract.js";
import { LineSteps, LineTable } from "../../lines.js";

const L = "list/List.cpp";
const N = "list/Node.cpp";
const FILES = [L, N];
const site = (kind, file, line, at, ...through) => [
  kind,
  kind === "load" || kind === "store" ? 4 : 0,
  FILES.indexOf(file),
  line,
  at,
  ...through,
];
const TABLE = {
  files: FILES,
  units: [
    {
      file: L,
      mark: 1,
      guards: [
        { function: "init", entry: true, sites: [] },
        { function: "mark", entry: true, sites: [] },
        {
          function: "_add",
          entry: true,
          sites: [site("enter", L, 10, 100), site("store", L, 10, 101), site("store", L, 10, 102)],
        },
        {
          function: "_add",
          entry: false,
          sites: [
            site("store", L, 11, 110), // node = value's node
            site("load", L, 12, 120), // this->count
            site("store", L, 12, 121),
            site("exit", L, 13, 130),
          ],
        },
        {
          function: "_walk",
          entry: true,
          sites: [site("enter", L, 20, 200), site("store", L, 20, 201), site("store", L, 21, 202)],
        },
        { function: "_walk", entry: false, sites: [site("load", L, 22, 220), site("store", L, 22, 221)] },
        { function: "_walk", entry: false, sites: [site("store", L, 22, 222)] },
        {
          function: "_walk",
          entry: false,
          sites: [site("load", L, 23, 230, "list", 4), site("exit", L, 24, 240)],
        },
        // add's other ways through: a block that reads a member, then one
        // that begins with a call (node = a call's result), and an entry
        // whose first statement is a call.
        { function: "_add", entry: false, sites: [site("load", L, 12, 125)] },
        { function: "_add", entry: false, sites: [site("store", L, 14, 140), site("exit", L, 15, 150)] },
        {
          function: "_add",
          entry: true,
          sites: [
            site("enter", L, 10, 100),
            site("store", L, 10, 101),
            site("store", L, 10, 102),
            site("store", L, 16, 160),
            site("exit", L, 17, 170),
          ],
        },
        // copy(): a list of its own in its frame, set after a long loop.
        {
          function: "_copy",
          entry: true,
          sites: [site("enter", L, 30, 300), site("store", L, 30, 301), site("store", L, 30, 302)],
        },
        { function: "_copy", entry: false, sites: [site("load", L, 31, 310)] },
        { function: "_copy", entry: false, sites: [site("store", L, 32, 320), site("exit", L, 33, 330)] },
      ],
    },
    {
      file: N,
      mark: 0,
      guards: [
        { function: "mark", entry: true, sites: [] },
        {
          function: "_set",
          entry: true,
          sites: [
            site("enter", N, 5, 10),
            site("store", N, 5, 11),
            site("store", N, 5, 12),
            site("load", N, 5, 13),
            site("store", N, 5, 14),
            site("exit", N, 5, 15),
          ],
        },
      ],
    },
  ],
  functions: {
    _add: {
      name: "List::add",
      file: L,
      line: 10,
      variables: [
        { name: "this", parameter: true, artificial: true, type: "pointer", to: "List", offset: 12 },
        { name: "value", parameter: true, artificial: false, type: "int", offset: 8 },
        { name: "node", parameter: false, artificial: false, type: "pointer", to: "Node", offset: 4 },
      ],
    },
    _walk: {
      name: "List::walk",
      file: L,
      line: 20,
      variables: [
        { name: "this", parameter: true, artificial: true, type: "pointer", to: "List", offset: 12 },
        { name: "list", parameter: true, artificial: false, type: "object", class: "List", local: 1 },
        { name: "last", parameter: false, artificial: false, type: "pointer", to: "Node", offset: 4 },
        { name: "i", parameter: false, artificial: false, type: "int", offset: 8, from: 202, to: 230 },
      ],
    },
    _copy: {
      name: "List::copy",
      file: L,
      line: 30,
      variables: [
        { name: "this", parameter: true, artificial: true, type: "pointer", to: "List", offset: 12 },
        { name: "times", parameter: true, artificial: false, type: "int", offset: 8 },
        { name: "clist", parameter: false, artificial: false, type: "object", class: "List", offset: 16 },
      ],
    },
    _set: {
      name: "Node::set",
      file: N,
      line: 5,
      variables: [
        { name: "this", parameter: true, artificial: true, type: "pointer", to: "Node", offset: 12 },
        { name: "value", parameter: true, artificial: false, type: "int", offset: 8 },
      ],
    },
  },
  classes: {
    List: {
      size: 8,
      members: [
        { name: "count", offset: 0, type: "int" },
        { name: "head", offset: 4, type: "pointer", to: "Node" },
      ],
    },
    Node: {
      size: 8,
      members: [
        { name: "number", offset: 0, type: "int" },
        { name: "next", offset: 4, type: "pointer", to: "Node" },
      ],
    },
  },
};
// Each block as the build writes it: [function, entry (1 or 0), sites].
for (const unit of TABLE.units)
  unit.guards = unit.guards.map(({ function: name, entry, sites }) => [name, entry ? 1 : 0, sites]);
// As the module numbered the guards: the node's unit first, the list's after.
const UNITS = [
  { file: `/tree/${N}`, guard: 1 },
  { file: `/tree/${L}`, guard: 4 },
];
const ADD = 5; // the guards of add, walk and set, as numbered so
const WALK = 7;
const SET = 2;

const LIST = 0x1000; // the working list, its head and a node
const HEAD = 0x2000;
const NODE = 0x2010;
const FRAME = 0x500;
const CALLEE = 0x400;

// A trace as the module makes it: each event [kind, above, address, value].
const trace = (...events) =>
  Uint32Array.from(
    events.flatMap(([kind, above, address, value]) => [EVENT[kind] | (above << 4), address, value])
  );
const object = (list, address, value) => ["object", list, address, value];
const guard = (number) => ["guard", number, 0, 0];
const enter = (base) => ["enter", 0, base, 0];
const exit = () => ["exit", 0, 0, 0];
const load = (address, value) => ["load", 4, address, value];
const store = (address, value) => ["store", 4, address, value];

// Memory as the command began: the nodes' fields, and nothing else.
const NODES = new Map([
  [HEAD, 0],
  [HEAD + 4, 0],
  [NODE, 0],
  [NODE + 4, 0],
]);
const memory = (address) => NODES.get(address) ?? null;
const table = () => new LineTable(structuredClone(TABLE), UNITS);

// A command on the working list (its count, and its head HEAD) calling a
// method of the list at guard: its entry, then this and the word at 8 stored.
const calling = (count, at, word) => [
  object(0, LIST, count),
  object(0, LIST + 4, HEAD),
  guard(at),
  enter(FRAME),
  store(FRAME + 12, LIST),
  store(FRAME + 8, word),
];

// add(7) on the working list: node = NODE, node->set(value), ++count.
const ADDING = trace(
  ...calling(0, ADD, 7),
  guard(ADD + 1),
  store(FRAME + 4, NODE),
  guard(SET),
  enter(CALLEE),
  store(CALLEE + 12, NODE),
  store(CALLEE + 8, 7),
  load(CALLEE + 8, 7),
  store(NODE, 7),
  exit(),
  load(LIST, 0),
  store(LIST, 1),
  exit()
);

test("each line run is a step, with its calls, its frames, the lists and what it wrote", () => {
  const steps = new LineSteps(table(), ADDING, memory, ["working"]);
  const all = Array.from({ length: steps.count }, (_, n) => steps.at(n));
  assert.deepEqual(
    all.map(({ file, line, calls }) => [
      file,
      line,
      calls.map((call) => `${call.name}:${call.line}`).join(" > "),
    ]),
    [
      [L, 10, "List::add:10"],
      [L, 11, "List::add:11"],
      [N, 5, "List::add:11 > Node::set:5"],
      [L, 12, "List::add:12"],
    ]
  );
  const working = (step) => step.lists.find((list) => list.name === "working")?.members;
  assert.deepEqual(working(all[0]), [
    { name: "count", type: "int", value: 0, address: LIST },
    { name: "head", type: "pointer", value: HEAD, address: LIST + 4 },
  ]);
  assert.deepEqual(working(all[3])?.[0], { name: "count", type: "int", value: 1, address: LIST });
  // The parameters and locals stored so far, this left out; the callee's own.
  assert.deepEqual(
    all.map((step) =>
      step.frames.map((frame) => [frame.name, ...frame.variables.map((v) => `${v.name}=${v.value}`)])
    ),
    [
      [["List::add", "value=7"]],
      [["List::add", "value=7", "node=8208"]],
      [
        ["List::add", "value=7", "node=8208"],
        ["Node::set", "value=7"],
      ],
      [["List::add", "value=7", "node=8208"]],
    ]
  );
  assert.deepEqual(all[2].writes, [{ node: NODE, field: "number", value: 7, before: 0 }]);
  assert.deepEqual(all[2].reads, []);
  assert.deepEqual(all[3].writes, [], "a list's member is not a node's field");
});

// walk(list) with a loop of many rounds: enough events for several of the
// checkpoints that stepping back starts from. Every hundredth round also
// sets last, which no other round reads or sets: stepping back to a round
// between must find it as the round before left it.
const ROUNDS = 700;
const round = (i) => [
  guard(WALK + 1),
  load(FRAME + 8, i),
  store(FRAME + 8, i + 1),
  ...(i % 100 === 50 ? [guard(WALK + 2), store(FRAME + 4, 0x4000 + i)] : []),
];
const WALKING = trace(
  ...calling(3, WALK, 0),
  ...Array.from({ length: ROUNDS }, (_, i) => round(i)).flat(),
  guard(WALK + 3),
  load(0x3004, HEAD),
  exit()
);

test("a step taken in any order is the step taken in order", () => {
  const inOrder = new LineSteps(table(), WALKING, memory);
  const expected = Array.from({ length: inOrder.count }, (_, n) => JSON.stringify(inOrder.at(n)));
  assert.equal(inOrder.count, 2 + ROUNDS + 1);
  const stepped = new LineSteps(table(), WALKING, memory);
  assert.equal(stepped.at(stepped.count - 1).frames[0].variables[0].value, 0x4000 + 650);
  for (const n of [2 + 120, 2 + 60, 2 + 49])
    assert.equal(JSON.stringify(stepped.at(n)), expected[n], `back to ${n}`);
  let seed = 7;
  for (let press = 0; press < 600; press += 1) {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    const n = press % 3 === 0 ? seed % stepped.count : Math.max(0, (seed % 5) - 2 + (press % stepped.count));
    assert.equal(JSON.stringify(stepped.at(n)), expected[n], `step ${n}`);
  }
  for (let n = stepped.count - 1; n >= 0; n -= 1) assert.equal(JSON.stringify(stepped.at(n)), expected[n]);
});

test("a local is shown in its block only, and a list passed by value once the code reaches it", () => {
  const steps = new LineSteps(table(), WALKING, memory);
  const names = (n) => steps.at(n).frames[0].variables.map((v) => `${v.name}=${v.value}`);
  assert.deepEqual(names(1), ["i=0"]);
  assert.deepEqual(names(2 + 41), ["i=42"]);
  assert.deepEqual(names(2 + 151), [`last=${0x4000 + 150}`, "i=152"]);
  const last = steps.at(steps.count - 1);
  assert.deepEqual(names(steps.count - 1), [`last=${0x4000 + 650}`], "i is out of its block at line 23");
  const copy = last.lists.find((list) => list.name === "list");
  assert.deepEqual(copy?.members, [
    { name: "count", type: "int", value: null, address: 0x3000 },
    { name: "head", type: "pointer", value: HEAD, address: 0x3004 },
  ]);
  assert.equal(steps.at(1).lists.length, 1, "before the loop the copy is not yet known");
});

// set(7) called on NODE, from add's frame, and back.
const setting = () => [
  guard(SET),
  enter(CALLEE),
  store(CALLEE + 12, NODE),
  store(CALLEE + 8, 7),
  load(CALLEE + 8, 7),
  store(NODE, 7),
  exit(),
];

test("while a callee runs, its caller is at the line of the call", () => {
  const cases = [
    [
      "a call after a line that loads",
      trace(...calling(0, ADD, 7), guard(ADD + 1), store(FRAME + 4, NODE), ...setting()),
      ["List::add:10", "List::add:11", "List::add:11 > Node::set:5"],
    ],
    [
      "a call that begins a block, after a block of another line",
      trace(
        ...calling(0, ADD, 7),
        guard(11),
        load(LIST, 0),
        guard(12),
        ...setting(),
        store(FRAME + 4, NODE),
        exit()
      ),
      ["List::add:10", "List::add:12", "List::add:14 > Node::set:5", "List::add:14"],
    ],
    [
      "a call before the first statement stores anything",
      trace(...calling(0, 13, 7), ...setting(), store(FRAME + 4, NODE), exit()),
      ["List::add:10", "List::add:16 > Node::set:5", "List::add:16"],
    ],
  ];
  for (const [what, events, expected] of cases) {
    const steps = new LineSteps(table(), events, memory, ["working"]);
    const calls = Array.from({ length: steps.count }, (_, n) =>
      steps
        .at(n)
        .calls.map((call) => `${call.name}:${call.line}`)
        .join(" > ")
    );
    assert.deepEqual(calls, expected, what);
  }
});

// copy() on the working list: many rounds of its loop (past several of
// the checkpoints that stepping back starts from), then its own list's
// head set.
const COPY = 14; // its guards: its entry, its loop, its end
const COPYING = trace(
  ...calling(2, COPY, 600),
  ...Array.from({ length: 600 }, () => [guard(COPY + 1), load(LIST, 2)]).flat(),
  guard(COPY + 2),
  store(FRAME + 16 + 4, HEAD),
  exit()
);

test("a list a frame holds shows once touched, however the steps are taken", () => {
  const inOrder = new LineSteps(table(), COPYING, memory, ["working"]);
  const expected = Array.from({ length: inOrder.count }, (_, n) => JSON.stringify(inOrder.at(n)));
  const last = inOrder.count - 1;
  const clist = (step) => step.lists.find((list) => list.name === "clist")?.members;
  assert.deepEqual(clist(JSON.parse(expected[last])), [
    { name: "count", type: "int", value: null, address: FRAME + 16 },
    { name: "head", type: "pointer", value: HEAD, address: FRAME + 20 },
  ]);
  assert.equal(clist(JSON.parse(expected[last - 1])), undefined, "not yet touched");
  // From the end straight to the last, back to the first, on again, and
  // between, each as it was in order.
  const jumping = new LineSteps(table(), COPYING, memory, ["working"]);
  for (const n of [last, 0, last, 300, last - 1, last])
    assert.equal(JSON.stringify(jumping.at(n)), expected[n], `step ${n}`);
});

test("a trace that its table does not describe, or guards not told, are errors", () => {
  const wrong = trace(guard(ADD), enter(FRAME), load(FRAME + 12, LIST));
  assert.throws(() => new LineSteps(table(), wrong, memory), /differ at event 2 in List::add/);
  assert.throws(() => new LineTable(structuredClone(TABLE), UNITS.slice(1)), /Node\.cpp/);
  assert.throws(() => new LineSteps(table(), trace(guard(99)), memory), /guard 99/);
});
