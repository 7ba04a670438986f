// The line steps of a run's commands (lines.js), as the page asks for
// them: the program's table (PROGRAM.lines.json) fetched once, and for a
// command's step of the history, its line steps, made from the events kept
// for it and the nodes as the store shows them when it began. The last few
// made are kept, so that going back and forth between commands is cheap.

import { LineSteps, LineTable, nodeMemory } from "./lines.js";
/** @import { History } from "./history.js" */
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

  // names: the program's lists', by index; fetchTable(), the table.
  /**
   * @param {string} program
   * @param {History} history
   * @param {string[]} names
   * @param {() => Promise<any>} [fetchTable]
   */
  constructor(program, history, names, fetchTable) {
    this.#program = program;
    this.#history = history;
    this.#names = names;
    this.#fetch = fetchTable ?? (async () => (await fetch(`./${program}.lines.json`)).json());
  }

  // The table, once fetched (null before).
  async table() {
    this.#table ??= this.#fetch();
    const table = await this.#table;
    this.#numbered ??= new LineTable(table, this.#history.lines.units);
    return this.#numbered;
  }

  // The line steps of a command's step, or null where its events are no
  // longer all kept.
  /**
   * @param {Step} step
   * @returns {Promise<LineSteps | null>}
   */
  async of(step) {
    const table = await this.table();
    const lines = this.#history.lines;
    if (step.linesFrom < lines.first) return null;
    const known = this.#made.get(step.number);
    if (known && !step.unfinished) return known;
    const events = lines.copy(step.linesFrom, step.linesTo);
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
