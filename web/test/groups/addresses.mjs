// Two builds of a program, handed the same input, place every node at the
// same address: the module the page runs of each program and its traced
// build (PROGRAM_traced, which the page runs beside it, both made by the
// program's JavaScript), run side by side in the page on every
// transcript's input, a line at a time, must show the same list
// at every read (its nodes, their addresses and links, the lists' heads,
// the cursor) and end with the same status. (That the page's shadow run
// matches the page's run after every line of the transcripts is the
// memory check of the transcripts and sessions groups.) And where the
// shadow's nodes lie elsewhere, the page draws no lines from it.

import { enter, settled, until } from "../harness.mjs";

// Runs the module NAME, made by MAKER.js as the page makes it, in the page
// on the lines given, each handed to a read of its own, and gives the
// snapshot of its list at each read and its exit status (null if it did
// not end).
function snapshotsIn(page, maker, name, lines) {
  return page.evaluate(
    async ({ maker, name, lines }) => {
      const { readSnapshot, settleHeap } = await import("./memory.js");
      const { default: factory } = await import(`./${maker}.js`);
      const code = await WebAssembly.compileStreaming(fetch(`./${name}.wasm`));
      const encoder = new TextEncoder();
      const seen = [];
      const left = lines.map((line) => encoder.encode(line));
      return new Promise((resolve, reject) => {
        /** @type {any} */
        let module = null;
        const hooks = {
          // A line longer than the read takes goes in parts, each a read.
          pageRead: (size) =>
            new Promise((give) => {
              // looked at once the module waits, as the page looks
              setTimeout(() => {
                seen.push(JSON.stringify(readSnapshot(module)));
                if (left.length === 0) return give(new Uint8Array(0));
                const line = /** @type {Uint8Array} */ (left.shift());
                if (line.length > size) left.unshift(line.subarray(size));
                give(line.subarray(0, size));
              }, 0);
            }),
          pageWrite: () => {},
          pageEnd: (status) => resolve({ seen, status }),
          traceWrites: () => {},
          traceSite: () => {},
          traceLines: () => {},
          traceCommand: () => {},
          preRun: [() => settleHeap(module)],
          onRuntimeInitialized: () => {},
          instantiateWasm: (imports, receive) => {
            WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), reject);
            return {};
          },
        };
        module = hooks;
        factory(hooks).catch(reject);
        setTimeout(() => resolve({ seen, status: null }), 20_000);
      });
    },
    { maker, name, lines }
  );
}

export default async function addresses(t) {
  const { cases } = t.ask(["transcripts", t.source]);
  for (const program of t.programs.map(({ name }) => name)) {
    await t.check(`addresses.${program}`, async (faults, open) => {
      const page = await open({ program });
      for (const { name, program: of, input } of cases) {
        if (of !== program) continue;
        const lines = input.split(/(?<=\n)/);
        const traced = await snapshotsIn(page, program, `${program}_traced`, lines);
        const live = await snapshotsIn(page, program, program, lines);
        if (traced.status === null || traced.status !== live.status)
          faults.push(`${name}: the builds ended with ${traced.status} and ${live.status}`);
        const at = traced.seen.findIndex((snapshot, i) => snapshot !== live.seen[i]);
        if (at !== -1 || traced.seen.length !== live.seen.length)
          faults.push(
            `${name}: at read ${at + 1} the traced build has ${traced.seen[at]}, the page's ${live.seen[at]}`
          );
        if (faults.length > 2) return;
      }
    });
  }

  // Where the shadow's nodes lie elsewhere (a copy whose free store is
  // not moved), where its module cannot be instantiated, or where there is
  // no such module, the page draws no lines from it and the steps say in
  // words that they are not available, and why; the program runs on.
  // (The browser itself logs the missing module's 404 as an error.)
  for (const [shadow, why, failing] of [
    [
      "linkedlist_failing_heap",
      /not available: its run in the background did not match the program's memory/,
      false,
    ],
    ["linkedlist_failing_start", /not available: the shadow run failed: /, false],
    ["linkedlist_missing", /not available: its traced module did not load/, true],
  ]) {
    await t.check(`addresses.shadow.${shadow}`, async (faults, open) => {
      const page = await open({ failing });
      await page.goto(`${t.address}?program=linkedlist&shadow=${shadow}`);
      await settled(page);
      for (const line of ["e 1", "e 2", "i"]) await enter(page, line);
      const kept = await page.evaluate(() => window.run.lineSteps(-1));
      if (kept !== null) faults.push("the page made line steps from a shadow that does not match");
      await until(
        page,
        (pattern) => new RegExp(pattern).test(document.getElementById("line").textContent),
        why.source,
        `the steps should say ${why.source}`
      ).catch((error) => faults.push(error.message.split("\n")[0]));
      const numbers = await page.evaluate(() =>
        window.run.snapshots.at(-1).snapshot.nodes.map(({ number }) => number)
      );
      if (numbers.join() !== "2,1") faults.push(`the program should run on, reversed: it holds ${numbers}`);
    });
  }
}
