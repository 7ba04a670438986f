// Which steps of a command a handout pictures (handout.js): its lines
// where it ran any of the list's code, else its writes; the list before
// the first always; and no more pictures than the most, the rest counted.
import assert from "node:assert/strict";
import { test } from "node:test";
import { printed } from "../../handout.js";

test("a handout pictures the list before a command and each of its lines, else its writes", () => {
  // Each case: the command's lines and writes, the most pictures, the steps
  // pictured, and how many are left out.
  const cases = [
    [{ lines: 3, writes: 1 }, 200, [0, 1, 2, 3], 0],
    [{ lines: 0, writes: 2 }, 200, [0, 1, 2], 0], // no lines: its writes
    [{ lines: 0, writes: 0 }, 200, [0], 0], // neither: the list as it is
    [{ lines: 1, writes: 0 }, 200, [0, 1], 0],
    [{ lines: 199, writes: 5 }, 200, Array.from({ length: 200 }, (_, n) => n), 0],
    [{ lines: 200, writes: 5 }, 200, Array.from({ length: 200 }, (_, n) => n), 1],
    [{ lines: 1000, writes: 5 }, 200, Array.from({ length: 200 }, (_, n) => n), 801],
    [{ lines: 0, writes: 250 }, 200, Array.from({ length: 200 }, (_, n) => n), 51],
    [{ lines: 5, writes: 3 }, 3, [0, 1, 2], 3],
    [{ lines: 5, writes: 3 }, 1, [0], 5],
  ];
  for (const [command, most, steps, left] of cases)
    assert.deepEqual(printed(command, most), { steps, left }, JSON.stringify([command, most]));
});
