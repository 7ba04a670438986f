// The line discipline of the page's terminal, as a shell's prompt offers
// it: what is typed is echoed in a colour of its own and edited in place
// (Left, Right, Home, End, Backspace and Delete, a character at a time: a
// letter with its combining marks, an emoji with its modifiers), Up and
// Down recall the lines handed over before, and a paste goes in at the
// caret. Enter hands the whole line and a line feed to the program; Ctrl-D
// hands what is typed without one, or, on an empty line, ends the input;
// Ctrl-C ends the program.
//
// Every write to the terminal goes through one queue (screen.js), the
// program's output and the echo alike, so the echo is drawn where the
// terminal really is: the line is redrawn from where it starts on the
// screen, which is read from the terminal once everything before it has
// been drawn. The terminal lays out wide characters and tabs itself, so
// the screen and the line stay in step.

// The keys the line discipline acts on besides Enter, as a terminal
// gives them: Ctrl-C ends the program, Ctrl-D hands over what is typed
// (or ends the input). The terminal, its stand-in and the touch buttons
// that stand in for them all type these.
export const CONTROL_KEYS = Object.freeze({ "ctrl-c": "\x03", "ctrl-d": "\x04" });

const TYPED = "\x1b[96m"; // bright cyan
const PLAIN = "\x1b[39m";
const HISTORY = 1000; // lines kept for Up and Down

// Made the first time a line is edited, not as the page starts: making it
// loads the browser's tables of characters.
/** @type {Intl.Segmenter | null | undefined} */
let segmenter;
const graphemes = () =>
  (segmenter ??=
    typeof Intl.Segmenter === "function" ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null);

// Where the character before offset at starts, and where the one at it ends.
function before(text, at) {
  if (at === 0) return 0;
  const segments = graphemes();
  if (segments) return /** @type {Intl.SegmentData} */ (segments.segment(text).containing(at - 1)).index;
  return (
    at - (at >= 2 && /[\udc00-\udfff]/.test(text[at - 1]) && /[\ud800-\udbff]/.test(text[at - 2]) ? 2 : 1)
  );
}

function after(text, at) {
  if (at === text.length) return at;
  const segments = graphemes();
  if (segments) {
    const { index, segment } = /** @type {Intl.SegmentData} */ (segments.segment(text).containing(at));
    return index + segment.length;
  }
  return at + (text.codePointAt(at) > 0xffff ? 2 : 1);
}

// How typed text shows: a tab as the terminal's own tab, other control
// characters as ^ and a letter (C1 controls as ^[ and their letter), so
// that nothing typed can move the cursor or change the screen's state.
function echo(text) {
  const shown = text.replace(/[\x00-\x08\x0a-\x1f\x7f-\x9f]/g, (c) => {
    const code = c.charCodeAt(0);
    if (code === 0x7f) return "^?";
    return code < 0x20 ? `^${String.fromCharCode(code + 0x40)}` : `^[${String.fromCharCode(code - 0x40)}`;
  });
  return shown === "" ? "" : TYPED + shown + PLAIN;
}

// The keys that arrive as escape sequences, by their final part.
const KEYS = {
  "[D": "left",
  "OD": "left",
  "[C": "right",
  "OC": "right",
  "[A": "up",
  "OA": "up",
  "[B": "down",
  "OB": "down",
  "[H": "home",
  "OH": "home",
  "[1~": "home",
  "[7~": "home",
  "[F": "end",
  "OF": "end",
  "[4~": "end",
  "[8~": "end",
  "[3~": "delete",
};
// An escape sequence: CSI with its parameters, SS3 and a letter, or Alt and a key.
const ESCAPE = /\x1b(?:\[([0-9]*)(?:;[0-9]*)*([@-~])|O(.)|[^])?/y;
const SPECIAL = /[\x1b\r\n\x7f\b\x04\x03]/g;

/** @import { IMarker, Terminal } from "./xterm.mjs" */
/** @import { Screen } from "./screen.js" */
/** @typedef {{ marker: IMarker | undefined, x: number }} Start where a line starts */

export class LineEditor {
  /** @type {Screen} */
  #screen;
  #hand;
  #interrupt;
  // The line being typed; a new object for each line, so that a redraw
  // still waiting in the queue draws the line it was asked for.
  #line = { text: "", caret: 0 };
  // The echo of what was typed at the end of the line, not yet queued:
  // a line typed and ended within one paste needs no more.
  #echo = "";
  /** @type {{ line: { text: string, caret: number } } | null} */
  #redrawing = null; // the redraw that waits in the queue: { line }
  #placed = false; // whether the screen will know where the line starts
  /** @type {Start | null} */
  #start = null; // where it starts: a marker on its row, and its column
  #history = [];
  #recalled = 0; // the line of the history shown; its length: the line being typed
  #draft = "";

  // screen: the queue of writes to the terminal, which the editor reads
  // only in its steps, once the terminal is there. hand(text): the program
  // is handed text, or with null the end of input; interrupt(): Ctrl-C.
  /**
   * @param {Screen} screen
   * @param {{ hand: (text: string | null) => void, interrupt: () => void }} parts
   */
  constructor(screen, { hand, interrupt }) {
    this.#screen = screen;
    this.#hand = hand;
    this.#interrupt = interrupt;
  }

  /** @returns {Terminal} */
  get #terminal() {
    return this.#screen.terminal;
  }

  // The line being typed, not yet handed over.
  get typing() {
    return this.#line.text;
  }

  // Keys, typed or pasted, as the terminal gives them.
  feed(data) {
    for (let at = 0; at < data.length;) {
      SPECIAL.lastIndex = at;
      const special = SPECIAL.exec(data);
      const end = special ? special.index : data.length;
      if (end > at) {
        this.#insert(data.slice(at, end));
        at = end;
        continue;
      }
      const c = data[at];
      if (c === "\x1b") {
        ESCAPE.lastIndex = at;
        const [sequence, number = "", final, letter] = /** @type {RegExpExecArray} */ (ESCAPE.exec(data));
        const key = final ? KEYS[`[${final === "~" ? number : ""}${final}`] : letter && KEYS[`O${letter}`];
        if (key) this.#key(key);
        at += sequence.length;
        continue;
      }
      at += c === "\r" && data[at + 1] === "\n" ? 2 : 1;
      if (c === "\r" || c === "\n") {
        this.#handOver("\n");
      } else if (c === "\x7f" || c === "\b") {
        this.#key("backspace");
      } else if (c === CONTROL_KEYS["ctrl-d"]) {
        if (this.#line.text === "") this.#hand(null);
        else this.#handOver("");
      } else if (c === CONTROL_KEYS["ctrl-c"]) {
        this.#end("^C\r\n");
        this.#interrupt();
        return;
      }
    }
    this.#show();
  }

  // The program's output: the echo of a line typed ahead is taken off the
  // screen first and drawn again after it.
  output(bytes) {
    const line = this.#line;
    if (line.text !== "" && this.#placed) {
      this.#screen.then((done) => {
        const row = this.#row();
        if (row === null) done();
        else this.#terminal.write(`\x1b[${row + 1};${/** @type {Start} */ (this.#start).x + 1}H\x1b[J`, done);
      });
    }
    this.#screen.write(bytes);
    this.#placed = false;
    if (line.text !== "") {
      this.#redrawing = null; // one drawn before the output does not count
      this.#redraw();
    }
  }

  // The terminal has been resized: the line is drawn again, whole, from
  // where it starts.
  refresh() {
    if (this.#line.text === "") return;
    this.#redrawing = null;
    this.#redraw();
  }

  // The run typed at is over and another takes its place: the marker that
  // follows where the line starts is let go.
  dispose() {
    this.#start?.marker?.dispose();
    this.#start = null;
  }

  #insert(text) {
    const line = this.#line;
    const atEnd = line.caret === line.text.length;
    line.text = line.text.slice(0, line.caret) + text + line.text.slice(line.caret);
    line.caret += text.length;
    if (atEnd && this.#redrawing === null) this.#echo += echo(text);
    else this.#redraw();
  }

  #key(key) {
    const line = this.#line;
    const { text, caret } = line;
    if (key === "left") line.caret = before(text, caret);
    else if (key === "right") line.caret = after(text, caret);
    else if (key === "home") line.caret = 0;
    else if (key === "end") line.caret = text.length;
    else if (key === "backspace") {
      const from = before(text, caret);
      line.text = text.slice(0, from) + text.slice(caret);
      line.caret = from;
    } else if (key === "delete") {
      line.text = text.slice(0, caret) + text.slice(after(text, caret));
    } else if (key === "up" || key === "down") {
      const to = this.#recalled + (key === "up" ? -1 : 1);
      if (to < 0 || to > this.#history.length) return;
      if (this.#recalled === this.#history.length) this.#draft = text;
      this.#recalled = to;
      line.text = to === this.#history.length ? this.#draft : this.#history[to];
      line.caret = line.text.length;
    }
    if (line.text !== text || line.caret !== caret) this.#redraw();
  }

  // Hands the whole line over, and what ends it, and starts a new one.
  #handOver(ending) {
    const { text } = this.#line;
    this.#end(ending === "\n" ? "\r\n" : "");
    if (ending === "\n" && text !== "" && text !== this.#history.at(-1)) {
      this.#history.push(text);
      if (this.#history.length > HISTORY) this.#history.shift();
    }
    this.#recalled = this.#history.length;
    this.#hand(text + ending);
  }

  // Leaves the cursor at the end of the line on the screen, writes after
  // it, and starts a new line there.
  #end(after) {
    const line = this.#line;
    if (line.caret !== line.text.length) {
      line.caret = line.text.length;
      this.#redraw();
    }
    this.#screen.write(this.#echo + after);
    this.#echo = "";
    this.#line = { text: "", caret: 0 };
    this.#placed = false;
  }

  // Queues the echo typed at the end of the line, once the screen will
  // have read where the line starts.
  #show() {
    if (this.#echo === "") return;
    this.#place();
    this.#screen.write(this.#echo);
    this.#echo = "";
  }

  #place() {
    if (this.#placed) return;
    this.#placed = true;
    this.#screen.then((done) => {
      this.#start?.marker?.dispose();
      this.#start = { marker: this.#terminal.registerMarker(0), x: this.#terminal.buffer.active.cursorX };
      done();
    });
  }

  // The row of the screen where the line starts, or null if it has gone
  // above the top of the screen.
  #row() {
    const line = this.#start?.marker?.line ?? -1;
    const row = line - this.#terminal.buffer.active.baseY;
    return line < 0 || row < 0 ? null : row;
  }

  // Draws the line again from its start, then puts the cursor at its caret.
  #redraw() {
    this.#show();
    const line = this.#line;
    if (this.#redrawing?.line === line) return;
    this.#place();
    const request = { line };
    this.#redrawing = request;
    this.#screen.then((done) => {
      if (this.#redrawing === request) this.#redrawing = null;
      const { text, caret } = line;
      // Called once the row is known to be on the screen.
      const at = () =>
        `\x1b[${/** @type {number} */ (this.#row()) + 1};${/** @type {Start} */ (this.#start).x + 1}H`;
      if (this.#row() === null) {
        done();
        return;
      }
      this.#terminal.write(`${at()}\x1b[J${echo(text)}`, () => {
        if (caret === text.length || this.#row() === null) done();
        else this.#terminal.write(at() + echo(text.slice(0, caret)), done);
      });
    });
  }
}
