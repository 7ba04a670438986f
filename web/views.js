// Where the picture's panel is too short for the picture and the code
// both, beside the step buttons, a switch shows one or the other: Picture
// or Code. The panel carries the choice as data-view, which the style
// sheet reads; on a panel tall enough for both the switch is not shown.

export class Views {
  #panel;
  #buttons;
  #shown;

  // panel: the picture's panel; picture and code: the switch's buttons;
  // shown(): what is shown has changed.
  /**
   * @param {HTMLElement} panel
   * @param {{ picture: HTMLButtonElement, code: HTMLButtonElement }} buttons
   * @param {() => void} shown
   */
  constructor(panel, buttons, shown) {
    this.#panel = panel;
    this.#buttons = buttons;
    this.#shown = shown;
    buttons.picture.addEventListener("click", () => this.show("picture"));
    buttons.code.addEventListener("click", () => this.show("code"));
    this.show("picture");
  }

  /** @param {"picture" | "code"} view */
  show(view) {
    this.#panel.dataset.view = view;
    this.#buttons.picture.setAttribute("aria-pressed", String(view === "picture"));
    this.#buttons.code.setAttribute("aria-pressed", String(view === "code"));
    this.#shown();
  }
}
