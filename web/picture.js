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
import { Listing } from "./listing.js";
import { around, words as lineWords } from "./pointers.js";
import { sceneOf, siteWords, snapshotScene } from "./scene.js";
import { goes, moved, overLines } from "./stepping.js";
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
  #write = null; // its steps shown (0 before the first), or null for its result
  /** @type {WeakMap<Step, { to: number, steps: import("./lines.js").LineSteps | null }>} */
  #lined = new WeakMap(); // each step's line steps, once made (to: its events then)
  /** @type {WeakMap<Step, { to: number, made: Promise<unknown> }>} */
  #making = new WeakMap(); // those being made
  #moves = 0; // the new steps and guesses come, so that a move asked before goes nowhere
  /** @type {Promise<unknown>} */
  #queue = Promise.resolve(); // the moves asked for, made in turn
  #waiting = 0; // how many of them are not yet made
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
      "PageUp": "previous",
      "PageDown": "next",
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
      [parts.previousLine, "previous"],
      [parts.nextLine, "next"],
    ];
    this.#buttons = buttons;
    for (const [button, move] of buttons) button.addEventListener("click", () => this.#press(move));
    parts.play.addEventListener("click", () => this.#toggle());
    parts.slider.addEventListener("input", () => this.#press("to", Number(parts.slider.value)));
    parts.figure.addEventListener("keydown", (event) => {
      if (event.target !== parts.figure || this.#held || event.altKey || event.ctrlKey || event.metaKey)
        return;
      if (event.key === " ") {
        this.#toggle();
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
    this.#lined = new WeakMap();
    this.#moves += 1;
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
    this.#moves += 1;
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
      this.#moves += 1;
    this.#pause();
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
    const step = this.#steps[index];
    const made = step && this.#lined.get(step);
    return made && made.to === step.linesTo && made.steps && made.steps.count > 0 ? made.steps : null;
  }

  // Whether a command's line steps are made (or there is no such command).
  #madeLines(index) {
    const step = this.#steps[index];
    return !step || this.#lined.get(step)?.to === step.linesTo;
  }

  // Makes a command's line steps, once (again for the command in progress,
  // as it runs on).
  async #makeLines(index) {
    if (this.#madeLines(index)) return;
    const step = this.#steps[index];
    const to = step.linesTo;
    const making = this.#making.get(step);
    if (making?.to === to) return making.made;
    const made = this.#lineSteps(step)
      .catch((error) => {
        console.error(`the lines of the command could not be made: ${error.stack}`);
        return null;
      })
      .then((steps) => this.#lined.set(step, { to, steps }))
      .finally(() => this.#making.delete(step));
    this.#making.set(step, { to, made });
    await made;
  }

  // Once the picture of a command's result is up, its line steps are made
  // while the page is idle, so that the slider stands over its lines
  // before it is touched.
  #makeLinesSoon() {
    const index = this.#index;
    const step = this.#steps[index];
    if (!step || step.unfinished || this.#madeLines(index)) return;
    const idle = globalThis.requestIdleCallback ?? ((then) => setTimeout(then, 0));
    idle(
      () => {
        if (this.#steps[this.#index] !== step) return;
        this.#makeLines(index).then(() => {
          if (this.#steps[this.#index] === step && !this.#held) this.#enable();
        });
      },
      { timeout: 500 }
    );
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
    if (this.#index < 0 || this.#steps.length === 0 || this.#held) return false;
    const asked = this.#moves;
    const index = this.#index;
    const before = this.#commands().steps(index);
    await Promise.all([this.#makeLines(index), this.#makeLines(index + 1)]);
    if (asked !== this.#moves || this.#held || this.#index !== index) return false;
    const commands = this.#commands();
    // The slider was set over the writes, and the lines have come since.
    const n = commands.steps(index);
    const at = move === "to" && n !== before && before > 0 ? ((to ?? 0) * n) / before : to;
    const place = { index, at: this.#write };
    const next = moved(place, move, commands, at);
    if (next.index === place.index && next.at === place.at) {
      this.#enable();
      return false;
    }
    this.#index = next.index;
    this.#write = next.at;
    this.#show();
    return true;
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
    const started = this.#write === null ? this.#go("to", 0) : Promise.resolve(true);
    const tick = async () => {
      await started;
      if (this.#playing === null) return; // paused meanwhile
      if (this.#held || !(await this.#go("next")) || this.#write === null) {
        this.#pause();
        return;
      }
      if (this.#playing === null) return;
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
    const { play, slider } = this.#parts;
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
    const unit = this.#linesOf(this.#index) ? "line" : "step";
    play.disabled = n === 0;
    slider.disabled = n === 0;
    slider.max = String(n);
    slider.value = String(this.#write ?? n);
    slider.setAttribute(
      "aria-valuetext",
      this.#write === null
        ? `the command's result, after ${unit} ${count(n)} of ${count(n)}`
        : this.#write === 0
          ? `before its first ${unit}, of ${count(n)}`
          : `${unit} ${count(this.#write)} of ${count(n)}`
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
    const lines = this.#linesOf(this.#index);
    const n = this.#write;
    const at = lines && n !== null && n > 0 ? lines.at(n - 1) : null;
    const writes = steps[this.#index].to - steps[this.#index].from;
    // A line of the code shows the nodes as the writes before its end
    // left them; before its first line, as the command found them.
    const scene = sceneOf(context, this.#index, at ? Math.min(at.written, writes) : this.#write);
    this.#scene = scene;
    if (at && lines && n !== null) {
      const before = n > 1 ? lines.at(n - 2) : null;
      lines.at(n - 1); // the cursor back on the line shown
      picture.replaceChildren(around(this.#draw(scene), at, before));
      this.#showLine(at, before, lines, scene);
      this.#enable();
      return;
    }
    this.#parts.line.textContent = this.#lineNote();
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
    this.#enable();
    this.#makeLinesSoon();
  }

  // Why a command shown is not stepped by its lines, where the line trace
  // is there and has been asked of it; else nothing.
  #lineNote() {
    const step = this.#steps[this.#index];
    const made = step && this.#lined.get(step);
    if (!made || made.to !== step.linesTo) return "";
    if (!made.steps) return "The lines of this command's code are no longer kept.";
    return made.steps.count === 0 ? "This command ran none of the list's code." : "";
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
    const { step: told, write: where, words, said, line } = this.#parts;
    const n = /** @type {number} */ (this.#write);
    const positions = new Map(scene.nodes.map((node) => [node.address, String(node.position)]));
    positions.set(scene.head, "head");
    const nodeName = (address) => positions.get(address) ?? null;
    const writes = scene.step.writes;
    const made = Math.min(at.written, writes);
    const from = Math.min(n > 1 ? lines.written(n - 2) : 0, writes) + 1;
    // Where the line writes, the write's words say what its own words of
    // the fields written would.
    const sentence =
      made >= from
        ? `${lineWords({ ...at, writes: [] }, before, { n, count: lines.count, nodeName })} ${this.#wrote(scene)}`
        : lineWords(at, before, { n, count: lines.count, nodeName });
    const history = /** @type {History} */ (this.#history);
    told.textContent = `Step ${count(scene.step.number)} of ${count(history.dropped + this.#steps.length)}: ${scene.step.start ? "the program starts" : scene.step.label}`;
    // Short, beside the buttons; the calls are the source panel's heading.
    where.textContent =
      made < from
        ? ""
        : made === from
          ? `Write ${count(made)} of ${count(writes)}`
          : `Writes ${count(from)} to ${count(made)} of ${count(writes)}`;
    const dropped = scene.step.linesDropped ?? 0;
    line.textContent =
      `Line ${count(n)} of ${count(lines.count)}` +
      (dropped > 0 ? ` (${count(dropped)} more of its events are not kept)` : "");
    words.textContent = sentence;
    said.textContent = sentence;
    // A line of a file the panel does not hold (the node's methods) is
    // shown at the call that led to it, in the nearest caller it holds.
    const calls = at.calls.map((call) => ({ name: call.name.replace(/^.*::/, ""), line: call.line }));
    let site = this.#sources?.lineSite(at.file, at.line, calls) ?? null;
    for (let i = at.calls.length - 2; i >= 0 && !site; i -= 1)
      site = this.#sources?.lineSite(at.calls[i].file, at.calls[i].line, calls.slice(0, i + 1)) ?? null;
    this.#listing.show(site ? { site, write: null } : null, this.#sources);
  }

  // What the last write of a line did, after the line's own words: the
  // line of the list's code that made it is marked beside, so its place is
  // said only where it was called from another function of the list's.
  /** @param {Scene} scene */
  #wrote(scene) {
    const site = scene.site;
    const [, number, rest] = /^(Write [\d,]+ of [\d,]+: )(.*)$/s.exec(scene.said) ?? [, "", scene.said];
    const place = siteWords(site);
    return site && (site.calls ?? []).length <= 1 && rest.startsWith(place)
      ? `${number}${rest.slice(place.length)}`
      : scene.said;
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
    const unit = this.#linesOf(this.#index) ? "line" : "write";
    const name = `${this.#program}-step-${step}${this.#write ? `-${unit}-${this.#write}` : ""}`;
    save(svg, format, name, this.#download);
  }
}
