// The program's own source beside each write: the site stores the sources
// of each program's list and PROGRAM.wasm.map, the module's source map,
// which says for each place in the module's code the file and line it was
// compiled from. A write's call stack (wasm offsets, innermost first) is
// read against it: the first call made from one of those sources is the
// line that made the write, in the list's method; the calls from there
// outward are its callers. A call's line is the last that the map gives
// in that function, at or before the call, from one of those sources: the
// map's rows may name a header for code that a header's member
// initialiser made, and a function with no rows of its own (none were
// compiled in) must not take those of the one before it.

/** @import { SourceSite } from "./types.js" */

const BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A source map's mappings (version 3, one line: the column is the offset in
// the module) as offsets, with the index of the source and the line (from 1).
export function decode(mappings) {
  const values = new Map([...BASE64].map((character, i) => [character, i]));
  const offsets = [];
  const sources = [];
  const lines = [];
  let offset = 0;
  let source = 0;
  let line = 0;
  for (const segment of mappings.split(",")) {
    if (segment === "") continue;
    const fields = [];
    let value = 0;
    let shift = 0;
    for (const character of segment) {
      const digit = /** @type {number} */ (values.get(character));
      value += (digit & 31) << shift;
      if (digit & 32) {
        shift += 5;
      } else {
        fields.push(value & 1 ? -(value >>> 1) : value >>> 1);
        value = 0;
        shift = 0;
      }
    }
    offset += fields[0];
    if (fields.length < 4) continue;
    source += fields[1];
    line += fields[2];
    offsets.push(offset);
    sources.push(source);
    lines.push(line + 1);
  }
  return { offsets, sources, lines };
}

// Where each function's code lies in a module: the offsets of the bodies
// of its code section, from start to end.
function bodies(bytes) {
  const data = new Uint8Array(bytes);
  let at = 8; // the magic number and the version
  const number = () => {
    let value = 0;
    let shift = 0;
    let byte;
    do {
      byte = data[at++];
      value += (byte & 127) * 2 ** shift;
      shift += 7;
    } while (byte & 128);
    return value;
  };
  while (at < data.length) {
    const id = data[at++];
    const size = number();
    if (id !== 10) {
      at += size;
      continue;
    }
    const starts = [];
    const ends = [];
    for (let count = number(); count > 0; count -= 1) {
      const length = number();
      starts.push(at);
      ends.push(at + length);
      at += length;
    }
    return { starts, ends };
  }
  return { starts: [], ends: [] };
}

// The last index of a sorted array whose value is at most value, or -1.
function lastAtMost(array, value) {
  let low = 0;
  let high = array.length - 1;
  if (high < 0 || array[0] > value) return -1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (array[middle] <= value) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The function of a source that holds a line: from its definition, a line
// that starts at the left edge, to the brace that closes it; and its name,
// the part after the class's (List for a constructor). In a header, a line
// of a class's own (a member's initialiser, which the class's implicit
// constructor runs) is in the class, named so.
function functionAt(lines, line) {
  let start = line;
  while (start > 1 && !/^[A-Za-z_].*\(|^(class|struct)\s+\w+/.test(lines[start - 1])) start -= 1;
  let depth = 0;
  let end = start;
  for (let i = start; i <= lines.length; i += 1) {
    for (const character of lines[i - 1].replace(/\/\/.*$/, "")) {
      if (character === "{") depth += 1;
      else if (character === "}") depth -= 1;
    }
    end = i;
    if (depth === 0 && lines[i - 1].includes("}")) break;
  }
  const name =
    /(\w+)::(~?\w+)\s*\(/.exec(lines[start - 1]) ?? /^(class|struct)\s+(\w+)/.exec(lines[start - 1]);
  return { name: name ? name[2] : lines[start - 1].trim(), start, end };
}

/**
 * The source map read: its rows (decode), the source each of the map's
 * sources is, if one of the list's, and where the module's functions lie.
 * @typedef {ReturnType<typeof decode> & { wanted: (string | null)[], functions: ReturnType<typeof bodies> }} ReadMap
 */

export class Sources {
  #program;
  #files;
  #others; // files shown beside the lines that run, not told as a write's
  /** @type {ReadMap | null} */
  #map = null;
  #texts = new Map(); // file: its lines
  /** @type {Promise<void> | null} */
  #loading = null;

  // files: the sources of the program's list, as the site names them;
  // others: the sources of its node, shown beside a line of the node's
  // code that runs, while a write is told at the line of the list that
  // called the node's method.
  /**
   * @param {string} program
   * @param {string[]} files
   * @param {string[]} [others]
   */
  constructor(program, files, others = []) {
    this.#program = program;
    this.#files = files;
    this.#others = others;
  }

  get ready() {
    return this.#map !== null;
  }

  // Fetches the source map and the sources, once; code is the module's
  // bytes, or a promise of them.
  load(code) {
    this.#loading ??= (async () => {
      if (this.#files.length === 0) return; // a program whose sources the site does not keep
      const functions = bodies(await code);
      const map = await (await fetch(`./${this.#program}.wasm.map`)).json();
      const wanted = map.sources.map(
        (name) => this.#files.find((file) => name === file || name.endsWith(`/${file}`)) ?? null
      );
      await Promise.all(
        [...this.#files, ...this.#others].map(async (file) => {
          const response = await fetch(`./${file}`);
          if (!response.ok) throw new Error(`${file}: ${response.status}`);
          this.#texts.set(file, (await response.text()).split("\n"));
        })
      );
      this.#map = { ...decode(map.mappings), wanted, functions };
    })();
    return this.#loading;
  }

  // The file and line of a call at an offset of the module, if the map
  // gives it one of the list's sources, within the call's function.
  #lineOf(offset) {
    const { offsets, sources, lines, wanted, functions } = /** @type {ReadMap} */ (this.#map);
    const body = lastAtMost(functions.starts, offset);
    if (body < 0 || offset >= functions.ends[body]) return null;
    for (let i = lastAtMost(offsets, offset); i >= 0 && offsets[i] >= functions.starts[body]; i -= 1) {
      const file = wanted[sources[i]];
      if (file) return { file, line: lines[i] };
    }
    return null;
  }

  // Where a write was made, from its call stack: the file, line and its
  // text, the function (name, first and last line), the functions of the
  // list that called it, innermost first, and the calls from the outermost
  // of them to the line (each function and the line it is at); null before the sources are
  // loaded or if no call was made from them.
  /**
   * @param {number[]} stack
   * @returns {SourceSite | null}
   */
  siteOf(stack) {
    if (!this.ready) return null;
    const calls = stack.map((offset) => this.#lineOf(offset)).filter((call) => call !== null);
    if (calls.length === 0) return null;
    const [{ file, line }, ...outer] = calls;
    const lines = this.#texts.get(file);
    const within = functionAt(lines, line);
    const callers = outer.map((call) => functionAt(this.#texts.get(call.file), call.line).name);
    return {
      file,
      line,
      text: lines[line - 1] ?? "",
      function: within,
      callers,
      calls: [
        ...outer.map((call, i) => ({ name: callers[i], line: call.line })).reverse(),
        { name: within.name, line },
      ],
    };
  }

  // Where a line of the list's code is, as siteOf gives a write's: the
  // line, its text and the function that holds it, and the calls that led
  // to it (outermost first, each function and the line it is at, the line
  // itself last). null before the sources are loaded, or for a file not
  // shown.
  /**
   * @param {string} file
   * @param {number} line
   * @param {{ name: string, line: number }[]} calls
   * @returns {SourceSite | null}
   */
  lineSite(file, line, calls) {
    const lines = this.ready ? this.#texts.get(file) : undefined;
    if (!lines || line < 1 || line > lines.length) return null;
    const callers = calls
      .slice(0, -1)
      .map((call) => call.name)
      .reverse();
    return { file, line, text: lines[line - 1], function: functionAt(lines, line), callers, calls };
  }

  // The lines of a function of a file.
  lines(file, { start, end }) {
    return this.#texts.get(file).slice(start - 1, end);
  }
}

// The wasm offsets of the calls on the stack, innermost first: where in the
// program the write now being told was made.
export function stackOffsets() {
  const limit = Error.stackTraceLimit;
  Error.stackTraceLimit = 24;
  const stack = /** @type {string} */ (new Error().stack);
  Error.stackTraceLimit = limit;
  return offsetsOf(stack);
}

// The wasm offsets of the calls in the text of a V8 stack, in its order:
// its wasm frames end in wasm-function[N]:0xOFFSET.
export function offsetsOf(stack) {
  return [...stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g)].map((match) => parseInt(match[1], 16));
}
