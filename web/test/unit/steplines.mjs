// The line steps of the commands the picture shows (steplines.js): each
// made once, and again for the command in progress as it runs on; what is
// said where a command is not stepped by its lines; and those made while
// the page is idle.
import assert from "node:assert/strict";
import { test } from "node:test";
import { StepLines } from "../../steplines.js";

// A command's step, with the events of its line trace so far.
const stepOf = (linesTo, unfinished = false) =>
  /** @type {any} */ ({
    number: 2,
    label: "e 1",
    linesFrom: 0,
    linesTo,
    ...(unfinished ? { unfinished } : {}),
  });

// Line steps of count lines.
const linesOf = (count) => /** @type {any} */ ({ count });

// StepLines following a run whose line steps of a step are made by
// made(step); asked counts the steps asked for.
function following(made) {
  const asked = [];
  const lines = new StepLines();
  lines.follow(async (step) => {
    asked.push(step.linesTo);
    return made(step);
  });
  return { lines, asked };
}

test("a command's line steps, what is said of them, and whether it is stepped by them", async () => {
  // Each case: what the run makes of the command's lines, then whether the
  // picture steps it by them and what the line beside the steps says.
  const cases = [
    ["lines of the list's code", linesOf(16), true, ""],
    ["none of the list's code ran", linesOf(0), false, "This command ran none of the list's code."],
    ["its events let go", null, false, "The lines of this command's code are no longer kept."],
  ];
  for (const [what, made, lined, note] of cases) {
    const { lines } = following(() => made);
    const step = stepOf(40);
    assert.deepEqual(
      [lines.made(step), lines.of(step), lines.note(step)],
      [false, null, ""],
      `${what}: not yet made`
    );
    await lines.make(step);
    assert.equal(lines.made(step), true, what);
    assert.equal(lines.of(step), lined ? made : null, what);
    assert.equal(lines.note(step), note, what);
  }
  const { lines } = following(() => linesOf(1));
  assert.equal(lines.made(undefined), true, "no command: nothing to make");
  assert.deepEqual([lines.of(undefined), lines.note(undefined)], [null, ""]);
});

test("made once; again for the command in progress as its events run on; and anew for a new run", async () => {
  const { lines, asked } = following((step) => linesOf(step.linesTo));
  const step = stepOf(10, true);
  await Promise.all([lines.make(step), lines.make(step)]);
  await lines.make(step);
  assert.deepEqual(asked, [10], "asked at the same point: made once");
  step.linesTo = 25;
  assert.equal(lines.made(step), false);
  assert.equal(lines.of(step), null, "those made before are not the command's now");
  await lines.make(step);
  assert.deepEqual(asked, [10, 25]);
  assert.equal(lines.of(step)?.count, 25);
  lines.follow(async () => linesOf(3));
  assert.equal(lines.made(step), false, "a new run knows none");
  await lines.make(step);
  assert.equal(lines.of(step)?.count, 3);
});

test("lines that could not be made: the error logged, the command stepped by its writes, not asked again", async () => {
  const { lines, asked } = following(() => {
    throw new Error("a table that does not fit");
  });
  const logged = [];
  const error = console.error;
  console.error = (text) => logged.push(text);
  const step = stepOf(5);
  try {
    await lines.make(step);
    await lines.make(step);
  } finally {
    console.error = error;
  }
  assert.equal(logged.length, 1);
  assert.match(logged[0], /^the lines of the command could not be made: Error: a table that does not fit/);
  assert.deepEqual([asked.length, lines.made(step), lines.of(step)], [1, true, null]);
  assert.equal(
    lines.note(step),
    "The lines of this command could not be made.",
    "said as it is, not as let go"
  );
});

test("while a command's lines are being made, the line beside the steps says so", async () => {
  let give = (/** @type {any} */ steps) => steps;
  const { lines } = following(() => new Promise((resolve) => (give = resolve)));
  const step = stepOf(30);
  const begun = [];
  const made = new Promise((done) =>
    lines.soon(
      step,
      () => true,
      () => done(lines.note(step)),
      () => begun.push(lines.note(step))
    )
  );
  await new Promise((done) => setTimeout(done, 50));
  assert.deepEqual(begun, ["The lines of this command are being made…"], "told as they are asked for");
  step.linesTo = 31;
  assert.equal(lines.note(step), "", "not of the command as it runs on");
  step.linesTo = 30;
  give(linesOf(0));
  assert.equal(await made, "This command ran none of the list's code.");
});

test("made while idle: only for a finished command still shown, and then told", async () => {
  // Each case: the step, whether it is still shown once the page is idle,
  // and whether its lines are then made and told.
  const cases = [
    ["shown", stepOf(8), true, true],
    ["no longer shown", stepOf(8), false, false],
    ["still running", stepOf(8, true), true, false],
  ];
  for (const [what, step, shown, told] of cases) {
    const { lines, asked } = following(() => linesOf(4));
    const made = await new Promise((done) => {
      lines.soon(
        step,
        () => shown,
        () => done(true)
      );
      setTimeout(() => done(false), 200);
    });
    assert.deepEqual([made, asked.length, lines.made(step)], [told, told ? 1 : 0, told], what);
  }
  const { lines, asked } = following(() => linesOf(4));
  const step = stepOf(8);
  await lines.make(step);
  lines.soon(
    step,
    () => true,
    () => assert.fail("already made: nothing more to tell")
  );
  await new Promise((done) => setTimeout(done, 50));
  assert.equal(asked.length, 1);
});
