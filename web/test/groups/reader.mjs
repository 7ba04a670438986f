// What a screen reader is given: the program's lines in a log, the status
// as a live region.
import { enter, until } from "../harness.mjs";

// The entries of the log "What the program wrote" in the accessibility tree.
function logOf(tree) {
  const lines = tree.split("\n");
  const start = lines.findIndex((line) => line.trim() === '- log "What the program wrote":');
  const indent = (line) => line.length - line.trimStart().length;
  const log = [];
  for (let i = start + 1; start >= 0 && i < lines.length && indent(lines[i]) > indent(lines[start]); i += 1) {
    log.push(lines[i].trim());
  }
  return log;
}

export default async function reader(t) {
  await t.check("screen-reader", async (faults, open) => {
    const page = await open({ program: "linkedlist" });
    await enter(page, "e 5");
    await enter(page, "t");
    // The page fills the log as the program's lines come: once they are
    // there, the tree holds them.
    const prompt = t.prompted("linkedlist").trim();
    await until(page, (last) => {
      const lines = [...document.querySelectorAll("#said p")].map((line) => line.textContent.trim());
      return lines.includes("Element 1   5") && lines.at(-1) === last;
    }, prompt, "the log should hold the listing and end with the prompt");
    const tree = await page.locator("body").ariaSnapshot();
    const log = logOf(tree);
    if (!log.includes("- paragraph: Element 1 5")) {
      faults.push(`the accessibility tree should hold the line " Element 1   5" in a log: ${log.slice(-12).join(" | ")}`);
    }
    if (log.filter((line) => line !== "").at(-1) !== `- paragraph: ${prompt}`) {
      faults.push(`the log should end with the prompt the program waits after: ${JSON.stringify(log.slice(-3))}`);
    }
    if (!/- status: linkedlist is running\./.test(tree)) faults.push("the status line should be a live region that says the program runs");
  });
}
