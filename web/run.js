// A run of a program: its module, made with the functions it calls
// (console/RawWeb.cpp, web/watch/Watched.cpp), the lines handed to it and
// not yet read, and what it went through (history.js). When the run is
// over, or left for a new one, it lets all of that go: the module waits
// for good on a read that nothing answers.
//
// run.record is what the run shows those who look (window.run, for the
// tests): what the program wrote (output and errors, apart from the
// echo), whether it waits for input, its exit status once it ended, and
// the snapshots of its list at the last two waits with the writes between.

import { CommandLines } from "./commandlines.js";
import { History } from "./history.js";
import { ContractError, contractFaults, readEvents, readNotes, readSnapshot, settleHeap } from "./memory.js";
/** @import { Shadow } from "./shadowing.js" */
/** @import { Module, ModuleFactory, ModuleHooks, RecordedWrite, RunRecord, Step } from "./types.js" */

export class Run {
  /** @type {Module | null} */
  #module = null;
  /** @type {(Uint8Array | null)[]} */
  #queue = []; // lines handed over and not yet read (null: the end of input), from #first on
  #first = 0;
  /** @type {{ size: number, resolve: (bytes: Uint8Array) => void } | null} */
  #reader = null; // the read that waits: { size, resolve }
  /** @type {{ at: number, bytes: Uint8Array }[]} */
  #input = []; // every byte handed over, in parts
  #handed = 0; // how many
  #decoder = new TextDecoder();
  #on;
  #ready;
  #siteOf;
  /** @type {Shadow | null} */
  #shadow = null;
  /** @type {((shadow: Shadow) => void)[] | null} */
  #unshadowed = null; // what the shadow is to be told once it is here
  over = false;
  /** @type {Step | null} */
  inProgress = null; // the command the program waits in the middle of, as far as it has gone
  /** @type {History} */
  history;
  /** @type {CommandLines} */
  lines; // the line steps of its commands
  /** @type {RunRecord} */
  record;

  // lists: the names of the program's lists, as its watch unit hands them
  // over. factory and code: the program's module and its compiled code. ready(go)
  // calls go once the terminal has drawn what the program wrote; siteOf
  // finds where in the program's source a call stack was. on: the page's
  // part: output(bytes, error), started(), waiting(), ended(status),
  // failed(error). shadow: the shadow run (shadowing.js) that follows this
  // one for its line trace, if any, as it comes (null: none comes): it is
  // handed what this run is handed, and told each snapshot, from the start.
  /**
   * @param {{
   *   program: string, lists: string[], factory: ModuleFactory, code: WebAssembly.Module, ready: (go: () => void) => void,
   *   siteOf: (stack: number[]) => RecordedWrite["site"], shadow?: Promise<Shadow | null> | null, on: {
   *     output(bytes: Uint8Array, error: boolean): void, started(): void, waiting(): void,
   *     ended(status: number): void, failed(error: Error): void,
   *   },
   * }} given
   */
  constructor({ program, lists, factory, code, ready, siteOf, shadow = null, on }) {
    this.#on = on;
    if (shadow) {
      this.#unshadowed = [];
      shadow.then((made) => {
        const told = this.#unshadowed ?? [];
        this.#unshadowed = null;
        if (!made) return;
        if (this.#module === null) return made.dispose(); // let go meanwhile
        this.#shadow = made;
        for (const tell of told) tell(made);
      });
    }
    this.#ready = ready;
    this.#siteOf = siteOf;
    this.history = new History((from, to) => this.#label(from, to));
    this.lines = new CommandLines(program, this.history, lists, undefined, shadow);
    this.record = {
      program,
      output: [],
      errors: [],
      status: null,
      waiting: false,
      typed: false,
      snapshots: [],
      writes: (from, to) => this.#writes(from, to),
      lineSteps: async (number) => {
        const { steps } = this.history;
        // Where the shadow has the trace, only it knows whether the command
        // in progress has run any of the list's code yet.
        const now = number === -1 ? await this.#inProgressLines(shadow) : null;
        const step =
          now ?? (number < 0 ? steps.at(number) : steps.find((kept) => kept.number === number)) ?? null;
        const lines = step && (await this.lines.of(step));
        return step && lines ? { step, lines } : null;
      },
      word: (address) => this.#module?.HEAPU32[address >>> 2] ?? 0,
      lineEvents: () => {
        if (this.#shadow) return { ...this.#shadow.log };
        const { lines } = this.history;
        return { kept: lines.end - lines.first, bytes: lines.bytes, dropped: lines.dropped };
      },
    };
    let started = false;
    /** @type {ModuleHooks} */
    const hooks = {
      pageRead: (size) =>
        new Promise((resolve) => {
          if (this.over) return; // a run that is over waits for good
          this.#reader = { size, resolve };
          // A program that writes a lot waits here for the terminal to draw it.
          this.#ready(() => this.#serve());
        }),
      pageWrite: (bytes, error) => {
        if (this.over) return;
        (error ? this.record.errors : this.record.output).push(bytes);
        if (!started) {
          started = true;
          this.#on.started();
        }
        this.#on.output(bytes, error);
      },
      pageEnd: (status) => this.end(status),
      traceWrites: (notes, count) =>
        readNotes(/** @type {Module} */ (this.#module), notes, count, this.history),
      traceSite: (site) => this.history.site(site >>> 0),
      traceLines: (events, count) =>
        readEvents(/** @type {Module} */ (this.#module), events, count, this.history),
      traceCommand: (taken, after, head, second) =>
        this.history.command(taken >>> 0, after, head >>> 0, second >>> 0),
      // Before the program's start allocates anything: its free store
      // where every build's begins; a throw keeps its main from running.
      preRun: [
        () => {
          try {
            settleHeap(/** @type {Module} */ (this.#module));
          } catch (error) {
            this.#fail(error);
            throw error;
          }
        },
      ],
      // Before the program starts: a module not built for the page's
      // contract fails the run, and the throw keeps its main from running.
      onRuntimeInitialized: () => {
        const faults = contractFaults(/** @type {Module} */ (this.#module));
        if (faults.length === 0) return;
        const error = new ContractError(faults);
        this.#fail(error);
        throw error;
      },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(code, imports)
          .then((instance) => receive(instance, code))
          .catch((error) => this.#fail(error));
        return {};
      },
    };
    this.#module = /** @type {Module} */ (hooks); // the factory makes the module of what it is handed
    factory(hooks).catch((error) => this.#fail(error));
  }

  // Hands the program a line typed (bytes), or with null the end of input.
  hand(bytes) {
    if (this.over) return;
    this.record.handedAt = performance.now();
    this.#queue.push(bytes);
    this.#serve();
  }

  // Something was typed at the terminal while the program runs.
  markTyped() {
    this.record.typed = true;
  }

  // The picture of the list was drawn as the run now stands, in time ms.
  drawn(time) {
    this.record.pictureTime = time;
    this.record.drawnAt = performance.now();
  }

  // Ends the run with the exit status, as the program did or as Ctrl-C does.
  end(status) {
    if (this.over) return;
    this.#look();
    const last = this.record.snapshots.at(-1)?.snapshot;
    this.history.finish(this.#handed, last ? last.count - last.cursor : null);
    this.over = true;
    this.#reader = null;
    this.#queue = [];
    this.record.status = status;
    this.record.waiting = false;
    this.#on.ended(status);
  }

  // Lets the run go, over or not: a new one takes its place.
  dispose() {
    this.#shadow?.dispose();
    this.#unshadowed = null;
    if (!this.over) {
      this.over = true;
      this.#reader = null;
      this.#queue = [];
    }
    this.#module = null;
  }

  // The command in progress, if it has run any of the list's code yet (as
  // far as the trace goes, the history's or the shadow's).
  /** @param {Promise<Shadow | null> | null} shadow */
  async #inProgressLines(shadow) {
    if (!shadow) return this.history.linesInProgress();
    const step = this.history.linesInProgress(true);
    const made = step && (await this.lines.of(step));
    return made && made.count > 0 ? step : null;
  }

  // Tells the shadow, now or once it is here.
  /** @param {(shadow: Shadow) => void} tell */
  #tell(tell) {
    if (this.#shadow) tell(this.#shadow);
    else this.#unshadowed?.push(tell);
  }

  #fail(error) {
    if (this.over) return;
    this.over = true;
    this.#on.failed(error);
  }

  // Hands the waiting read as many whole lines as it can take, or the end
  // of input; a line longer than the read takes goes in parts. With
  // nothing to hand, the program waits: its list is looked at then.
  #serve() {
    const reader = this.#reader;
    if (reader === null || this.over) return;
    const queue = this.#queue;
    if (this.#first === queue.length) {
      this.#look();
      this.record.waiting = true;
      this.#on.waiting();
      return;
    }
    this.#reader = null;
    this.record.waiting = false;
    if (queue[this.#first] === null) {
      this.#tell((shadow) => shadow.hand(null));
      reader.resolve(new Uint8Array(0));
      return;
    }
    const bytes = new Uint8Array(reader.size);
    let size = 0;
    while (this.#first < queue.length && queue[this.#first] !== null && size < reader.size) {
      const line = /** @type {Uint8Array} */ (queue[this.#first]);
      const part = line.subarray(0, reader.size - size);
      bytes.set(part, size);
      size += part.length;
      if (part.length < line.length) queue[this.#first] = line.subarray(part.length);
      else this.#first += 1;
    }
    if (this.#first > 4096 && this.#first * 2 > queue.length) {
      queue.splice(0, this.#first);
      this.#first = 0;
    }
    const given = bytes.subarray(0, size);
    this.#input.push({ at: this.#handed, bytes: given });
    this.#handed += size;
    this.#tell((shadow) => shadow.hand(given));
    reader.resolve(given);
  }

  // Takes a snapshot of the program's list while it waits or as it ends,
  // and holds what the trace says against it.
  #look() {
    const module = this.#module;
    if (!module || typeof module._snapshot !== "function") return;
    module._traceFlush?.();
    const { history } = this;
    // Where the trace says nothing was written since the last look, the
    // list is as it was then (the cursor moves only with a write).
    const last = this.record.snapshots.at(-1);
    const unchanged = history.traced && last?.end === history.end;
    const snapshot = unchanged ? last.snapshot : readSnapshot(module);
    history.looked(snapshot);
    const at = this.#handed;
    this.#tell((shadow) => shadow.looked(at, snapshot));
    this.record.snapshots = [...this.record.snapshots.slice(-1), { end: history.end, snapshot }];
    this.inProgress = history.inProgress(this.#handed, snapshot.count - snapshot.cursor);
    if (!history.traced || unchanged) return;
    const faults = history.check(snapshot);
    if (faults.length > 0)
      console.error(`the trace does not match the program's memory: ${faults.join("; ")}`);
  }

  // What was typed between two offsets of the input, on one line, cut
  // short. Steps are labelled in order, so what comes before from is let go.
  #label(from, to) {
    const parts = this.#input.filter(({ at, bytes }) => at < to && at + bytes.length > from);
    const text = parts
      .map(({ at, bytes }) => this.#decoder.decode(bytes.subarray(Math.max(0, from - at), to - at)))
      .join("");
    while (this.#input.length > 0 && this.#input[0].at + this.#input[0].bytes.length <= from)
      this.#input.shift();
    const words = text.trim().split(/\s+/).join(" ");
    return words.length > 40 ? `${words.slice(0, 39)}…` : words;
  }

  // The writes numbered from to to, as the tests read them: each with
  // the line that made it, once the sources are there; null if some are
  // no longer kept.
  #writes(from, to) {
    if (from < this.history.first) return null;
    const writes = [];
    for (let n = from; n < Math.min(to, this.history.end); n += 1) {
      const { kind, node, value, site } = this.history.store.writeAt(n);
      writes.push({
        kind,
        node,
        value,
        site: this.#siteOf(this.history.stackOf(site)),
        stack: this.history.stackOf(site),
      });
    }
    return writes;
  }
}
