// A picture of the program's list, drawn from the program's own nodes each
// time it waits for input: the head node (the sentinel, whose value is
// never set), each node with its value and its link to the next, and the
// cursor. What the last command did is told apart by each node's address:
// nodes added (+), values changed (~) and nodes removed (−), marked by a
// colour and by a sign. A sentence beside it says the same in words. The
// pictures of the run can be stepped back through, and saved as SVG or PNG.
//
// The module exports picture(), which fills a buffer of its own with the
// list's count, the cursor's position (0 for none) and the sentinel's
// address, then a record for each node it took: every node of a list of up
// to 1,024, else those at each end and around the cursor.

const SVG = "http://www.w3.org/2000/svg";
const WHOLE = 24;  // a list this long is drawn whole; of a longer one:
const FIRST = 12;  // the first nodes,
const LAST = 5;  // the last ones, and those next to the cursor
const STEPS = 100;  // pictures kept to step back through
const GHOSTS = 12;  // removed nodes drawn

// The module's snapshot of the list.
export function snapshot(module) {
  const at = module._picture() >> 2;
  const words = module.HEAP32;  // read after the call: memory may have grown
  const [count, cursor, taken, head] = words.subarray(at, at + 4);
  const nodes = [];
  for (let record = at + 4; record < at + 4 + 4 * taken; record += 4) {
    nodes.push({ position: words[record], address: words[record + 1] >>> 0, number: words[record + 2],
      character: words[record + 3] & 0xff });
  }
  return { count, cursor, head: head >>> 0, nodes, whole: taken === count };
}

// What changed from one snapshot to the next, node by node where both hold
// every node, else as far as the nodes they hold tell.
function changes(before, after) {
  const change = { added: new Set(), changed: new Map(), removed: [], moved: false, first: before === null };
  if (before === null) return change;
  const old = new Map(before.nodes.map((node) => [node.address, node]));
  const grew = after.count - before.count;
  for (const node of after.nodes) {
    const was = old.get(node.address);
    if (was === undefined) {
      if (before.whole || grew > 0) change.added.add(node.address);
    } else if (was.number !== node.number || was.character !== node.character) {
      change.changed.set(node.address, was);
    }
  }
  if (before.whole && after.whole) {
    const kept = new Set(after.nodes.map((node) => node.address));
    change.removed = before.nodes.filter((node) => !kept.has(node.address));
    change.addedCount = change.added.size;
    change.removedCount = change.removed.length;
  } else {
    change.addedCount = Math.max(0, grew);
    change.removedCount = Math.max(0, -grew);
  }
  const under = (state) => state.nodes.find((node) => node.position === state.cursor)?.address ?? null;
  change.moved = under(before) !== under(after);
  return change;
}

// The positions drawn: all of a short list, else the first, those next to
// the cursor and the last.
function drawn(state) {
  const { count, cursor } = state;
  const wanted = (position) => count <= WHOLE || position <= FIRST || position > count - LAST ||
    Math.abs(position - cursor) <= 1;
  return state.nodes.filter((node) => wanted(node.position));
}

const number = (n) => n.toLocaleString("en");

function character(code) {
  if (code === 0) return "'\\0'";
  if (code < 0x20 || code >= 0x7f) return `'\\x${code.toString(16).padStart(2, "0")}'`;
  return `'${String.fromCharCode(code)}'`;
}

export class Picture {
  #program;
  #parts;
  #last = null;  // the newest snapshot, which the next is held against
  #steps = [];
  #at = -1;

  // parts: the figure and the elements inside it: picture (a holder for
  // the SVG), words, step, earlier, later, svg and png.
  constructor(program, parts) {
    this.#program = program;
    this.#parts = parts;
    parts.earlier.addEventListener("click", () => this.#go(-1));
    parts.later.addEventListener("click", () => this.#go(1));
    parts.figure.addEventListener("keydown", (event) => {
      if (event.target !== parts.figure) return;
      if (event.key === "ArrowLeft") this.#go(-1);
      else if (event.key === "ArrowRight") this.#go(1);
      else return;
      event.preventDefault();
    });
    parts.svg.addEventListener("click", () => this.#save("svg"));
    parts.png.addEventListener("click", () => this.#save("png"));
  }

  // Forgets the pictures of a run that is over.
  clear() {
    this.#last = null;
    this.#steps = [];
    this.#at = -1;
    this.#parts.picture.replaceChildren();
    this.#parts.words.textContent = "";
    this.#parts.step.textContent = "";
  }

  // Takes a snapshot of the module's list, and shows it with what changed.
  take(module) {
    const state = snapshot(module);
    const change = changes(this.#last, state);
    this.#last = state;
    const nodes = drawn(state);
    const cursor = state.cursor === 0 ? null : state.nodes.find((node) => node.position === state.cursor);
    this.#steps.push({ count: state.count, cursor: state.cursor, nodes, change, moved: change.moved && cursor !== null,
      words: this.#words(state, change) });
    if (this.#steps.length > STEPS) this.#steps.shift();
    this.#at = this.#steps.length - 1;
    this.#show();
  }

  // Draws the picture shown again, as wide as the figure is now.
  redraw() {
    if (this.#at >= 0) this.#show();
  }

  #go(by) {
    const to = this.#at + by;
    if (to < 0 || to >= this.#steps.length) return;
    this.#at = to;
    this.#show();
  }

  #show() {
    const step = this.#steps[this.#at];
    const { picture, words, step: told, earlier, later } = this.#parts;
    picture.replaceChildren(this.#draw(step));
    const present = this.#at === this.#steps.length - 1;
    told.textContent = `step ${this.#at + 1} of ${this.#steps.length}${present ? "" : " (the program is at the last)"}`;
    words.textContent = step.words;
    earlier.disabled = this.#at === 0;
    later.disabled = present;
  }

  // What a node's box says: its number, and in jobentry its character.
  #lines(node) {
    return this.#program === "jobentry" ? [String(node.number), character(node.character)] : [String(node.number)];
  }

  #value(node) {
    return this.#program === "jobentry" && node.character !== 0 ? `${node.number} and ${character(node.character)}`
      : String(node.number);
  }

  #words(state, change) {
    const { count, cursor } = state;
    const values = (nodes) => nodes.map((node) => this.#value(node)).join(", ");
    let list;
    if (count === 0) {
      list = "The list is empty: its head node links to none.";
    } else {
      const few = count <= 10 ? values(state.nodes)
        : `${values(state.nodes.slice(0, 3))}, …, ${values(state.nodes.slice(-3))}`;
      list = `The list holds ${number(count)} node${count === 1 ? "" : "s"} after its head node: ${few}.`;
    }
    const where = cursor === 0 ? "The cursor is on no node." : `The cursor is on node ${number(cursor)} of ${number(count)}.`;
    if (change.first) return `${list} ${where}`;
    const did = [];
    const some = (n, what) => `${number(n)} ${what}${n === 1 ? "" : "s"}`;
    const added = state.nodes.filter((node) => change.added.has(node.address));
    if (change.addedCount > 0) {
      did.push(`added ${some(change.addedCount, "node")}${state.whole ? ` (${values(added)})` : ""}`);
    }
    if (change.changed.size > 0) {
      const changed = state.nodes.filter((node) => change.changed.has(node.address)).slice(0, 5)
        .map((node) => `node ${number(node.position)} from ${this.#value(change.changed.get(node.address))} to ${this.#value(node)}`);
      did.push(`changed ${some(change.changed.size, "value")} (${changed.join(", ")}${change.changed.size > 5 ? ", …" : ""})`);
    }
    if (change.removedCount > 0) {
      const shown = change.removed.length > 0 ? ` (${values(change.removed.slice(0, 5))}${change.removed.length > 5 ? ", …" : ""})` : "";
      did.push(`removed ${some(change.removedCount, "node")}${shown}`);
    }
    if (change.moved) did.push("moved the cursor");
    const last = did.length === 0 ? "The last command changed nothing."
      : `The last command ${did.length > 1 ? `${did.slice(0, -1).join(", ")} and ${did.at(-1)}` : did[0]}.`;
    return `${list} ${where} ${last}`;
  }

  // The picture as SVG: the chain in rows as wide as the figure allows.
  #draw(step) {
    const jobs = this.#program === "jobentry";
    const boxHeight = jobs ? 50 : 34;
    const above = 26;  // room for the cursor's label
    const rowHeight = above + boxHeight + 30;
    const arrow = 28;
    const pad = 10;
    const width = Math.max(300, this.#parts.picture.clientWidth || 600);
    const cell = (text) => Math.max(56, 9 * text.length + 32);  // room for a sign in the corner

    // What is drawn, in chain order: the head, the nodes with "… N more"
    // where nodes are left out, and none at the end.
    const items = [{ kind: "head", width: 60 }];
    let previous = 0;
    for (const node of step.nodes) {
      if (node.position > previous + 1) {
        const text = `… ${number(node.position - previous - 1)} more`;
        items.push({ kind: "more", text, width: cell(text) });
      }
      const lines = this.#lines(node);
      items.push({ kind: "node", node, lines, width: Math.max(...lines.map(cell)) });
      previous = node.position;
    }
    if (step.count > previous) {
      const text = `… ${number(step.count - previous)} more`;
      items.push({ kind: "more", text, width: cell(text) });
    }
    items.push({ kind: "none", width: 40 });

    let x = pad;
    let row = 0;
    for (const item of items) {
      if (x + item.width > width - pad && x > pad) {
        row += 1;
        x = pad + arrow;
      }
      Object.assign(item, { x, row, y: pad + row * rowHeight + above });
      x += item.width + arrow;
    }
    const ghosts = step.change.removed.slice(0, GHOSTS);
    const height = pad * 2 + (row + 1) * rowHeight + (ghosts.length > 0 ? boxHeight + 30 : 0);
    const svg = element("svg", { xmlns: SVG, width, height, viewBox: `0 0 ${width} ${height}`, role: "img",
      "aria-label": `The ${this.#program} list in memory`, "data-count": step.count });
    svg.append(element("style", {}, STYLE), defs(), element("rect", { class: "ground", width, height }));

    items.forEach((item, i) => {
      const middle = item.y + boxHeight / 2;
      if (i > 0) {
        const from = items[i - 1];
        const start = from.x + from.width;
        const path = from.row === item.row ? `M ${start} ${middle} H ${item.x - 2}`
          : `M ${start} ${from.y + boxHeight / 2} h ${arrow / 2} V ${from.y + boxHeight + 18} H ${pad + arrow / 2} V ${middle} H ${item.x - 2}`;
        svg.append(element("path", { class: "link", d: path }));
      }
      if (item.kind === "head") {
        svg.append(box(item, boxHeight, "head", ["head"]));
      } else if (item.kind === "more") {
        svg.append(element("text", { class: "more", x: item.x + item.width / 2, y: middle + 5 }, item.text));
      } else if (item.kind === "none") {
        svg.append(element("text", { class: "none", x: item.x + 4, y: middle + 5 }, "none"));
      } else {
        svg.append(this.#node(item, boxHeight, step));
      }
    });

    const cursor = items.find((item) => item.node?.position === step.cursor);
    if (cursor) {
      const middle = cursor.x + cursor.width / 2;
      const label = element("g", { class: `cursor${step.moved ? " moved" : ""}`, "data-position": step.cursor });
      label.append(element("text", { x: middle, y: cursor.y - 12 }, step.moved ? "cursor (moved)" : "cursor"),
        element("path", { d: `M ${middle} ${cursor.y - 9} V ${cursor.y - 2}`, class: "pointer" }));
      svg.append(label);
    }

    if (ghosts.length > 0) {
      let gx = pad;
      const gy = pad + (row + 1) * rowHeight + 6;
      svg.append(element("text", { class: "label", x: gx, y: gy + boxHeight / 2 + 5 }, "removed"));
      gx += 80;
      for (const node of ghosts) {
        const lines = this.#lines(node);
        const item = { x: gx, y: gy, width: Math.max(...lines.map(cell)) };
        const ghost = box(item, boxHeight, "node removed", lines, "−");
        ghost.setAttribute("data-number", node.number);
        ghost.setAttribute("data-character", node.character);
        svg.append(ghost);
        gx += item.width + 12;
      }
      const more = step.change.removed.length - ghosts.length;
      if (more > 0) svg.append(element("text", { class: "label", x: gx, y: gy + boxHeight / 2 + 5 }, `… and ${number(more)} more`));
    }
    return svg;
  }

  #node(item, boxHeight, step) {
    const { node } = item;
    const { added, changed } = step.change;
    const kind = added.has(node.address) ? "added" : changed.has(node.address) ? "changed" : null;
    const group = box(item, boxHeight, `node${kind ? ` ${kind}` : ""}`, item.lines,
      kind === "added" ? "+" : kind === "changed" ? "~" : null);
    group.setAttribute("data-position", node.position);
    group.setAttribute("data-number", node.number);
    group.setAttribute("data-character", node.character);
    if (kind) group.setAttribute("data-change", kind);
    if (kind === "changed") {
      const was = changed.get(node.address);
      const text = `was ${this.#lines(was).join(" ")}`;
      group.append(element("text", { class: "was", x: item.x + item.width / 2, y: item.y + boxHeight + 16 }, text));
    }
    return group;
  }

  #save(format) {
    const svg = this.#parts.picture.querySelector("svg");
    if (!svg) return;
    const name = `${this.#program}-step-${this.#at + 1}`;
    const text = new XMLSerializer().serializeToString(svg);
    const blob = new Blob([text], { type: "image/svg+xml" });
    if (format === "svg") {
      download(blob, `${name}.svg`);
      return;
    }
    const image = new Image();
    const url = URL.createObjectURL(blob);
    image.addEventListener("load", () => {
      const canvas = Object.assign(document.createElement("canvas"), { width: svg.width.baseVal.value, height: svg.height.baseVal.value });
      canvas.getContext("2d").drawImage(image, 0, 0);
      URL.revokeObjectURL(url);
      canvas.toBlob((png) => download(png, `${name}.png`), "image/png");
    });
    image.src = url;
  }
}

// The look of the picture, inside it, so that a saved picture keeps it.
const STYLE = `
text { font: 14px ui-monospace, "DejaVu Sans Mono", monospace; fill: #e6e6e6; text-anchor: middle; }
.ground { fill: #111417; }
.box { fill: #1b2026; stroke: #7d8894; stroke-width: 1.5; }
.head .box { fill: #2a3038; stroke-dasharray: 4 3; }
.head text { fill: #b8c2cc; }
.added .box { stroke: #5ad67d; stroke-width: 3; }
.changed .box { stroke: #f0b84d; stroke-width: 3; }
.removed .box { fill: none; stroke: #ff8f8f; stroke-dasharray: 5 4; }
.removed text { fill: #ffb3b3; text-decoration: line-through; }
.sign { font-weight: bold; font-size: 15px; }
.added .sign { fill: #5ad67d; } .changed .sign { fill: #f0b84d; } .removed .sign { fill: #ff8f8f; text-decoration: none; }
.was { fill: #f0b84d; font-size: 12px; }
.link, .pointer { fill: none; stroke: #9aa5b1; stroke-width: 1.5; marker-end: url(#arrow); }
.cursor text { fill: #7cc4ff; } .cursor .pointer { stroke: #7cc4ff; }
.cursor.moved text { font-weight: bold; }
.more, .none, .label { fill: #b8c2cc; }
.none, .label { text-anchor: start; }
`;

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
  const marker = element("marker", { id: "arrow", viewBox: "0 0 10 10", refX: 9, refY: 5, markerWidth: 7,
    markerHeight: 7, orient: "auto-start-reverse" });
  marker.append(element("path", { d: "M 0 0 L 10 5 L 0 10 z", fill: "#9aa5b1" }));
  made.append(marker);
  return made;
}

// A box with its lines of text and, if given, a sign in its corner.
function box(item, height, kind, lines, sign = null) {
  const group = element("g", { class: kind });
  group.append(element("rect", { class: "box", x: item.x, y: item.y, width: item.width, height, rx: 4 }));
  const step = height / lines.length;
  lines.forEach((line, i) => {
    group.append(element("text", { x: item.x + item.width / 2, y: item.y + step * i + step / 2 + 5 }, line));
  });
  if (sign) group.append(element("text", { class: "sign", x: item.x + item.width - 8, y: item.y + 14 }, sign));
  return group;
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = Object.assign(document.createElement("a"), { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
