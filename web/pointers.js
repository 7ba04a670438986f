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
import { GAP, ROW, geometry, place } from "./labels.js";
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
 * A value a step shows: where (above the chain, or the function's name
 * below it), its key, its label's text and the value.
 * @typedef {{ where: "above" | string, key: string, text: string, value: LineValue }} Shown
 */

// The values that a step shows, each with where it is shown: above the
// chain (a member of the program's lists), or below under a function.
function valuesOf(step) {
  /** @type {Shown[]} */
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

// The arrangement: the labels above the chain and below it, placed in
// rows (labels.js); boxes, the chain's boxes by node address; changed, the
// keys of the values the line changed (changes()).
/**
 * @param {LineStep} step
 * @param {Map<number, Box>} boxes
 * @param {{ width: number, bottom: number, changed?: Set<string> }} look
 * @returns {{ above: Label[], below: Label[], top: number, height: number }}
 */
export function layout(step, boxes, { width, bottom, changed = new Set() }) {
  const values = valuesOf(step);
  const nodeName = (address) => (boxes.has(address) ? "" : null);
  const look = { width, boxes, changed, words: (value) => shown(value, nodeName) };
  const up = place(
    values.filter(({ where }) => where === "above"),
    -1,
    -GAP,
    look
  );
  const down = place(
    values.filter(({ where }) => where !== "above"),
    1,
    bottom + GAP,
    look
  );
  const top = up.rows * ROW + 2 * GAP;
  return { above: up.labels, below: down.labels, top, height: top + bottom + (down.rows + 1) * ROW + GAP };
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
