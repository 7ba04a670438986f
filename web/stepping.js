// Where the picture is among the commands kept and the steps of each, and
// where each of the step controls takes it from there, apart from the page.
//
// A place is a command (its index among those kept) and where within it:
// at 0, before its first step; at k, after its k-th step (1 to n); or at
// null, its result. A command's steps are numbered 1 to n, and each may
// write or not (a step that writes is a "write"). A command's steps are
// the lines of the list's code it ran, where they are known (overLines),
// and else its writes.

/**
 * @typedef {{ index: number, at: number | null }} Place
 * @typedef {{ length: number, steps: (index: number) => number, writes: (index: number, step: number) => boolean }} Commands
 *   how many commands are kept, how many steps each has, and whether a step writes
 * @typedef {{ count: number, written: (n: number) => number }} Lines
 *   a command's lines: how many, and how many writes are made by the end of each (from 0)
 * @typedef {"next" | "previous" | "nextWrite" | "previousWrite" | "first" | "last" | "earlier" | "later" | "oldest" | "newest"} Move
 */

/** @type {Move[]} */
export const MOVES = [
  "next",
  "previous",
  "nextWrite",
  "previousWrite",
  "first",
  "last",
  "earlier",
  "later",
  "oldest",
  "newest",
];

// One step on (by 1) or back (by -1): on past a command's result into the
// next one's first step (or its result, where it has none), back past its
// start into the result of the one before.
/**
 * @param {Place} place
 * @param {1 | -1} by
 * @param {Commands} commands
 * @returns {Place}
 */
function stepped({ index, at }, by, commands) {
  const n = commands.steps(index);
  if (by > 0) {
    if (at === null) {
      if (index + 1 >= commands.length) return { index, at };
      return { index: index + 1, at: commands.steps(index + 1) > 0 ? 1 : null };
    }
    return { index, at: at + 1 > n ? null : at + 1 };
  }
  if (at === null) return { index, at: n };
  if (at > 0) return { index, at: at - 1 };
  if (index === 0) return { index, at };
  return { index: index - 1, at: null };
}

// Whether a place is after a step that writes.
const written = ({ index, at }, commands) => at !== null && at > 0 && commands.writes(index, at);

// Where a move takes the picture from a place; the place itself where the
// move can go nowhere. to: for "to", the step to go to (0 to n) within the
// command.
/**
 * @param {Place} place
 * @param {Move | "to"} move
 * @param {Commands} commands
 * @param {number} [to]
 * @returns {Place}
 */
export function moved(place, move, commands, to = 0) {
  const { index } = place;
  const n = commands.steps(index);
  switch (move) {
    case "next":
      return stepped(place, 1, commands);
    case "previous":
      return stepped(place, -1, commands);
    case "nextWrite":
    case "previousWrite": {
      // Step by step to the next (or last) step that writes, or to a
      // command's ends, where a step that writes is not reached first.
      const by = move === "nextWrite" ? 1 : -1;
      let at = place;
      for (;;) {
        const next = stepped(at, by, commands);
        if (next.index === at.index && next.at === at.at) return at;
        if (written(next, commands) || next.at === null || next.at === 0) return next;
        at = next;
      }
    }
    case "first":
      return { index, at: n > 0 ? 1 : 0 };
    case "last":
      return { index, at: n };
    case "earlier":
      return { index: Math.max(0, index - 1), at: index > 0 ? null : place.at };
    case "later":
      return {
        index: Math.min(commands.length - 1, index + 1),
        at: index + 1 < commands.length ? null : place.at,
      };
    case "oldest":
      return { index: 0, at: null };
    case "newest":
      return { index: commands.length - 1, at: null };
    case "to":
      return { index, at: Math.max(0, Math.min(n, Math.round(to))) };
    default:
      return place;
  }
}

// Whether a move goes anywhere from a place.
/**
 * @param {Place} place
 * @param {Move} move
 * @param {Commands} commands
 */
export function goes(place, move, commands) {
  if (commands.length === 0) return false;
  const to = moved(place, move, commands);
  return to.index !== place.index || to.at !== place.at;
}

// The commands as the controls move over them: a command's steps are its
// lines where lines(index) gives any, a line that makes a write a write;
// else its writes(index) writes, each a step.
/**
 * @param {number} length
 * @param {(index: number) => Lines | null} lines
 * @param {(index: number) => number} writes
 * @returns {Commands}
 */
export function overLines(length, lines, writes) {
  const of = (index) => {
    const known = lines(index);
    return known && known.count > 0 ? known : null;
  };
  return {
    length,
    steps: (index) => of(index)?.count ?? writes(index),
    writes: (index, step) => {
      const known = of(index);
      return !known || known.written(step - 1) > (step > 1 ? known.written(step - 2) : 0);
    },
  };
}
