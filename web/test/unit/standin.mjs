// The terminal's stand-in (standin.js): what it shows of what is written
// to the terminal, and what it hands over of what was typed in its box.
import assert from "node:assert/strict";
import { test } from "node:test";
import { keysOf, shownAfter } from "../../standin.js";

test("the stand-in shows the terminal's text as plain text", () => {
  const cases = [
    ["", "menu\r\n cmd> ", "menu\n cmd> "],
    ["a\n", "b\nc", "a\nb\nc"],
    ["", "a\r\r\nb", "a\nb"],
    ["", "\x1b[96mtyped\x1b[39m\r\n", "typed\n"],
    ["", "\x1b[3;5H\x1b[Jx", "x"],
    ["", "\x1b]0;title\x07text", "text"],
    ["one\ntwo", "\rTWO", "one\nTWO"], // back to the start of its line
    ["", "a\tb\x07\x00c", "a\tbc"],
    ["é ", "ü", "é ü"],
  ];
  for (const [before, written, expected] of cases) {
    assert.equal(shownAfter(before, written), expected, JSON.stringify([before, written]));
  }
});

test("what was typed in the box is handed over as keys, each line end as Enter", () => {
  const cases = [
    ["", ""],
    ["e 5", "e 5"],
    ["e 5\nt\n", "e 5\rt\r"],
    ["e 5\r\nt\rs 1", "e 5\rt\rs 1"],
    ["\n\n", "\r\r"],
  ];
  for (const [typed, keys] of cases) assert.equal(keysOf(typed), keys, JSON.stringify(typed));
});
