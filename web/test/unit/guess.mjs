// The words of a guess (guess.js) on their own, without a page: what a
// guess typed names, and what is said of it and of a guess skipped.
import assert from "node:assert/strict";
import { test } from "node:test";
import { readGuess, skipped, verdict } from "../../guess.js";

test("a guess typed names the nodes, first to last", () => {
  const n = (number, character = 0) => ({ number, character });
  const cases = [
    // text, whether the nodes hold characters, the nodes named
    ["10 20", false, [n(10), n(20)]],
    ["10, 20;30", false, [n(10), n(20), n(30)]],
    ["  -5 +7  ", false, [n(-5), n(7)]],
    ["", false, []],
    ["1 x 3", false, [n(1), { word: "x" }, n(3)]],
    ["1.5 2e3 NaN", false, [{ word: "1.5" }, { word: "2e3" }, { word: "NaN" }]],
    ["0 'A'", false, [n(0), { word: "'A'" }]], // linkedlist's nodes hold no characters
    ["0 'A' 0 '1' 5", true, [n(0, 65), n(0, 49), n(5)]],
    ["0'A' 5", true, [n(0, 65), n(5)]],
    ['0 ‘A’ 0 “B” 0 "C"', true, [n(0, 65), n(0, 66), n(0, 67)]],
    ["0 '\\0' 0 '\\x07' 0 ''", true, [n(0), n(0, 7), n(0)]],
    ["0 ',' 0 ' ' 0 '\\'", true, [n(0, 44), n(0, 32), n(0, 92)]],
    ["'A' 0", true, [{ word: "'A'" }, n(0)]], // a character with no number before it
    ["0 'A' 'B'", true, [n(0, 65), { word: "'B'" }]], // a node holds one character
    ["0 A", true, [n(0), { word: "A" }]],
    ["0 'AB'", true, [n(0), { word: "'AB'" }]],
  ];
  for (const [text, characters, expected] of cases) {
    assert.deepEqual(readGuess(text, characters), expected, JSON.stringify(text));
  }
});

test("the values and the cursor are judged each on its own, in plain words", () => {
  const list = (values, cursor, characterValues = null) => ({
    values,
    count: values.length,
    cursor,
    characterValues,
  });
  const cases = [
    // the list, the guess typed, the cursor guessed (null: none; undefined: not asked), what is said
    [list([10, 20], 2), "10 20", 2, "The values are right: 10, 20. The cursor is right: it is on node 2."],
    [
      list([10, 20], 2),
      "10 20",
      1,
      "The values are right: 10, 20. The cursor is wrong: it is on node 2, not node 1.",
    ],
    [
      list([1, 2], 2),
      "2 1",
      1,
      "The values are wrong: the list holds 1, 2. Node 1 holds 1, not 2; node 2 holds 2, not 1. " +
        "The cursor is wrong: it is on node 2, not node 1.",
    ],
    [
      list([1, 2], 2),
      "1",
      2,
      "The values are wrong: the list holds 1, 2. You wrote 1 value for its 2 nodes; " +
        "node 2 holds 2, which you left out. The cursor is right: it is on node 2.",
    ],
    [
      list([1], 1),
      "1 2",
      1,
      "The values are wrong: the list holds 1. You wrote 2 values for its 1 node; there is no node 2. " +
        "The cursor is right: it is on node 1.",
    ],
    [list([], 0), "", 0, "The values are right: the list is empty. The cursor is right: it is on no node."],
    [
      list([], 0),
      "5",
      1,
      "The values are wrong: the list is empty. You wrote 1 value for its 0 nodes; there is no node 1. " +
        "The cursor is wrong: it is on no node, not node 1.",
    ],
    [
      list([10, 20], 1),
      "10 x",
      null,
      "The values are wrong: the list holds 10, 20. Node 2 holds 20; “x” is not a number. " +
        "You did not guess the cursor: it is on node 1.",
    ],
    [
      list([1, 2, 3, 4, 5, 6, 7, 8], 8),
      "8 7 6 5 4 3 2 1",
      8,
      "The values are wrong: the list holds 1, 2, 3, 4, 5, 6, 7, 8. " +
        "Node 1 holds 1, not 8; node 2 holds 2, not 7; node 3 holds 3, not 6; node 4 holds 4, not 5; node 5 holds 5, not 4; " +
        "and 3 more. The cursor is right: it is on node 8.",
    ],
    [
      list(
        Array.from({ length: 25 }, (_, i) => i + 1),
        25
      ),
      Array.from({ length: 25 }, (_, i) => i + 1).join(" "),
      25,
      "The values are right: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, … (25 values). " +
        "The cursor is right: it is on node 25.",
    ],
    // jobentry: each node's number and character; no cursor asked.
    [
      list([0, 0, 5], null, [65, 65, 0]),
      "0 'A' 0 'A' 5",
      undefined,
      "The values are right: 0 'A', 0 'A', 5.",
    ],
    [
      list([0, 0, 5], null, [65, 49, 0]),
      "0 0 5",
      undefined,
      "The values are wrong: the list holds 0 'A', 0 '1', 5. " +
        "Node 1 holds 0 'A', not 0; node 2 holds 0 '1', not 0.",
    ],
    [
      list([0, 0, 5], null, [65, 65, 0]),
      "0 A 0 'A' 5",
      undefined,
      "The values are wrong: the list holds 0 'A', 0 'A', 5. " +
        "You wrote 4 values for its 3 nodes; node 1 holds 0 'A', not 0; node 2 holds 0 'A'; “A” is not a number; " +
        "node 3 holds 5, not 0 'A'; there is no node 4. A character goes in quotes, as 'A'.",
    ],
    [list([0], null, [7]), "0 '\\x07'", undefined, "The values are right: 0 '\\x07'."],
  ];
  for (const [asked, typed, cursor, expected] of cases) {
    const said = verdict(asked, readGuess(typed, asked.characterValues !== null), cursor);
    assert.equal(said, expected, `${JSON.stringify(asked)}, guessed ${JSON.stringify(typed)} and ${cursor}`);
    assert.doesNotMatch(said.replaceAll("“NaN”", ""), /NaN|undefined/);
  }
});

test("a guess skipped is said so, with why", () => {
  const asked = (label, values, characterValues = null) => ({
    step: { label },
    values,
    count: values.length,
    characterValues,
  });
  const cases = [
    [asked("e 30", [10, 20, 30]), null, "Skipped the guess for e 30: the list holds 10, 20, 30."],
    [asked("d 5", []), null, "Skipped the guess for d 5: the list is empty."],
    [
      asked("e 20", [10, 20]),
      asked("e 30", [10, 20, 30]),
      "Skipped the guess for e 20: e 30 changed the list before it was answered.",
    ],
    [
      asked("e Ann A1 5", [0, 0, 5], [65, 65, 0]),
      null,
      "Skipped the guess for e Ann A1 5: the list holds 0 'A', 0 'A', 5.",
    ],
  ];
  for (const [guessed, next, expected] of cases) assert.equal(skipped(guessed, next), expected);
});
