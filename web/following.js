// The picture's following of one run: each time the run waits or ends,
// the picture shows it as it now stands (the newest step, or the command
// in progress; in a build without the trace, the last snapshot), a guess
// is offered of each new step, and shown(scene) hears of the newest step,
// even while a guess holds the picture on an older one.
// How long the drawing took is kept in the run's record.

/** @import { Guess } from "./guess.js" */
/** @import { Picture } from "./picture.js" */
/** @import { Run } from "./run.js" */
/** @import { Sources } from "./source.js" */

export class Following {
  /** @type {Run | null} */
  #run;
  #picture;
  #guess;
  #shown;
  #guessedAt = 0; // the number of the newest step the guess has been offered

  // run: the run (run.js); picture and guess: the page's (picture.js,
  // guess.js); sources: the program's source lines (source.js).
  /**
   * @param {Run} run
   * @param {{ picture: Picture, guess: Guess, sources: Sources, shown: (scene: Picture["scene"]) => void }} parts
   */
  constructor(run, { picture, guess, sources, shown }) {
    this.#run = run;
    this.#picture = picture;
    this.#guess = guess;
    this.#shown = shown;
    guess.reset();
    picture.follow(
      run.history,
      sources,
      (step) => run.lines.of(step),
      (step) => run.lines.why(step)
    );
  }

  draw() {
    const run = this.#run;
    if (run === null) return;
    const picture = this.#picture;
    const start = performance.now();
    try {
      if (run.history.traced) {
        picture.present(run.over ? null : run.inProgress);
        const { steps, dropped } = run.history;
        if (dropped + steps.length > this.#guessedAt) {
          this.#guessedAt = dropped + steps.length;
          this.#guess.stepped(picture.result(steps.length - 1));
        }
        this.#shown(picture.result());
      } else if (run.record.snapshots.length > 0) {
        picture.snapshot(run.record.snapshots[run.record.snapshots.length - 1].snapshot);
      }
    } catch (error) {
      console.error(`the picture of the list failed: ${error.stack}`);
    }
    run.drawn(performance.now() - start);
  }

  // The run is left for another: nothing more is drawn of it.
  dispose() {
    this.#run = null;
  }
}
