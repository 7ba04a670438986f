// The line being typed (line.js), through the one queue of writes to the
// terminal (screen.js), on a terminal of the test's own: the keys that
// edit it, a character (a letter with its marks, an emoji with its
// modifiers) at a time, the history, what is handed to the program and
// when, and what the screen shows.
import assert from "node:assert/strict";
import { test } from "node:test";
import { LineEditor } from "../../line.js";
import { Screen } from "../../screen.js";

// A terminal as the editor and the queue use xterm's: write(data,
// callback), which draws the data and then calls back, later, as xterm
// does; registerMarker on the cursor's row; and buffer.active's cursorX
// and baseY. It draws on rows of cells, a code point a cell, without
// wrapping or scrolling, and knows what the editor and the program here
// write: text, carriage return, line feed, the cursor's position (CSI
// row;column H), erasing to the end of the screen (CSI J) and colours
// (CSI ... m), which it leaves out.
class Terminal {
  rows = [[]];
  x = 0;
  y = 0;
  buffer = { active: { cursorX: 0, baseY: 0 } };
  #decoder = new TextDecoder();

  write(data, callback) {
    const text = typeof data === "string" ? data : this.#decoder.decode(data, { stream: true });
    queueMicrotask(() => {
      this.#draw(text);
      callback?.();
    });
  }

  registerMarker(offset) {
    return {
      line: this.y + offset,
      dispose() {
        this.line = -1;
      },
    };
  }

  // The rows as text, each up to its last cell drawn.
  get screen() {
    return this.rows.map((row) => Array.from(row, (cell) => cell ?? " ").join(""));
  }

  #draw(text) {
    for (let at = 0; at < text.length;) {
      const sequence = /^\x1b\[([0-9;]*)([A-Za-z])/.exec(text.slice(at));
      if (sequence) {
        const [whole, numbers, final] = sequence;
        if (final === "H") {
          const [row = 1, column = 1] = numbers.split(";").map(Number);
          this.#move(row - 1, column - 1);
        } else if (final === "J") {
          this.rows[this.y].length = Math.min(this.rows[this.y].length, this.x);
          this.rows.length = this.y + 1;
        } else if (final !== "m") {
          throw new Error(`the test's terminal does not know ${JSON.stringify(whole)}`);
        }
        at += whole.length;
        continue;
      }
      const character = String.fromCodePoint(text.codePointAt(at));
      at += character.length;
      if (character === "\r") this.#move(this.y, 0);
      else if (character === "\n") this.#move(this.y + 1, this.x);
      else if (character < " ") throw new Error(`the test's terminal was sent ${JSON.stringify(character)}`);
      else {
        this.rows[this.y][this.x] = character;
        this.#move(this.y, this.x + 1);
      }
    }
  }

  #move(y, x) {
    while (this.rows.length <= y) this.rows.push([]);
    this.y = y;
    this.x = x;
    this.buffer.active.cursorX = x;
  }
}

const PROMPT = "> ";
const LEFT = "\x1b[D";
const RIGHT = "\x1b[C";
const HOME = "\x1b[H";
const END = "\x1b[F";
const BACKSPACE = "\x7f";
const DELETE = "\x1b[3~";
const UP = "\x1b[A";
const DOWN = "\x1b[B";

// Everything queued is drawn: the terminal calls back in microtasks, all
// of which run before the next turn.
const drawn = () => new Promise((resolve) => setImmediate(resolve));

// A line editor on a terminal after the program's prompt, and what it
// hands the program.
async function typing() {
  const terminal = new Terminal();
  const screen = new Screen();
  screen.attach(terminal);
  const handed = [];
  const interrupts = [];
  const editor = new LineEditor(screen, {
    hand: (text) => handed.push(text),
    interrupt: () => interrupts.push(editor.typing),
  });
  editor.output(new TextEncoder().encode(PROMPT));
  const keys = async (...all) => {
    for (const key of all) editor.feed(key);
    await drawn();
  };
  await drawn();
  return { terminal, editor, handed, interrupts, keys };
}

// The line, with its caret as "|", as the editor holds it and as the
// screen shows it after the prompt on the row given, the last: every cell,
// and the cursor.
function assertLine(terminal, editor, expected, why, row = 0) {
  const caret = expected.indexOf("|");
  const text = expected.replace("|", "");
  assert.equal(editor.typing, text, why);
  assert.deepEqual(terminal.screen.slice(row), [PROMPT + text], `${why}: the screen`);
  assert.deepEqual(
    [terminal.y, terminal.x],
    [row, PROMPT.length + [...text.slice(0, caret)].length],
    `${why}: the cursor`
  );
}

const MARKED = "e\u0301"; // e and a combining acute accent
const SMILE = "\u{1f600}"; // two code units
const THUMB = "\u{1f44d}\u{1f3fd}"; // an emoji and its skin tone
const FAMILY = "\u{1f469}\u200d\u{1f469}\u200d\u{1f467}"; // joined by zero-width joiners
const FRANCE = "\u{1f1eb}\u{1f1f7}";
const GERMANY = "\u{1f1e9}\u{1f1ea}";

test("the editing keys, a character at a time", async () => {
  const cases = [
    [["abc"], "abc|"],
    [["abc", LEFT, LEFT, "X"], "aX|bc"],
    [["abc", HOME, "X"], "X|abc"],
    [["abc", HOME, END, "X"], "abcX|"],
    [["abc", HOME, RIGHT, RIGHT, "X"], "abX|c"],
    [["abc", LEFT, LEFT, LEFT, LEFT, "X"], "X|abc"], // Left stops at the start
    [["abc", RIGHT, "X"], "abcX|"], // Right stops at the end
    [["abc", BACKSPACE], "ab|"],
    [["abc", LEFT, BACKSPACE], "a|c"],
    [["abc", HOME, BACKSPACE], "|abc"],
    [["abc", LEFT, DELETE], "ab|"],
    [["abc", HOME, DELETE], "|bc"],
    [["abc", DELETE], "abc|"],
    [["abc", LEFT, LEFT, BACKSPACE, BACKSPACE, DELETE, "X"], "X|c"],
    // A letter with its marks.
    [[`a${MARKED}b`, LEFT, LEFT, "X"], `aX|${MARKED}b`],
    [[`a${MARKED}`, BACKSPACE], "a|"],
    [[`a${MARKED}\u0323`, BACKSPACE], "a|"], // two marks
    [[`${MARKED}a`, HOME, DELETE], "|a"],
    [[`${MARKED}a`, HOME, RIGHT, "X"], `${MARKED}X|a`],
    // Emoji, with and without modifiers.
    [[`a${SMILE}`, BACKSPACE], "a|"],
    [[`${SMILE}b`, HOME, DELETE], "|b"],
    [[`a${SMILE}b`, HOME, RIGHT, RIGHT, "X"], `a${SMILE}X|b`],
    [[`x${THUMB}y`, LEFT, LEFT, "Z"], `xZ|${THUMB}y`],
    [[`x${THUMB}y`, LEFT, BACKSPACE], "x|y"],
    [[`x${FAMILY}`, BACKSPACE], "x|"],
    [[`${FAMILY}y`, HOME, RIGHT, "Z"], `${FAMILY}Z|y`],
    [[FRANCE + GERMANY, LEFT, "X"], `${FRANCE}X|${GERMANY}`],
    [[FRANCE + GERMANY, LEFT, LEFT, DELETE], `|${GERMANY}`],
    // The keys as other terminals send them, and keys that do nothing.
    [["abc", "\x1bOD", "\x1b[1;5D", "X"], "aX|bc"],
    [["abc", "\x1b[1~", "X", "\x1b[4~", "Y"], "XabcY|"],
    [["abc", "\x1bOH", "\x1b[3~", "\x1b[8~", "Z"], "bcZ|"],
    [["ab", "\b"], "a|"],
    [["ab", "\x1bx", "\x1b[15~", "\x1b"], "ab|"], // Alt-x, F5, Escape alone
    [[`abc${LEFT}${LEFT}X${END}Y`], "aXbcY|"], // keys in one piece
  ];
  for (const [keys, expected] of cases) {
    const { terminal, editor, handed, keys: type } = await typing();
    await type(...keys);
    assertLine(terminal, editor, expected, JSON.stringify(keys));
    assert.deepEqual(handed, [], JSON.stringify(keys));
  }
});

test("Enter hands the whole line with a line feed, wherever the caret is", async () => {
  const cases = [
    [["abc\r"], ["abc\n"]],
    [["abc", LEFT, LEFT, "\r"], ["abc\n"]],
    [["abc\n"], ["abc\n"]],
    [["abc\r\n"], ["abc\n"]], // CR LF is one Enter
    [
      ["\r", "\r"],
      ["\n", "\n"],
    ],
    [[`x${THUMB}`, HOME, "\r"], [`x${THUMB}\n`]],
  ];
  for (const [keys, expected] of cases) {
    const { terminal, editor, handed, keys: type } = await typing();
    await type(...keys);
    assert.deepEqual(handed, expected, JSON.stringify(keys));
    assert.equal(editor.typing, "", JSON.stringify(keys));
    const text = expected[0].slice(0, -1);
    assert.deepEqual(
      terminal.screen.slice(0, 1),
      [PROMPT + text],
      `${JSON.stringify(keys)}: the line stays on the screen`
    );
    assert.deepEqual(
      [terminal.y, terminal.x],
      [expected.length, 0],
      `${JSON.stringify(keys)}: the cursor on a new line`
    );
  }
});

test("a paste with line ends hands each line in order and keeps the rest", async () => {
  const { terminal, editor, handed, keys } = await typing();
  await keys("one\ntwo\r\nthree\rfour");
  assert.deepEqual(handed, ["one\n", "two\n", "three\n"]);
  assert.equal(editor.typing, "four");
  assert.deepEqual(terminal.screen, [`${PROMPT}one`, "two", "three", "four"]);
  await keys("\r");
  assert.deepEqual(handed, ["one\n", "two\n", "three\n", "four\n"]);
});

test("a paste in the middle of a line goes in at the caret", async () => {
  const { terminal, editor, handed, keys } = await typing();
  await keys("ad", LEFT, "bc");
  assertLine(terminal, editor, "abc|d", "pasted");
  await keys("x\ny");
  assert.deepEqual(handed, ["abcxd\n"], "the whole line, at the paste's line end");
  assert.equal(editor.typing, "y");
});

test("Ctrl-D ends the input on an empty line, and on text hands it without a line end", async () => {
  const empty = await typing();
  await empty.keys("\x04");
  assert.deepEqual(empty.handed, [null]);

  const { terminal, editor, handed, keys } = await typing();
  await keys("abc", LEFT, LEFT, "\x04");
  assert.deepEqual(handed, ["abc"]);
  assert.equal(editor.typing, "");
  assert.deepEqual(terminal.screen, [`${PROMPT}abc`]);
  assert.deepEqual(
    [terminal.y, terminal.x],
    [0, PROMPT.length + 3],
    "the cursor after the text, on its line"
  );
  await keys("\x04");
  assert.deepEqual(handed, ["abc", null], "Ctrl-D again, on the empty line after it");
  await keys(UP);
  assert.equal(editor.typing, "", "what Ctrl-D handed is not in the history");
});

test("Ctrl-C ends the program, and what follows it is not typed", async () => {
  const { terminal, editor, handed, interrupts, keys } = await typing();
  await keys("ab\x03cd");
  assert.deepEqual(interrupts, [""], "interrupted once, the line let go");
  assert.deepEqual(handed, []);
  assert.equal(editor.typing, "");
  assert.deepEqual(terminal.screen, [`${PROMPT}ab^C`, ""]);
});

test("Up and Down recall the lines handed, and the line being typed comes back", async () => {
  const { terminal, editor, handed, keys } = await typing();
  await keys("one\r", "two\r", "two\r", "\r"); // a repeat and an empty line are kept once and not at all
  editor.output(new TextEncoder().encode(PROMPT));
  await keys("dr", LEFT);
  const steps = [
    [UP, "two|"],
    [UP, "one|"],
    [UP, "one|"], // the oldest
    [DOWN, "two|"],
    [DOWN, "dr|"], // the draft, as it was typed
    [DOWN, "dr|"],
    [UP, "two|"],
  ];
  for (const [key, expected] of steps) {
    await keys(key);
    assertLine(terminal, editor, expected, key === UP ? "Up" : "Down", 4);
  }
  await keys(BACKSPACE, "o!\r");
  assert.deepEqual(handed, ["one\n", "two\n", "two\n", "\n", "two!\n"]);
  const recalled = [];
  for (let i = 0; i < 3; i += 1) {
    await keys(UP);
    recalled.push(editor.typing);
  }
  assert.deepEqual(
    recalled,
    ["two!", "two", "one"],
    "the line edited is the newest; the one recalled is left as it was"
  );
});

test("control characters typed are echoed as ^ and a letter, and handed as they are", async () => {
  const cases = [
    ["a\x01b", "a^Ab"],
    ["\x00", "^@"],
    ["\x07", "^G"],
    ["\x0c\x1f", "^L^_"],
    ["\x85", "^[E"],
    ["\x9b2J", "^[[2J"],
  ];
  for (const [typed, shown] of cases) {
    const { terminal, editor, handed, keys } = await typing();
    await keys(typed);
    assert.equal(editor.typing, typed, JSON.stringify(typed));
    assert.deepEqual(terminal.screen, [PROMPT + shown], JSON.stringify(typed));
    await keys(HOME, "X", "\r");
    assert.deepEqual(terminal.screen, [`${PROMPT}X${shown}`, ""], `${JSON.stringify(typed)}, redrawn`);
    assert.deepEqual(handed, [`X${typed}\n`], JSON.stringify(typed));
  }
});

test("the program's output goes before a line typed ahead, which is drawn again after it", async () => {
  const { terminal, editor, keys } = await typing();
  await keys("abc", LEFT);
  editor.output(new TextEncoder().encode("\r\nlisted\r\n> "));
  await drawn();
  assert.deepEqual(terminal.screen, [PROMPT, "listed", `${PROMPT}abc`]);
  assert.deepEqual([terminal.y, terminal.x], [2, PROMPT.length + 2], "the caret where it was in the line");
  assert.equal(editor.typing, "abc");
});

test("before the terminal is there, what is written is shown and kept, then drawn on it in order", async () => {
  const shown = [];
  const screen = new Screen((data) =>
    shown.push(typeof data === "string" ? data : new TextDecoder().decode(data))
  );
  const handed = [];
  const editor = new LineEditor(screen, { hand: (text) => handed.push(text), interrupt: () => {} });
  const read = [];
  screen.whenBelow(1 << 20, () => read.push("read"));
  editor.output(new TextEncoder().encode(`menu\r\n${PROMPT}`));
  editor.feed("ab");
  editor.feed(LEFT);
  editor.feed("X\rcd");
  await drawn();
  assert.deepEqual(handed, ["aXb\n"], "a line ended is handed at once");
  assert.ok(shown.join("").startsWith(`menu\r\n${PROMPT}`), "the stand-in is shown the program's output");
  assert.deepEqual(read, [], "the program reads on only once the terminal is there");
  const terminal = new Terminal();
  terminal.write("before\r\n");
  await drawn();
  screen.attach(terminal);
  await drawn();
  assert.deepEqual(terminal.screen, ["before", "menu", `${PROMPT}aXb`, "cd"]);
  assert.deepEqual([terminal.y, terminal.x], [3, 2], "the cursor after the line being typed");
  assert.deepEqual(read, ["read"]);
  assert.equal(editor.typing, "cd");
});
