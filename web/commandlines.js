// The line steps of a run's commands (lines.js), as the page asks for
// them: the program's table (PROGRAM.lines.json) fetched once, and for a
// command's step of the history, its line steps, made from the events kept
// for it and the nodes as the store shows them when it began. The last few
// made are kept, so that going back and forth between commands is cheap.

import { LineSteps, LineTable, nodeMemory } from "./lines.js";
/** @import { History } from "./history.js" */
/** @import { Shadow } from "./shadowing.js" */
/** @import { Step } from "./types.js" */

const KEPT = 4;

export class CommandLines {
  #program;
  #history;
  #names;
  #fetch;
  /** @type {Promise<any> | null} */
  #table = null;
  /** @type {LineTable | null} */
  #numbered = null;
  /** @type {Map<number, LineSteps>} */
  #made = new Map();
  #shadow;
  /** @type {Map<number, string>} */
  #why = new Map(); // why a command has no line steps, where the shadow said

  // names: the program's lists', by index; fetchTable(), the table;
  // shadow, the shadow run whose line trace is this run's (shadowing.js),
  // as it comes: where given, the events come from it rather than from the
  // history, and where it does not come (null) there are none.
  /**
   * @param {string} program
   * @param {History} history
   * @param {string[]} names
   * @param {() => Promise<any>} [fetchTable]
   * @param {Promise<Shadow | null> | null} [shadow]
   */
  constructor(program, history, names, fetchTable, shadow = null) {
    this.#shadow = shadow;
    this.#program = program;
    this.#history = history;
    this.#names = names;
    // The table is the traced module's: the shadow's, where there is one.
    const named = async () => (shadow && (await shadow)?.name) ?? program;
    this.#fetch = fetchTable ?? (async () => (await fetch(`./${await named()}.lines.json`)).json());
  }

  // The table, once fetched (null before), numbered by the units' guards
  // (the history's, or those the shadow gives).
  async table(units = this.#history.lines.units) {
    this.#table ??= this.#fetch();
    const table = await this.#table;
    this.#numbered ??= new LineTable(table, units);
    return this.#numbered;
  }

  // Why a command's line steps were not made, in words, where the shadow
  // run said; else nothing.
  /** @param {Step} step */
  why(step) {
    return this.#why.get(step.number) ?? "";
  }

  // The line steps of a command's step, or null where its events are no
  // longer all kept.
  /**
   * @param {Step} step
   * @returns {Promise<LineSteps | null>}
   */
  async of(step) {
    const known = this.#made.get(step.number);
    if (known && !step.unfinished) return known;
    let events;
    let table;
    if (this.#shadow) {
      const shadow = await this.#shadow;
      const shadowed = shadow ? await shadow.lines(step) : "its traced module did not load";
      const why =
        typeof shadowed === "string"
          ? `The lines of this command are not available: ${shadowed}.`
          : shadowed.differs
            ? "The lines of this command are not available: its run in the background did not match the program's memory."
            : shadowed.gone
              ? "The lines of this command's code are no longer kept."
              : "";
      if (typeof shadowed === "string" || why !== "") {
        this.#why.set(step.number, why);
        return null;
      }
      table = await this.table(shadowed.units);
      events = shadowed.words;
    } else {
      table = await this.table();
      const lines = this.#history.lines;
      if (step.linesFrom < lines.first) return null;
      events = lines.copy(step.linesFrom, step.linesTo);
    }
    // The nodes as the command began, seen again when more writes have come.
    const store = this.#history.store;
    let view = store.view(step.from);
    const current = () => (view.fresh ? view : (view = store.view(step.from)));
    const made = new LineSteps(table, events, nodeMemory(current, table.nodeClass), this.#names);
    if (!step.unfinished) {
      this.#made.set(step.number, made);
      for (const number of this.#made.keys()) {
        if (this.#made.size <= KEPT) break;
        this.#made.delete(number);
      }
    }
    return made;
  }
}
