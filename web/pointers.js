// The pointers of a line step (lines.js) around the picture of the chain
// (drawing.js): the program's lists' members above it, and below it each
// function on the stack, outer first, under its name, with the lists it
// holds and its locals. A pointer is a labelled arrow onto its node's box,
// or says none, or that its node is not drawn; an int or a char is a
// labelled value. Which pointers the line changed are marked. And the
// sentence a screen reader hears of the step.
//
// layout() is the arrangement, from the step and where the chain's boxes
// lie, and words() the sentence: neither touches the DOM. around() draws
// the arrangement as SVG, the chain's picture nested inside.

import { arrowheads, element } from "./drawing.js";
/** @import { LineStep, LineValue } from "./types.js" */

/**
 * Where a node's box lies in the chain's picture.
 * @typedef {{ x: number, y: number, width: number, height: number }} Box
 * A label of the arrangement: its text, where it sits (its middle, its
 * baseline), whether the line changed it, and for a pointer drawn onto its
 * node the point its arrow ends at, and where along the label it leaves
 * (from, its middle where not given).
 * @typedef {{ text: string, x: number, y: number, width: number, changed: boolean,
 *   to: { x: number, y: number } | null, from?: number, heading?: boolean }} Label
 */

const ROW = 20; // a row of labels
const CHARACTER = 8.4; // the width of a character of the labels' font
const GAP = 10;

// The values that a step shows, each with where it is shown: above the
// chain (a member of the program's lists), or below under a function.
function valuesOf(step) {
  /** @type {{ where: "above" | string, key: string, text: string, value: LineValue }[]} */
  const values = [];
  for (const list of step.lists.filter(({ frame }) => frame === null))
    for (const value of list.members)
      values.push({
        where: "above",
        key: `${list.name}.${value.name}`,
        text: `${list.name}.${value.name}`,
        value,
      });
  for (const frame of step.frames) {
    for (const list of step.lists.filter((held) => held.frame === frame.name))
      for (const value of list.members)
        values.push({
          where: frame.name,
          key: `${frame.name}/${list.name}.${value.name}`,
          text: `${list.name}.${value.name}`,
          value,
        });
    for (const value of frame.variables)
      values.push({ where: frame.name, key: `${frame.name}/${value.name}`, text: value.name, value });
  }
  return values;
}

// A value's words: a pointer's node (by position, "head" for a sentinel,
// else "a node not drawn"), none, or a number or a character.
/**
 * @param {LineValue} value
 * @param {(address: number) => string | null} nodeName
 */
function shown(value, nodeName) {
  if (value.value === null) return "not yet seen";
  if (value.type === "pointer")
    return value.value === 0 ? "none" : (nodeName(value.value) ?? "a node not drawn");
  if (value.type === "char") return `'${String.fromCharCode(value.value)}'`;
  return String(value.value);
}

// A label's box about its baseline: the text above it, and below.
const ASCENT = 12;
const DESCENT = 4;
const INSET = 4; // an arrow leaves its label at least this far inside its ends

/**
 * A box of the arrangement, and an arrow's line.
 * @typedef {{ left: number, right: number, top: number, bottom: number }} Rect
 * @typedef {{ x1: number, y1: number, x2: number, y2: number }} Segment
 */

// Whether a line passes through the inside of a box (touching its edge is
// not crossing it): the line clipped to the box, as Liang and Barsky clip.
/**
 * @param {Segment} line
 * @param {Rect} box
 */
function crosses({ x1, y1, x2, y2 }, { left, right, top, bottom }) {
  const dx = x2 - x1;
  const dy = y2 - y1;
  let from = 0;
  let to = 1;
  for (const [p, q] of [
    [-dx, x1 - left],
    [dx, right - x1],
    [-dy, y1 - top],
    [dy, bottom - y1],
  ]) {
    if (p === 0) {
      if (q <= 0) return false;
      continue;
    }
    const t = q / p;
    if (p < 0) from = Math.max(from, t);
    else to = Math.min(to, t);
    if (from >= to) return false;
  }
  return true;
}

// The box a label's text takes, and the line of its arrow, where it has
// one: from the label's edge on the chain's side down (or up) to its node.
/** @param {Label} label */
function geometry(label) {
  const box = {
    left: label.x - label.width / 2,
    right: label.x + label.width / 2,
    top: label.y - ASCENT,
    bottom: label.y + DESCENT,
  };
  if (!label.to) return { box, arrow: null };
  const down = label.to.y > label.y; // a label above the chain points down to its node
  return {
    box,
    arrow: {
      x1: label.from ?? label.x,
      y1: down ? box.bottom : box.top - 2,
      x2: label.to.x,
      y2: label.to.y + (down ? -2 : 2),
    },
  };
}

// The arrangement: the labels above the chain (their rows from the top, y
// below 0) and below it (from its bottom, bottom), as rows that do not
// overlap; boxes, the chain's boxes by node address; changed, the keys of
// the values the line changed (changes()). The arrows onto one node end
// apart along its box, and no arrow crosses a label but its own where any
// arrangement tried does so: the labels of a group are placed one by
// one, each in the row nearest the chain where its box meets no other
// label, lies across no arrow placed nor the line of one to come (those
// of its function's labels not yet placed, and below, those of the
// functions further down, which pass it), and its arrow crosses no label
// (a function's heading, at the left of its row, is not kept clear).
// Three orders are tried: from the rightmost node, each label reaching
// right from its arrow (a label higher up points further left, past the
// ones below it); from the leftmost, each reaching left; and each over
// its arrow, in the order of the code; each may also stand just clear of
// an arrow or of a label of its row. The first that crosses nothing in
// the fewest rows is taken.
/**
 * @param {LineStep} step
 * @param {Map<number, Box>} boxes
 * @param {{ width: number, bottom: number, changed?: Set<string> }} look
 * @returns {{ above: Label[], below: Label[], top: number, height: number }}
 */
export function layout(step, boxes, { width, bottom, changed = new Set() }) {
  const values = valuesOf(step);
  const nodeName = (address) => (boxes.has(address) ? "" : null);
  const best = (group, direction, start) => {
    const tried = STRATEGIES.map((strategy) =>
      arrange(group, { direction, start, width, boxes, changed, nodeName, strategy })
    );
    return tried.reduce((a, b) =>
      b.crossed < a.crossed || (b.crossed === a.crossed && b.rows < a.rows) ? b : a
    );
  };
  const up = best(
    values.filter(({ where }) => where === "above"),
    -1,
    -GAP
  );
  const down = best(
    values.filter(({ where }) => where !== "above"),
    1,
    bottom + GAP
  );
  const top = up.rows * ROW + 2 * GAP;
  return { above: up.labels, below: down.labels, top, height: top + bottom + (down.rows + 1) * ROW + GAP };
}

// The orders tried: which labels come first (by where their arrows end,
// from: -1 the rightmost, 1 the leftmost, 0 as the code has them), and
// where each may stand about its arrow, first choice first (its middle
// from the arrow: 1 reaching right, -1 left, 0 over it).
const STRATEGIES = [
  { order: -1, sides: [1] },
  { order: 1, sides: [-1] },
  { order: 0, sides: [0, 1, -1] },
];

/**
 * A group's labels arranged in one order: above the chain (direction -1)
 * or below it (1, each function's under its heading), from the baseline
 * start; how many rows it takes, and how many of its arrows cross a label.
 * @param {ReturnType<typeof valuesOf>} group
 * @param {{ direction: number, start: number, width: number, boxes: Map<number, Box>, changed: Set<string>,
 *   nodeName: (address: number) => string | null, strategy: (typeof STRATEGIES)[number] }} how
 */
function arrange(group, { direction, start, width, boxes, changed, nodeName, strategy }) {
  const baseline = (row) => (direction < 0 ? start - row * ROW : start + (row + 1) * ROW);
  /** @type {Label[]} */
  const labels = [];
  /** @type {{ box: Rect, arrow: Segment | null, row: number }[]} */
  const placed = [];
  let rows = 0;
  let crossed = 0;
  // Where the arrows onto each node end: apart along its box, in order.
  const boxOf = (value) => (value.type === "pointer" && value.value ? boxes.get(value.value) : undefined);
  const onto = new Map();
  for (const { value } of group) if (boxOf(value)) onto.set(value.value, (onto.get(value.value) ?? 0) + 1);
  const taken = new Map();
  // The functions' labels below, each under its heading, in turn. Below,
  // the arrows of the functions further down, which pass the labels of
  // those above them, end leftmost on a node: a label reaching right
  // from its own arrow leaves them clear.
  const sections = [];
  for (const item of group) {
    if (sections.length === 0 || (direction > 0 && sections.at(-1).where !== item.where))
      sections.push({ where: item.where, items: [] });
    sections.at(-1).items.push({ ...item, box: boxOf(item.value), end: null });
  }
  const all = sections.flatMap(({ items }) => items);
  for (const item of direction > 0 ? [...all].reverse() : all) {
    if (!item.box) continue;
    const n = (taken.get(item.value.value) ?? 0) + 1;
    taken.set(item.value.value, n);
    const ends = onto.get(item.value.value) ?? 1;
    const x = item.box.x + (item.box.width * n) / (ends + 1);
    item.end = { x, y: direction < 0 ? item.box.y : item.box.y + item.box.height };
  }
  for (const [s, section] of sections.entries()) {
    let base = rows;
    if (direction > 0) {
      // Its heading, at the left of a row of its own; an arrow from a
      // function further down may pass behind it (its text is ringed in
      // the ground's colour).
      labels.push({
        text: `in ${section.where}:`,
        x: GAP,
        y: baseline(base),
        width: 0,
        changed: false,
        to: null,
        heading: true,
      });
      base += 1;
      rows = base;
    }
    const { items } = section;
    // The arrows of the functions further down pass every row of this one.
    const passing = sections
      .slice(s + 1)
      .flatMap(({ items }) => items.flatMap(({ end }) => (end ? [end.x] : [])));
    // Those with arrows in the order tried, then those in words.
    const order = [...items.keys()].sort((a, b) => {
      const [x, y] = [items[a].end?.x, items[b].end?.x];
      if (x === undefined || y === undefined)
        return (x === undefined ? 1 : 0) - (y === undefined ? 1 : 0) || a - b;
      return strategy.order * (x - y) || a - b;
    });
    /** @type {Label[]} */
    const own = [];
    for (const [k, i] of order.entries()) {
      const { key, text, value, box, end } = items[i];
      // And those of its own function still to come may pass it too.
      const coming = order.slice(k + 1).flatMap((j) => (items[j].end ? [items[j].end.x] : []));
      const words = box ? text : `${text} = ${shown(value, nodeName)}`;
      const size = words.length * CHARACTER + 8;
      const within = (x) => Math.min(Math.max(x, size / 2 + GAP), width - size / 2 - GAP);
      /** @type {Label} */
      const label = { text: words, x: 0, y: 0, width: size, changed: changed.has(key), to: end };
      // Where it may stand in a row, and where its arrow leaves it.
      /** @param {number} row */
      const tries = (row) => {
        if (!end) return wordsAt(placed, row, size, width).map((x) => ({ x, from: undefined }));
        // Its sides as the order prefers them, then just clear of each
        // arrow and each label of the row, where it still reaches over
        // its own arrow.
        const edges = [
          ...passing,
          ...placed.flatMap((other) => (other.arrow ? [other.arrow.x1, other.arrow.x2] : [])),
        ].flatMap((x) => [x + 1 + size / 2, x - 1 - size / 2]);
        const beside = placed
          .filter((other) => other.row === row)
          .flatMap((other) => [other.box.right + GAP + size / 2, other.box.left - GAP - size / 2]);
        const reaches = (x) => x - size / 2 + INSET <= end.x && end.x <= x + size / 2 - INSET;
        const xs = [
          ...strategy.sides.map((side) => within(end.x + side * (size / 2 - INSET))),
          ...[...edges, ...beside].filter(reaches).map(within),
        ];
        return xs.map((x) => ({
          x,
          from: Math.min(Math.max(end.x, x - size / 2 + INSET), x + size / 2 - INSET),
        }));
      };
      /** @param {Label} candidate @param {number} row */
      const fits = (candidate, row) => {
        const { box: rect, arrow } = geometry(candidate);
        if ([...passing, ...coming].some((x) => x > rect.left && x < rect.right)) return false;
        return placed.every((other) => {
          if (other.row === row && rect.left < other.box.right + GAP && rect.right + GAP > other.box.left)
            return false;
          if (arrow && crosses(arrow, other.box)) return false;
          return !(other.arrow && crosses(other.arrow, rect));
        });
      };
      /** @type {{ candidate: Label, row: number } | null} */
      let found = null;
      for (let row = base; row <= rows && !found; row += 1)
        for (const { x, from } of tries(row)) {
          const candidate = { ...label, x, y: baseline(row), ...(from === undefined ? {} : { from }) };
          if (fits(candidate, row)) {
            found = { candidate, row };
            break;
          }
        }
      // None fits, even in a row of its own: it goes there, and crosses.
      if (!found) {
        const [{ x, from }] = tries(rows);
        found = {
          candidate: { ...label, x, y: baseline(rows), ...(from === undefined ? {} : { from }) },
          row: rows,
        };
        crossed += 1;
      }
      const { candidate, row } = found;
      placed.push({ ...geometry(candidate), row });
      rows = Math.max(rows, row + 1);
      own[i] = candidate;
    }
    labels.push(...own);
  }
  return { labels, rows, crossed };
}

// Where a label in words (no arrow) may stand in a row: at the row's
// first free places from the left, each after a label placed there.
/**
 * @param {{ box: Rect, row: number }[]} placed
 * @param {number} row
 * @param {number} size
 * @param {number} width
 */
function wordsAt(placed, row, size, width) {
  const ends = placed.filter((other) => other.row === row).map((other) => other.box.right + GAP);
  return [GAP, ...ends]
    .filter((left) => left + size <= width - GAP || left === GAP)
    .map((left) => left + size / 2);
}

// The keys of the values that changed from one step to the next (the
// first step: none), as layout() marks them; and the words for each.
/**
 * @param {LineStep | null} before
 * @param {LineStep} step
 */
export function changes(before, step) {
  const old = new Map(before ? valuesOf(before).map(({ key, value }) => [key, value.value]) : []);
  return valuesOf(step)
    .filter(
      ({ key, value }) => before && value.value !== null && old.has(key) && old.get(key) !== value.value
    )
    .map(({ key, text, value }) => ({ key, text, value, was: old.get(key) ?? null }));
}

// The sentence a screen reader hears of a line step: where it is (n of
// count, its file and line, the function), then what the line changed:
// "Line 3 of 12, LinkedList.cpp line 20, in add: current now points to
// node 4; it pointed to node 3". nodeName(address) names a node by its
// position (null for a node that is not in the chain).
/**
 * @param {LineStep} step
 * @param {LineStep | null} before
 * @param {{ n: number, count: number, nodeName: (address: number) => string | null }} where
 */
export function words(step, before, { n, count, nodeName }) {
  const file = step.file.replace(/^.*\//, "");
  const inner = step.calls.at(-1)?.name.replace(/^.*::/, "") ?? "";
  const place = `Line ${n} of ${count}, ${file} line ${step.line}${inner ? `, in ${inner}` : ""}`;
  const node = (address) => {
    if (address === 0) return "none";
    const name = nodeName(address);
    return name === null ? "a node not in the list" : name === "head" ? "the head" : `node ${name}`;
  };
  const said = changes(before, step).map(({ text, value, was }) => {
    if (value.type !== "pointer") return `${text} is now ${shown(value, () => null)}; it was ${was}`;
    const now =
      value.value === 0 ? `${text} now points to none` : `${text} now points to ${node(value.value)}`;
    return `${now}; it pointed to ${was === null ? "nothing yet" : node(was)}`;
  });
  const wrote = step.writes.map(({ node: at, field }) => `it writes ${field} of ${node(at)}`);
  const all = [...said, ...wrote];
  return all.length > 0 ? `${place}: ${all.join("; ")}.` : `${place}.`;
}

// Where the chain's picture draws each node's box, by address (drawing.js
// gives each box's group its address).
/** @param {SVGSVGElement} chain */
export function boxesOf(chain) {
  const boxes = new Map();
  for (const group of chain.querySelectorAll("g[data-address]")) {
    const rect = group.querySelector("rect");
    if (!rect) continue;
    const number = (name) => Number(rect.getAttribute(name));
    boxes.set(Number(group.getAttribute("data-address")), {
      x: number("x"),
      y: number("y"),
      width: number("width"),
      height: number("height"),
    });
  }
  return boxes;
}

// The chain's picture with the step's pointers around it: a new SVG, the
// chain's nested inside, as wide as it.
/**
 * @param {SVGSVGElement} chain
 * @param {LineStep} step
 * @param {LineStep | null} before
 */
export function around(chain, step, before) {
  const width = Number(chain.getAttribute("width"));
  const height = Number(chain.getAttribute("height"));
  const boxes = boxesOf(chain);
  const changed = new Set(changes(before, step).map(({ key }) => key));
  const placed = layout(step, boxes, { width, bottom: height, changed });
  const svg = element("svg", {
    "width": width,
    "height": placed.height,
    "viewBox": `0 0 ${width} ${placed.height}`,
    "role": "img",
    "aria-label": chain.getAttribute("aria-label") ?? "",
    "data-count": chain.getAttribute("data-count") ?? "",
    "class": "pointers",
  });
  const style = element(
    "style",
    {},
    `.variable text { font: 13px ui-monospace, "DejaVu Sans Mono", monospace; fill: var(--picture-text, #222); text-anchor: middle; }
.variable.heading text { text-anchor: start; fill: var(--picture-muted, #666); paint-order: stroke; stroke: var(--picture-ground, #fff); stroke-width: 4px; }
.variable.changed text { fill: var(--picture-set, #a0c); font-weight: bold; }
.variable path { fill: none; stroke: var(--picture-cursor, #06c); stroke-width: 1.5; marker-end: url(#pointer-arrow); }
.variable.changed path { stroke: var(--picture-set, #a0c); stroke-width: 2.5; marker-end: url(#pointer-arrow-set); }
.pointer-head { fill: var(--picture-cursor, #06c); } .pointer-head.set { fill: var(--picture-set, #a0c); }`
  );
  const defs = element("defs", {});
  defs.append(
    ...arrowheads(
      [
        ["pointer-arrow", "pointer-head"],
        ["pointer-arrow-set", "pointer-head set"],
      ],
      { markerWidth: 7, markerHeight: 7, orient: "auto" }
    )
  );
  svg.append(
    style,
    defs,
    element("rect", { class: "ground", width, height: placed.height, fill: "var(--picture-ground, #fff)" })
  );
  chain.setAttribute("y", String(placed.top));
  chain.removeAttribute("role");
  chain.removeAttribute("aria-label");
  svg.append(chain);
  // The headings last, over any arrow that passes them.
  const labels = [...placed.above, ...placed.below];
  for (const label of [...labels.filter((one) => !one.heading), ...labels.filter((one) => one.heading)]) {
    const group = element("g", {
      class: `variable${label.changed ? " changed" : ""}${label.heading ? " heading" : ""}`,
    });
    const y = label.y + placed.top;
    group.append(element("text", { x: label.x, y }, label.text));
    const { arrow } = geometry(label);
    if (arrow)
      group.append(
        element("path", {
          d: `M ${arrow.x1} ${arrow.y1 + placed.top} L ${arrow.x2} ${arrow.y2 + placed.top}`,
        })
      );
    svg.append(group);
  }
  return svg;
}
