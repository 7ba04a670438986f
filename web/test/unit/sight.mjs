// Where a view scrolls to keep what changed in sight (sight.js): moved as
// little as it takes, with a margin where there is room, all the changes
// where they fit together, else the first, and never before the start.
import assert from "node:assert/strict";
import { test } from "node:test";
import { scrolledTo } from "../../sight.js";

const view = { left: 0, top: 0, width: 300, height: 100 };
const box = (left, top, width = 56, height = 34) => ({ left, top, width, height });

const CASES = [
  ["no change: the view stays", { ...view, top: 40 }, [], { left: 0, top: 40 }],
  ["a change in sight: the view stays", view, [box(100, 30)], { left: 0, top: 0 }],
  ["a change below: just enough, and the margin", view, [box(100, 200)], { left: 0, top: 146 }],
  ["a change above: its top, less the margin", { ...view, top: 300 }, [box(100, 200)], { left: 0, top: 188 }],
  ["a change to the right", view, [box(400, 30)], { left: 168, top: 0 }],
  ["a change at the start: never before it", { ...view, top: 50 }, [box(0, 4)], { left: 0, top: 0 }],
  ["two that fit together: both", view, [box(40, 200), box(200, 240)], { left: 0, top: 186 }],
  ["two that do not: the first", view, [box(40, 500), box(40, 100)], { left: 0, top: 446 }],
  ["taller than the view: its top, exactly", view, [box(40, 200, 56, 150)], { left: 0, top: 200 }],
  [
    "a view with little room to spare: the margin shrinks",
    { ...view, height: 40 },
    [box(0, 200)],
    { left: 0, top: 197 },
  ],
];

for (const [what, given, boxes, expected] of CASES) {
  test(what, () => assert.deepEqual(scrolledTo(given, boxes), expected));
}
