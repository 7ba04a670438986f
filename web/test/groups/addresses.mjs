// Two builds of a program, handed the same input, place every node at the
// same address: the site's module of each program and its copy built
// without the line trace (PROGRAM_untraced), run side by side in the page
// on every transcript's input, a line at a time, must show the same list
// at every read (its nodes, their addresses and links, the lists' heads,
// the cursor) and end with the same status. And the shadow run, the
// program's module run again in a worker on what the page's run is handed
// (shadowing.js, with ?shadow in the address): after every line of every
// transcript, the line trace it kept for the last command is the page's
// run's own, word for word, its lists matched the page's run's at every
// wait, and the line steps made from it hold what the module's memory
// holds.

import { lineFaults } from "../drawn.mjs";
import { enter, settled, typeSession, until } from "../harness.mjs";

// Runs the module NAME in the page on the lines given, each handed to a
// read of its own, and gives the snapshot of its list at each read and its
// exit status (null if it did not end).
function snapshotsIn(page, name, lines) {
  return page.evaluate(
    async ({ name, lines }) => {
      const { readSnapshot, settleHeap } = await import("./memory.js");
      const { default: factory } = await import(`./${name}.js`);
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
    { name, lines }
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
        const traced = await snapshotsIn(page, program, lines);
        const untraced = await snapshotsIn(page, `${program}_untraced`, lines);
        if (traced.status === null || traced.status !== untraced.status)
          faults.push(`${name}: the builds ended with ${traced.status} and ${untraced.status}`);
        const at = traced.seen.findIndex((snapshot, i) => snapshot !== untraced.seen[i]);
        if (at !== -1 || traced.seen.length !== untraced.seen.length)
          faults.push(
            `${name}: at read ${at + 1} the traced build has ${traced.seen[at]}, the untraced ${untraced.seen[at]}`
          );
        if (faults.length > 2) return;
      }
    });
  }

  await t.check("addresses.shadow-follows", async (faults, open) => {
    for (const { name, program, input } of cases) {
      const page = await open();
      await page.goto(`${t.address}?program=${program}&shadow`);
      await settled(page);
      let line = 0;
      await typeSession(page, input, async (typed) => {
        line += 1;
        const what = `${name}, after line ${line} ${JSON.stringify(typed.slice(0, 30))}`;
        const found = await page.evaluate(() => window.run.shadowed(-1));
        if (found === null) faults.push(`${what}: the page has no shadow run, or no step`);
        else if (typeof found.shadow === "string") faults.push(`${what}: the shadow says ${found.shadow}`);
        else if (found.differs) faults.push(`${what}: the shadow's lists differed from the page's run's`);
        else if (found.live !== null && found.shadow.join() !== found.live.join())
          faults.push(
            `${what}: step ${found.number}'s ${found.shadow.length / 3} events in the shadow are not the run's ${found.live.length / 3}`
          );
        faults.push(...(await lineFaults(page, what)));
      });
      await page.close();
      if (faults.length > 2) return;
    }
  });

  // A shadow whose nodes lie elsewhere (a copy whose free store is not
  // moved): the page says in words that the lines are not available, and
  // draws none.
  await t.check("addresses.shadow-elsewhere", async (faults, open) => {
    const page = await open();
    await page.goto(`${t.address}?program=linkedlist&shadow=linkedlist_failing_heap`);
    await settled(page);
    for (const line of ["e 1", "e 2", "i"]) await enter(page, line);
    const kept = await page.evaluate(() => window.run.lineSteps(-1));
    if (kept !== null) faults.push("the page made line steps from a shadow whose nodes lie elsewhere");
    await page.locator("#picture").scrollIntoViewIfNeeded();
    await until(
      page,
      () => /not available: its run in the background did not match/.test(document.body.innerText),
      null,
      "the steps should say that the lines are not available"
    ).catch((error) => faults.push(error.message.split("\n")[0]));
  });
}
