// Which half of the work a person is at: typing at the terminal, or
// stepping through the picture. The page's body carries the class
// "stepping" while it is the picture, and the style sheet gives that half
// the room where the screen is small.
//
// The keyboard moves there at once. A press of a pointer waits for its
// click: the picture grows only once the button pressed has done its work,
// so that nothing moves from under a finger or a mouse before the click
// lands. On a touch screen the focus a tap gives comes after the finger
// lifts, just before the click, so the press lasts until its click (or
// until it is cancelled, or a key is pressed), not until its release.
//
// Where the window is too short for both halves, the picture's half hides
// the terminal while one steps, and shows a button back to it instead:
// that button's click is the terminal's, though the button stands (and
// takes the focus) in the picture's half; once the terminal is shown
// again, the focus is handed to it.

/**
 * @typedef {"terminal" | "picture"} Half
 * @typedef {{ at: Half, pressing: boolean }} State
 * @typedef {{ kind: "press" | "cancel" | "focus" | "click", half?: Half | null }} Happening
 */

// The state after what happened (half: where it happened, null outside
// both halves). "cancel" is a press that ends without a click: the
// pointer cancelled, or a key pressed.
/**
 * @param {State} state
 * @param {Happening} happening
 * @returns {State}
 */
export function next(state, { kind, half = null }) {
  if (kind === "press") return { ...state, pressing: true };
  if (kind === "cancel") return { ...state, pressing: false };
  if (kind === "focus" && state.pressing) return state;
  if (half === null) return kind === "click" ? { ...state, pressing: false } : state;
  return { at: half, pressing: false };
}

export class Working {
  /** @type {State} */
  #state = { at: "terminal", pressing: false };
  #body;

  // body: the page's body; terminal and picture: the elements of either
  // half; back: the button in the picture's half that goes back to the
  // terminal; focus(): focuses the terminal, once it is shown.
  /**
   * @param {HTMLElement} body
   * @param {{ terminal: HTMLElement, picture: HTMLElement, back: HTMLElement }} halves
   * @param {() => void} focus
   */
  constructor(body, { terminal, picture, back }, focus) {
    this.#body = body;
    /** @param {EventTarget | null} target @param {Happening["kind"]} kind @returns {Half | null} */
    const halfOf = (target, kind) => {
      if (!(target instanceof Node)) return null;
      if (terminal.contains(target)) return "terminal";
      if (kind === "click" && back.contains(target)) return "terminal";
      return picture.contains(target) ? "picture" : null;
    };
    const document = body.ownerDocument;
    const on = (kind) => (event) => this.#happen({ kind, half: halfOf(event.target, kind) });
    document.addEventListener("pointerdown", on("press"), true);
    document.addEventListener("pointercancel", on("cancel"), true);
    document.addEventListener("keydown", on("cancel"), true);
    document.addEventListener("focusin", on("focus"));
    document.addEventListener("click", on("click"));
    back.addEventListener("click", () => {
      this.#happen({ kind: "click", half: "terminal" });
      focus();
    });
  }

  // Where the person is: "terminal" or "picture".
  get at() {
    return this.#state.at;
  }

  /** @param {Happening} happening */
  #happen(happening) {
    this.#state = next(this.#state, happening);
    this.#body.classList.toggle("stepping", this.#state.at === "picture");
  }
}
