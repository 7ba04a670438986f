// What a screen reader hears (log.js), on an element of the test's own:
// each line typed after the prompt it answers, and the menu written again
// unchanged told in a few words.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Log } from "../../log.js";

// An element as the log uses one: paragraphs appended, the first taken
// off, the last read and rewritten. The log appends at the next frame,
// which the test draws when it reads the element.
class Element {
  children = [];

  append(...nodes) {
    for (const node of nodes) {
      node.remove = () => this.children.splice(this.children.indexOf(node), 1);
      this.children.push(node);
    }
  }

  replaceChildren() {
    this.children = [];
  }

  get childElementCount() {
    return this.children.length;
  }

  get firstElementChild() {
    return this.children[0] ?? null;
  }

  get lastElementChild() {
    return this.children.at(-1) ?? null;
  }
}

let frames = [];
globalThis.requestAnimationFrame = (callback) => frames.push(callback);
globalThis.document = { createElement: (tag) => ({ tag, textContent: "" }) };

// The lines the element holds once the frames asked for have been drawn.
function heard(element) {
  const now = frames;
  frames = [];
  for (const frame of now) frame();
  return element.children.map((child) => {
    assert.equal(child.tag, "p");
    return child.textContent;
  });
}

const MENU = "Menu:\r\n  e  enter a number\r\n  t  list the numbers\r\n  q  quit\r\n";
const PROMPT = "Choice?";

// A log, the program's output and its waits: each step is [what the
// program writes, or null for a wait, or {typed}].
function logged(steps) {
  const element = new Element();
  const log = new Log(element);
  const encoder = new TextEncoder();
  for (const step of steps) {
    if (step === null) log.waiting();
    else if (typeof step === "string") log.output(encoder.encode(step));
    else log.typed(step.typed);
  }
  return heard(element);
}

const FIRST = ["Menu:", "  e  enter a number", "  t  list the numbers", "  q  quit"];

test("the menu written again unchanged is told as the menu again", () => {
  const cases = [
    [
      "the first menu, whole, and the prompt answered",
      [MENU + PROMPT, null, { typed: "t\n" }],
      [...FIRST, "Choice? t"],
    ],
    [
      "the menu again after an answer",
      [MENU + PROMPT, null, { typed: "t\n" }, `The list is empty.\r\n${MENU}${PROMPT}`, null],
      [...FIRST, "Choice? t", "The list is empty.", "(the menu again)", "Choice?"],
    ],
    [
      "the menu again alone",
      [MENU + PROMPT, null, { typed: "x\n" }, MENU + PROMPT, null],
      [...FIRST, "Choice? x", "(the menu again)", "Choice?"],
    ],
    [
      "a menu changed is told whole",
      [MENU + PROMPT, null, { typed: "t\n" }, `${MENU.replace("quit", "leave")}${PROMPT}`, null],
      [
        ...FIRST,
        "Choice? t",
        "Menu:",
        "  e  enter a number",
        "  t  list the numbers",
        "  q  leave",
        "Choice?",
      ],
    ],
    [
      "the menu with lines after it, before the prompt, is told whole",
      [MENU + PROMPT, null, { typed: "t\n" }, `${MENU}one more\r\n${PROMPT}`, null],
      [...FIRST, "Choice? t", ...FIRST, "one more", "Choice?"],
    ],
    [
      "a menu of two lines is never folded",
      ["Go:\r\n  q  quit\r\n> ", null, { typed: "q\n" }, "Go:\r\n  q  quit\r\n> ", null],
      ["Go:", "  q  quit", ">  q", "Go:", "  q  quit", "> "],
    ], // the prompt as written, its space kept
    [
      "a prompt for the rest of a command, answered",
      [
        MENU + PROMPT,
        null,
        { typed: "e\n" },
        "Number?",
        null,
        { typed: "5\n" },
        `Added.\r\n${MENU}${PROMPT}`,
        null,
      ],
      [...FIRST, "Choice? e", "Number? 5", "Added.", "(the menu again)", "Choice?"],
    ],
    [
      "a blank line answered: the same prompt waits, and the next line is told on its own",
      [MENU + PROMPT, null, { typed: "\n" }, "", null, { typed: "t\n" }],
      [...FIRST, "Choice?", "t"],
    ],
    [
      "lines typed ahead, before the program waits, are told as they come",
      [{ typed: "e\n" }, { typed: "5\n" }, MENU + PROMPT, null],
      ["e", "5", ...FIRST, "Choice?"],
    ],
  ];
  for (const [what, steps, expected] of cases) assert.deepEqual(logged(steps), expected, what);
});

test("a character split between two writes is heard whole, and blank lines not at all", () => {
  const bytes = new TextEncoder().encode("caf\u00e9\r\n\r\n  \r\nnext\r\n>");
  const element = new Element();
  const log = new Log(element);
  log.output(bytes.subarray(0, 4));
  log.output(bytes.subarray(4));
  log.waiting();
  assert.deepEqual(heard(element), ["caf\u00e9", "next", ">"]);
});

test("the log keeps the last 500 lines, and starts afresh when cleared", () => {
  const element = new Element();
  const log = new Log(element);
  const encoder = new TextEncoder();
  for (let block = 0; block < 3; block += 1) {
    log.output(encoder.encode(Array.from({ length: 200 }, (_, i) => `line ${block * 200 + i}\n`).join("")));
    log.waiting();
    heard(element);
  }
  const lines = heard(element);
  assert.equal(lines.length, 500);
  assert.deepEqual([lines[0], lines.at(-1)], ["line 100", "line 599"]);
  log.clear();
  assert.deepEqual(heard(element), []);
  log.output(encoder.encode(`${MENU}${PROMPT}`));
  log.waiting();
  assert.deepEqual(heard(element), [...FIRST, "Choice?"], "the first menu after a clear is told whole");
});
