// The picture of the program's list, drawn from its own nodes: after each
// command, and write by write within one, with the line of the program's
// source that made each write. The head node (the sentinel, whose value is
// never set), each node with its value and its link, the cursor; nodes
// that a command works on apart from the list drawn below it; what a step
// or a write did marked by a sign as well as a colour: + a node added,
// ~ a value changed (with what it was), − a node removed, crossed out as it
// is released, and the link just set. A sentence says the same in words.
//
// Earlier and Later (Up and Down on the picture) go from command to
// command, Home and End to the first and the last; Previous write and Next
// write (Left and Right) go write by write, on into the next command and
// back into the one before. The picture shown can be saved as SVG or PNG.

import { SHOWN, characterText, count, sceneOf } from "./scene.js";

const SVG = "http://www.w3.org/2000/svg";

export class Picture {
  #program;
  #parts;
  #history = null;
  #steps = [];  // the history's, and the command in progress
  #sources = null;
  #characters = false;
  #index = -1;  // the step shown
  #write = null;  // its writes shown (0 before the first), or null for its result
  #scene = null;
  #snapshot = null;  // a build without the trace: the last snapshot, drawn as it is
  #width = 600;  // the holder's width, as it was last laid out
  #held = null;  // a guess asked: what the picture waits on
  #download;

  // parts: the figure and what is inside and beside it: picture (a holder
  // for the SVG), words (what it shows, in full), said (a live sentence),
  // step and write (where the picture is), the buttons earlier, later,
  // previous, next, svg and png, and source (the code beside a write):
  // file, code. download(blob, name, text) saves a file.
  constructor(program, parts, { download }) {
    this.#program = program;
    this.#parts = parts;
    this.#download = download;
    const moves = {
      ArrowUp: () => this.#go(this.#index - 1), ArrowDown: () => this.#go(this.#index + 1),
      Home: () => this.#go(0), End: () => this.#go(Infinity),
      ArrowLeft: () => this.#step(-1), ArrowRight: () => this.#step(1),
    };
    parts.earlier.addEventListener("click", moves.ArrowUp);
    parts.later.addEventListener("click", moves.ArrowDown);
    parts.previous.addEventListener("click", moves.ArrowLeft);
    parts.next.addEventListener("click", moves.ArrowRight);
    parts.figure.addEventListener("keydown", (event) => {
      if (event.target !== parts.figure || !moves[event.key] || this.#held) return;
      moves[event.key]();
      event.preventDefault();
    });
    parts.svg.addEventListener("click", () => this.#save("svg"));
    parts.png.addEventListener("click", () => this.#save("png"));
    // Known as the layout changes, so that drawing never waits for one.
    new ResizeObserver(([entry]) => {
      const width = Math.round(entry.contentRect.width);
      if (width === 0 || width === this.#width) return;
      this.#width = width;
      this.redraw();
    }).observe(parts.picture);
  }

  // Watches a new run: its history, and the sources of its list.
  follow(history, sources) {
    this.#history = history;
    this.#steps = [];
    this.#sources = sources;
    this.#index = -1;
    this.#write = null;
    this.#scene = null;
    this.#snapshot = null;
    this.#parts.picture.replaceChildren();
    for (const part of ["words", "said", "step", "write"]) this.#parts[part].textContent = "";
    this.#showSource(null);
    this.#enable();
  }

  // What is shown: the scene, for those who look (the tests).
  get scene() {
    return this.#scene;
  }

  // A guess is asked of the newest step: until it is released, the
  // picture shows the list as the step found it.
  hold(question) {
    this.#held = { question };
    this.#show();
  }

  // The guess is in: the newest step is shown, with what was said of the
  // guess.
  release(words) {
    this.#held = null;
    this.present(this.#steps.at(-1)?.unfinished ? this.#steps.at(-1) : null);
    if (words) {
      this.#parts.said.textContent = words;
      this.#parts.words.textContent = `${words} ${this.#parts.words.textContent}`;
    }
  }

  // Shows the newest step, as the program is there now, or the command
  // in progress, if it has written anything.
  present(inProgress = null) {
    if (!this.#history) return;
    this.#characters = this.#history.characters;
    this.#steps = inProgress ? [...this.#history.steps, inProgress] : this.#history.steps;
    if (this.#steps.length === 0) return;
    this.#index = this.#steps.length - 1;
    this.#write = null;
    this.#show();
  }

  // A build without the trace: the list as a snapshot holds it.
  snapshot(taken) {
    this.#snapshot = taken;
    this.#show();
  }

  // Draws the picture shown again, as wide as the figure is now; once the
  // sources have come, with the lines of the writes.
  redraw() {
    if (this.#index >= 0 || this.#snapshot) this.#show();
  }

  #go(index) {
    const steps = this.#steps;
    const to = Math.max(0, Math.min(index, steps.length - 1));
    if (steps.length === 0 || (to === this.#index && this.#write === null)) return;
    this.#index = to;
    this.#write = null;
    this.#show();
  }

  // One write on (by 1) or back (by -1), into the next or the last command
  // at either end of one.
  #step(by) {
    const steps = this.#steps;
    if (this.#index < 0) return;
    const writes = (index) => steps[index].to - steps[index].from;
    let index = this.#index;
    let write = this.#write;
    if (by > 0) {
      if (write === null) {
        if (index + 1 >= steps.length) return;
        index += 1;
        write = writes(index) > 0 ? 1 : null;
      } else {
        write = write + 1 > writes(index) ? null : write + 1;
      }
    } else if (write === null) {
      write = writes(index);
    } else if (write > 0) {
      write -= 1;
    } else {
      if (index === 0) return;
      index -= 1;
      write = null;
    }
    this.#index = index;
    this.#write = write;
    this.#show();
  }

  #enable() {
    const { earlier, later, previous, next } = this.#parts;
    if (this.#held) {
      for (const button of [earlier, later, previous, next]) button.disabled = true;
      return;
    }
    const steps = this.#steps;
    const last = this.#index === steps.length - 1;
    earlier.disabled = this.#index <= 0;
    later.disabled = this.#index < 0 || last;
    previous.disabled = this.#index < 0 || (this.#index === 0 && this.#write === 0) ||
      (this.#index === 0 && this.#write === null && steps[0].to === steps[0].from);
    next.disabled = this.#index < 0 || (last && this.#write === null);
  }

  #show() {
    const { picture, words, said, step: told, write: where } = this.#parts;
    if (this.#snapshot) {
      const scene = snapshotScene(this.#snapshot, this.#program);
      this.#scene = scene;
      picture.replaceChildren(this.#draw(scene));
      words.textContent = scene.words;
      return;
    }
    const history = this.#history;
    const steps = this.#steps;
    const context = { history, steps, sources: this.#sources, program: this.#program, characters: this.#characters };
    const scene = sceneOf(context, this.#index, this.#write);
    this.#scene = scene;
    if (this.#held) {
      // The list as the step found it, and the question.
      const before = sceneOf(context, this.#index, 0);
      const unmarked = before.nodes.map((node) => ({ ...node, mark: undefined }));
      picture.replaceChildren(this.#draw({ ...before, write: null, link: null, released: [], nodes: unmarked }));
      told.textContent = `Step ${count(scene.step.number)}: ${scene.step.label}, waiting for your guess`;
      where.textContent = "";
      words.textContent = `${before.words.split(" Before ")[0]} ${this.#held.question}`;
      said.textContent = this.#held.question;
      this.#showSource(null);
      this.#enable();
      return;
    }
    picture.replaceChildren(this.#draw(scene));
    const { step } = scene;
    const present = this.#index === steps.length - 1;
    const dropped = history.dropped > 0 ? `; the ${count(history.dropped)} before it are no longer kept` : "";
    told.textContent = `Step ${count(step.number)} of ${count(history.dropped + steps.length)}: ` +
      `${step.start ? "the program starts" : step.label}${present ? "" : " (the program is at the last)"}` +
      `${this.#index === 0 ? dropped : ""}`;
    where.textContent = scene.ended
      ? `${step.writes === 0 ? "No writes" : `${count(step.writes)} write${step.writes === 1 ? "" : "s"}`}: the command's result`
      : scene.write ? `Write ${count(scene.write.number)} of ${count(step.writes)}` : "Before its first write";
    words.textContent = scene.words;
    said.textContent = scene.said;
    this.#showSource(scene);
    this.#enable();
  }

  // The code of the function that made the write shown, its line marked.
  #showSource(scene) {
    const { file, code } = this.#parts.source;
    const site = scene?.site;
    if (!site) {
      file.textContent = scene?.write ? "" : "Step through a command's writes to see the line of the program that made each.";
      code.replaceChildren();
      return;
    }
    const { start } = site.function;
    file.textContent = `${site.file}, in ${site.function.name}`;
    code.replaceChildren(...this.#sources.lines(site.file, site.function).map((text, i) => {
      const line = Object.assign(document.createElement("span"), { className: "line" });
      const here = start + i === site.line;
      line.append(Object.assign(document.createElement("span"), { className: "number", textContent: `${here ? "▶" : " "}${String(start + i).padStart(4)}  ` }),
        document.createTextNode(text));
      if (here) {
        line.classList.add("current");
        line.setAttribute("aria-current", "true");
      }
      line.append("\n");
      return line;
    }));
  }

  // What a node's box says: its number, and in jobentry its character.
  #lines(node) {
    return this.#characters ? [String(node.number), characterText(node.character)] : [String(node.number)];
  }

  // The scene as SVG: the chain in rows as wide as the figure allows, then
  // the nodes apart from it, then those released.
  #draw(scene) {
    const boxHeight = this.#characters ? 50 : 34;
    const above = 26;  // room for the cursor's label
    const rowHeight = above + boxHeight + 30;
    const arrow = 28;
    const pad = 10;
    const width = Math.max(300, this.#width);
    const cell = (text) => Math.max(56, 9 * text.length + 32);  // room for a sign in the corner

    // What is drawn of the chain, in order: the head, the nodes with
    // "… N more" where nodes are left out, and none at the end.
    const items = [{ kind: "head", width: 60, address: scene.head }];
    let previous = 0;
    for (const node of scene.nodes) {
      if (node.position > previous + 1) {
        const text = `… ${count(node.position - previous - 1)} more`;
        items.push({ kind: "more", text, width: cell(text) });
      }
      const lines = this.#lines(node);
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

    // Below the chain: a row for each run of nodes apart from it, then the
    // nodes released.
    const rows = [];
    for (const run of scene.apart) rows.push({ label: run.nodes[0]?.head ?? "apart from the list", run });
    if (scene.released.length > 0) rows.push({ label: scene.ended ? "removed" : "released", released: scene.released });
    const height = pad * 2 + (row + 1) * rowHeight + rows.length * (boxHeight + 40);
    const svg = element("svg", { xmlns: SVG, width, height, viewBox: `0 0 ${width} ${height}`, role: "img",
      "aria-label": `The ${this.#program} list in memory`, "data-count": scene.count,
      "data-cursor": scene.cursor ?? "" });
    const palette = matchMedia("(prefers-color-scheme: light)").matches ? LIGHT : DARK;
    svg.append(element("style", {}, style(palette)), defs(palette), element("rect", { class: "ground", width, height }));

    items.forEach((item, i) => {
      const middle = item.y + boxHeight / 2;
      if (i > 0) {
        const from = items[i - 1];
        const start = from.x + from.width;
        const path = from.row === item.row ? `M ${start} ${middle} H ${item.x - 2}`
          : `M ${start} ${from.y + boxHeight / 2} h ${arrow / 2} V ${from.y + boxHeight + 18} H ${pad + arrow / 2} V ${middle} H ${item.x - 2}`;
        const set = scene.link !== null && from.address === scene.link.from;
        svg.append(element("path", { class: set ? "link set" : "link", d: path }));
        if (set) svg.append(element("text", { class: "set-sign", x: start + arrow / 2, y: from.y + boxHeight / 2 - 6 }, "★"));
      }
      if (item.kind === "head") {
        svg.append(box(item, boxHeight, "head", ["head"]));
      } else if (item.kind === "more") {
        svg.append(element("text", { class: "more", x: item.x + item.width / 2, y: middle + 5 }, item.text));
      } else if (item.kind === "none") {
        svg.append(element("text", { class: "none", x: item.x + 4, y: middle + 5 }, "none"));
      } else {
        svg.append(this.#node(item, boxHeight, scene));
      }
    });

    const cursor = items.find((item) => item.node?.position === scene.cursor);
    if (cursor) {
      const middle = cursor.x + cursor.width / 2;
      const label = element("g", { class: `cursor${scene.moved ? " moved" : ""}`, "data-position": scene.cursor });
      label.append(element("text", { x: middle, y: cursor.y - 12 }, scene.moved ? "cursor (moved)" : "cursor"),
        element("path", { d: `M ${middle} ${cursor.y - 9} V ${cursor.y - 2}`, class: "pointer" }));
      svg.append(label);
    }

    let y = pad + (row + 1) * rowHeight + 6;
    for (const { label, run, released } of rows) {
      let gx = pad;
      svg.append(element("text", { class: "label", x: gx, y: y + boxHeight / 2 + 5 }, label));
      gx += 9 * label.length + 20;
      for (const node of run?.nodes ?? released) {
        const lines = this.#lines(node);
        const item = { x: gx, y, width: Math.max(...lines.map(cell)), node };
        let group;
        if (released) {
          group = box(item, boxHeight, "node removed", lines, "−");
          group.append(element("path", { class: "cross", d: `M ${item.x} ${item.y} L ${item.x + item.width} ${item.y + boxHeight}` }));
        } else {
          group = this.#node(item, boxHeight, scene, "apart");
        }
        group.setAttribute("data-number", node.number);
        group.setAttribute("data-character", node.character);
        svg.append(group);
        gx += item.width;
        if (run) {
          const set = scene.link?.from === node.address;
          svg.append(element("path", { class: set ? "link set" : "link", d: `M ${gx} ${y + boxHeight / 2} h ${arrow - 2}` }));
          if (set) svg.append(element("text", { class: "set-sign", x: gx + arrow / 2, y: y + boxHeight / 2 - 6 }, "★"));
          gx += arrow;
        } else {
          gx += 12;
        }
      }
      const rest = run ? `${run.more > 0 ? `… ${count(run.more)} more, ` : ""}${run.linksTo}`
        : scene.releasedMore > 0 ? `… and ${count(scene.releasedMore)} more` : "";
      if (rest) svg.append(element("text", { class: "label", x: gx + 4, y: y + boxHeight / 2 + 5 }, rest));
      y += boxHeight + 40;
    }
    if (scene.changedHidden > 0) {
      svg.append(element("text", { class: "label", x: pad, y: height - 6 }, `and ${count(scene.changedHidden)} more changed`));
    }
    return svg;
  }

  #node(item, boxHeight, scene, where = null) {
    const { node } = item;
    const sign = node.mark === "added" ? "+" : node.mark === "changed" ? "~" : null;
    const group = box(item, boxHeight, ["node", where, node.mark].filter(Boolean).join(" "), item.lines ?? this.#lines(node), sign);
    if (node.position) group.setAttribute("data-position", node.position);
    group.setAttribute("data-number", node.number);
    group.setAttribute("data-character", node.character);
    if (node.mark) group.setAttribute("data-change", node.mark);
    if (scene.write && scene.write.node === node.address) group.setAttribute("data-written", "");
    if (node.mark === "changed") {
      const text = `was ${this.#lines({ ...node, ...node.was }).join(" ")}`;
      group.append(element("text", { class: "was", x: item.x + item.width / 2, y: item.y + boxHeight + 16 }, text));
    }
    return group;
  }

  // Saves the picture shown: as SVG, or as PNG at twice its size.
  #save(format) {
    const svg = this.#parts.picture.querySelector("svg");
    if (!svg) return;
    const step = this.#scene?.step?.number ?? 1;
    const name = `${this.#program}-step-${step}${this.#write ? `-write-${this.#write}` : ""}`;
    const text = new XMLSerializer().serializeToString(svg);
    const blob = new Blob([text], { type: "image/svg+xml" });
    if (format === "svg") {
      this.#download(blob, `${name}.svg`, text);
      return;
    }
    const image = new Image();
    const url = URL.createObjectURL(blob);
    image.addEventListener("load", () => {
      const { width, height } = { width: svg.width.baseVal.value, height: svg.height.baseVal.value };
      const canvas = Object.assign(document.createElement("canvas"), { width: 2 * width, height: 2 * height });
      const context = canvas.getContext("2d");
      context.scale(2, 2);
      context.drawImage(image, 0, 0, width, height);
      URL.revokeObjectURL(url);
      canvas.toBlob((png) => this.#download(png, `${name}.png`), "image/png");
    });
    image.src = url;
  }
}

// A snapshot drawn as it is, for a build without the trace.
function snapshotScene(taken, program) {
  const wanted = taken.count <= SHOWN.whole ? taken.nodes
    : taken.nodes.filter(({ position }) => position <= SHOWN.first || position > taken.count - SHOWN.last ||
      Math.abs(position - taken.cursor) <= 1);
  const values = taken.nodes.slice(0, 3).map((node) => node.number).join(", ");
  return {
    program, count: taken.count, cursor: taken.cursor, moved: false, nodes: wanted, apart: [], released: [],
    releasedMore: 0, changedHidden: 0, link: null, write: null, ended: true,
    words: taken.count === 0 ? "The list is empty: its head node links to none."
      : `The list holds ${count(taken.count)} nodes after its head node: ${values}${taken.count > 3 ? ", …" : ""}.`,
  };
}

// The look of the picture, inside it, so that a saved picture keeps it,
// in the page's colours: dark, or light where the page is light.
const DARK = {
  ground: "#111417", text: "#e6e6e6", box: "#1b2026", edge: "#7d8894", head: "#2a3038", muted: "#b8c2cc",
  added: "#5ad67d", changed: "#f0b84d", removed: "#ff8f8f", removedText: "#ffb3b3", link: "#9aa5b1",
  set: "#c9a6ff", cursor: "#7cc4ff",
};
const LIGHT = {
  ground: "#f7f8fa", text: "#15191d", box: "#ffffff", edge: "#5d6873", head: "#e6eaee", muted: "#4a545e",
  added: "#1e7b3a", changed: "#8a5a00", removed: "#b3261e", removedText: "#8c1d18", link: "#4a545e",
  set: "#6b3fb3", cursor: "#0a5aa8",
};

function style(colour) {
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

function defs(colour) {
  const made = element("defs", {});
  const marker = element("marker", { id: "arrow", viewBox: "0 0 10 10", refX: 9, refY: 5, markerWidth: 7,
    markerHeight: 7, orient: "auto-start-reverse" });
  marker.append(element("path", { d: "M 0 0 L 10 5 L 0 10 z", fill: colour.link }));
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
