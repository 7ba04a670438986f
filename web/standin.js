// The terminal's stand-in, until xterm.js is here: plain elements of
// index.html, on the screen with the page's first words, that show what
// the program writes as plain text and keep what is typed in a text box
// of their own, which the boot script gives the focus (so that it takes
// keys before any of the page's modules has come). Ctrl-C and Ctrl-D do
// what they do at the terminal (line.js): each hands what was typed and
// itself to the run, at once where there is one (handTo), else once
// there is. Once the terminal is up, leave() hands over what is left, as
// the terminal would have given it, and the stand-in goes.

import { CONTROL_KEYS } from "./line.js";

// What the stand-in shows once text is written after what it shows: line
// ends as new lines, a carriage return alone back to the start of its
// line, and escape sequences (colours, the cursor's moves) and other
// control characters left out; a tab stays a tab.
/**
 * @param {string} shown
 * @param {string} text
 */
export function shownAfter(shown, text) {
  let result = shown;
  const plain = text
    .replace(/\x1b(?:\[[0-?]*[ -/]*[@-~]|\][^\x07\x1b]*(?:\x07|\x1b\\)?|[^[\]])?/g, "")
    .replace(/\r+\n/g, "\n");
  for (const [, piece, control] of plain.matchAll(/([^\x00-\x1f\x7f]*)([\x00-\x1f\x7f]?)/g)) {
    result += piece;
    if (control === "\n" || control === "\t") result += control;
    else if (control === "\r") result = result.slice(0, result.lastIndexOf("\n") + 1);
    if (piece === "" && control === "") break;
  }
  return result;
}

// What was typed in the box, as the terminal gives keys: each line end as
// Enter (a carriage return).
/** @param {string} typed */
export function keysOf(typed) {
  return typed.replace(/\r\n|\r|\n/g, "\r");
}

// The key a key press types of those the line discipline acts on
// (CONTROL_KEYS), or null: Ctrl with C or D, as the terminal takes them,
// but for Ctrl-C over a selection (selected: whether there is one), which
// copies it there too.
/**
 * @param {{ key: string, ctrlKey: boolean, altKey: boolean, metaKey: boolean, isComposing?: boolean }} event
 * @param {boolean} selected
 * @returns {string | null}
 */
export function controlOf(event, selected) {
  if (!event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return null;
  const key = event.key.toLowerCase();
  if (key === "d") return CONTROL_KEYS["ctrl-d"];
  if (key === "c" && !selected) return CONTROL_KEYS["ctrl-c"];
  return null;
}

/**
 * @typedef {{ holder: HTMLElement, output: HTMLElement, typed: HTMLTextAreaElement }} Parts
 */

export class StandIn {
  /** @type {Parts} */
  #parts;
  #decoder = new TextDecoder();
  #shown = "";
  #scrolling = false;
  #pending = ""; // keys ended by Ctrl-C or Ctrl-D that no run has been handed yet
  /** @type {((keys: string) => void) | null} */
  #hand = null;

  // parts: the stand-in (holder), where it shows the output (output), and
  // the box typed in (typed).
  /** @param {Parts} parts */
  constructor(parts) {
    this.#parts = parts;
    const { typed } = parts;
    typed.addEventListener("keydown", (event) => {
      const selection = typed.ownerDocument.getSelection?.();
      const selected = typed.selectionStart !== typed.selectionEnd || String(selection ?? "") !== "";
      const key = controlOf(event, selected);
      if (key === null) return;
      event.preventDefault();
      this.press(key);
    });
  }

  // Ctrl-C or Ctrl-D (CONTROL_KEYS), from the keyboard or a touch button:
  // what was typed in the box goes with it, as the terminal gives keys.
  // Until a run takes them, they are shown as the terminal echoes them.
  /** @param {string} key */
  press(key) {
    const { typed } = this.#parts;
    if (this.#hand === null)
      this.write(typed.value.replace(/\r\n?/g, "\n") + (key === CONTROL_KEYS["ctrl-c"] ? "^C\n" : ""));
    this.#pending += keysOf(typed.value) + key;
    typed.value = "";
    this.#flush();
  }

  // The run is here: hand(keys) gives it keys as the terminal would, from
  // now on, those pressed before first.
  /** @param {(keys: string) => void} hand */
  handTo(hand) {
    this.#hand = hand;
    this.#flush();
  }

  #flush() {
    if (this.#hand === null || this.#pending === "") return;
    const keys = this.#pending;
    this.#pending = "";
    this.#hand(keys);
  }

  // What the program writes, or an echo, as the terminal would be given it.
  /** @param {string | Uint8Array} data */
  write(data) {
    const text = typeof data === "string" ? data : this.#decoder.decode(data, { stream: true });
    this.#shown = shownAfter(this.#shown, text);
    this.#parts.output.textContent = this.#shown;
    // Kept scrolled to its end, once a frame: reading the height of what is
    // shown lays the page out.
    if (this.#scrolling) return;
    this.#scrolling = true;
    requestAnimationFrame(() => {
      this.#scrolling = false;
      this.#parts.holder.scrollTop = this.#parts.holder.scrollHeight;
    });
  }

  // A new run starts before the terminal is here.
  clear() {
    this.#shown = "";
    this.#parts.output.textContent = "";
  }

  focus() {
    this.#parts.typed.focus({ preventScroll: true });
  }

  // The terminal is here: what was typed and not yet handed over, as keys,
  // and whether the box had the focus; the stand-in is gone.
  leave() {
    const { holder, typed } = this.#parts;
    const keys = this.#pending + keysOf(typed.value);
    this.#pending = "";
    this.#hand = null;
    const left = { keys, focused: typed.ownerDocument.activeElement === typed };
    holder.remove();
    return left;
  }
}
