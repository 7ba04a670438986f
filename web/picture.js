// The picture of the program's list, drawn from its own nodes: after each
// command, and write by write within one, with the line of the program's
// source that made each write. The head node (the sentinel, whose value is
// never set), each node with its value and its link, the cursor; nodes
// that a command works on apart from the list drawn below it; what a step
// or a write did marked by a sign as well as a colour: + a node added,
// ~ a value changed (with what it was), − a node removed, crossed out as it
// is released, and the link just set. A sentence says the same in words.
//
// This is its controller: which step and write are shown, the buttons and
// keys that move it, a guess's hold on it, and what is said beside it.
// What a step shows is scene.js's, the SVG drawing.js's, the source
// beside a write listing.js's, and the picture saved export.js's.
//
// Earlier and Later (Up and Down on the picture) go from command to
// command, Home and End to the first and the last; Previous step and Next
// step (Left and Right) go step by step, on into the next command and back
// into the one before; Previous write and Next write (Shift with Left and
// Right) to the steps that write; First step and Last step (Shift with
// Home and End) to the ends of the command, the slider to any of its
// steps; Play (Space) steps on by itself at the speed chosen until the
// command's result, a move of any other control, or a guess. Where each
// goes is stepping.js's. Previous line and Next line (Page Up and Page
// Down) go through the lines of the list's code that the command ran
// (lines.js), the nodes as that
// line left them, with every pointer of the code drawn around them
// (pointers.js) and the line marked beside. The picture shown can be
// saved as SVG or PNG.

import { colours, drawn } from "./drawing.js";
import { save } from "./export.js";
import { Listing } from "./listing.js";
import { around, words as lineWords } from "./pointers.js";
import { sceneOf, snapshotScene } from "./scene.js";
import { goes, moved } from "./stepping.js";
import { count } from "./words.js";
/** @import { History } from "./history.js" */
/** @import { Sources } from "./source.js" */
/** @import { Scene, SnapshotScene, Snapshot, Step } from "./types.js" */
/** @import { Commands, Move } from "./stepping.js" */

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
  #write = null; // its writes shown (0 before the first), or null for its result
  /** @type {number | null} */
  #line = null; // the line of its code shown (from 0), or null for none
  /** @type {{ number: number, steps: import("./lines.js").LineSteps | null } | null} */
  #lines = null; // the line steps of the step shown, once made
  /** @type {(step: Step) => Promise<import("./lines.js").LineSteps | null>} */
  #lineSteps = async () => null;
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
  /** @type {[HTMLButtonElement, Move][]} */
  #buttons = [];
  /** @type {ReturnType<typeof setTimeout> | null} */
  #playing = null; // Play's timer, while it plays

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
    // The keys on the picture, and the buttons, each with its move.
    /** @type {Record<string, Move>} */
    const keys = {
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
    };
    /** @type {[HTMLButtonElement, Move][]} */
    const buttons = [
      [parts.earlier, "earlier"],
      [parts.later, "later"],
      [parts.previous, "previousWrite"],
      [parts.next, "nextWrite"],
      [parts.previousStep, "previous"],
      [parts.nextStep, "next"],
      [parts.first, "first"],
      [parts.last, "last"],
    ];
    this.#buttons = buttons;
    for (const [button, move] of buttons) button.addEventListener("click", () => this.#press(move));
    parts.play.addEventListener("click", () => this.#toggle());
    parts.previousLine.addEventListener("click", () => this.#byLine(-1));
    parts.nextLine.addEventListener("click", () => this.#byLine(1));
    parts.slider.addEventListener("input", () => this.#press("to", Number(parts.slider.value)));
    parts.figure.addEventListener("keydown", (event) => {
      if (event.target !== parts.figure || this.#held || event.altKey || event.ctrlKey || event.metaKey)
        return;
      if (event.key === " ") {
        this.#toggle();
        event.preventDefault();
        return;
      }
      // Page Up and Page Down: the line before and the line after.
      if (!event.shiftKey && (event.key === "PageUp" || event.key === "PageDown")) {
        this.#byLine(event.key === "PageUp" ? -1 : 1);
        event.preventDefault();
        return;
      }
      const move = keys[`${event.shiftKey ? "Shift+" : ""}${event.key}`];
      if (!move) return;
      this.#press(move);
      event.preventDefault();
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
  // lineSteps(step), the line steps of a step (lines.js), or null.
  /**
   * @param {History} history
   * @param {Sources} sources
   * @param {(step: Step) => Promise<import("./lines.js").LineSteps | null>} [lineSteps]
   */
  follow(history, sources, lineSteps = async () => null) {
    this.#lineSteps = lineSteps;
    this.#line = null;
    this.#lines = null;
    this.#history = history;
    this.#steps = [];
    this.#sources = sources;
    this.#index = -1;
    this.#write = null;
    this.#scene = null;
    this.#snapshot = null;
    this.#held = null;
    this.#pause();
    this.#parts.picture.replaceChildren();
    for (const part of ["words", "said", "step", "write", "line"]) this.#parts[part].textContent = "";
    this.#listing.show(null);
    this.#enable();
  }

  // What is shown: the scene, for those who look (the tests).
  get scene() {
    return this.#scene;
  }

  // A guess is asked of a step (its number): until it is released, the
  // picture shows the list as that step found it, and the question,
  // however many steps come after it meanwhile.
  hold(number, question) {
    this.#pause();
    this.#held = { number, question };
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
    this.#steps = inProgress ? [...this.#history.steps, inProgress] : this.#history.steps;
    if (this.#steps.length === 0 || this.#held) return;
    this.#pause();
    this.#index = this.#steps.length - 1;
    this.#write = null;
    this.#line = null;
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

  // The commands kept, as stepping.js reads them: each step a write.
  /** @returns {Commands} */
  #commands() {
    const steps = this.#steps;
    return {
      length: steps.length,
      steps: (index) => steps[index].to - steps[index].from,
      writes: () => true,
    };
  }

  // A control pressed (or the slider moved, to a step): Play stops, and
  // the picture goes where the move takes it, if anywhere.
  /**
   * @param {Move | "to"} move
   * @param {number} [to]
   */
  #press(move, to) {
    this.#pause();
    this.#go(move, to);
  }

  /**
   * @param {Move | "to"} move
   * @param {number} [to]
   */
  #go(move, to) {
    if (this.#index < 0 || this.#steps.length === 0) return false;
    const place = { index: this.#index, at: this.#write };
    const next = moved(place, move, this.#commands(), to);
    if (next.index === place.index && next.at === place.at && this.#line === null) return false;
    this.#index = next.index;
    this.#write = next.at;
    this.#line = null;
    this.#show();
    return true;
  }

  // One line of the command's code on (by 1) or back (by -1); from the
  // command's result, Previous line goes to its last line. The line steps
  // are made the first time, and kept for the step shown.
  async #byLine(by) {
    this.#pause();
    const step = this.#steps[this.#index];
    if (!step || this.#held) return;
    if (this.#lines?.number !== step.number || step.unfinished) {
      const steps = await this.#lineSteps(step);
      if (this.#steps[this.#index] !== step) return; // moved on meanwhile
      this.#lines = { number: step.number, steps };
    }
    const count = this.#lines.steps?.count ?? 0;
    if (!this.#lines.steps) {
      this.#parts.line.textContent = "The lines of this command's code are no longer kept.";
      return;
    }
    if (count === 0) {
      this.#parts.line.textContent = "This command ran none of the list's code.";
      return;
    }
    const now = this.#line ?? (by > 0 ? -1 : count);
    const to = Math.max(0, Math.min(count - 1, now + by));
    if (to === this.#line) return;
    this.#line = to;
    this.#write = null;
    this.#show();
  }

  // Play, or Pause while it plays: a step on each tick, at the speed
  // chosen, until the command's result. Only a press plays: nothing starts
  // it by itself, under reduced motion or not.
  #toggle() {
    if (this.#playing !== null) {
      this.#pause();
      return;
    }
    if (this.#held || this.#index < 0) return;
    // From a command's result, it plays that command from its start.
    if (this.#write === null) this.#go("to", 0);
    const tick = () => {
      if (this.#held || !this.#go("next") || this.#write === null) {
        this.#pause();
        return;
      }
      this.#playing = setTimeout(tick, 1000 / Number(this.#parts.speed.value));
    };
    this.#playing = setTimeout(tick, 1000 / Number(this.#parts.speed.value));
    this.#enable();
  }

  #pause() {
    if (this.#playing === null) return;
    clearTimeout(this.#playing);
    this.#playing = null;
    this.#enable();
  }

  #enable() {
    const { play, slider, previousLine, nextLine } = this.#parts;
    const lines = this.#lines?.number === this.#steps[this.#index]?.number ? this.#lines?.steps?.count : null;
    previousLine.disabled = this.#held !== null || this.#index < 0 || this.#line === 0 || lines === 0;
    nextLine.disabled =
      this.#held !== null ||
      this.#index < 0 ||
      (typeof lines === "number" && this.#line === lines - 1) ||
      lines === 0;
    const playing = this.#playing !== null;
    play.textContent = playing ? "Pause" : "Play";
    play.setAttribute("aria-pressed", String(playing));
    if (this.#held || this.#index < 0) {
      for (const [button] of this.#buttons) button.disabled = true;
      play.disabled = true;
      slider.disabled = true;
      return;
    }
    const commands = this.#commands();
    const place = { index: this.#index, at: this.#write };
    for (const [button, move] of this.#buttons) button.disabled = !goes(place, move, commands);
    const n = commands.steps(this.#index);
    play.disabled = n === 0;
    slider.disabled = n === 0;
    slider.max = String(n);
    slider.value = String(this.#write ?? n);
    slider.setAttribute(
      "aria-valuetext",
      this.#write === null
        ? `the command's result, after step ${count(n)} of ${count(n)}`
        : this.#write === 0
          ? `before its first step, of ${count(n)}`
          : `step ${count(this.#write)} of ${count(n)}`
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
      this.#enable();
      return;
    }
    const lines = this.#line !== null ? this.#lines?.steps : null;
    const at = lines && this.#line !== null ? lines.at(this.#line) : null;
    const writes = steps[this.#index].to - steps[this.#index].from;
    // A line of the code shows the nodes as the writes before its end left them.
    const scene = sceneOf(context, this.#index, at ? Math.min(at.written, writes) : this.#write);
    this.#scene = scene;
    if (at && lines && this.#line !== null) {
      const before = this.#line > 0 ? lines.at(this.#line - 1) : null;
      lines.at(this.#line); // the cursor back on the line shown
      picture.replaceChildren(around(this.#draw(scene), at, before));
      this.#showLine(at, before, lines.count, scene);
      this.#enable();
      return;
    }
    this.#parts.line.textContent = "";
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
        : "Before its first write";
    words.textContent = scene.words;
    said.textContent = scene.said;
    this.#listing.show(scene, this.#sources);
    this.#enable();
  }

  // What is said of a line of the code, and the line marked beside.
  #showLine(at, before, lineCount, scene) {
    const { step: told, write: where, words, said, line } = this.#parts;
    const positions = new Map(scene.nodes.map((node) => [node.address, String(node.position)]));
    positions.set(scene.head, "head");
    const nodeName = (address) => positions.get(address) ?? null;
    const sentence = lineWords(at, before, {
      n: /** @type {number} */ (this.#line) + 1,
      count: lineCount,
      nodeName,
    });
    const history = /** @type {History} */ (this.#history);
    told.textContent = `Step ${count(scene.step.number)} of ${count(history.dropped + this.#steps.length)}: ${scene.step.start ? "the program starts" : scene.step.label}`;
    // Short, beside the buttons; the calls are the source panel's heading.
    where.textContent = "";
    const dropped = scene.step.linesDropped ?? 0;
    line.textContent =
      `Line ${count((this.#line ?? 0) + 1)} of ${count(lineCount)}` +
      (dropped > 0 ? ` (${count(dropped)} more of its events are not kept)` : "");
    words.textContent = sentence;
    said.textContent = sentence;
    const calls = at.calls.map((call) => ({ name: call.name.replace(/^.*::/, ""), line: call.line }));
    const site = this.#sources?.lineSite(at.file, at.line, calls) ?? null;
    this.#listing.show(site ? { site, write: null } : null, this.#sources);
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

  // The command shown as a strip, for a handout: the list before its first
  // write and after each, drawn as wide as given, each with the line of
  // the program that made the write and what it did in words; null while
  // there is none, or a guess holds the picture.
  /** @returns {import("./handout.js").Strip | null} */
  strip(width) {
    if (!this.#history || this.#held || this.#index < 0) return null;
    const context = this.#context();
    const step = this.#steps[this.#index];
    const frames = [];
    for (let write = 0; write <= step.to - step.from; write += 1) {
      const scene = sceneOf(context, this.#index, write);
      const site = scene.site;
      const lines = site && this.#sources ? this.#sources.lines(site.file, site.function) : [];
      frames.push({
        title:
          write === 0 ? "Before its first write" : `Write ${count(write)} of ${count(step.to - step.from)}`,
        where: site ? `${site.file.split("/").at(-1)} line ${site.line}` : "",
        code: (lines[site ? site.line - site.function.start : -1] ?? "").trim(),
        words: scene.said,
        svg: drawn(scene, {
          width,
          program: this.#program,
          characters: this.#characters,
          colours: this.#colours ?? colours(this.#parts.picture),
        }),
      });
    }
    return { title: `${this.#program}, step ${count(step.number)}: ${step.label}`, frames };
  }

  // Saves the picture shown: as SVG, or as PNG at twice its size.
  #save(format) {
    const svg = this.#parts.picture.querySelector("svg");
    if (!svg) return;
    const step = this.#scene?.step?.number ?? 1;
    const name = `${this.#program}-step-${step}${this.#write ? `-write-${this.#write}` : ""}`;
    save(svg, format, name, this.#download);
  }
}
