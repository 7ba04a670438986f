// Where the picture's panel is too short for all it holds, beside the step
// buttons, a switch shows one part of it: the Picture, the Code, or the
// Controls (the command's own steps, every one of them, where a short
// panel keeps only a few). The panel carries the choice as data-view,
// which the style sheet reads; on a panel tall enough for all of them the
// switch is not shown, and where it is tall enough for the picture and
// the code both, the switch has no Code. Where it is shown, the switch
// offers only what is not shown: a button pressed gives way on the screen,
// and the focus it had goes to the button of what was shown before. A
// screen reader still hears it, pressed, beside the others, and what it
// shows: it stays in the page, out of the Tab order.

/** @typedef {"picture" | "code" | "controls"} View */

export class Views {
  #panel;
  #buttons;
  #shown;

  // panel: the picture's panel; picture, code and controls: the switch's
  // buttons; shown(): what is shown has changed.
  /**
   * @param {HTMLElement} panel
   * @param {Record<View, HTMLButtonElement>} buttons
   * @param {() => void} shown
   */
  constructor(panel, buttons, shown) {
    this.#panel = panel;
    this.#buttons = buttons;
    this.#shown = shown;
    for (const view of /** @type {View[]} */ (Object.keys(buttons)))
      buttons[view].addEventListener("click", () => this.show(view));
    this.show("picture");
  }

  /** @param {View} view */
  show(view) {
    const before = /** @type {View | undefined} */ (this.#panel.dataset.view);
    this.#panel.dataset.view = view;
    for (const [each, button] of Object.entries(this.#buttons)) {
      button.setAttribute("aria-pressed", String(each === view));
      button.tabIndex = each === view ? -1 : 0;
    }
    const pressed = this.#buttons[view];
    if (before && before !== view && pressed.ownerDocument.activeElement === pressed)
      this.#buttons[before].focus();
    this.#shown();
  }
}
