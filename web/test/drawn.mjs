// What the picture of the list shows, read from its SVG as a person reads
// it, and held against the nodes that the model says the list has; and
// the writes that the page was told, replayed here on their own.
import { WRITE } from "./contract.mjs";
import { runOf, typeSession, until } from "./harness.mjs";

// The kinds of write, as the page's contract with the module numbers them.
export { WRITE };

// The functions of each program's list that write to nodes.
const METHODS = {
  linkedlist: ["List", "add", "reverse", "copy", "addLists", "replace", "remove"],
  jobentry: ["Job", "add", "add1", "add2", "newNode", "link"],
};

// Once the picture has made the move asked of it: one that waits for its
// command's line steps to be made keeps the figure busy meanwhile.
export function moved(page) {
  return page.waitForFunction(() => document.getElementById("figure")?.getAttribute("aria-busy") !== "true");
}

// Everything the picture shows: the count and the cursor's position (0:
// none); the nodes of the chain drawn, each with its position, number,
// character, mark and sign; the "… N more" between them; the nodes drawn
// apart and those shown released; whether the cursor's label stands over
// its node; the link marked as just set; the "and N more changed" of the
// changed nodes not drawn; the words, the live sentence, where the
// picture is, and the line of source beside it.
export async function pictureOf(page) {
  await moved(page);
  return page.evaluate(() => {
    const svg = document.querySelector("#picture svg");
    if (!svg) return null;
    const number = (element, name) => Number(element.getAttribute(name));
    const nodeOf = (node) => ({
      position: number(node, "data-position"),
      number: number(node, "data-number"),
      character: number(node, "data-character"),
      change: node.getAttribute("data-change"),
      sign: node.querySelector(".sign")?.textContent ?? null,
      written: node.hasAttribute("data-written"),
      label: node.querySelector(".position")?.textContent ?? null,
      text: [...node.querySelectorAll("text:not(.sign):not(.was):not(.position)")]
        .map((text) => text.textContent)
        .join(" "),
    });
    const label = svg.querySelector(".cursor");
    const cursor = label ? number(label, "data-position") : 0;
    let over = true;
    if (label) {
      const box = svg.querySelector(`.node[data-position="${cursor}"]:not(.apart) rect`)?.getBBox();
      const x = Number(label.querySelector("text").getAttribute("x"));
      over = box !== undefined && x >= box.x && x <= box.x + box.width;
    }
    return {
      count: number(svg, "data-count"),
      cursor,
      cursorOverItsNode: over,
      nodes: [...svg.querySelectorAll(".node[data-position]:not(.apart):not(.removed)")].map(nodeOf),
      more: [...svg.querySelectorAll("text.more")].map((text) =>
        Number(text.textContent.replace(/[^0-9]/g, ""))
      ),
      apart: [...svg.querySelectorAll(".node.apart")].map(nodeOf),
      removed: [...svg.querySelectorAll(".node.removed")].map(nodeOf),
      set: svg.querySelectorAll(".link.set").length,
      setSigns: svg.querySelectorAll(".set-sign").length,
      styled: (svg.querySelector("style")?.textContent ?? "").includes(".added"),
      changedMore:
        [...svg.querySelectorAll("text.label")]
          .map((text) => text.textContent)
          .find((text) => text.endsWith(" more changed")) ?? null,
      elements: svg.querySelectorAll("*").length,
      words: document.getElementById("picture-words").textContent,
      said: document.getElementById("picture-said").textContent,
      step: document.getElementById("step").textContent,
      write: document.getElementById("write").textContent,
      source: document.getElementById("source-file").textContent,
      line: document.querySelector("#source-code .current")?.textContent.replace(/\s+$/, "") ?? null,
    };
  });
}

// The faults of a picture against the nodes and cursor the model says the
// list has: every node drawn where it stands, all of them when there are
// two dozen or fewer, and the nodes left out counted.
export function pictureFaults(picture, expected, what) {
  if (picture === null) return [`${what}: there is no picture`];
  const faults = [];
  const { nodes, cursor } = expected;
  if (picture.count !== nodes.length)
    faults.push(`${what}: the picture counts ${picture.count} nodes, not ${nodes.length}`);
  if (picture.cursor !== cursor)
    faults.push(`${what}: the picture's cursor is on node ${picture.cursor}, not ${cursor}`);
  if (!picture.cursorOverItsNode)
    faults.push(`${what}: the cursor's label should stand over node ${picture.cursor}`);
  if (nodes.length <= 24 && picture.nodes.length !== nodes.length) {
    faults.push(`${what}: the picture draws ${picture.nodes.length} of ${nodes.length} nodes`);
  }
  const left = picture.more.reduce((sum, n) => sum + n, 0);
  if (picture.nodes.length + left !== picture.count) {
    faults.push(
      `${what}: ${picture.nodes.length} nodes drawn and ${left} more make ${picture.nodes.length + left}, not ${picture.count}`
    );
  }
  for (const node of picture.nodes) {
    const [number, character] = nodes[node.position - 1] ?? [];
    if (node.number !== number || node.character !== character) {
      faults.push(
        `${what}: node ${node.position} shows ${node.number} and ${node.character}, ` +
          `not ${number} and ${character}`
      );
      break;
    }
  }
  return faults;
}

// The chain a snapshot holds, from its head: addresses, numbers,
// characters and links.
function chainOf(snapshot) {
  return snapshot.nodes.map(({ address, number, character, next }) => ({ address, number, character, next }));
}

// The faults of the writes between the last two waits: applied to the
// list as the first snapshot took it, they must give the second (where
// both took the whole list); and each must have been made by a line of
// the list's methods.
export async function traceFaults(page, program, what) {
  const { before, after, writes } = await page.evaluate(() => {
    const [before, after] = window.run.snapshots;
    return { before, after, writes: before && after ? window.run.writes(before.end, after.end) : [] };
  });
  if (!before || !after || writes === null) return []; // none, or some no longer kept
  const faults = [];
  for (const write of writes) {
    if (write.site === null) {
      faults.push(`${what}: a write of kind ${write.kind} has no source line`);
      break;
    }
    const name = write.site.function.name;
    if (!METHODS[program].includes(name)) {
      faults.push(
        `${what}: a write was made in ${name}, at ${write.site.file} line ${write.site.line}, not in the list's methods`
      );
      break;
    }
  }
  const whole = (taken) => taken.snapshot.nodes.length === taken.snapshot.count;
  if (!whole(before) || !whole(after)) return faults;
  const nodes = new Map(chainOf(before.snapshot).map((node) => [node.address, { ...node }]));
  const { head } = before.snapshot;
  nodes.set(head, { address: head, next: before.snapshot.nodes[0]?.address ?? 0 });
  const node = (address) => {
    if (!nodes.has(address)) nodes.set(address, { address, number: null, character: null, next: null });
    return nodes.get(address);
  };
  for (const { kind, node: address, value } of writes) {
    if (kind === WRITE.made) nodes.set(address, { address, number: 0, character: 0, next: 0 });
    else if (kind === WRITE.number) node(address).number = value;
    else if (kind === WRITE.character) node(address).character = value & 0xff;
    else if (kind === WRITE.link) node(address).next = value >>> 0;
    else if (kind === WRITE.released) nodes.delete(address);
  }
  const replayed = [];
  for (
    let at = node(after.snapshot.head).next;
    at && replayed.length <= after.snapshot.count;
    at = nodes.get(at)?.next
  ) {
    const { number, character, next } = nodes.get(at) ?? {};
    replayed.push({ address: at, number, character, next });
  }
  const expected = chainOf(after.snapshot);
  const differs = (a, b) => JSON.stringify(a) !== JSON.stringify(b);
  if (differs(replayed, expected)) {
    const at = Math.max(
      0,
      expected.findIndex((node, i) => differs(node, replayed[i]))
    );
    const around = (nodes) => JSON.stringify(nodes.slice(at, at + 3));
    faults.push(
      `${what}: the writes applied to the list before give ${replayed.length} nodes, from node ${at + 1} ` +
        `${around(replayed)}; the program's list has ${expected.length}, from node ${at + 1} ${around(expected)}`
    );
  }
  return faults;
}

// The faults of the last command's line steps (or of the command in
// progress, as far as it has gone) against the program's memory as it
// waits: after the command's last line, every member of each
// of the program's lists must hold what the module's memory holds there.
// (The second list is the exception after a merge: main.cpp, which the
// trace does not see, replaces it with a new one once the merge is over.)
export async function lineFaults(page, what) {
  const found = await page.evaluate(async () => {
    const kept = await window.run.lineSteps(-1);
    if (!kept) return { kept: false, differ: [] };
    const { step, lines } = kept;
    if (lines.count === 0) return { kept: true, differ: [] };
    const last = lines.at(lines.count - 1);
    const differ = [];
    for (const list of last.lists.filter(({ frame }) => frame === null)) {
      for (const { name, type, value, address } of list.members) {
        const word = window.run.word(address);
        const held = type === "int" ? word | 0 : type === "char" ? word & 0xff : word;
        if (held !== value) differ.push({ list: list.name, name, value, held });
      }
    }
    return { kept: true, differ, label: step.label };
  });
  if (!found.kept) return [`${what}: the command's line steps are not kept`];
  const merged = /^a$/i.test(found.label ?? "");
  return found.differ
    .filter(({ list }) => !(merged && list === "second"))
    .map(
      ({ list, name, value, held }) =>
        `${what}: after the command's last line, ${list}.${name} is ${value} in the steps, ${held} in memory`
    );
}

// The values of the last listing in output, the lines that t (or p) writes.
function listed(program, output) {
  const pattern = program === "linkedlist" ? / Element (\d+) {3}(-?\d+)\n/g : / \nPriority (-?\d+)\n/g;
  return [...output.toString("latin1").matchAll(pattern)].map((match) => Number(match.at(-1)));
}

// Waits until the page has the sources that each write's line comes from.
export function sourced(page) {
  return until(
    page,
    () => window.run.writes(0, 1)[0]?.site,
    null,
    "the page should find the source line of each write"
  );
}

// Types the session, and after each line holds the picture against the
// model's list, the writes since the last wait against the program's
// memory, and, after each t (or p), the picture against the lines it wrote.
export async function typeSessionWatched(t, page, program, input, faults) {
  const states = t.nodes(program, input);
  let line = 0;
  let before = 0;
  const listing = program === "linkedlist" ? /^\s*[tT]\s*$/ : /^\s*[pP]\s*$/;
  await sourced(page);
  await typeSession(page, input, async (typed) => {
    const what = `after line ${line + 1}, ${JSON.stringify(typed.slice(0, 40))}`;
    const picture = await pictureOf(page);
    faults.push(...pictureFaults(picture, states[line], what));
    faults.push(...(await traceFaults(page, program, what)));
    faults.push(...(await lineFaults(page, what)));
    const { output } = await runOf(page);
    const values = listed(program, output.subarray(before));
    if (listing.test(typed) && values.length > 0 && picture !== null) {
      // read as a command, not an answer
      const drawn = picture.nodes.map((node) => node.number);
      const shown = picture.nodes.map((node) => values[node.position - 1]);
      if (values.length !== picture.count || shown.join() !== drawn.join()) {
        faults.push(
          `after line ${line + 1}: the picture shows ${drawn.join(", ")}, the program listed ${values.join(", ")}`
        );
      }
    }
    before = output.length;
    line += 1;
  });
}
