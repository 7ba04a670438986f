// The picture's step controls: the buttons and the keys on the picture,
// each with its move, the slider over the steps of the command shown, and
// Play (Space) with its speed; the moves asked for, made in turn; and what
// each control says and whether it works from where the picture is. Where
// each move goes is stepping.js's; the picture (picture.js) says where it
// is and goes there.

import { goes, moved } from "./stepping.js";
import { count } from "./words.js";
/** @import { Commands, Move, Place } from "./stepping.js" */

/**
 * What the controls ask of the picture they move.
 * @typedef {{
 *   held: () => boolean,
 *   place: () => Place | null,
 *   commands: () => Commands,
 *   lined: (index: number) => boolean,
 *   ready: (index: number) => Promise<unknown>,
 *   go: (place: Place) => void,
 * }} Stepped
 *   held: whether a guess holds the picture; place: where it is, or null
 *   while there is nothing to step (no step shown, or a guess holds it);
 *   commands: the commands kept, as stepping.js reads them; lined: whether
 *   a command is stepped by its lines; ready: makes the line steps of a
 *   command, where they are not yet made; go: shows a place.
 */

// The keys on the picture, each with its move.
/** @type {Record<string, Move>} */
const KEYS = {
  "ArrowUp": "earlier",
  "ArrowDown": "later",
  "Home": "oldest",
  "End": "newest",
  "ArrowLeft": "previous",
  "ArrowRight": "next",
  "Shift+ArrowLeft": "previousWrite",
  "Shift+ArrowRight": "nextWrite",
  "Shift+Home": "first",
  "Shift+End": "last",
  "PageUp": "previous",
  "PageDown": "next",
};

export class StepControls {
  #parts;
  #picture;
  /** @type {[HTMLButtonElement, Move][]} */
  #buttons;
  /** @type {ReturnType<typeof setTimeout> | null} */
  #playing = null; // Play's timer, while it plays
  #moves = 0; // the new steps and guesses come, so that a move asked before goes nowhere
  /** @type {Promise<unknown>} */
  #queue = Promise.resolve(); // the moves asked for, made in turn
  #waiting = 0; // how many of them are not yet made

  // parts: the figure (whose keys move the picture, and which is busy
  // while a move waits), the buttons earlier, later, previous, next,
  // previousStep, nextStep, first, last, previousLine and nextLine, play,
  // speed and slider. picture: the picture they move (Stepped).
  /** @param {Stepped} picture */
  constructor(parts, picture) {
    this.#parts = parts;
    this.#picture = picture;
    this.#buttons = [
      [parts.earlier, "earlier"],
      [parts.later, "later"],
      [parts.previous, "previousWrite"],
      [parts.next, "nextWrite"],
      [parts.previousStep, "previous"],
      [parts.nextStep, "next"],
      [parts.first, "first"],
      [parts.last, "last"],
      [parts.previousLine, "previous"],
      [parts.nextLine, "next"],
    ];
    for (const [button, move] of this.#buttons) button.addEventListener("click", () => this.#press(move));
    parts.play.addEventListener("click", () => this.#toggle());
    parts.slider.addEventListener("input", () => this.#press("to", Number(parts.slider.value)));
    parts.figure.addEventListener("keydown", (event) => {
      if (event.target !== parts.figure || picture.held() || event.altKey || event.ctrlKey || event.metaKey)
        return;
      if (event.key === " ") {
        this.#toggle();
        event.preventDefault();
        return;
      }
      const move = KEYS[`${event.shiftKey ? "Shift+" : ""}${event.key}`];
      if (!move) return;
      this.#press(move);
      event.preventDefault();
    });
  }

  // A new step, a guess or a new run has come: the moves asked for before
  // it go nowhere.
  overtake() {
    this.#moves += 1;
  }

  // A control pressed (or the slider moved, to a step): Play stops, and
  // the picture goes where the move takes it, if anywhere.
  /**
   * @param {Move | "to"} move
   * @param {number} [to]
   */
  #press(move, to) {
    this.pause();
    this.#go(move, to);
  }

  // Moves are made in turn, each once the one before it is made: the
  // line steps of the command shown, and of the one after (where a step on
  // goes), are made first, the figure busy meanwhile. A move asked for
  // before a new step or a guess came goes nowhere.
  /**
   * @param {Move | "to"} move
   * @param {number} [to]
   * @returns {Promise<boolean>}
   */
  #go(move, to) {
    const asked = this.#moves;
    this.#waiting += 1;
    this.#parts.figure.setAttribute("aria-busy", "true");
    const done = this.#queue.then(async () => {
      try {
        return asked === this.#moves && (await this.#goNow(move, to));
      } finally {
        this.#waiting -= 1;
        if (this.#waiting === 0) this.#parts.figure.removeAttribute("aria-busy");
      }
    });
    this.#queue = done.catch(() => false);
    return done;
  }

  /**
   * @param {Move | "to"} move
   * @param {number} [to]
   */
  async #goNow(move, to) {
    const picture = this.#picture;
    const from = picture.place();
    if (!from || picture.commands().length === 0) return false;
    const asked = this.#moves;
    const { index } = from;
    const before = picture.commands().steps(index);
    await Promise.all([picture.ready(index), picture.ready(index + 1)]);
    const place = picture.place();
    if (asked !== this.#moves || !place || place.index !== index) return false;
    const commands = picture.commands();
    // The slider was set over the writes, and the lines have come since.
    const n = commands.steps(index);
    const at = move === "to" && n !== before && before > 0 ? ((to ?? 0) * n) / before : to;
    const next = moved(place, move, commands, at);
    if (next.index === place.index && next.at === place.at) {
      this.enable();
      return false;
    }
    picture.go(next);
    return true;
  }

  // Play, or Pause while it plays: a step on each tick, at the speed
  // chosen, until the command's result. Only a press plays: nothing starts
  // it by itself, under reduced motion or not.
  #toggle() {
    if (this.#playing !== null) {
      this.pause();
      return;
    }
    const place = this.#picture.place();
    if (!place) return;
    // From a command's result, it plays that command from its start.
    const started = place.at === null ? this.#go("to", 0) : Promise.resolve(true);
    const tick = async () => {
      await started;
      if (this.#playing === null) return; // paused meanwhile
      if (this.#picture.held() || !(await this.#go("next")) || (this.#picture.place()?.at ?? null) === null) {
        this.pause();
        return;
      }
      if (this.#playing === null) return;
      this.#playing = setTimeout(tick, 1000 / Number(this.#parts.speed.value));
    };
    this.#playing = setTimeout(tick, 1000 / Number(this.#parts.speed.value));
    this.enable();
  }

  // Play stops, where it plays.
  pause() {
    if (this.#playing === null) return;
    clearTimeout(this.#playing);
    this.#playing = null;
    this.enable();
  }

  // Each control says what it does from where the picture is, and works
  // only where it goes anywhere.
  enable() {
    const { play, slider } = this.#parts;
    const playing = this.#playing !== null;
    play.textContent = playing ? "Pause" : "Play";
    play.setAttribute("aria-pressed", String(playing));
    const place = this.#picture.place();
    if (!place) {
      for (const [button] of this.#buttons) button.disabled = true;
      play.disabled = true;
      slider.disabled = true;
      return;
    }
    const commands = this.#picture.commands();
    for (const [button, move] of this.#buttons) button.disabled = !goes(place, move, commands);
    const n = commands.steps(place.index);
    const unit = this.#picture.lined(place.index) ? "line" : "step";
    play.disabled = n === 0;
    slider.disabled = n === 0;
    slider.max = String(n);
    slider.value = String(place.at ?? n);
    slider.setAttribute(
      "aria-valuetext",
      place.at === null
        ? `the command's result, after ${unit} ${count(n)} of ${count(n)}`
        : place.at === 0
          ? `before its first ${unit}, of ${count(n)}`
          : `${unit} ${count(place.at)} of ${count(n)}`
    );
  }
}
