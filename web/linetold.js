// What the picture says of a line of the list's code shown (and of the
// writes it made, where it made any), and where in the sources the line
// is marked beside it, apart from the page.

import { words as lineWords } from "./pointers.js";
import { siteWords } from "./scene.js";
import { count } from "./words.js";
/** @import { LineSteps } from "./lines.js" */
/** @import { Sources } from "./source.js" */
/** @import { LineStep, Scene, SourceSite } from "./types.js" */

// The words of the n-th line of a command's line steps (at, after the one
// before it): the step (told, of all the kept ones), the writes it made
// (where), the line (line), the sentence, and the site of the source to
// mark, where the sources hold one.
/**
 * @param {LineStep} at
 * @param {LineStep | null} before
 * @param {LineSteps} lines
 * @param {Scene} scene
 * @param {{ n: number, kept: number, sources: Sources | null }} shown
 * @returns {{ told: string, where: string, line: string, sentence: string, site: SourceSite | null }}
 */
export function lineTold(at, before, lines, scene, { n, kept, sources }) {
  const positions = new Map(scene.nodes.map((node) => [node.address, String(node.position)]));
  positions.set(scene.head, "head");
  const nodeName = (address) => positions.get(address) ?? null;
  const writes = scene.step.writes;
  const made = Math.min(at.written, writes);
  const from = Math.min(n > 1 ? lines.written(n - 2) : 0, writes) + 1;
  // Where the line writes, the write's words say what its own words of
  // the fields written would.
  const sentence =
    made >= from
      ? `${lineWords({ ...at, writes: [] }, before, { n, count: lines.count, nodeName })} ${wrote(scene)}`
      : lineWords(at, before, { n, count: lines.count, nodeName });
  const told = `Step ${count(scene.step.number)} of ${count(kept)}: ${scene.step.start ? "the program starts" : scene.step.label}`;
  // Short, beside the buttons; the calls are the source panel's heading.
  const where =
    made < from
      ? ""
      : made === from
        ? `Write ${count(made)} of ${count(writes)}`
        : `Writes ${count(from)} to ${count(made)} of ${count(writes)}`;
  const dropped = scene.step.linesDropped ?? 0;
  const line =
    `Line ${count(n)} of ${count(lines.count)}` +
    (dropped > 0 ? ` (${count(dropped)} more of its events are not kept)` : "");
  // A line of a file the panel does not hold (the node's methods) is
  // shown at the call that led to it, in the nearest caller it holds.
  const calls = at.calls.map((call) => ({ name: call.name.replace(/^.*::/, ""), line: call.line }));
  let site = sources?.lineSite(at.file, at.line, calls) ?? null;
  for (let i = at.calls.length - 2; i >= 0 && !site; i -= 1)
    site = sources?.lineSite(at.calls[i].file, at.calls[i].line, calls.slice(0, i + 1)) ?? null;
  return { told, where, line, sentence, site };
}

// What the last write of a line did, after the line's own words: the
// line of the list's code that made it is marked beside, so its place is
// said only where it was called from another function of the list's.
/** @param {Scene} scene */
function wrote(scene) {
  const site = scene.site;
  const [, number, rest] = /^(Write [\d,]+ of [\d,]+: )(.*)$/s.exec(scene.said) ?? [, "", scene.said];
  const place = siteWords(site);
  return site && (site.calls ?? []).length <= 1 && rest.startsWith(place)
    ? `${number}${rest.slice(place.length)}`
    : scene.said;
}
