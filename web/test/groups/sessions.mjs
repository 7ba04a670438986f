// Seeded random sessions of each program, those of the drivers' random
// sessions less what no key types, typed one after another in one page
// (Start again between them), held against the model.
import { Buffer } from "node:buffer";
import { runOf, settled } from "../harness.mjs";
import { typeSessionWatched } from "../drawn.mjs";

const SESSIONS = Number(process.env.BROWSER_SESSIONS ?? 10);

export default async function sessions(t) {
  for (const { name: program } of t.programs) {
    const made = t.ask(["sessions", program, String(SESSIONS), "2026"]);
    await t.check(
      `${program}.random-sessions`,
      async (faults, open) => {
        const page = await open({ program });
        for (const session of made) {
          if (session !== made[0]) {
            await page.click("#again");
            await settled(page);
          }
          const found = [];
          await typeSessionWatched(t, page, program, session.input, found);
          found.push(...t.compare(await runOf(page), Buffer.from(session.output, "base64"), session.status));
          if (found.length > 0) {
            faults.push(`seed ${session.seed}:`, ...found);
            return;
          }
        }
      },
      300_000
    );
  }
}
