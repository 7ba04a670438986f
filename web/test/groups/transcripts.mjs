// Every transcript that keys can type, typed a line at a time, each once
// the program waits: what the program writes and its exit status must be
// the transcript's, byte for byte, and the picture must show the list the
// model says it has after each line.
import { Buffer } from "node:buffer";
import { runOf } from "../harness.mjs";
import { typeSessionWatched } from "../drawn.mjs";

export default async function transcripts(t) {
  const { cases, leftOut } = t.ask(["transcripts", t.source]);
  for (const name of leftOut) console.log(`left out ${name}: it holds bytes that no key types`);
  for (const { name, program, input, output, status } of cases) {
    await t.check(name, async (faults, open) => {
      const page = await open({ program });
      await typeSessionWatched(t, page, program, input, faults);
      faults.push(...t.compare(await runOf(page), Buffer.from(output, "base64"), status));
    });
  }
}
