// How a run ends other than by q: out of memory at the module's fixed
// maximum, input or output that fails (test-only copies of linkedlist),
// a paste that a read cuts in two, and leaving the page while it runs.
import { ended, lastRow, paste, runOf, settled } from "../harness.mjs";

export default async function endings(t) {
  await t.check(
    "out-of-memory-at-the-maximum",
    async (faults, open) => {
      const page = await open({ program: "linkedlist_small_memory" });
      await paste(page, "e 1\n".repeat(40_000));
      await ended(page, 120_000);
      const { output, status } = await runOf(page);
      const trailer = "\n Out of memory\n";
      if (status !== 2) faults.push(`exit status: expected 2, got ${status}`);
      if (!output.toString("latin1").endsWith(trailer)) {
        faults.push(
          `the output should end with ${JSON.stringify(trailer)}: ${JSON.stringify(output.subarray(-80).toString("latin1"))}`
        );
      }
      const said = await page.textContent("#status");
      if (!said.includes("exit status 2: out of memory"))
        faults.push(`the page should say the program ran out of memory: "${said}"`);
    },
    240_000
  );

  // A read or a write that the page cannot carry out ends the program with
  // status 3 and one line on standard error.
  for (const [program, line, last] of [
    ["linkedlist_failing_input", "linkedlist: cannot read the input: I/O error\n", true],
    ["linkedlist_failing_output", "linkedlist: cannot write the output: I/O error\n", false],
  ]) {
    await t.check(`${program.replace("linkedlist_", "").replace("_", "-")}`, async (faults, open) => {
      const page = await open({ program });
      await ended(page);
      const { output, status } = await runOf(page);
      const error = await page.evaluate(() => new TextDecoder().decode(window.run.errors[0]));
      const said = await page.textContent("#status");
      if (status !== 3) faults.push(`exit status: expected 3, got ${status}`);
      if (error !== line) faults.push(`the line on standard error should say why: ${JSON.stringify(error)}`);
      if (!said.includes("exit status 3: its input or output failed"))
        faults.push(`the page should say the input or output failed: "${said}"`);
      if (last) {
        await lastRow(page, t.prompted("linkedlist", line.trim()), "the line on standard error");
      } else if (output.length !== 0) {
        faults.push(
          `nothing should count as written when the page cannot write: ${JSON.stringify(output.toString("latin1").slice(0, 60))}`
        );
      }
    });
  }

  await t.check("a-paste-across-the-read", async (faults, open) => {
    // The console reads 64 KiB at a time: a number that a read cuts in two
    // arrives whole.
    const page = await open({ program: "linkedlist" });
    const input = `e${" ".repeat(65_533)}12345\nt\n`;
    await paste(page, input);
    await settled(page);
    await page.keyboard.press("Control+D");
    await ended(page);
    faults.push(...t.asModelSays(await runOf(page), "linkedlist", input));
  });

  await t.check("leaving-the-page", async (faults, open) => {
    // While a program runs and has been typed at, leaving asks first; with
    // nothing typed, or once the program has ended, it does not.
    const leaves = async (page) => {
      let asked = false;
      page.on("dialog", (dialog) => {
        asked = true;
        dialog.dismiss();
      });
      await Promise.all([
        page.waitForEvent("close", { timeout: 30_000 }),
        page.close({ runBeforeUnload: true }),
      ]);
      return !asked;
    };
    const typing = await open({ program: "jobentry" });
    await typing.keyboard.type("e");
    const asking = typing.waitForEvent("dialog", { timeout: 30_000 });
    await typing.close({ runBeforeUnload: true });
    const dialog = await asking;
    if (dialog.type() !== "beforeunload")
      faults.push(`leaving after typing should ask first, not with a ${dialog.type()}`);
    await dialog.accept();

    const clicked = await open({ program: "jobentry" });
    await clicked.click(".session summary");
    if (!(await leaves(clicked))) faults.push("leaving with nothing typed should not ask");
    const quit = await open({ program: "jobentry" });
    await quit.keyboard.type("q");
    await quit.keyboard.press("Enter");
    await ended(quit);
    if (!(await leaves(quit))) faults.push("leaving after the program ended should not ask");
  });
}
