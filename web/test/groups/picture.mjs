// The picture of the list beside the terminal: what each command is shown
// to have done, a long list, stepping back, and saving the picture.
import { readFileSync } from "node:fs";
import { enter, paste } from "../harness.mjs";
import { pictureOf } from "../drawn.mjs";

// What each command is shown to have done to the list.
const CHANGES = {
  linkedlist: [
    ["e 1", { added: 1 }], ["e 2", { added: 1 }], ["e 3", { added: 1 }], ["i", { changed: 2 }],
    ["a", { added: 5 }], ["r 9 1", { changed: 1 }], ["d 9", { removed: 1 }], ["c", {}], ["s 2", {}], ["t", {}],
  ],
  jobentry: [["e Ann A1 5", { added: 3 }], ["p", {}], ["e Bob B2 3", { added: 3 }]],
};

export default async function picture(t) {
  for (const [program, commands] of Object.entries(CHANGES)) {
    await t.check(`picture.${program}.changes`, async (faults, open) => {
      const page = await open({ program });
      for (const [command, expected] of commands) {
        await enter(page, command);
        const { nodes, removed } = await pictureOf(page);
        const got = { added: nodes.filter((node) => node.change === "added").length,
          changed: nodes.filter((node) => node.change === "changed").length, removed: removed.length };
        const want = { added: 0, changed: 0, removed: 0, ...expected };
        if (JSON.stringify(got) !== JSON.stringify(want)) {
          faults.push(`${command}: expected ${JSON.stringify(want)} marked, got ${JSON.stringify(got)}`);
        }
      }
    });
  }

  await t.check("picture.a-long-list", async (faults, open) => {
    // 100,000 nodes: the first and the last few drawn, the words say how many.
    const page = await open({ program: "linkedlist" });
    await paste(page, Array.from({ length: 100_000 }, (_, i) => `e ${i}\n`).join(""));
    await page.waitForFunction(() => window.run.waiting && document.querySelector("#picture svg")?.dataset.count === "100000",
      null, { timeout: 120_000 });
    const shown = await pictureOf(page);
    if (shown.elements > 300) faults.push(`the picture of 100,000 nodes should stay small, it has ${shown.elements} elements`);
    if (!shown.words.startsWith("The list holds 100,000 nodes after its head node: 0, 1, 2, …, 99997, 99998, 99999.")) {
      faults.push(`the words should say how many nodes: "${shown.words}"`);
    }
    const drawn = shown.nodes.map((node) => `${node.position}:${node.number}`);
    if (drawn[0] !== "1:0" || drawn.at(-1) !== "100000:99999" || shown.nodes.length > 24) {
      faults.push(`the first and the last nodes should be drawn: ${drawn.join(" ")}`);
    }
  }, 240_000);

  await t.check("picture.save-and-step-back", async (faults, open) => {
    const page = await open({ program: "jobentry" });
    for (const line of ["e Ann A1 5", "e Bob B2 3"]) {
      await enter(page, line);
    }
    const now = await pictureOf(page);
    // Saved as SVG: the same values; as PNG: a picture of the same size.
    const saved = async (button) => {
      const [download] = await Promise.all([page.waitForEvent("download", { timeout: 30_000 }), page.click(button)]);
      return readFileSync(await download.path());
    };
    const svg = (await saved("#save-svg")).toString("utf8");
    const parsed = await page.evaluate((text) => {
      const made = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return { name: made.nodeName, numbers: [...made.querySelectorAll(".node[data-position]")].map((node) => Number(node.getAttribute("data-number"))),
        width: Number(made.getAttribute("width")), height: Number(made.getAttribute("height")) };
    }, svg);
    if (parsed.name !== "svg" || parsed.numbers.join() !== now.nodes.map((node) => node.number).join()) {
      faults.push(`the saved SVG should show the same values: ${JSON.stringify(parsed)}`);
    }
    const png = await saved("#save-png");
    const size = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      return { width: image.width, height: image.height };
    }, [...png]);
    if (size.width !== parsed.width || size.height !== parsed.height) {
      faults.push(`the PNG should be the picture's size, ${parsed.width} x ${parsed.height}, not ${size.width} x ${size.height}`);
    }
    // Step back: the picture before the last command; a command returns to the present.
    await page.click("#earlier");
    let back = await pictureOf(page);
    if (back.count !== 3 || back.step !== "step 2 of 3 (the program is at the last)") faults.push(`Earlier should show the picture before the last command: ${back.count} nodes, "${back.step}"`);
    await page.focus("#figure");
    await page.keyboard.press("ArrowLeft");
    back = await pictureOf(page);
    if (back.count !== 0 || !back.step.startsWith("step 1 of 3")) faults.push(`Left should step back once more: ${back.count} nodes, "${back.step}"`);
    await page.keyboard.press("ArrowRight");
    if ((await pictureOf(page)).count !== 3) faults.push("Right should step forward");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "p");
    const present = await pictureOf(page);
    if (present.count !== 6 || present.step !== "step 4 of 4") faults.push(`a command should return to the present: ${present.count} nodes, "${present.step}"`);
    // The words are in the accessibility tree, as a live region.
    const tree = await page.locator("body").ariaSnapshot();
    const words = "The list holds 6 nodes after its head node: 0 and 'A', 0 and 'A', 5, 0 and 'B', 0 and 'B', 3.";
    if (!tree.split("\n").some((line) => line.trim().startsWith("- status:") && line.replaceAll("''", "'").includes(words))) {
      faults.push(`the words should be a live region in the accessibility tree: ${tree.slice(-800)}`);
    }
  });
}

