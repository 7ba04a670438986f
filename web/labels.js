// The labels of the pointers around the chain's picture (pointers.js),
// placed in rows: those above the chain (their rows from the top, y below
// 0) or below it (from its bottom), as rows that do not overlap. The
// arrows onto one node end apart along its box, and no arrow crosses a
// label but its own where any arrangement tried does so: the labels of a
// group are placed one by one, each in the row nearest the chain where its
// box meets no other label, lies across no arrow placed nor the line of
// one to come (those of its function's labels not yet placed, and below,
// those of the functions further down, which pass it), and its arrow
// crosses no label (a function's heading, at the left of its row, is not
// kept clear). Three orders are tried: from the rightmost node, each label
// reaching right from its arrow (a label higher up points further left,
// past the ones below it); from the leftmost, each reaching left; and each
// over its arrow, in the order of the code; each may also stand just clear
// of an arrow or of a label of its row. The first that crosses nothing in
// the fewest rows is taken. Nothing here touches the DOM.

/** @import { Box, Label, Shown } from "./pointers.js" */

/**
 * How a group is placed: the picture's width, the chain's boxes by node
 * address, the keys of the values the line changed, and the words of a
 * value that has no arrow.
 * @typedef {{ width: number, boxes: Map<number, Box>, changed: Set<string>,
 *   words: (value: import("./types.js").LineValue) => string }} Look
 */

export const ROW = 20; // a row of labels
const CHARACTER = 8.4; // the width of a character of the labels' font
export const GAP = 10;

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
export function geometry(label) {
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

// A group's labels placed above the chain (direction -1) or below it (1,
// each function's under its heading) from the baseline start, in the best
// of the orders tried: its labels, and how many rows they take.
/**
 * @param {Shown[]} group
 * @param {number} direction
 * @param {number} start
 * @param {Look} look
 */
export function place(group, direction, start, look) {
  const tried = STRATEGIES.map((strategy) => arrange(group, { ...look, direction, start, strategy }));
  return tried.reduce((a, b) =>
    b.crossed < a.crossed || (b.crossed === a.crossed && b.rows < a.rows) ? b : a
  );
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
 * @param {Shown[]} group
 * @param {Look & { direction: number, start: number, strategy: (typeof STRATEGIES)[number] }} how
 */
function arrange(group, { direction, start, width, boxes, changed, words: said, strategy }) {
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
      const words = box ? text : `${text} = ${said(value)}`;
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
