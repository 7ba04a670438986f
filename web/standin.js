// The terminal's stand-in, until xterm.js is here: plain elements of
// index.html, on the screen with the page's first words, that show what
// the program writes as plain text and keep what is typed in a text box
// of their own, which the boot script gives the focus (so that it takes
// keys before any of the page's modules has come). Once the terminal is
// up, leave() hands over what was typed, as the terminal would have given
// it, and the stand-in goes.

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

export class StandIn {
  /** @type {{ holder: HTMLElement, output: HTMLElement, typed: HTMLTextAreaElement }} */
  #parts;
  #decoder = new TextDecoder();
  #shown = "";
  #scrolling = false;

  // parts: the stand-in (holder), where it shows the output (output), and
  // the box typed in (typed).
  /** @param {{ holder: HTMLElement, output: HTMLElement, typed: HTMLTextAreaElement }} parts */
  constructor(parts) {
    this.#parts = parts;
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

  // The terminal is here: what was typed, as keys, and whether the box had
  // the focus; the stand-in is gone.
  leave() {
    const { holder, typed } = this.#parts;
    const left = { keys: keysOf(typed.value), focused: typed.ownerDocument.activeElement === typed };
    holder.remove();
    return left;
  }
}
