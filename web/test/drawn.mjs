// What the picture of the list shows, read from its SVG as a person reads
// it, and held against the nodes that the model says the list has.
import { runOf, typeSession } from "./harness.mjs";

// The count, the cursor's position (0: none), the nodes drawn with what
// the last command did to each, the nodes shown as removed, and the words.
export function pictureOf(page) {
  return page.evaluate(() => {
    const svg = document.querySelector("#picture svg");
    const number = (element, name) => Number(element.getAttribute(name));
    return svg && {
      count: number(svg, "data-count"),
      cursor: svg.querySelector(".cursor") ? number(svg.querySelector(".cursor"), "data-position") : 0,
      nodes: [...svg.querySelectorAll(".node[data-position]")].map((node) => ({
        position: number(node, "data-position"), number: number(node, "data-number"),
        character: number(node, "data-character"), change: node.getAttribute("data-change") })),
      removed: [...svg.querySelectorAll(".node.removed")].map((node) => number(node, "data-number")),
      elements: svg.querySelectorAll("*").length,
      words: document.getElementById("picture-words").textContent,
      step: document.getElementById("step").textContent,
    };
  });
}

// The faults of a picture against the nodes and cursor the model says the
// list has: every node drawn where it stands, all of them when there are
// two dozen or fewer.
export function pictureFaults(picture, expected, what) {
  if (picture === null) return [`${what}: there is no picture`];
  const faults = [];
  const { nodes, cursor } = expected;
  if (picture.count !== nodes.length) faults.push(`${what}: the picture counts ${picture.count} nodes, not ${nodes.length}`);
  if (picture.cursor !== cursor) faults.push(`${what}: the picture's cursor is on node ${picture.cursor}, not ${cursor}`);
  if (nodes.length <= 24 && picture.nodes.length !== nodes.length) {
    faults.push(`${what}: the picture draws ${picture.nodes.length} of ${nodes.length} nodes`);
  }
  for (const node of picture.nodes) {
    const [number, character] = nodes[node.position - 1] ?? [];
    if (node.number !== number || node.character !== character) {
      faults.push(`${what}: node ${node.position} shows ${node.number} and ${node.character}, ` +
        `not ${number} and ${character}`);
      break;
    }
  }
  return faults;
}

// The values of the last listing in output, the lines that t (or p) writes.
function listed(program, output) {
  const pattern = program === "linkedlist" ? / Element (\d+) {3}(-?\d+)\n/g : / \nPriority (-?\d+)\n/g;
  return [...output.toString("latin1").matchAll(pattern)].map((match) => Number(match.at(-1)));
}

// Types the session, and after each line holds the picture against the
// model's list, and after each t (or p) against the lines it wrote.
export async function typeSessionWatched(t, page, program, input, faults) {
  const states = t.nodes(program, input);
  let line = 0;
  let before = 0;
  const listing = program === "linkedlist" ? /^\s*[tT]\s*$/ : /^\s*[pP]\s*$/;
  await typeSession(page, input, async (typed) => {
    const picture = await pictureOf(page);
    faults.push(...pictureFaults(picture, states[line], `after line ${line + 1}, ${JSON.stringify(typed.slice(0, 40))}`));
    const { output } = await runOf(page);
    const values = listed(program, output.subarray(before));
    if (listing.test(typed) && values.length > 0 && picture !== null) {  // read as a command, not an answer
      const drawn = picture.nodes.map((node) => node.number);
      const shown = picture.nodes.map((node) => values[node.position - 1]);
      if (values.length !== picture.count || shown.join() !== drawn.join()) {
        faults.push(`after line ${line + 1}: the picture shows ${drawn.join(", ")}, the program listed ${values.join(", ")}`);
      }
    }
    before = output.length;
    line += 1;
  });
}
