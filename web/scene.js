// What the picture shows of the nodes after a write, and says in words:
// the chain from the head node (all of a short one; of a long one the
// first, the last, those by the cursor and those the step changed), the
// nodes apart from it that the step is working on, the nodes it released,
// the cursor, and what the write or the step did.

import { WRITE } from "./memory.js";
/** @import { History } from "./history.js" */
/** @import { Sources } from "./source.js" */
/** @import { Scene, Snapshot, SnapshotScene, SourceSite, Step, Write } from "./types.js" */
import { characterText, count, some } from "./words.js";

// How much is drawn: a chain this long is drawn whole; of a longer one,
// the first and last nodes, those next to the cursor, and up to `changed`
// of the nodes the step changed, each with a neighbour on either side.
// The values told of a list (to a guess, or a page around this one) go up
// to `told`, and, where the nodes hold characters, their characters.
export const SHOWN = Object.freeze({
  whole: 24,
  first: 12,
  last: 5,
  changed: 8,
  apart: 12,
  released: 12,
  told: 1000,
});

// The scene of a step of steps (the history's, and the command in
// progress): its result (write null), or the nodes after its first
// `write` writes (0: as the step found them).
/**
 * @param {{ history: History, steps: Step[], sources: Sources | null, program: string, characters: boolean }} context
 * @param {number} index
 * @param {number | null} [write]
 * @returns {Scene}
 */
export function sceneOf({ history, steps, sources, program, characters }, index, write = null) {
  const step = steps[index];
  const ended = write === null;
  const at = ended ? step.to : step.from + write;
  const { store, analysis } = history;
  const summary = analysis.summary(step);
  const view = at === store.end ? store.view(at) : history.shown(at);
  const { head } = step;
  // The second list's heads: the one it had as the step began, and the
  // one it has once it is over (a merge makes a new one).
  const seconds = new Set(
    [steps[index - 1]?.second ?? step.second, step.second].filter((address) => address !== 0)
  );
  const walked = analysis.walk(view, head);
  const { nodes, positionOf } = walked;

  // Within the step: the nodes it has made and written to so far, and the
  // write just made. Once it is over: the nodes it made.
  const touched = new Set();
  const made = new Set();
  if (ended) {
    for (const node of summary.made) {
      touched.add(node);
      made.add(node);
    }
  } else {
    // The nodes made so far, those whose links were set, and those a link
    // set passed over: a node bypassed hangs apart until it is released.
    const writes = analysis.writes(step);
    for (let i = 0; i < writes.made.length && writes.made[i] < at; i += 1) {
      const node = store.nodeOf(writes.made[i]);
      touched.add(node);
      made.add(node);
    }
    for (let i = 0; i < writes.links.length && writes.links[i] < at; i += 1) {
      const { node, before } = store.writeAt(writes.links[i]);
      touched.add(node);
      if (before !== 0) touched.add(before >>> 0);
    }
  }
  for (const second of seconds) if (summary.made.has(second) || touched.has(second)) touched.add(second);
  const current =
    !ended && write > 0 ? { ...store.writeAt(at - 1), number: write, of: step.to - step.from } : null;

  // The cursor: where the step left it, once it is over; before, where it
  // stood when the step began.
  const cursorNode = ended ? analysis.cursorAfter(step, walked) : analysis.cursorAfter(steps[index - 1]);
  const cursor = cursorNode === null ? null : positionOf(cursorNode);
  const before = analysis.cursorAfter(steps[index - 1]);
  const moved = ended && cursorNode !== null && before !== null && cursorNode !== before;

  // What the step, or the write just made, did to the nodes: the marks on
  // those drawn, looked up among the nodes changed once the drawn are known.
  const wanted = [];
  if (ended) {
    for (const node of summary.made) if (positionOf(node)) wanted.push(positionOf(node));
    wanted.push(...firstPositions(summary.changed, positionOf, SHOWN.changed));
  } else if (current) {
    for (const node of [current.node, current.kind === WRITE.link ? current.value >>> 0 : 0])
      if (positionOf(node)) wanted.push(positionOf(node));
  }
  const drawn = pick(nodes.length, cursor, wanted);
  const marks = new Map();
  if (ended) {
    const addresses = new Set(drawn.map((position) => nodes[position - 1]));
    for (const node of summary.made) marks.set(node, { mark: "added" });
    summary.changed.forEach((node, i) => {
      if (addresses.has(node))
        marks.set(node, {
          mark: "changed",
          was: { number: summary.wasNumber[i], character: summary.wasCharacter[i] },
        });
    });
  } else if (current) {
    if (current.kind === WRITE.made) marks.set(current.node, { mark: "added" });
    if (current.kind === WRITE.number || current.kind === WRITE.character) {
      const was = { number: view.number(current.node), character: view.character(current.node) };
      if (current.kind === WRITE.number) was.number = current.before;
      else was.character = current.before & 0xff;
      // A write of the value the field held changes nothing: it is not
      // marked as a change.
      if (!same(current)) marks.set(current.node, { mark: "changed", was });
    }
  }
  const shown = drawn.map((position) => {
    const address = nodes[position - 1];
    return {
      position,
      address,
      number: view.number(address),
      character: view.character(address),
      ...marks.get(address),
    };
  });
  const changedHidden = ended
    ? summary.changed.length - shown.filter((node) => node.mark === "changed").length
    : 0;

  // Nodes apart from the chain that the step has made or written to, in
  // the chains they form, with where each last one links.
  const apart = [];
  const away = [...touched].filter(
    (address) => view.live(address) && !positionOf(address) && address !== head
  );
  const awaySet = new Set(away);
  const pointed = new Set(away.map((address) => view.next(address)));
  // Of a long run, the first nodes, and the nodes the write holds (the
  // node written, the node a link now reaches) with a neighbour on either
  // side, "… N more" between them.
  const held = new Set(current ? [current.node, current.kind === WRITE.link ? current.value >>> 0 : 0] : []);
  for (const root of away.filter((address) => !pointed.has(address))) {
    const addresses = [];
    let node = root;
    for (; node !== 0 && awaySet.has(node); node = view.next(node)) {
      addresses.push(node);
      awaySet.delete(node);
    }
    const picked = new Set(addresses.slice(0, SHOWN.apart).map((_, i) => i));
    addresses.forEach((address, i) => {
      if (i >= SHOWN.apart && held.has(address))
        for (const at of [i - 1, i, i + 1]) if (at < addresses.length) picked.add(at);
    });
    const run = [];
    let last = -1;
    for (const i of [...picked].sort((a, b) => a - b)) {
      const address = addresses[i];
      run.push({
        address,
        number: view.number(address),
        character: view.character(address),
        head: seconds.has(address) ? "the second list's head" : null,
        skipped: i - last - 1,
        ...marks.get(address),
      });
      last = i;
    }
    apart.push({
      nodes: run,
      more: addresses.length - 1 - last,
      linksTo: node === 0 ? "none" : positionOf(node) ? `node ${count(positionOf(node))}` : "a node",
    });
  }

  // Released: by the write just made, or, once the step is over, every
  // node it released that stood before it.
  let released = [];
  let releasedMore = 0;
  if (current !== null && current.kind === WRITE.released) {
    const { node } = current;
    released = [{ address: node, number: view.number(node), character: view.character(node) }];
  } else if (ended) {
    released = summary.released.slice(0, SHOWN.released);
    releasedMore = summary.released.length - released.length;
  }

  const link = current?.kind === WRITE.link ? { from: current.node, to: current.value >>> 0 } : null;
  const site = current ? (sources?.siteOf(history.stackOf(current.site)) ?? null) : null;
  const describe = describer({ head, seconds, view, positionOf, made, characters, order: madeOrder(made) });
  const valueOf = (address) =>
    characters && view.character(address) !== 0
      ? `${view.number(address)} and ${characterText(view.character(address))}`
      : String(view.number(address));
  const renamed = current?.kind === WRITE.link ? passedOver(current, view, head, positionOf, valueOf) : null;
  const changedList =
    summary.made.size + summary.released.length + summary.changed.length + summary.links > 0;
  const scene = {
    program,
    characters,
    head,
    count: nodes.length,
    cursor,
    moved,
    nodes: shown,
    apart,
    released,
    releasedMore,
    values: nodes.slice(0, SHOWN.told).map((node) => view.number(node)),
    characterValues: characters ? nodes.slice(0, SHOWN.told).map((node) => view.character(node)) : null,
    changedList,
    changedHidden,
    link,
    write: current,
    site,
    ended,
    at,
    position: write,
    seconds,
    step: { ...step, index, writes: step.to - step.from },
  };
  return Object.assign(scene, wordsOf(scene, summary, describe, current, renamed));
}

// A snapshot drawn as it is, for a build without the trace.
/**
 * @param {Snapshot} taken
 * @param {string} program
 * @returns {SnapshotScene}
 */
export function snapshotScene(taken, program) {
  const wanted =
    taken.count <= SHOWN.whole
      ? taken.nodes
      : taken.nodes.filter(
          ({ position }) =>
            position <= SHOWN.first ||
            position > taken.count - SHOWN.last ||
            Math.abs(position - taken.cursor) <= 1
        );
  const values = taken.nodes
    .slice(0, 3)
    .map((node) => node.number)
    .join(", ");
  return {
    program,
    count: taken.count,
    cursor: taken.cursor,
    moved: false,
    nodes: wanted,
    apart: [],
    released: [],
    releasedMore: 0,
    changedHidden: 0,
    link: null,
    write: null,
    ended: true,
    words:
      taken.count === 0
        ? "The list is empty: its head node links to none."
        : `The list holds ${count(taken.count)} nodes after its head node: ${values}${taken.count > 3 ? ", …" : ""}.`,
  };
}

// The first `most` positions, in chain order, of the nodes given.
function firstPositions(addresses, positionOf, most) {
  const first = [];
  for (const address of addresses) {
    const position = positionOf(address);
    if (!position) continue;
    if (first.length < most) {
      first.push(position);
      first.sort((a, b) => a - b);
    } else if (position < first[most - 1]) {
      first[most - 1] = position;
      first.sort((a, b) => a - b);
    }
  }
  return first;
}

// The positions drawn of a chain of n nodes: all of a short one; of a
// longer one the first and the last, and the cursor's and those wanted
// (the ones the step changed), each with its neighbours.
export function pick(n, cursor, wanted) {
  if (n <= SHOWN.whole) return Array.from({ length: n }, (_, i) => i + 1);
  const positions = new Set();
  const add = (position) => {
    for (const p of [position - 1, position, position + 1]) if (p >= 1 && p <= n) positions.add(p);
  };
  for (let p = 1; p <= SHOWN.first; p += 1) positions.add(p);
  for (let p = n - SHOWN.last + 1; p <= n; p += 1) positions.add(p);
  if (cursor) add(cursor);
  for (const position of wanted.slice(0, SHOWN.changed)) add(position);
  return [...positions].sort((a, b) => a - b);
}

// What a node apart from the list is named with, after its value.
const APART = ", apart from the list";

// A node's name as a sentence's subject: a name that ends in an aside
// closes it with a comma.
const subject = (name) => (name.endsWith(APART) ? `${name},` : name);

// A part of a node (its number, its character), as a sentence's subject:
// "node 3's number", "the new node's number", else "the number of …".
const partOf = (name, part) =>
  /^(node [\d,]+|the new node|the head node)$/.test(name)
    ? `${name}'s ${part}`
    : `the ${part} of ${subject(name)}`;

// Whether a write of a number or a character wrote the value it held.
const same = (write) =>
  write.kind === WRITE.character
    ? (write.value & 0xff) === (write.before & 0xff)
    : write.value === write.before;

const ORDINALS = [
  "first",
  "second",
  "third",
  "fourth",
  "fifth",
  "sixth",
  "seventh",
  "eighth",
  "ninth",
  "tenth",
];
const ordinal = (n) => ORDINALS[n - 1] ?? `${count(n)}th`;

// The nodes a step has made so far, each with its place in the order made.
function madeOrder(made) {
  const order = new Map();
  for (const node of made) order.set(node, order.size + 1);
  return order;
}

// What a link just set passed over, in words, where it unlinked a node of
// the chain: that node by the position it had, and the node the link now
// reaches by the position it had too (found from the node passed over, a
// few links on at most), so that no node is named by a position the write
// itself gave it; null where it unlinked none.
function passedOver(write, view, head, positionOf, value) {
  const from = write.node;
  const to = write.value >>> 0;
  const passed = write.before >>> 0;
  const at = from === head ? 0 : positionOf(from);
  if ((from !== head && at === 0) || passed === 0 || passed === to || positionOf(passed) !== 0) return null;
  /** @type {string | null} */
  let target = null;
  let node = passed;
  for (let hops = 1; hops <= 16 && node !== 0; hops += 1) {
    node = view.next(node);
    if (node === to && positionOf(to) !== 0) {
      target = `the node holding ${value(to)} (node ${count(at + 1 + hops)} until now)`;
      break;
    }
  }
  return {
    target,
    past: `node ${count(at + 1)}, holding ${value(passed)}, which now hangs apart from the list`,
  };
}

// Names a node as a sentence can: the head, a node of the chain by its
// position, a node the step made (by the order made, where it made more
// than one), or one apart from the list.
function describer({ head, seconds, view, positionOf, made, characters, order }) {
  const value = (address) =>
    characters && view.character(address) !== 0
      ? `${view.number(address)} and ${characterText(view.character(address))}`
      : String(view.number(address));
  return (address) => {
    if (address === 0) return "none";
    if (address === head) return "the head node";
    if (seconds.has(address))
      return made.has(address) ? "the second list's new head node" : "the second list's head node";
    if (made.has(address))
      return made.size === 1 ? "the new node" : `the ${ordinal(order.get(address))} node made`;
    if (positionOf(address)) return `node ${count(positionOf(address))}`;
    return `the node holding ${value(address)}${APART}`;
  };
}

// Where a write was made, as a sentence begins it: the file and line, the
// function, and the calls of the list's that led to it, innermost first.
/** @param {SourceSite | null} site */
export function siteWords(site) {
  if (!site) return "";
  const callers = (site.calls ?? [])
    .slice(0, -1)
    .reverse()
    .map(({ name, line }) => `${name} at line ${line}`);
  const called = callers.length > 0 ? `, called from ${callers.join(", from ")}` : "";
  return `${site.file.split("/").at(-1)} line ${site.line}, in ${site.function.name}${called}: `;
}

// What a write did, in a few words. renamed: for a link set that
// unlinked a node of the chain, how it and the node now linked to are
// named (passedOver()).
/**
 * @param {Write} write
 * @param {(address: number) => string} describe
 * @param {boolean} characters
 * @param {{ target: string | null, past: string } | null} [renamed]
 */
export function writeWords(write, describe, characters, renamed = null) {
  const was = write.before;
  switch (write.kind) {
    case WRITE.made:
      return `a new node is made, holding 0${characters ? " and '\\0'" : ""}, linked to none`;
    case WRITE.number:
      return same(write)
        ? `${partOf(describe(write.node), "number")} is set to ${write.value}, the value it held`
        : `${partOf(describe(write.node), "number")} becomes ${write.value} (it was ${was})`;
    case WRITE.character:
      return same(write)
        ? `${partOf(describe(write.node), "character")} is set to ${characterText(write.value & 0xff)}, the character it held`
        : `${partOf(describe(write.node), "character")} becomes ${characterText(write.value & 0xff)} (it was ${characterText(was & 0xff)})`;
    case WRITE.link: {
      const target = renamed?.target ?? describe(write.value >>> 0);
      const past = renamed ? `, past ${renamed.past}` : "";
      return `${subject(describe(write.node))} links to ${target}${past}`;
    }
    default:
      return `${subject(describe(write.node))} is released`;
  }
}

function wordsOf(scene, summary, describe, write, renamed) {
  const { count: n, cursor, nodes, characters } = scene;
  const value = (node) =>
    characters && node.character !== 0
      ? `${node.number} and ${characterText(node.character)}`
      : String(node.number);
  let list;
  if (n === 0) {
    list = "The list is empty: its head node links to none.";
  } else {
    const values = nodes.map(value);
    const few =
      n <= 10 ? values.join(", ") : `${values.slice(0, 3).join(", ")}, …, ${values.slice(-3).join(", ")}`;
    list = `The list holds ${some(n, "node")} after its head node: ${few}.`;
  }
  const where =
    cursor === null
      ? ""
      : cursor === 0
        ? " The cursor is on no node."
        : ` The cursor is on node ${count(cursor)} of ${count(n)}.`;
  const { step } = scene;
  const label = step.start ? "the program's start" : step.label;
  if (!scene.ended) {
    if (!write)
      return {
        words: `${list}${where} Before ${label}, whose first write comes next.`,
        said: `Before ${label}.`,
      };
    const what = `${siteWords(scene.site)}${writeWords(write, describe, characters, renamed)}`;
    const which = `Write ${count(write.number)} of ${count(write.of)}`;
    return { words: `${list}${where} ${which} of ${label}: ${what}.`, said: brief(`${which}: ${what}.`) };
  }
  const did = [];
  const added = nodes.filter((node) => node.mark === "added");
  const heads = [...summary.made].filter((address) => address === scene.head || scene.seconds.has(address));
  const madeCount = summary.made.size - heads.length;
  if (heads.includes(scene.head)) did.push("made the head node");
  if (heads.some((address) => address !== scene.head)) did.push("made the second list's head node");
  if (madeCount > 0)
    did.push(
      `added ${some(madeCount, "node")}${added.length === madeCount && madeCount <= 5 ? ` (${added.map(value).join(", ")})` : ""}`
    );
  if (summary.changed.length > 0) {
    const shown = nodes
      .filter((node) => node.mark === "changed")
      .slice(0, 5)
      .map(
        (node) => `node ${count(node.position)} from ${value({ ...node, ...node.was })} to ${value(node)}`
      );
    const rest = summary.changed.length - shown.length;
    did.push(
      `changed ${some(summary.changed.length, "value")}${shown.length > 0 ? ` (${shown.join(", ")}${rest > 0 ? `, and ${count(rest)} more` : ""})` : ""}`
    );
  }
  const removed = summary.released.filter((node) => !scene.seconds.has(node.address));
  if (removed.length < summary.released.length) did.push("released the second list's head node");
  if (removed.length > 0) {
    const shown = removed.slice(0, 5).map(value);
    did.push(
      `removed ${some(removed.length, "node")} (${shown.join(", ")}${removed.length > 5 ? ", …" : ""})`
    );
  }
  if (summary.madeAndReleased > 0)
    did.push(`made and released ${some(summary.madeAndReleased, "node")} of its own`);
  if (scene.moved) did.push("moved the cursor");
  const done =
    did.length === 0
      ? "changed nothing in the list"
      : did.length > 1
        ? `${did.slice(0, -1).join(", ")} and ${did.at(-1)}`
        : did[0];
  const subject = step.start ? "The program's start" : `The command ${label}`;
  return { words: `${list}${where} ${subject} ${done}.`, said: brief(`${subject} ${done}.`) };
}

// A sentence cut to about 200 characters, at a word.
function brief(sentence) {
  if (sentence.length <= 200) return sentence;
  return `${sentence.slice(0, 199).replace(/\s+\S*$/, "")}…`;
}
