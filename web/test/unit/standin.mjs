// The terminal's stand-in (standin.js): what it shows of what is written
// to the terminal, what it hands over of what was typed in its box, and
// Ctrl-C and Ctrl-D, which hand it over at once, as the terminal would.
import assert from "node:assert/strict";
import { test } from "node:test";
import { CONTROL_KEYS } from "../../line.js";
import { StandIn, controlOf, keysOf, shownAfter } from "../../standin.js";

const CTRL_C = CONTROL_KEYS["ctrl-c"];
const CTRL_D = CONTROL_KEYS["ctrl-d"];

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

test("Ctrl with C or D types the terminal's key, but Ctrl-C over a selection copies", () => {
  const press = (key, more = {}) => ({ key, ctrlKey: true, altKey: false, metaKey: false, ...more });
  // Each case: the key pressed, whether something is selected, the key typed.
  const cases = [
    [press("c"), false, CTRL_C],
    [press("C"), false, CTRL_C], // with Caps Lock
    [press("d"), false, CTRL_D],
    [press("d"), true, CTRL_D],
    [press("c"), true, null],
    [press("c", { ctrlKey: false }), false, null],
    [press("d", { altKey: true }), false, null],
    [press("c", { metaKey: true }), false, null],
    [press("d", { isComposing: true }), false, null],
    [press("e"), false, null],
    [press("Enter"), false, null],
  ];
  for (const [event, selected, key] of cases)
    assert.equal(controlOf(event, selected), key, JSON.stringify([event, selected]));
});

// A stand-in on elements of the test's own: its box, typed at with keys,
// and what it shows.
function standIn() {
  const listeners = [];
  const document = { activeElement: null, getSelection: () => "" };
  const typed = {
    value: "",
    selectionStart: 0,
    selectionEnd: 0,
    ownerDocument: document,
    addEventListener: (type, listener) => type === "keydown" && listeners.push(listener),
  };
  const output = { textContent: "" };
  const holder = { scrollTop: 0, scrollHeight: 0, removed: false, remove: () => (holder.removed = true) };
  const shown = new StandIn(/** @type {any} */ ({ holder, output, typed }));
  // Types text in the box, or presses a key with Ctrl; whether the page's
  // default was prevented.
  const type = (text) => {
    typed.value += text;
    typed.selectionStart = typed.selectionEnd = typed.value.length;
  };
  const ctrl = (key) => {
    let prevented = false;
    const event = {
      key,
      ctrlKey: true,
      altKey: false,
      metaKey: false,
      preventDefault: () => (prevented = true),
    };
    for (const listener of listeners) listener(event);
    return prevented;
  };
  return { shown, typed, output, type, ctrl };
}

globalThis.requestAnimationFrame ??= (callback) => setTimeout(callback, 0);

test("Ctrl-C and Ctrl-D hand over what was typed and the key, to the run once there is one", () => {
  // Each case: what is done (text typed, ^ and a letter for a key with
  // Ctrl, "run" for the run coming), the keys the run is handed before the
  // terminal comes, those left for the terminal, and what the stand-in
  // shows.
  const cases = [
    [["e 5", "^D"], "", `e 5${CTRL_D}`, "e 5"],
    [["e 5\nt", "^C", "run"], `e 5\rt${CTRL_C}`, "", "e 5\nt^C\n"],
    [["run", "e 5\n", "t", "^D", "s 7"], `e 5\rt${CTRL_D}`, "s 7", ""],
    [["run", "^D"], CTRL_D, "", ""], // on an empty line: the end of input
    [["e 1", "^D", "run", "e 2", "^D", "^D"], `e 1${CTRL_D}e 2${CTRL_D}${CTRL_D}`, "", "e 1"],
    [["e 5", "^X", "run"], "", "e 5", ""], // Ctrl-X is the box's
  ];
  for (const [steps, handed, left, shows] of cases) {
    const { shown, output, type, ctrl } = standIn();
    const got = [];
    const what = JSON.stringify(steps);
    for (const step of steps) {
      if (step === "run") shown.handTo((keys) => got.push(keys));
      else if (step.startsWith("^")) {
        const key = step.slice(1).toLowerCase();
        assert.equal(ctrl(key), key !== "x", `${what}: whether ${step} is kept from the box`);
      } else type(step);
    }
    assert.equal(got.join(""), handed, `${what}: handed to the run`);
    assert.equal(output.textContent, shows, `${what}: shown`);
    assert.deepEqual(shown.leave(), { keys: left, focused: false }, `${what}: left for the terminal`);
  }
});

test("Ctrl-C over a selection in the box is left to copy it", () => {
  const { shown, typed, type, ctrl } = standIn();
  const got = [];
  shown.handTo((keys) => got.push(keys));
  type("e 5");
  typed.selectionStart = 0;
  assert.equal(ctrl("c"), false);
  assert.deepEqual(got, []);
  assert.equal(shown.leave().keys, "e 5");
});
