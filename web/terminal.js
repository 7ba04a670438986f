// The page's terminal: xterm.js in its element, in the page's colours
// (dark, or light where the page is light), its cursor blinking only where
// motion is welcome, and its rows and columns fitted to the element as
// that changes size. It keeps two keys from the program: Ctrl-C
// (Ctrl-Shift-C, Cmd-C) over a selection copies it, and Escape then Tab
// (or Shift+Tab) moves the focus on, where Tab alone types a tab. On a
// touch screen, buttons stand in for Ctrl-C and Ctrl-D (touchKeys).

import { CONTROL_KEYS } from "./line.js";

const THEMES = Object.freeze({
  light: {
    background: "#ffffff",
    foreground: "#15191d",
    cursor: "#15191d",
    cursorAccent: "#ffffff",
    selectionBackground: "#b3d1f0",
    brightCyan: "#005f87",
  },
  dark: {
    background: "#000000",
    foreground: "#e6e6e6",
    cursor: "#e6e6e6",
    cursorAccent: "#000000",
    selectionBackground: "#3a5068",
  },
});
const LIGHT = "(prefers-color-scheme: light)";
const STILL = "(prefers-reduced-motion: reduce)";

/** @import { Terminal } from "./xterm.mjs" */
/** @import { FitAddon } from "./addon-fit.mjs" */

export class PageTerminal {
  /** @type {Terminal} */
  xterm; // the xterm.js Terminal
  /** @type {FitAddon} */
  #fit;
  #leaving = false; // Escape was pressed: the next Tab leaves the terminal
  #fitting = false;

  // code: xterm.js's Terminal and FitAddon (loader.js); element: where it
  // goes. copy(text, done) copies the selection; typed(data): what is
  // typed or pasted, as the terminal gives it; resized(): the rows or the
  // columns have changed.
  /**
   * @param {{ Terminal: typeof import("./xterm.mjs").Terminal, FitAddon: typeof import("./addon-fit.mjs").FitAddon }} code
   * @param {HTMLElement} element
   * @param {{ window: Window & typeof globalThis, copy: (text: string, done: string) => void,
   *   typed: (data: string) => void, resized: () => void }} page
   */
  constructor({ Terminal, FitAddon }, element, { window, copy, typed, resized }) {
    const media = (query) => window.matchMedia(query);
    const theme = () => THEMES[media(LIGHT).matches ? "light" : "dark"];
    const terminal = new Terminal({
      convertEol: true,
      cursorBlink: !media(STILL).matches,
      scrollback: 10000,
      allowProposedApi: true,
      theme: theme(),
    });
    this.xterm = terminal;
    this.#fit = new FitAddon();
    terminal.loadAddon(this.#fit);
    terminal.open(element);
    this.#fit.fit();
    terminal.attachCustomKeyEventHandler((event) => this.#key(event, copy));
    terminal.onData(typed);
    // The terminal keeps to its place as the window changes: its rows and
    // columns fit again, and the line being typed is drawn again, whole.
    new window.ResizeObserver(() => this.#resized(window, resized)).observe(element);
    media(LIGHT).addEventListener("change", () => {
      terminal.options.theme = theme();
    });
    media(STILL).addEventListener("change", () => {
      terminal.options.cursorBlink = !media(STILL).matches;
    });
  }

  // Keys the terminal does not hand to the program (false).
  #key(event, copy) {
    const terminal = this.xterm;
    if (event.type !== "keydown") return true;
    if (["Shift", "Control", "Alt", "Meta"].includes(event.key)) return true;
    if (event.key === "Escape") {
      this.#leaving = true;
      return false;
    }
    if (event.key === "Tab" && this.#leaving) {
      this.#leaving = false;
      return false;
    }
    this.#leaving = false;
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "c" && terminal.hasSelection()) {
      copy(terminal.getSelection(), "Copied the selection.");
      event.preventDefault();
      return false;
    }
    return true;
  }

  #resized(window, resized) {
    if (this.#fitting) return;
    this.#fitting = true;
    window.requestAnimationFrame(() => {
      this.#fitting = false;
      const terminal = this.xterm;
      const { cols, rows } = terminal;
      this.#fit.fit();
      if (terminal.cols !== cols || terminal.rows !== rows) resized();
      terminal.scrollToBottom();
    });
  }
}

// The buttons that stand in for Ctrl-C and Ctrl-D (their data-key): each
// puts the focus back on the terminal (focus()) and types its key, with
// feed(keys).
export function touchKeys(buttons, focus, feed) {
  for (const button of buttons) {
    button.addEventListener("click", () => {
      focus();
      feed(CONTROL_KEYS[/** @type {keyof typeof CONTROL_KEYS} */ (button.dataset.key)]);
    });
  }
}
