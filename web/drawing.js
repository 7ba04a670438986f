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
  const width = Math.max(300, look.width);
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
    items.push({ kind: "node", node, address: node.address, lines, width: Math.max(...lines.map(cell)) });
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
    if (x + item.width > width - pad && x > pad) {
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
      svg.append(element("path", { class: set ? "link set" : "link", d: path }));
      if (set)
        svg.append(
          element("text", { class: "set-sign", x: start + arrow / 2, y: from.y + boxHeight / 2 - 6 }, "★")
        );
    }
    if (item.kind === "head") {
      svg.append(box(item, boxHeight, "head", ["head"]));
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
  for (const { label, run, released } of rows) {
    let gx = pad;
    svg.append(element("text", { class: "label", x: gx, y: y + boxHeight / 2 + 5 }, label));
    gx += 9 * label.length + 20;
    for (const node of run?.nodes ?? released) {
      const lines = linesOf(node, look);
      const item = { x: gx, y, width: Math.max(...lines.map(cell)), node };
      let group;
      if (released) {
        group = box(item, boxHeight, "node removed", lines, "−");
        group.append(
          element("path", {
            class: "cross",
            d: `M ${item.x} ${item.y} L ${item.x + item.width} ${item.y + boxHeight}`,
          })
        );
      } else {
        group = nodeBox(item, boxHeight, scene, look, "apart");
      }
      group.setAttribute("data-number", node.number);
      group.setAttribute("data-character", node.character);
      svg.append(group);
      gx += item.width;
      if (run) {
        const set = scene.link?.from === node.address;
        svg.append(
          element("path", {
            class: set ? "link set" : "link",
            d: `M ${gx} ${y + boxHeight / 2} h ${arrow - 2}`,
          })
        );
        if (set)
          svg.append(
            element("text", { class: "set-sign", x: gx + arrow / 2, y: y + boxHeight / 2 - 6 }, "★")
          );
        gx += arrow;
      } else {
        gx += 12;
      }
    }
    const rest = run
      ? `${run.more > 0 ? `… ${count(run.more)} more, ` : ""}${run.linksTo}`
      : scene.releasedMore > 0
        ? `… and ${count(scene.releasedMore)} more`
        : "";
    if (rest) svg.append(element("text", { class: "label", x: gx + 4, y: y + boxHeight / 2 + 5 }, rest));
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
  if (node.position) group.setAttribute("data-position", node.position);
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
.link.set { stroke: ${colour.set}; stroke-width: 3.5; }
.set-sign { fill: ${colour.set}; font-size: 13px; }
.cursor text { fill: ${colour.cursor}; } .cursor .pointer { stroke: ${colour.cursor}; }
.cursor.moved text { font-weight: bold; }
.more, .none, .label { fill: ${colour.muted}; }
.arrow-head { fill: ${colour.link}; }
.none, .label { text-anchor: start; }
`;
}

function element(name, attributes, text) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) {
    if (key !== "xmlns") made.setAttribute(key, value);
  }
  if (text !== undefined) made.textContent = text;
  return made;
}

function defs() {
  const made = element("defs", {});
  const marker = element("marker", {
    id: "arrow",
    viewBox: "0 0 10 10",
    refX: 9,
    refY: 5,
    markerWidth: 7,
    markerHeight: 7,
    orient: "auto-start-reverse",
  });
  marker.append(element("path", { class: "arrow-head", d: "M 0 0 L 10 5 L 0 10 z" }));
  made.append(marker);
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
