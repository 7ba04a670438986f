// The picture of a scene (scene.js) as SVG, made afresh each time and
// kept nowhere: the head node (the sentinel, whose value is never set),
// each node with its value and its link, the cursor, the nodes apart from
// the list below it, and those released; what the step or the write did
// marked by a sign as well as a colour. The colours are the page's: the
// SVG's own style takes each from the style sheet's custom property
// (--picture-ground and the rest), so that on the page the picture is in
// the colours the page has now, on screen in either scheme or printed;
// and each property's fallback is the colour it had when the picture was
// drawn, read from the style sheet then, so that a saved picture, away
/** @import { DrawnScene, NodeDrawn, SceneNode } from "./types.js" */

/**
 * What is drawn of the chain: the head, a node with its lines, "… N more"
 * or none; and, once placed, its place (x and y, and its row).
 * @typedef {{ kind: "head" | "more" | "node" | "none", width: number, address?: number, text?: string,
 *   node?: SceneNode, lines?: string[] }} Item
 * @typedef {Item & { x: number, y: number, row: number }} Placed
 */
// from the page, keeps its look.

import { characterText, count } from "./words.js";

const SVG = "http://www.w3.org/2000/svg";

// The colours the picture is drawn in, and the style sheet's custom
// property that gives each.
const COLOURS = Object.freeze({
  ground: "--picture-ground",
  text: "--picture-text",
  box: "--picture-box",
  edge: "--picture-edge",
  head: "--picture-head",
  muted: "--picture-muted",
  added: "--picture-added",
  changed: "--picture-changed",
  removed: "--picture-removed",
  removedText: "--picture-removed-text",
  link: "--picture-link",
  set: "--picture-set",
  cursor: "--picture-cursor",
});

// The colours as the style sheet resolves them for an element, by name.
export function colours(element) {
  const style = getComputedStyle(element);
  return Object.fromEntries(
    Object.entries(COLOURS).map(([name, property]) => [name, style.getPropertyValue(property).trim()])
  );
}

// What a node's box says: its number, and in jobentry its character.
function linesOf(node, { characters }) {
  return characters ? [String(node.number), characterText(node.character)] : [String(node.number)];
}

// The scene as SVG: the chain in rows as wide as the figure allows, then
// the nodes apart from it, then those released. look: the width to fit,
// the program's name, whether the nodes hold characters, and the colours
// (colours() above).
/**
 * @param {DrawnScene} scene
 * @param {{ width: number, program: string, characters: boolean, colours: Record<string, string> }} look
 * @returns {SVGSVGElement}
 */
export function drawn(scene, look) {
  const boxHeight = look.characters ? 50 : 34;
  const above = 26; // room for the cursor's label
  const rowHeight = above + boxHeight + 30;
  const arrow = 28;
  const pad = 10;
  const fitted = Math.max(300, look.width);
  const cell = (text) => Math.max(56, 9 * text.length + 32); // room for a sign in the corner

  // What is drawn of the chain, in order: the head, the nodes with
  // "… N more" where nodes are left out, and none at the end.
  /** @type {Item[]} */
  const items = [{ kind: "head", width: 60, address: scene.head }];
  let previous = 0;
  for (const node of scene.nodes) {
    if (node.position > previous + 1) {
      const text = `… ${count(node.position - previous - 1)} more`;
      items.push({ kind: "more", text, width: cell(text) });
    }
    const lines = linesOf(node, look);
    // Room for the position in the box's top left corner beside the
    // widest line, centred, and the sign in its top right.
    const beside =
      2 * (7 * `#${count(node.position)}`.length + 6) + 9 * Math.max(...lines.map((line) => line.length));
    items.push({
      kind: "node",
      node,
      address: node.address,
      lines,
      width: Math.max(beside, ...lines.map(cell)),
    });
    previous = node.position;
  }
  if (scene.count > previous) {
    const text = `… ${count(scene.count - previous)} more`;
    items.push({ kind: "more", text, width: cell(text) });
  }
  items.push({ kind: "none", width: 40 });

  let x = pad;
  let row = 0;
  const place = (item) => {
    if (x + item.width > fitted - pad && x > pad) {
      row += 1;
      x = pad + arrow;
    }
    Object.assign(item, { x, row, y: pad + row * rowHeight + above });
    x += item.width + arrow;
  };
  items.forEach(place);
  const placed = /** @type {Placed[]} */ (items);

  // Below the chain: a row for each run of nodes apart from it, then the
  // nodes released.
  const rows = [];
  for (const run of scene.apart) rows.push({ label: run.nodes[0]?.head ?? "apart from the list", run });
  if (scene.released.length > 0)
    rows.push({ label: scene.ended ? "removed" : "released", released: scene.released });
  const height = pad * 2 + (row + 1) * rowHeight + rows.length * (boxHeight + 40);
  // Each row below the chain laid out in full, and the picture made wide
  // enough for the widest: a run apart from the list is never cut off at
  // the picture's edge, but scrolled to where it is wider than the figure.
  const laidOut = rows.map((row) => layRow(row, scene, look, cell, arrow, pad));
  const width = Math.max(fitted, ...laidOut.map((row) => row.end + pad));
  const svg = element("svg", {
    "xmlns": SVG,
    width,
    height,
    "viewBox": `0 0 ${width} ${height}`,
    "role": "img",
    "aria-label": `The ${look.program} list in memory`,
    "data-count": scene.count,
    "data-cursor": scene.cursor ?? "",
  });
  svg.append(
    element("style", {}, style(look.colours)),
    defs(),
    element("rect", { class: "ground", width, height })
  );

  placed.forEach((item, i) => {
    const middle = item.y + boxHeight / 2;
    if (i > 0) {
      const from = placed[i - 1];
      const start = from.x + from.width;
      const path =
        from.row === item.row
          ? `M ${start} ${middle} H ${item.x - 2}`
          : `M ${start} ${from.y + boxHeight / 2} h ${arrow / 2} V ${from.y + boxHeight + 18} H ${pad + arrow / 2} V ${middle} H ${item.x - 2}`;
      const set = scene.link !== null && from.address === scene.link.from;
      svg.append(...linkTo(path, set, start + arrow / 2, from.y + boxHeight / 2 - 10));
    }
    if (item.kind === "head") {
      const head = box(item, boxHeight, "head", ["head"]);
      head.setAttribute("data-address", String(item.address));
      svg.append(head);
    } else if (item.kind === "more") {
      svg.append(element("text", { class: "more", x: item.x + item.width / 2, y: middle + 5 }, item.text));
    } else if (item.kind === "none") {
      svg.append(element("text", { class: "none", x: item.x + 4, y: middle + 5 }, "none"));
    } else {
      svg.append(nodeBox(/** @type {Placed & { node: SceneNode }} */ (item), boxHeight, scene, look));
    }
  });

  const cursor = placed.find((item) => item.node?.position === scene.cursor);
  if (cursor) {
    const middle = cursor.x + cursor.width / 2;
    const label = element("g", {
      "class": `cursor${scene.moved ? " moved" : ""}`,
      "data-position": scene.cursor,
    });
    // The words over the node, moved in from either edge of the picture
    // where they would run past it (a character reckoned as in cell()).
    const words = scene.moved ? "cursor (moved)" : "cursor";
    const half = (9 * words.length) / 2;
    const centre = Math.min(Math.max(middle, pad + half), width - pad - half);
    label.append(
      element("text", { x: centre, y: cursor.y - 12 }, words),
      element("path", { d: `M ${middle} ${cursor.y - 9} V ${cursor.y - 2}`, class: "pointer" })
    );
    svg.append(label);
  }

  let y = pad + (row + 1) * rowHeight + 6;
  for (const { label, run, released, items, rest } of laidOut) {
    const middle = y + boxHeight / 2;
    svg.append(element("text", { class: "label", x: pad, y: middle + 5 }, label));
    for (const item of items) {
      if (item.kind === "more") {
        svg.append(element("text", { class: "more", x: item.x + item.width / 2, y: middle + 5 }, item.text));
      } else {
        const { node } = item;
        const placed = { ...item, y };
        let group;
        if (released) {
          group = box(placed, boxHeight, "node removed", linesOf(node, look), "−");
          group.append(
            element("path", {
              class: "cross",
              d: `M ${item.x} ${y} L ${item.x + item.width} ${y + boxHeight}`,
            })
          );
        } else {
          group = nodeBox(placed, boxHeight, scene, look, "apart");
        }
        group.setAttribute("data-number", node.number);
        group.setAttribute("data-character", node.character);
        svg.append(group);
      }
      if (run) {
        const start = item.x + item.width;
        const set = item.kind === "node" && scene.link?.from === item.node.address;
        svg.append(...linkTo(`M ${start} ${middle} h ${arrow - 2}`, set, start + arrow / 2, middle - 10));
      }
    }
    if (rest) svg.append(element("text", { class: "label", x: rest.x, y: middle + 5 }, rest.text));
    y += boxHeight + 40;
  }
  if (scene.changedHidden > 0) {
    svg.append(
      element(
        "text",
        { class: "label", x: pad, y: height - 6 },
        `and ${count(scene.changedHidden)} more changed`
      )
    );
  }
  return svg;
}

// A row below the chain laid out from the left: its label, then each node
// (or "… N more" where nodes of a run are not drawn) with the room for its
// link, then what follows the last; end: where the row ends.
function layRow(row, scene, look, cell, arrow, pad) {
  let x = pad + 9 * row.label.length + 20;
  const items = [];
  for (const node of row.run?.nodes ?? row.released) {
    if (row.run && node.skipped > 0) {
      const text = `… ${count(node.skipped)} more`;
      items.push({ kind: "more", text, x, width: cell(text) });
      x += cell(text) + arrow;
    }
    const width = Math.max(...linesOf(node, look).map(cell));
    items.push({ kind: "node", node, x, width });
    x += width + (row.run ? arrow : 12);
  }
  const text = row.run
    ? `${row.run.more > 0 ? `… ${count(row.run.more)} more, ` : ""}${row.run.linksTo}`
    : scene.releasedMore > 0
      ? `… and ${count(scene.releasedMore)} more`
      : "";
  const rest = text ? { x: x + 4, text } : null;
  return { ...row, items, rest, end: rest ? rest.x + 9 * text.length : x };
}

// A link's path, and where it is the link just set, its sign above it at
// (x, y): the link in the mark's colour, with an arrowhead of its own.
function linkTo(d, set, x, y) {
  const path = element("path", { class: set ? "link set" : "link", d });
  return set ? [path, element("text", { class: "set-sign", x, y }, "★")] : [path];
}

// A node's box, with its data, its mark and, if changed, what it was.
/**
 * @param {{ x: number, y: number, width: number, node: NodeDrawn, lines?: string[] }} item
 * @param {number} boxHeight
 * @param {DrawnScene} scene
 * @param {{ characters: boolean }} look
 * @param {string | null} [where]
 */
function nodeBox(item, boxHeight, scene, look, where = null) {
  const { node } = item;
  const sign = node.mark === "added" ? "+" : node.mark === "changed" ? "~" : null;
  const group = box(
    item,
    boxHeight,
    ["node", where, node.mark].filter(Boolean).join(" "),
    item.lines ?? linesOf(node, look),
    sign
  );
  if (node.position) {
    group.setAttribute("data-position", node.position);
    group.append(
      element("text", { class: "position", x: item.x + 4, y: item.y + 11 }, `#${count(node.position)}`)
    );
  }
  group.setAttribute("data-address", String(node.address));
  group.setAttribute("data-number", node.number);
  group.setAttribute("data-character", node.character);
  if (node.mark) group.setAttribute("data-change", node.mark);
  if (scene.write && scene.write.node === node.address) group.setAttribute("data-written", "");
  if (node.mark === "changed") {
    const text = `was ${linesOf({ ...node, ...node.was }, look).join(" ")}`;
    group.append(
      element("text", { class: "was", x: item.x + item.width / 2, y: item.y + boxHeight + 16 }, text)
    );
  }
  return group;
}

// The look of the picture, inside it: each colour the page's custom
// property, or where there is none (a picture saved), the colour given.
function style(given) {
  const colour = Object.fromEntries(
    Object.entries(COLOURS).map(([name, property]) => [name, `var(${property}, ${given[name]})`])
  );
  return `
text { font: 14px ui-monospace, "DejaVu Sans Mono", monospace; fill: ${colour.text}; text-anchor: middle; }
.ground { fill: ${colour.ground}; }
.box { fill: ${colour.box}; stroke: ${colour.edge}; stroke-width: 1.5; }
.head .box { fill: ${colour.head}; stroke-dasharray: 4 3; }
.head text { fill: ${colour.muted}; }
.apart .box { stroke-dasharray: 2 2; }
.added .box { stroke: ${colour.added}; stroke-width: 3; }
.changed .box { stroke: ${colour.changed}; stroke-width: 3; }
.removed .box { fill: none; stroke: ${colour.removed}; stroke-dasharray: 5 4; }
.removed text { fill: ${colour.removedText}; text-decoration: line-through; }
.cross { stroke: ${colour.removed}; stroke-width: 2; }
.sign { font-weight: bold; font-size: 15px; }
.added .sign { fill: ${colour.added}; } .changed .sign { fill: ${colour.changed}; } .removed .sign { fill: ${colour.removed}; text-decoration: none; }
.was { fill: ${colour.changed}; font-size: 12px; }
.link, .pointer { fill: none; stroke: ${colour.link}; stroke-width: 1.5; marker-end: url(#arrow); }
.link.set { stroke: ${colour.set}; stroke-width: 3; marker-end: url(#arrow-set); }
.set-sign { fill: ${colour.set}; font-size: 12px; }
.position { fill: ${colour.muted}; font-size: 10px; text-anchor: start; }
.cursor text { fill: ${colour.cursor}; } .cursor .pointer { stroke: ${colour.cursor}; }
.cursor.moved text { font-weight: bold; }
.more, .none, .label { fill: ${colour.muted}; }
.arrow-head { fill: ${colour.link}; } .arrow-head.set { fill: ${colour.set}; }
.none, .label { text-anchor: start; }
`;
}

// An SVG element with its attributes and, if given, its text.
export function element(name, attributes, text) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) {
    if (key !== "xmlns") made.setAttribute(key, value);
  }
  if (text !== undefined) made.textContent = text;
  return made;
}

// An arrowhead marker for each [id, class] given, the triangle filled as
// its class says; size: the marker's size and orientation attributes.
/**
 * @param {[string, string][]} kinds
 * @param {Record<string, string | number>} size
 */
export function arrowheads(kinds, size) {
  return kinds.map(([id, kind]) => {
    const marker = element("marker", { id, viewBox: "0 0 10 10", refX: 9, refY: 5, ...size });
    marker.append(element("path", { class: kind, d: "M 0 0 L 10 5 L 0 10 z" }));
    return marker;
  });
}

// The arrowheads, each of a fixed size whatever its line's width: the
// links', and the link just set's in its own colour.
function defs() {
  const made = element("defs", {});
  made.append(
    ...arrowheads(
      [
        ["arrow", "arrow-head"],
        ["arrow-set", "arrow-head set"],
      ],
      { markerUnits: "userSpaceOnUse", markerWidth: 10, markerHeight: 10, orient: "auto-start-reverse" }
    )
  );
  return made;
}

// A box with its lines of text and, if given, a sign in its corner.
/**
 * @param {{ x: number, y: number, width: number }} item
 * @param {number} height
 * @param {string} kind
 * @param {string[]} lines
 * @param {string | null} [sign]
 */
function box(item, height, kind, lines, sign = null) {
  const group = element("g", { class: kind });
  group.append(element("rect", { class: "box", x: item.x, y: item.y, width: item.width, height, rx: 4 }));
  const step = height / lines.length;
  lines.forEach((line, i) => {
    group.append(element("text", { x: item.x + item.width / 2, y: item.y + step * i + step / 2 + 5 }, line));
  });
  if (sign)
    group.append(element("text", { class: "sign", x: item.x + item.width - 8, y: item.y + 14 }, sign));
  return group;
}
