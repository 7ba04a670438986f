// The picture of the program's list, drawn from its own nodes: after each
// command, and write by write within one, with the line of the program's
// source that made each write. The head node (the sentinel, whose value is
// never set), each node with its value and its link, the cursor; nodes
// that a command works on apart from the list drawn below it; what a step
// or a write did marked by a sign as well as a colour: + a node added,
// ~ a value changed (with what it was), − a node removed, crossed out as it
// is released, and the link just set. A sentence says the same in words.
//
// This is its controller: which step and write are shown, a guess's hold
// on it, and what is said beside it. The buttons, keys, slider and Play
// that move it are stepcontrols.js's, the line steps of the commands
// steplines.js's, and the words of a line linetold.js's; what a step
// shows is scene.js's, the SVG drawing.js's, the source beside a write
// listing.js's, and the picture saved export.js's.
//
// A command's steps are the lines of the list's code that it ran
// (lines.js), where the build traces them and they are kept: each shows
// the nodes as that line left them, with every pointer of the code drawn
// around them (pointers.js) and the line marked beside. Elsewhere its
// steps are its writes. Earlier and Later (Up and Down on the picture) go
// from command to command, Home and End to the first and the last;
// Previous step and Next step (Left and Right, and Previous line and Next
// line, Page Up and Page Down) go step by step, on into the next command
// and back into the one before; Previous write and Next write (Shift with
// Left and Right) to the steps that write; First step and Last step
// (Shift with Home and End) to the ends of the command, the slider to any
// of its steps; Play (Space) steps on by itself at the speed chosen until
// the command's result, a move of any other control, or a guess. Where
// each goes is stepping.js's. The picture shown can be saved as SVG or
// PNG.

import { colours, drawn } from "./drawing.js";
import { save } from "./export.js";
import { printed } from "./handout.js";
import { Listing } from "./listing.js";
import { lineTold } from "./linetold.js";
import { around } from "./pointers.js";
import { sceneOf, snapshotScene } from "./scene.js";
import { StepControls } from "./stepcontrols.js";
import { StepLines } from "./steplines.js";
import { overLines } from "./stepping.js";
import { count } from "./words.js";
/** @import { History } from "./history.js" */
/** @import { Sources } from "./source.js" */
/** @import { Scene, SnapshotScene, Snapshot, Step } from "./types.js" */
/** @import { Commands } from "./stepping.js" */

export class Picture {
  #program;
  #parts;
  /** @type {History | null} */
  #history = null;
  /** @type {Step[]} */
  #steps = []; // the history's, and the command in progress
  /** @type {Sources | null} */
  #sources = null;
  #characters = false;
  #index = -1; // the step shown
  /** @type {number | null} */
  #write = null; // its steps shown (0 before the first), or null for its result
  #onLine = false; // whether a line of its code is shown
  #lines = new StepLines(); // the commands' line steps, once made
  #controls;
  /** @type {Scene | SnapshotScene | null} */
  #scene = null;
  /** @type {Snapshot | null} */
  #snapshot = null; // a build without the trace: the last snapshot, drawn as it is
  #width = 600; // the holder's width, as it was last laid out
  /** @type {{ number: number, question: string } | null} */
  #held = null; // a guess asked: the step it is about (its number), and the question
  /** @type {Record<string, string> | null} */
  #colours = null; // the page's colours for the picture, read once a scheme
  #listing;
  #download;

  // parts: the figure and what is inside and beside it: picture (a holder
  // for the SVG), words (what it shows, in full), said (a live sentence),
  // step and write (where the picture is), the buttons earlier, later,
  // previous, next, svg and png, and source (the code beside a write):
  // file, code. download(blob, name, text) saves a file.
  constructor(program, parts, { download }) {
    this.#program = program;
    this.#parts = parts;
    this.#listing = new Listing(parts.source);
    this.#download = download;
    // The step controls, moving the picture shown.
    this.#controls = new StepControls(parts, {
      held: () => this.#held !== null,
      place: () => (this.#held || this.#index < 0 ? null : { index: this.#index, at: this.#write }),
      commands: () => this.#commands(),
      lined: (index) => this.#linesOf(index) !== null,
      ready: (index) => {
        const making = this.#lines.make(this.#steps[index]);
        this.#noteLines(this.#steps[index]);
        return making;
      },
      go: ({ index, at }) => {
        this.#index = index;
        this.#write = at;
        this.#show();
      },
    });
    parts.svg.addEventListener("click", () => this.#save("svg"));
    parts.png.addEventListener("click", () => this.#save("png"));
    // Known as the layout changes, so that drawing never waits for one.
    new ResizeObserver(([entry]) => {
      const width = Math.round(entry.contentRect.width);
      if (width === 0 || width === this.#width) return;
      this.#width = width;
      this.redraw();
    }).observe(parts.picture);
    // On the page the picture takes the page's colours as they change;
    // drawn again when the scheme changes, a picture saved keeps them too.
    matchMedia("(prefers-color-scheme: light)").addEventListener("change", () => {
      this.#colours = null;
      this.redraw();
    });
  }

  // Save SVG and Save PNG work while there is a run whose picture to save.
  enableSaving(running) {
    this.#parts.svg.disabled = !running;
    this.#parts.png.disabled = !running;
  }

  // Watches a new run: its history, the sources of its list, and
  // lineSteps(step), the line steps of a step (lines.js), or null, and
  // why(step), why there are none, where it is known.
  /**
   * @param {History} history
   * @param {Sources} sources
   * @param {(step: Step) => Promise<import("./lines.js").LineSteps | null>} [lineSteps]
   * @param {(step: Step) => string} [why]
   */
  follow(history, sources, lineSteps = async () => null, why = undefined) {
    this.#lines.follow(lineSteps, why);
    this.#controls.overtake();
    this.#history = history;
    this.#steps = [];
    this.#sources = sources;
    this.#index = -1;
    this.#write = null;
    this.#scene = null;
    this.#snapshot = null;
    this.#held = null;
    this.#controls.pause();
    this.#parts.picture.replaceChildren();
    for (const part of ["words", "said", "step", "write", "line"]) this.#parts[part].textContent = "";
    this.#listing.show(null);
    this.#controls.enable();
  }

  // What is shown: the scene, for those who look (the tests).
  get scene() {
    return this.#scene;
  }

  // A guess is asked of a step (its number): until it is released, the
  // picture shows the list as that step found it, and the question,
  // however many steps come after it meanwhile.
  hold(number, question) {
    this.#controls.pause();
    this.#held = { number, question };
    this.#controls.overtake();
    this.#show();
  }

  // The guess is in: the newest step is shown, with what was said of the
  // guess.
  release(words) {
    this.#held = null;
    this.present(this.#steps.at(-1)?.unfinished ? this.#steps.at(-1) : null);
    if (words) {
      this.#parts.said.textContent = words;
      this.#parts.words.textContent = `${words} ${this.#parts.words.textContent}`;
    }
    /** @param {Step | null} [inProgress] */
  }

  // Shows the newest step, as the program is there now, or the command
  // in progress, if it has written anything; while a guess holds the
  // picture, the steps are only taken in, to be shown once it is released.
  /** @param {Step | null} [inProgress] */
  present(inProgress = null) {
    if (!this.#history) return;
    this.#characters = this.#history.characters;
    const was = this.#steps;
    this.#steps = inProgress ? [...this.#history.steps, inProgress] : this.#history.steps;
    if (this.#steps.length === 0 || this.#held) return;
    // A move waiting for its lines is overtaken by a new step, not by the
    // same steps drawn again.
    const [now, then] = [this.#steps.at(-1), was.at(-1)];
    if (
      this.#steps.length !== was.length ||
      now?.number !== then?.number ||
      now?.to !== then?.to ||
      now?.linesTo !== then?.linesTo
    )
      this.#controls.overtake();
    this.#controls.pause();
    this.#index = this.#steps.length - 1;
    this.#write = null;
    this.#show();
  }

  // The scene of a step's result (by default the newest step's, or the
  // command in progress), whatever the picture shows; null where there is
  // no such step.
  result(index = this.#steps.length - 1) {
    if (!this.#history || index < 0 || index >= this.#steps.length) return null;
    if (!this.#held && index === this.#index && this.#write === null && this.#scene) return this.#scene;
    return sceneOf(this.#context(), index);
  }

  #context() {
    return {
      history: /** @type {History} */ (this.#history), // one is followed once a step is shown
      steps: this.#steps,
      sources: this.#sources,
      program: this.#program,
      characters: this.#characters,
    };
  }

  // A build without the trace: the list as a snapshot holds it.
  snapshot(taken) {
    this.#snapshot = taken;
    this.#show();
  }

  // Draws the picture shown again, as wide as the figure is now; once the
  // sources have come, with the lines of the writes.
  redraw() {
    if (this.#index >= 0 || this.#snapshot) this.#show();
  }

  // The line steps of a command kept, where they are made and it ran any
  // of the list's code, else null.
  #linesOf(index) {
    return this.#lines.of(this.#steps[index]);
  }

  // The commands kept, as stepping.js reads them: each step a line of the
  // list's code, where the line steps are made; else each step a write.
  /** @returns {Commands} */
  #commands() {
    const steps = this.#steps;
    return overLines(
      steps.length,
      (index) => this.#linesOf(index),
      (index) => steps[index].to - steps[index].from
    );
  }

  #show() {
    const { picture, words, said, step: told, write: where } = this.#parts;
    if (this.#snapshot) {
      const scene = snapshotScene(this.#snapshot, this.#program);
      this.#scene = scene;
      picture.replaceChildren(this.#draw(scene));
      words.textContent = scene.words;
      return;
    }
    const history = /** @type {History} */ (this.#history); // one is followed once a step is shown
    const steps = this.#steps;
    const context = this.#context();
    if (this.#held) {
      // The list as the step asked of found it, and the question; where
      // that step is no longer kept, the picture stays as it was drawn.
      const held = this.#held;
      const index = steps.findIndex((step) => step.number === held.number);
      if (index < 0) return;
      this.#index = index;
      this.#write = null;
      const scene = sceneOf(context, index);
      this.#scene = scene;
      const before = sceneOf(context, index, 0);
      const unmarked = before.nodes.map((node) => ({ ...node, mark: undefined }));
      picture.replaceChildren(
        this.#draw({ ...before, write: null, link: null, released: [], nodes: unmarked })
      );
      told.textContent = `Step ${count(scene.step.number)}: ${scene.step.label}, waiting for your guess`;
      where.textContent = "";
      words.textContent = `${before.words.split(" Before ")[0]} ${this.#held.question}`;
      said.textContent = this.#held.question;
      this.#listing.show(null);
      this.#controls.enable();
      return;
    }
    const lines = this.#linesOf(this.#index);
    const n = this.#write;
    const at = lines && n !== null && n > 0 ? lines.at(n - 1) : null;
    const writes = steps[this.#index].to - steps[this.#index].from;
    // A line of the code shows the nodes as the writes before its end
    // left them; before its first line, as the command found them.
    const scene = sceneOf(context, this.#index, at ? Math.min(at.written, writes) : this.#write);
    this.#scene = scene;
    this.#onLine = at !== null && lines !== null && n !== null;
    if (at && lines && n !== null) {
      const before = n > 1 ? lines.at(n - 2) : null;
      lines.at(n - 1); // the cursor back on the line shown
      picture.replaceChildren(around(this.#draw(scene), at, before));
      this.#showLine(at, before, lines, scene);
      this.#controls.enable();
      return;
    }
    this.#parts.line.textContent = this.#lines.note(steps[this.#index]);
    picture.replaceChildren(this.#draw(scene));
    const { step } = scene;
    const present = this.#index === steps.length - 1;
    const dropped = history.dropped > 0 ? `; the ${count(history.dropped)} before it are no longer kept` : "";
    told.textContent =
      `Step ${count(step.number)} of ${count(history.dropped + steps.length)}: ` +
      `${step.start ? "the program starts" : step.label}${present ? "" : ` (the program is at step ${count(history.dropped + steps.length)})`}` +
      `${this.#index === 0 ? dropped : ""}`;
    where.textContent = scene.ended
      ? `${step.writes === 0 ? "No writes" : `${count(step.writes)} write${step.writes === 1 ? "" : "s"}`}: the command's result`
      : scene.write
        ? `Write ${count(scene.write.number)} of ${count(step.writes)}`
        : lines
          ? "Before its first line"
          : "Before its first write";
    words.textContent = scene.words;
    said.textContent = scene.said;
    this.#listing.show(scene, this.#sources);
    this.#controls.enable();
    // Its line steps made while the page is idle, so that the slider
    // stands over its lines before it is touched; where it has none to
    // step by, the line beside the steps says why.
    const shown = steps[this.#index];
    this.#lines.soon(
      shown,
      () => this.#steps[this.#index] === shown,
      () => {
        if (this.#steps[this.#index] !== shown || this.#held) return;
        this.#noteLines(shown);
        this.#controls.enable();
      },
      () => this.#noteLines(shown)
    );
  }

  // Where no line of the code is shown, the line beside the steps says
  // why the command shown, STEP, is not stepped by its lines, or that they
  // are being made, or nothing once they are.
  /** @param {Step | undefined} step */
  #noteLines(step) {
    if (this.#steps[this.#index] === step && !this.#held && !this.#onLine)
      this.#parts.line.textContent = this.#lines.note(step);
  }

  // What is said of a line of the code (and of the writes it made, where
  // it made any), and the line marked beside.
  /**
   * @param {import("./types.js").LineStep} at
   * @param {import("./types.js").LineStep | null} before
   * @param {import("./lines.js").LineSteps} lines
   * @param {Scene} scene
   */
  #showLine(at, before, lines, scene) {
    const kept = /** @type {History} */ (this.#history).dropped + this.#steps.length;
    const n = /** @type {number} */ (this.#write);
    const shown = lineTold(at, before, lines, scene, { n, kept, sources: this.#sources });
    this.#parts.step.textContent = shown.told;
    this.#parts.write.textContent = shown.where;
    this.#parts.line.textContent = shown.line;
    this.#parts.words.textContent = shown.sentence;
    this.#parts.said.textContent = shown.sentence;
    this.#listing.show(shown.site ? { site: shown.site, write: null } : null, this.#sources);
  }

  // The scene as SVG, as wide as the figure, in the page's colours.
  #draw(scene) {
    this.#colours ??= colours(this.#parts.picture);
    return drawn(scene, {
      width: this.#width,
      program: this.#program,
      characters: this.#characters,
      colours: this.#colours,
    });
  }

  // The command shown as a strip, for a handout, its pictures drawn as
  // wide as given: where the command is stepped by its lines, the list
  // before its first line and after each, the pointers of the code drawn
  // around it, each with the line's place, its text and what it did in
  // words; else the list before its first write and after each, with the
  // line that made the write. At most most pictures (printed() says
  // which); null while there is none, or a guess holds the picture.
  /**
   * @param {number} width
   * @param {number} most
   * @returns {Promise<import("./handout.js").Strip | null>}
   */
  async strip(width, most) {
    if (!this.#history || this.#held || this.#index < 0) return null;
    const step = this.#steps[this.#index];
    await this.#lines.make(step);
    const index = this.#steps.indexOf(step);
    if (this.#held || index < 0) return null;
    const context = this.#context();
    const lines = this.#lines.of(step);
    const writes = step.to - step.from;
    const look = {
      width,
      program: this.#program,
      characters: this.#characters,
      colours: this.#colours ?? colours(this.#parts.picture),
    };
    const kept = /** @type {History} */ (this.#history).dropped + this.#steps.length;
    const { steps, left } = printed({ lines: lines?.count ?? 0, writes }, most);
    /** @type {import("./types.js").LineStep | null} */
    let before = null; // the line before the one drawn
    const frames = steps.map((n) => {
      if (n === 0) {
        const scene = sceneOf(context, index, 0);
        return {
          title: lines ? "Before its first line" : "Before its first write",
          where: "",
          code: "",
          words: scene.said,
          svg: drawn(scene, look),
        };
      }
      if (lines) {
        const at = lines.at(n - 1);
        const scene = sceneOf(context, index, Math.min(at.written, writes));
        const { sentence } = lineTold(at, before, lines, scene, { n, kept, sources: this.#sources });
        const inner = at.calls.at(-1)?.name.replace(/^.*::/, "") ?? "";
        const frame = {
          title: `Line ${count(n)} of ${count(lines.count)}`,
          where: `${at.file.split("/").at(-1)} line ${at.line}${inner ? `, in ${inner}` : ""}`,
          code: (this.#sources?.lineSite(at.file, at.line, [])?.text ?? "").trim(),
          words: sentence,
          svg: around(drawn(scene, look), at, before),
        };
        before = at;
        return frame;
      }
      const scene = sceneOf(context, index, n);
      const site = scene.site;
      const source = site && this.#sources ? this.#sources.lines(site.file, site.function) : [];
      return {
        title: `Write ${count(n)} of ${count(writes)}`,
        where: site ? `${site.file.split("/").at(-1)} line ${site.line}` : "",
        code: (source[site ? site.line - site.function.start : -1] ?? "").trim(),
        words: scene.said,
        svg: drawn(scene, look),
      };
    });
    const unit = lines ? "line" : "write";
    return {
      title: `${this.#program}, step ${count(step.number)}: ${step.label}`,
      frames,
      left:
        left === 0
          ? ""
          : `The ${count(left)} ${unit}${left === 1 ? "" : "s"} after ${unit} ${count(steps.at(-1) ?? 0)} are left out of this handout.`,
    };
  }

  // Saves the picture shown: as SVG, or as PNG at twice its size.
  #save(format) {
    const svg = this.#parts.picture.querySelector("svg");
    if (!svg) return;
    const step = this.#scene?.step?.number ?? 1;
    const unit = this.#linesOf(this.#index) ? "line" : "write";
    const name = `${this.#program}-step-${step}${this.#write ? `-${unit}-${this.#write}` : ""}`;
    save(svg, format, name, this.#download);
  }
}
