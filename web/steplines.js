// The line steps of the commands the picture shows (lines.js), each made
// once and kept with the step it is of: again for the command in progress,
// as it runs on (a step's linesTo, its events then, says which are made).

/** @import { LineSteps } from "./lines.js" */
/** @import { Step } from "./types.js" */

export class StepLines {
  /** @type {(step: Step) => Promise<LineSteps | null>} */
  #lineSteps = async () => null;
  /** @type {WeakMap<Step, { to: number, steps: LineSteps | null, failed?: boolean }>} */
  #lined = new WeakMap(); // each step's line steps, once made (to: its events then)
  /** @type {WeakMap<Step, { to: number, made: Promise<unknown> }>} */
  #making = new WeakMap(); // those being made

  /** @type {(step: Step) => string} */
  #why = () => "";

  // A new run: lineSteps(step) makes the line steps of its steps, or null;
  // why(step), where it made none, may say why in words.
  /**
   * @param {(step: Step) => Promise<LineSteps | null>} lineSteps
   * @param {(step: Step) => string} [why]
   */
  follow(lineSteps, why = () => "") {
    this.#lineSteps = lineSteps;
    this.#why = why;
    this.#lined = new WeakMap();
  }

  // The line steps of a command kept, where they are made and it ran any
  // of the list's code, else null.
  /** @param {Step | undefined} step */
  of(step) {
    const made = step && this.#lined.get(step);
    return made && made.to === step.linesTo && made.steps && made.steps.count > 0 ? made.steps : null;
  }

  // Whether a command's line steps are made (or there is no such command).
  /** @param {Step | undefined} step */
  made(step) {
    return !step || this.#lined.get(step)?.to === step.linesTo;
  }

  // Makes a command's line steps, once (again for the command in progress,
  // as it runs on).
  /** @param {Step | undefined} step */
  async make(step) {
    if (!step || this.made(step)) return;
    const to = step.linesTo;
    const making = this.#making.get(step);
    if (making?.to === to) return making.made;
    const made = this.#lineSteps(step)
      .then(
        (steps) => this.#lined.set(step, { to, steps }),
        (error) => {
          console.error(`the lines of the command could not be made: ${error.stack}`);
          this.#lined.set(step, { to, steps: null, failed: true });
        }
      )
      .finally(() => this.#making.delete(step));
    this.#making.set(step, { to, made });
    await made;
  }

  // Once the picture of a command's result is up, its line steps are made
  // while the page is idle, so that the slider stands over its lines
  // before it is touched: where shown() still says it is shown, begun() is
  // told as they are asked for, and made() once they are made.
  /**
   * @param {Step | undefined} step
   * @param {() => boolean} shown
   * @param {() => void} made
   * @param {() => void} [begun]
   */
  soon(step, shown, made, begun = () => {}) {
    if (!step || step.unfinished || this.made(step)) return;
    const idle = globalThis.requestIdleCallback ?? ((then) => setTimeout(then, 0));
    idle(
      () => {
        if (!shown()) return;
        const making = this.make(step);
        begun();
        making.then(made);
      },
      { timeout: 500 }
    );
  }

  // Why a command shown is not stepped by its lines (yet), where the line
  // trace is there and has been asked of it; else nothing.
  /** @param {Step | undefined} step */
  note(step) {
    const made = step && this.#lined.get(step);
    if (!made || made.to !== step.linesTo)
      return step && this.#making.get(step)?.to === step.linesTo
        ? "The lines of this command are being made…"
        : "";
    if (made.failed) return "The lines of this command could not be made.";
    if (!made.steps) return this.#why(step) || "The lines of this command's code are no longer kept.";
    return made.steps.count === 0 ? "This command ran none of the list's code." : "";
  }
}
