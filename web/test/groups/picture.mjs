// The picture of the list beside the terminal: what each command is shown
// and said to have done, long lists, stepping from command to command, and
// saving the picture.
import { readFileSync } from "node:fs";
import { ended, enter, paste, settled, until } from "../harness.mjs";
import { moved, pictureFaults, pictureOf } from "../drawn.mjs";

// Each command, on the list that those before it made: how many nodes it
// is marked to have added, changed and removed, and what the words say it
// did.
const CHANGES = {
  linkedlist: [
    ["e 1", { added: 1 }, "added 1 node (1) and moved the cursor"],
    ["e 2", { added: 1 }, "added 1 node (2) and moved the cursor"],
    ["e 3", { added: 1 }, "added 1 node (3) and moved the cursor"],
    ["i", { changed: 2 }, "changed 2 values (node 1 from 1 to 3, node 3 from 3 to 1)."],
    [
      "a",
      { added: 5, removed: 1 },
      "added 5 nodes (11, 12, 13, 14, 15) and released the second list's head node.",
    ],
    ["r 9 1", { changed: 1 }, "changed 1 value (node 1 from 3 to 9)."],
    ["d 9", { removed: 1 }, "removed 1 node (9) and moved the cursor."],
    ["c", {}, "made and released 8 nodes of its own."],
    ["s 2", {}, "changed nothing in the list."],
    ["t", {}, "changed nothing in the list."],
  ],
  jobentry: [
    ["e Ann A1 5", { added: 3 }, "added 3 nodes (0 and 'A', 0 and 'A', 5) and moved the cursor."],
    ["p", {}, "changed nothing in the list."],
    ["e Bob B2 3", { added: 3 }, "added 3 nodes (0 and 'B', 0 and 'B', 3) and moved the cursor."],
  ],
};
const SIGNS = { added: "+", changed: "~" };

// Where the words should put the cursor.
const cursorWords = ({ nodes, cursor }) =>
  cursor === 0
    ? "The cursor is on no node."
    : `The cursor is on node ${cursor.toLocaleString("en")} of ${nodes.length.toLocaleString("en")}.`;

// Pastes lines e 1 to e n, and waits for the picture of the list they make.
async function makeList(page, n) {
  await paste(page, Array.from({ length: n }, (_, i) => `e ${i + 1}\n`).join(""));
  await until(
    page,
    (count) => window.run.waiting && document.querySelector("#picture svg")?.dataset.count === String(count),
    n,
    `the picture of ${n} nodes`,
    240_000
  );
}

export default async function picture(t) {
  await pictureLayout(t);
  for (const [program, commands] of Object.entries(CHANGES)) {
    await t.check(`picture.${program}.changes`, async (faults, open) => {
      const page = await open({ program });
      let typed = "";
      for (const [command, expected, words] of commands) {
        await enter(page, command);
        typed += `${command}\n`;
        const shown = await pictureOf(page);
        const got = {
          added: shown.nodes.filter((node) => node.change === "added").length,
          changed: shown.nodes.filter((node) => node.change === "changed").length,
          removed: shown.removed.length,
        };
        const want = { added: 0, changed: 0, removed: 0, ...expected };
        if (JSON.stringify(got) !== JSON.stringify(want)) {
          faults.push(`${command}: expected ${JSON.stringify(want)} marked, got ${JSON.stringify(got)}`);
        }
        for (const node of [...shown.nodes, ...shown.removed]) {
          const sign = node.change ? SIGNS[node.change] : shown.removed.includes(node) ? "−" : null;
          if (node.sign !== sign)
            faults.push(
              `${command}: node ${node.position || node.number} should bear ${sign}, it bears ${node.sign}`
            );
        }
        const state = t.nodes(program, typed).at(-1);
        faults.push(...pictureFaults(shown, state, command));
        if (!shown.words.includes(`${words}`))
          faults.push(`${command}: the words should say it ${words} They say: "${shown.words}"`);
        if (!shown.words.includes(cursorWords(state)))
          faults.push(`${command}: the words should say "${cursorWords(state)}": "${shown.words}"`);
      }
    });
  }

  await t.check("picture.a-character-above-127", async (faults, open) => {
    // A name's first byte is the node's character: é is 0xC3 0xA9 in UTF-8.
    const page = await open({ program: "jobentry" });
    await enter(page, "e é A1 5");
    const shown = await pictureOf(page);
    const node = shown.nodes[0];
    if (node?.character !== 0xc3 || !node.text.includes("'\\xc3'")) {
      faults.push(`the name's first byte, 0xC3, should show as '\\xc3': ${JSON.stringify(node)}`);
    }
    if (!shown.words.includes("0 and '\\xc3'"))
      faults.push(`the words should name the byte as '\\xc3': "${shown.words}"`);
  });

  await t.check(
    "picture.long-lists",
    async (faults, open) => {
      // What a command changed in a long list is drawn and counted, wherever
      // it is: inside the nodes left out, the list opens around it.
      const page = await open({ program: "linkedlist" });
      await makeList(page, 40);
      await enter(page, "r -7 20");
      let shown = await pictureOf(page);
      let node = shown.nodes.find((drawn) => drawn.position === 20);
      if (node?.number !== -7 || node.change !== "changed" || node.sign !== "~")
        faults.push(`of 40 nodes, node 20 should be drawn as -7 with its mark: ${JSON.stringify(node)}`);
      if (!shown.words.includes("changed 1 value (node 20 from 20 to -7)"))
        faults.push(`of 40 nodes: "${shown.words}"`);

      await page.keyboard.press("Control+D");
      await ended(page);
      await page.click("#again");
      await settled(page);
      await makeList(page, 2000);
      await enter(page, "r -7 1000");
      shown = await pictureOf(page);
      node = shown.nodes.find((drawn) => drawn.position === 1000);
      if (node?.number !== -7 || node.change !== "changed")
        faults.push(
          `of 2,000 nodes, node 1,000 should be drawn as -7 with its mark: ${JSON.stringify(node)}`
        );
      if (!shown.words.includes("changed 1 value (node 1,000 from 1000 to -7)"))
        faults.push(`of 2,000 nodes: "${shown.words}"`);
      await enter(page, "i");
      shown = await pictureOf(page);
      if (!shown.words.includes("changed 2,000 values"))
        faults.push(`i on 2,000 nodes should say it changed 2,000 values: "${shown.words}"`);
      const unseen = `and ${(2000 - shown.nodes.filter((drawn) => drawn.change === "changed").length).toLocaleString("en")} more changed`;
      if (shown.changedMore !== unseen)
        faults.push(`i on 2,000 nodes should draw "${unseen}": ${shown.changedMore}`);
      await enter(page, "a");
      await enter(page, "e 8");
      shown = await pictureOf(page);
      const added = shown.nodes.filter((drawn) => drawn.change === "added");
      if (added.length !== 1 || added[0].number !== 8 || added[0].position !== 2001) {
        faults.push(`e 8 after the merge should mark one node added, node 2,001: ${JSON.stringify(added)}`);
      }
      const left = shown.more.reduce((sum, n) => sum + n, 0);
      if (shown.count !== 2006 || shown.cursor !== 2001 || shown.nodes.length + left !== 2006) {
        faults.push(
          `after e 8, 2,006 nodes with the cursor on node 2,001: ${shown.count}, ${shown.cursor}, ${shown.nodes.length} drawn and ${left} more`
        );
      }
      // The snapshot the page checks the trace against takes the first and
      // the last nodes of a long list, and those on both sides of the cursor,
      // which 13 a's leave 70 nodes from the end.
      await paste(page, "a\n".repeat(13));
      await until(
        page,
        () =>
          window.run.waiting &&
          window.run.snapshots.at(-1).snapshot.count === 2071 &&
          window.run.snapshots.at(-1).snapshot.cursor === 2001,
        null,
        "after 13 a's, 2,071 nodes with the cursor on node 2,001"
      );
      const taken = await page.evaluate(() =>
        window.run.snapshots.at(-1).snapshot.nodes.map((record) => record.position)
      );
      for (const position of [1, 64, 2000, 2001, 2002, 2071]) {
        if (!taken.includes(position))
          faults.push(
            `the snapshot of 2,071 nodes with the cursor on node 2,001 should take node ${position}: ${taken.slice(0, 5)}, …`
          );
      }
    },
    400_000
  );

  await t.check(
    "picture.a-hundred-thousand-nodes",
    async (faults, open) => {
      const page = await open({ program: "linkedlist" });
      await makeList(page, 100_000);
      await enter(page, "i");
      const shown = await pictureOf(page);
      if (shown.elements > 400)
        faults.push(`the picture of 100,000 nodes should stay small, it has ${shown.elements} elements`);
      if (
        !shown.words.startsWith(
          "The list holds 100,000 nodes after its head node: 100000, 99999, 99998, …, 3, 2, 1."
        )
      ) {
        faults.push(`the words should say how many nodes: "${shown.words}"`);
      }
      if (!shown.words.includes("changed 100,000 values"))
        faults.push(`i should have changed 100,000 values: "${shown.words}"`);
      const drawn = shown.nodes.map((node) => `${node.position}:${node.number}`);
      if (drawn[0] !== "1:100000" || drawn.at(-1) !== "100000:1" || shown.nodes.length > 40) {
        faults.push(
          `the first and the last nodes should be drawn: ${drawn.slice(0, 30).join(" ")}${drawn.length > 30 ? " …" : ""}`
        );
      }
    },
    600_000
  );

  await t.check("picture.save-and-step-back", async (faults, open) => {
    const page = await open({ program: "jobentry" });
    for (const line of ["e Ann A1 5", "e Bob B2 3"]) await enter(page, line);
    const now = await pictureOf(page);
    // Saved as SVG: the same values, with the picture's style, named after
    // the step; as PNG: a picture of the same size.
    const saved = async (button) => {
      const [download] = await Promise.all([
        page.waitForEvent("download", { timeout: 30_000 }),
        page.click(button),
      ]);
      return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
    };
    const svg = await saved("#save-svg");
    if (svg.name !== "jobentry-step-3.svg") faults.push(`the SVG should be named after step 3: ${svg.name}`);
    const parsed = await page.evaluate((text) => {
      const made = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return {
        name: made.nodeName,
        numbers: [...made.querySelectorAll(".node[data-position]")].map((node) =>
          Number(node.getAttribute("data-number"))
        ),
        styled: (made.querySelector("style")?.textContent ?? "").includes(".added"),
        width: Number(made.getAttribute("width")),
        height: Number(made.getAttribute("height")),
      };
    }, svg.bytes.toString("utf8"));
    if (
      parsed.name !== "svg" ||
      parsed.numbers.join() !== now.nodes.map((node) => node.number).join() ||
      !parsed.styled
    ) {
      faults.push(`the saved SVG should show the same values, in its style: ${JSON.stringify(parsed)}`);
    }
    const png = await saved("#save-png");
    const size = await page.evaluate(
      async (bytes) => {
        const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
        return { width: image.width, height: image.height };
      },
      [...png.bytes]
    );
    if (
      size.width !== 2 * parsed.width ||
      size.height !== 2 * parsed.height ||
      png.name !== "jobentry-step-3.png"
    ) {
      faults.push(
        `the PNG should be named after step 3 and be twice the picture's size, ${2 * parsed.width} x ${2 * parsed.height}: ` +
          `${png.name}, ${size.width} x ${size.height}`
      );
    }
    // From command to command: buttons, Up and Down, Home and End; Right at
    // the newest goes nowhere; a command returns to the present.
    const at = async (what, count, step) => {
      const shown = await pictureOf(page);
      if (shown.count !== count || !shown.step.startsWith(step))
        faults.push(`${what}: ${shown.count} nodes, "${shown.step}", not ${count} and "${step}"`);
    };
    await page.click("#earlier");
    await at("Earlier", 3, "Step 2 of 3: e Ann A1 5 (the program is at step 3)");
    await page.focus("#figure");
    await page.keyboard.press("ArrowUp");
    await at("Up", 0, "Step 1 of 3: the program starts");
    await page.keyboard.press("ArrowDown");
    await at("Down", 3, "Step 2 of 3");
    await page.keyboard.press("End");
    await at("End", 6, "Step 3 of 3: e Bob B2 3");
    await page.keyboard.press("ArrowRight");
    await at("Right at the newest", 6, "Step 3 of 3: e Bob B2 3");
    if (!(await pictureOf(page)).write.endsWith("the command's result"))
      faults.push("Right at the newest result should stay there");
    if (!(await page.isDisabled("#next-write")) || !(await page.isDisabled("#later")))
      faults.push("at the newest result, Next write and Later should be disabled");
    await page.keyboard.press("Home");
    await at("Home", 0, "Step 1 of 3");
    await page.focus(".xterm-helper-textarea");
    await enter(page, "p");
    await at("a command", 6, "Step 4 of 4: p");
    // The sentence is in the accessibility tree, as a live region.
    const tree = await page.locator("body").ariaSnapshot();
    if (
      !tree
        .split("\n")
        .some(
          (line) =>
            line.trim().startsWith("- status:") && line.includes("The command p changed nothing in the list.")
        )
    ) {
      faults.push(`the sentence should be a live region in the accessibility tree: ${tree.slice(-600)}`);
    }
  });
}

// How the picture is laid out, read from the SVG as drawn: each node's box
// (apart or in the chain), whether it lies within the picture and where the
// figure can be scrolled to, each chain box's position label, and the link
// just set with its arrowhead and its sign.
async function layoutOf(page) {
  await moved(page);
  return page.evaluate(() => {
    const figure = document.getElementById("figure");
    const svg = figure.querySelector("svg");
    const width = Number(svg.getAttribute("width"));
    const reach = figure.scrollWidth;
    const boxes = (selector) =>
      [...svg.querySelectorAll(selector)].map((group) => {
        const box = group.querySelector("rect").getBBox();
        return {
          number: Number(group.getAttribute("data-number")),
          position: group.getAttribute("data-position"),
          label: group.querySelector(".position")?.textContent ?? null,
          inside: box.x >= 0 && box.x + box.width <= width && box.x + box.width <= reach,
        };
      });
    const set = svg.querySelector(".link.set");
    let link = null;
    if (set) {
      const style = getComputedStyle(set);
      const marker = svg.querySelector(style.markerEnd.replace(/^url\("?(#[^")]+)"?\)$/, "$1"));
      const head = marker?.querySelector("path");
      // Boxes as drawn on the screen: a line's chain is an SVG inside the
      // one that draws its pointers, each with its own coordinates.
      const drawnBox = (element) => {
        const { left, top, width, height } = element.getBoundingClientRect();
        return { x: left, y: top, width, height };
      };
      const signed = svg.querySelector(".set-sign");
      const sign = signed ? drawnBox(signed) : undefined;
      const line = drawnBox(set);
      const overlaps = (a, b) =>
        a.x < b.x + b.width &&
        b.x < a.x + a.width &&
        a.y < b.y + Math.max(b.height, 1) &&
        b.y < a.y + a.height;
      // What lies on the link: any text or box of the picture but the link's own.
      const covering = [...svg.querySelectorAll("text, rect:not(.ground)")].filter((element) =>
        overlaps(drawnBox(element), {
          x: line.x + 2,
          y: line.y - 1,
          width: Math.max(line.width - 4, 0),
          height: line.height + 2,
        })
      );
      link = {
        colour: style.stroke,
        headColour: head ? getComputedStyle(head).fill : null,
        headSize: marker
          ? [
              marker.getAttribute("markerUnits"),
              marker.getAttribute("markerWidth"),
              marker.getAttribute("markerHeight"),
            ].join(" ")
          : null,
        signOnLink: sign ? overlaps(sign, line) : null,
        covering: covering.map((element) => element.textContent || element.tagName),
      };
    }
    const colour = getComputedStyle(document.documentElement).getPropertyValue("--picture-set").trim();
    return {
      width,
      reach,
      chain: boxes(".node[data-position]:not(.apart)"),
      apart: boxes(".node.apart"),
      link,
      colour,
    };
  });
}

async function pictureLayout(t) {
  await t.check("picture.apart-whole", async (faults, open) => {
    // c on five nodes, once the copy is built: every node of the copy is
    // drawn, inside the picture; each box of the chain says its position.
    const page = await open({ program: "linkedlist" });
    for (const line of ["e 10", "e 20", "e 30", "e 40", "e 50", "c"]) await enter(page, line);
    await page.focus("#figure");
    // To the last write before its six releases.
    for (let i = 0; i < 7; i += 1) await page.keyboard.press("Shift+ArrowLeft");
    const shown = await layoutOf(page);
    const copy = shown.apart.map((node) => node.number).join();
    if (copy !== "0,10,20,30,40,50" || shown.apart.some((node) => !node.inside))
      faults.push(
        `c on five nodes, once built: the copy whole, inside the picture: ${JSON.stringify(shown.apart)}`
      );
    for (const node of shown.chain)
      if (node.label !== `#${node.position}`)
        faults.push(`node ${node.position} should show #${node.position}: ${node.label}`);
  });

  await t.check("picture.apart-on-a-phone", async (faults, open) => {
    // On a 390 px phone, each write of the merge, by Next write: every node of the second
    // list can be scrolled to.
    const page = await open({ program: "linkedlist", viewport: { width: 390, height: 844 }, touch: true });
    for (const line of ["e 10", "e 20", "a"]) await enter(page, line);
    await page.focus("#figure");
    await page.keyboard.press("ArrowUp");
    let seen = 0;
    for (;;) {
      await page.keyboard.press("Shift+ArrowRight");
      await moved(page);
      if (!(await page.textContent("#write")).startsWith("Write")) break;
      const shown = await layoutOf(page);
      const out = shown.apart.filter((node) => !node.inside);
      seen = Math.max(seen, shown.apart.length);
      if (out.length > 0)
        faults.push(
          `${await page.textContent("#write")}: ${out.map((node) => node.number).join(", ")} beyond the picture's ${shown.width} px, the figure scrolls to ${shown.reach}`
        );
    }
    if (seen < 6)
      faults.push(`the merge's second list, its head and 11 to 15, should be drawn apart: at most ${seen}`);
  });

  await t.check("picture.link-set", async (faults, open) => {
    // The link just set: in the mark's colour, its arrowhead too and of a
    // fixed size, its sign beside it, nothing on it.
    const page = await open({ program: "linkedlist" });
    for (const line of ["e 10", "e 20", "e 30", "d 20"]) await enter(page, line);
    await page.focus("#figure");
    await page.keyboard.press("Shift+ArrowLeft");
    await page.keyboard.press("Shift+ArrowLeft"); // the unlinking
    const { link, colour } = await layoutOf(page);
    const rgb = await page.evaluate((value) => {
      const probe = document.createElement("span");
      probe.style.color = value;
      document.body.append(probe);
      const made = getComputedStyle(probe).color;
      probe.remove();
      return made;
    }, colour);
    if (
      link === null ||
      link.colour !== rgb ||
      link.headColour !== rgb ||
      link.headSize !== "userSpaceOnUse 10 10" ||
      link.signOnLink !== false ||
      link.covering.length > 0
    )
      faults.push(`the link just set, in ${rgb}: ${JSON.stringify(link)}`);
  });
}
