// Which half of the work a person is at (working.js): the keyboard's
// focus moves there at once, a pointer's press waits for its click (a
// tap's focus comes after the finger lifts, before the click), and what
// happens outside both halves changes nothing.
import assert from "node:assert/strict";
import { test } from "node:test";
import { next } from "../../working.js";

const start = { at: "terminal", pressing: false };
const run = (happenings) => happenings.reduce(next, start).at;

const CASES = [
  ["the keyboard's focus on the picture", [{ kind: "focus", half: "picture" }], "picture"],
  [
    "back to the terminal",
    [
      { kind: "focus", half: "picture" },
      { kind: "focus", half: "terminal" },
    ],
    "terminal",
  ],
  ["a press: the focus it gives waits", [{ kind: "press" }, { kind: "focus", half: "picture" }], "terminal"],
  [
    "a press: its click moves",
    [{ kind: "press" }, { kind: "focus", half: "picture" }, { kind: "click", half: "picture" }],
    "picture",
  ],
  [
    "focus outside both halves",
    [
      { kind: "focus", half: "picture" },
      { kind: "focus", half: null },
    ],
    "picture",
  ],
  [
    "a click outside both halves",
    [
      { kind: "focus", half: "picture" },
      { kind: "click", half: null },
    ],
    "picture",
  ],
  [
    "after the click, the keyboard again",
    [{ kind: "press" }, { kind: "click", half: "terminal" }, { kind: "focus", half: "picture" }],
    "picture",
  ],
  [
    "after a click outside both halves, the keyboard again",
    [{ kind: "press" }, { kind: "click", half: null }, { kind: "focus", half: "picture" }],
    "picture",
  ],
  [
    "a press cancelled, or a key pressed: the keyboard again",
    [{ kind: "press" }, { kind: "cancel" }, { kind: "focus", half: "picture" }],
    "picture",
  ],
];

for (const [what, happenings, expected] of CASES) {
  test(what, () => assert.equal(run(happenings), expected));
}
