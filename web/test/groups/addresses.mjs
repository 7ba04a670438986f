// Two builds of a program, handed the same input, place every node at the
// same address: the site's module of each program and its copy built
// without the line trace (PROGRAM_untraced), run side by side in the page
// on every transcript's input, a line at a time, must show the same list
// at every read (its nodes, their addresses and links, the lists' heads,
// the cursor) and end with the same status.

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
}
