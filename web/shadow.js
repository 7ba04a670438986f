// The shadow run, in a worker of its own (shadowing.js starts it): the
// program's traced module run again on the input the live run was handed,
// in the same parts and the same order, off the page's thread. It keeps
// the line trace of each command (the bounded log of events.js, as much
// as the page's history would keep) and hands a command's events over
// when asked. At each point where the live run looked at its list, the
// shadow looks at its own: where the two differ, the line trace of that
// command and of every one after it is not to be drawn.
//
// Messages in: { start: { factory, module } } (the URL of the module's
// JavaScript, and its WebAssembly compiled), then, in order, { hand: bytes }
// (null: the end of input) and { look: { at, snapshot } } (the live run's
// snapshot once it had been handed at bytes), and { ask: { id, number,
// unfinished } }. Out: { answer: { id, words, dropped, units, differs,
// gone }, log }, words an ArrayBuffer handed over and log what the log
// holds (events kept, their bytes, events not kept), and { failed: message }.

import { LineLog, MOST_EVENTS } from "./events.js";
import { readEvents, readSnapshot, settleHeap } from "./memory.js";
/** @import { Module } from "./types.js" */

/** @typedef {{ from: number, to: number, dropped: number }} Kept a command's events */

/** @type {Module | null} */
let module = null;
/** @type {Kept[]} */
const commands = []; // each closed command's events, step 1 (the start) first
let open = { from: 0, dropped: 0 };
let taken = 0; // bytes of input the program has been handed
let ended = false;
let differs = Infinity; // the first step whose lists differed from the live run's
/** @type {({ hand: Uint8Array | null } | { look: { at: number, snapshot: string } })[]} */
const coming = [];
/** @type {{ size: number, resolve: (bytes: Uint8Array) => void } | null} */
let reader = null;
/** @type {{ id: number, number: number, unfinished: boolean }[]} */
let asked = [];

const log = new LineLog(MOST_EVENTS, (needed) => {
  let upTo = log.first;
  for (const { to } of commands) {
    if (log.end - upTo + needed <= log.most) break;
    upTo = to;
  }
  log.drop(Math.min(upTo, open.from));
});

function closeCommand() {
  commands.push({ from: open.from, to: log.end, dropped: log.dropped - open.dropped });
  open = { from: log.end, dropped: log.dropped };
}

// The step now running: the one after those closed.
const running = () => commands.length + 1;

// Hands the waiting read what has come, in order, looking where the live
// run looked first.
function serve() {
  while (reader !== null && coming.length > 0) {
    const item = /** @type {any} */ (coming[0]);
    if ("look" in item) {
      coming.shift();
      const { at, snapshot } = item.look;
      const mine = JSON.stringify(readSnapshot(/** @type {Module} */ (module)));
      if (at !== taken || mine !== snapshot) differs = Math.min(differs, running());
      continue;
    }
    const bytes = item.hand;
    const { size, resolve } = reader;
    if (bytes === null) {
      reader = null;
      resolve(new Uint8Array(0));
      return;
    }
    if (bytes.length > size) item.hand = bytes.subarray(size);
    else coming.shift();
    const given = bytes.subarray(0, size);
    taken += given.length;
    reader = null;
    resolve(given);
  }
  answer();
}

// Answers what has been asked as far as the run has gone: a closed
// command's events, or those of the command in progress once the shadow
// has taken all it was handed.
function answer() {
  const idle = ended || (reader !== null && coming.length === 0);
  asked = asked.filter((question) => {
    const { id, number, unfinished } = question;
    const kept = number <= commands.length ? commands[number - 1] : null;
    if (!kept && !(idle && (unfinished || ended))) return true;
    const { from, to, dropped } = kept ?? {
      from: open.from,
      to: log.end,
      dropped: log.dropped - open.dropped,
    };
    const gone = from < log.first;
    const words = gone ? new Uint32Array(0) : log.copy(from, to);
    postMessage(
      {
        answer: { id, words: words.buffer, dropped, units: log.units, differs: number >= differs, gone },
        log: { kept: log.end - log.first, bytes: log.bytes, dropped: log.dropped },
      },
      { transfer: [words.buffer] }
    );
    return false;
  });
}

/** @param {{ factory: string, module: WebAssembly.Module }} start */
async function begin({ factory, module: code }) {
  const { default: make } = await import(factory);
  /** @type {any} */
  const hooks = {
    pageRead: (size) =>
      new Promise((resolve) => {
        reader = { size, resolve };
        // The module's unwinding is over by the next task: it may be called
        // then, to hand over the events it has noted and to be looked at.
        setTimeout(() => {
          module?._traceFlush?.();
          serve();
        }, 0);
      }),
    pageWrite: () => {},
    pageEnd: () => {
      if (ended) return;
      module?._traceFlush?.();
      ended = true;
      closeCommand();
      answer();
    },
    traceWrites: () => {},
    traceSite: () => {},
    traceLines: (events, count) =>
      readEvents(/** @type {Module} */ (module), events, count, /** @type {any} */ ({ lines: log })),
    traceCommand: () => closeCommand(),
    preRun: [() => settleHeap(/** @type {Module} */ (module))],
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(code, imports).then(
        (instance) => receive(instance, code),
        (error) => fail(error)
      );
      return {};
    },
  };
  module = hooks;
  await make(hooks);
}

/** @param {Error} error */
function fail(error) {
  postMessage({ failed: error.message });
  close(); // the worker's own: nothing of it runs on
}

onmessage = ({ data }) => {
  if (data.start) begin(data.start).catch(fail);
  else if ("hand" in data || "look" in data) {
    coming.push(data);
    serve();
  } else if (data.ask) {
    asked.push(data.ask);
    answer();
  }
};
