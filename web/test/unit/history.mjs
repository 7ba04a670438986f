// The writes grouped by command (history.js), as the trace tells them:
// the program's start, a step a command, the command in progress, the end,
// and the oldest steps let go past what is kept.
import assert from "node:assert/strict";
import { test } from "node:test";
import { History, KEPT } from "../../history.js";
import { WRITE } from "../../memory.js";

const H = 0x3000;
const S = 0x3008;
const A = 0x3010;

// A history of a session whose input is the text given: a command's label
// is what was typed for it, without its line end.
function historyOf(input) {
  return new History((from, to) => input.slice(from, to).replace(/\n$/, ""));
}

const fields = ({ number, label, start, from, to, after, head, second }) => ({
  number,
  label,
  start,
  from,
  to,
  after,
  head,
  second,
});

test("a step a command, after the program's start, each with its writes, heads and the nodes after the cursor", () => {
  const input = "e 5\nt\n";
  const history = historyOf(input);
  history.write(WRITE.made, H, 0, 0);
  history.command(0, 0, H, 0); // the program reads its first command
  history.write(WRITE.made, A, 0, 1);
  history.write(WRITE.number, A, 5, 1);
  history.write(WRITE.link, H, A, 1);
  history.command(4, 0, H, 0);
  history.command(6, 0, H, S); // t writes nothing
  history.finish(6);
  assert.deepEqual(history.steps.map(fields), [
    { number: 1, label: "the program starts", start: true, from: 0, to: 1, after: 0, head: H, second: 0 },
    { number: 2, label: "e 5", start: false, from: 1, to: 4, after: 0, head: H, second: 0 },
    { number: 3, label: "t", start: false, from: 4, to: 4, after: 0, head: H, second: S },
  ]);
  assert.equal(history.ended, true);
  assert.equal(history.traced, true);
  assert.equal(history.store.view(history.steps[1].to).number(A), 5);
});

test("the command in progress, while the program waits in the middle of it", () => {
  const input = "e\n5\n";
  const history = historyOf(input);
  history.write(WRITE.made, H, 0, 0);
  history.command(0, 0, H, 0);
  assert.equal(history.inProgress(2, 0), null, "nothing written yet");
  assert.equal(history.writing, false);
  history.write(WRITE.made, A, 0, 1);
  assert.equal(history.writing, true);
  const open = history.inProgress(2, 0);
  assert.deepEqual(
    { ...fields(open), unfinished: open.unfinished },
    { number: 2, label: "e …", start: false, from: 1, to: 2, after: 0, head: H, second: 0, unfinished: true }
  );
  history.write(WRITE.number, A, 5, 1);
  history.command(4, 1, H, 0);
  assert.deepEqual(
    history.steps.map(({ label, from, to, after }) => [label, from, to, after]),
    [
      ["the program starts", 0, 1, 0],
      ["e\n5", 1, 3, 1],
    ]
  );
  assert.equal(history.inProgress(4, 1), null, "the command is over: its step takes its place");
});

test("the end of the input closes the command in progress, unless nothing was typed or written for it", () => {
  const cases = [
    [
      "a command cut short by the end",
      "e 5",
      (history) => history.write(WRITE.made, A, 0, 1),
      [
        ["the program starts", 0, 1],
        ["e 5", 1, 2],
      ],
    ],
    ["the end before a command", "", () => {}, [["the program starts", 0, 1]]],
    [
      "a command typed that wrote nothing",
      "t",
      () => {},
      [
        ["the program starts", 0, 1],
        ["t", 1, 1],
      ],
    ],
  ];
  for (const [what, input, then, expected] of cases) {
    const history = historyOf(input);
    history.write(WRITE.made, H, 0, 0);
    history.command(0, 0, H, 0);
    then(history);
    history.finish(input.length);
    history.finish(input.length); // told twice: once is the end
    assert.deepEqual(
      history.steps.map(({ label, from, to }) => [label, from, to]),
      expected,
      what
    );
    assert.equal(history.inProgress(input.length, 0), null, `${what}: nothing in progress once ended`);
  }
});

test("past the steps kept, the oldest go with their writes, and the numbers go on", () => {
  const commands = KEPT.steps + 4; // and the start: five steps past those kept
  const input = "t\n".repeat(commands);
  const history = historyOf(input);
  history.write(WRITE.made, H, 0, 0);
  history.command(0, 0, H, 0);
  for (let i = 1; i <= commands; i += 1) {
    history.write(WRITE.number, H, i, 0);
    history.command(2 * i, 0, H, 0);
  }
  const { steps } = history;
  assert.equal(history.dropped + steps.length, commands + 1, "every step is kept or counted as let go");
  // Once the steps passed those kept, down to nine tenths of them, so that
  // not every command after drops one; the four since are kept.
  assert.equal(steps.length, KEPT.steps * 0.9 + 4);
  assert.equal(steps[0].number, history.dropped + 1);
  assert.equal(steps.at(-1).number, commands + 1);
  assert.equal(history.first, steps[0].from, "the writes before the first step kept are let go");
  steps.forEach((step, i) => assert.equal(step.number, steps[0].number + i, "numbered in order"));
  assert.equal(
    history.store.view(steps[0].from).number(H),
    steps[0].from - 1,
    "the first kept shows the nodes as they then stood"
  );
});
