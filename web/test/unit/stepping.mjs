// Where each step control takes the picture (stepping.js): commands of
// several steps, one of none, and steps that write and steps that do not.
import assert from "node:assert/strict";
import { test } from "node:test";
import { MOVES, goes, moved, overLines } from "../../stepping.js";

// Three commands: of 3 steps (all writes), of none, and of 4 steps of
// which the 2nd and 4th write.
const COMMANDS = {
  length: 3,
  steps: (index) => [3, 0, 4][index],
  writes: (index, step) => index !== 2 || step % 2 === 0,
};
const at = (index, step) => ({ index, at: step });

test("each move from each place, and where it can go nowhere", () => {
  // Each case: the place, the move, where it goes.
  const cases = [
    [at(0, null), "next", at(1, null)], // into a command of no steps: its result
    [at(1, null), "next", at(2, 1)],
    [at(2, 3), "next", at(2, 4)],
    [at(2, 4), "next", at(2, null)],
    [at(2, null), "next", at(2, null)], // the newest result
    [at(0, 0), "previous", at(0, 0)], // the oldest start
    [at(0, null), "previous", at(0, 3)],
    [at(2, 0), "previous", at(1, null)],
    [at(2, 1), "previous", at(2, 0)],
    [at(1, null), "nextWrite", at(2, 2)], // past the step that does not write
    [at(2, 2), "nextWrite", at(2, 4)],
    [at(2, 4), "nextWrite", at(2, null)],
    [at(2, null), "previousWrite", at(2, 4)],
    [at(2, 4), "previousWrite", at(2, 2)],
    [at(2, 2), "previousWrite", at(2, 0)], // back to the command's start
    [at(2, 0), "previousWrite", at(1, null)],
    [at(0, 1), "previousWrite", at(0, 0)],
    [at(0, null), "first", at(0, 1)],
    [at(0, 2), "last", at(0, 3)],
    [at(0, null), "last", at(0, 3)],
    [at(1, null), "first", at(1, 0)], // a command of no steps: its start
    [at(1, null), "last", at(1, 0)],
    [at(2, 3), "earlier", at(1, null)],
    [at(0, 2), "earlier", at(0, 2)],
    [at(1, 0), "later", at(2, null)],
    [at(2, 1), "later", at(2, 1)],
    [at(2, 3), "oldest", at(0, null)],
    [at(0, 1), "newest", at(2, null)],
  ];
  for (const [place, move, expected] of cases) {
    const why = `${move} from ${place.index}:${place.at}`;
    assert.deepEqual(moved(place, move, COMMANDS), expected, why);
    const still = expected.index === place.index && expected.at === place.at;
    assert.equal(goes(place, move, COMMANDS), !still, `${why}: whether it goes`);
  }
});

test("to a step of the command, within its start and its last step", () => {
  const cases = [
    [at(2, null), 2, at(2, 2)],
    [at(2, 1), 0, at(2, 0)],
    [at(2, 1), 9, at(2, 4)],
    [at(2, 1), -1, at(2, 0)],
    [at(1, null), 3, at(1, 0)],
  ];
  for (const [place, to, expected] of cases)
    assert.deepEqual(moved(place, "to", COMMANDS, to), expected, `to ${to}`);
});

test("Next, from the oldest start, goes through every place of every command once, and Previous back", () => {
  const places = [at(0, 0)];
  for (let next = moved(places[0], "next", COMMANDS); goes(places.at(-1), "next", COMMANDS);) {
    places.push(next);
    next = moved(next, "next", COMMANDS);
  }
  assert.deepEqual(
    places.map(({ index, at: step }) => `${index}:${step}`),
    ["0:0", "0:1", "0:2", "0:3", "0:null", "1:null", "2:1", "2:2", "2:3", "2:4", "2:null"]
  );
  const back = [places.at(-1)];
  while (goes(back.at(-1), "previous", COMMANDS)) back.push(moved(back.at(-1), "previous", COMMANDS));
  // Back from a command's start goes to the result before it: a command of
  // no steps has its start and its result as one.
  assert.deepEqual(
    back.map(({ index, at: step }) => `${index}:${step}`),
    ["2:null", "2:4", "2:3", "2:2", "2:1", "2:0", "1:null", "1:0", "0:null", "0:3", "0:2", "0:1", "0:0"]
  );
  assert.ok(
    MOVES.every((move) => !goes(at(0, 0), move, { ...COMMANDS, length: 0 })),
    "no commands: nowhere"
  );
});

// Two commands stepped by their lines, and one between them by its writes
// (its lines not known): the first of 6 lines, of which the 3rd makes one
// write and the 5th two; then one of 2 writes; then one of 4 lines of
// which only the last writes. written: the writes made by the end of each
// line.
const lines = (written) => ({ count: written.length, written: (n) => written[n] });
const LINES = overLines(
  3,
  (index) => [lines([0, 0, 1, 1, 3, 3]), null, lines([0, 0, 0, 1])][index],
  (index) => [3, 2, 1][index]
);

test("over lines: each move from a known line lands on the line it should", () => {
  const cases = [
    [at(0, 2), "next", at(0, 3)],
    [at(0, 2), "previous", at(0, 1)],
    [at(0, 1), "nextWrite", at(0, 3)], // past the line that writes nothing
    [at(0, 3), "nextWrite", at(0, 5)], // to the line of two writes
    [at(0, 5), "nextWrite", at(0, null)], // none left: the result
    [at(0, 6), "previousWrite", at(0, 5)],
    [at(0, 4), "previousWrite", at(0, 3)],
    [at(0, 3), "previousWrite", at(0, 0)], // none before: the start
    [at(0, 4), "first", at(0, 1)],
    [at(0, 2), "last", at(0, 6)], // the last line, though it writes nothing
    [at(0, null), "next", at(1, 1)], // into the command stepped by its writes
    [at(1, 2), "next", at(1, null)],
    [at(1, null), "nextWrite", at(2, 4)], // over its lines to the one that writes
    [at(2, 0), "previous", at(1, null)],
    [at(2, null), "previous", at(2, 4)],
    [at(2, 3), "nextWrite", at(2, 4)],
    [at(2, 3), "earlier", at(1, null)],
  ];
  for (const [place, move, expected] of cases)
    assert.deepEqual(moved(place, move, LINES), expected, `${move} from ${place.index}:${place.at}`);
  assert.deepEqual(moved(at(0, 2), "to", LINES, 9), at(0, 6), "the slider, to the last line");
  // Where a command's lines are known but it ran none, it is stepped by
  // its writes.
  const none = overLines(
    1,
    () => lines([]),
    () => 2
  );
  assert.equal(none.steps(0), 2);
  assert.ok(none.writes(0, 1));
});

test("over lines: Next write goes through every line that writes, and no other", () => {
  const written = [];
  for (let place = at(0, 0); ;) {
    const next = moved(place, "nextWrite", LINES);
    if (next.index === place.index && next.at === place.at) break;
    written.push(`${next.index}:${next.at}`);
    place = next;
  }
  assert.deepEqual(written, ["0:3", "0:5", "0:null", "1:1", "1:2", "1:null", "2:4", "2:null"]);
});
