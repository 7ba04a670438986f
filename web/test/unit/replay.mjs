// The lines of a shared link or a file handed over one at a time
// (replay.js), with parts of the test's own: each line typed in order,
// only once the program waits for it, Next a line at a time and Run to
// end each as the program comes to wait, and the words and buttons saying
// how far it has gone.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Replay } from "../../replay.js";

// A button: its click listeners, and whether it is disabled.
class Button {
  disabled = false;
  #listeners = [];

  addEventListener(type, listener) {
    assert.equal(type, "click");
    this.#listeners.push(listener);
  }

  // A click, as a person's: a disabled button is not clicked.
  click() {
    if (!this.disabled) for (const listener of this.#listeners) listener();
  }
}

// A replay of lines, and a program that waits when told to: what is typed
// at the terminal's line editor, and the program's state.
function replaying(lines, from = "A shared session") {
  const parts = {
    holder: { hidden: true },
    words: { textContent: "" },
    next: new Button(),
    all: new Button(),
  };
  const program = { waiting: false, over: false, typed: [] };
  const replay = new Replay(parts, {
    type: (keys) => {
      program.typed.push(keys);
      program.waiting = false; // a line typed: the program goes on until it waits again
    },
    waiting: () => program.waiting,
    over: () => program.over,
  });
  const waits = () => {
    program.waiting = true;
    replay.waiting();
  };
  replay.start(lines, from);
  return { parts, program, replay, waits };
}

const LINES = ["e 5\n", "t\n", "q"];

test("Next hands one line at a time, each once the program waits, Enter as a carriage return", () => {
  const { parts, program, waits } = replaying(LINES);
  assert.equal(parts.holder.hidden, false);
  assert.equal(parts.words.textContent, "A shared session: 3 lines to run, one at a time.");
  assert.deepEqual([parts.next.disabled, parts.all.disabled], [true, false], "Next waits for the program");
  const told = [];
  waits();
  for (let i = 0; i < 4; i += 1) {
    assert.equal(parts.next.disabled, i >= 3, `Next after ${i} lines`);
    parts.next.click();
    told.push(parts.words.textContent);
    assert.equal(parts.next.disabled, true, "Next waits again");
    parts.next.click(); // before the program waits: nothing
    waits();
  }
  assert.deepEqual(
    program.typed,
    ["e 5\r", "t\r", "q"],
    "the last line, without a line end, is typed without Enter"
  );
  assert.deepEqual(told, [
    "Line 1 of 3 handed over.",
    "Line 2 of 3 handed over.",
    "Line 3 of 3 handed over: that was the last; type on.",
    "Line 3 of 3 handed over: that was the last; type on.",
  ]);
  assert.deepEqual([parts.next.disabled, parts.all.disabled], [true, true], "nothing is left");
});

test("Run to end hands each line left as the program comes to wait, in order", () => {
  const cases = [
    [
      "pressed while the program waits",
      (parts, waits) => {
        waits();
        parts.all.click();
      },
    ],
    [
      "pressed before the program waits",
      (parts, waits) => {
        parts.all.click();
        waits();
      },
    ],
    [
      "pressed after a line handed by Next",
      (parts, waits) => {
        waits();
        parts.next.click();
        parts.all.click();
        waits();
      },
    ],
  ];
  for (const [what, begin] of cases) {
    const { parts, program, waits } = replaying(LINES);
    begin(parts, waits);
    while (program.typed.length < LINES.length && !program.waiting) waits();
    assert.deepEqual(program.typed, ["e 5\r", "t\r", "q"], what);
    waits();
    assert.equal(program.typed.length, LINES.length, `${what}: no more once all are handed`);
    assert.equal(parts.words.textContent, "Line 3 of 3 handed over: that was the last; type on.", what);
  }
});

test("once the program has ended, nothing more is handed over", () => {
  const { parts, program, replay, waits } = replaying(LINES, "A file");
  assert.equal(parts.words.textContent, "A file: 3 lines to run, one at a time.");
  waits();
  parts.all.click();
  assert.deepEqual(program.typed, ["e 5\r"]);
  program.over = true;
  replay.ended();
  waits();
  parts.next.click();
  parts.all.click();
  assert.deepEqual(
    program.typed,
    ["e 5\r"],
    "neither Run to end nor Next hands a line to a program that is over"
  );
  assert.equal(parts.words.textContent, "Line 1 of 3 handed over.");
});

test("a single line is told as one", () => {
  const { parts, program, waits } = replaying(["p\n"]);
  assert.equal(parts.words.textContent, "A shared session: 1 line to run, one at a time.");
  waits();
  parts.next.click();
  assert.deepEqual(program.typed, ["p\r"]);
  assert.equal(parts.words.textContent, "Line 1 of 1 handed over: that was the last; type on.");
});
