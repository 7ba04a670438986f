// Makes PROGRAM.lines.json, the table by which the page follows the list's
// own code line by line (watch/Lines.cpp traces it), from the build's own
// debug information of the list's units, so that a member or a local
// renamed or added in the list's code needs nothing here or in the page:
//
// - units: for each unit's object (those built with coverage guards), its
//   file, the guard of its WatchedUnitBegins (Uninstrumented.h), from
//   which the page numbers the rest, and each guard in the order the linker
//   keeps them, as [function, entry, sites]: the function it is in, whether
//   it begins the function (1 or 0), and the callbacks of its block in the order of the code (a load or a store
//   with its size, an entry or an exit), each with its file (by its
//   number in files, the table's list of the files named) and line and,
//   for a load or a store of a parameter that the function holds outside
//   its frame (a list passed by value), that parameter's name and offset.
// - functions: each function of the list's code by its linkage name, with
//   its name, file and line, and its parameters and locals as the debug
//   information places them (an offset from the frame's base; locals with
//   the code range of the block they live in).
// - classes: each class of the list's code, its size and its members with
//   their offsets; a class with a link to its own kind is the node.
//
// usage: node lines.mjs OUT OBJDUMP DWARFDUMP OBJECT...
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";

const [out, objdump, dwarfdump, ...objects] = process.argv.slice(2);
const run = (tool, ...args) => execFileSync(tool, args, { encoding: "utf8", maxBuffer: 1 << 28 });

function fail(why) {
  console.error(`lines.mjs: ${why}`);
  process.exit(1);
}

// The debug information entries of an object, as a tree: each with its
// offset, tag, attributes (their text as llvm-dwarfdump writes it) and
// children.
function entries(object) {
  const root = { tag: "root", attributes: {}, children: [], depth: -1 };
  const stack = [root];
  let entry = null;
  let attribute = null;
  for (const line of run(dwarfdump, "--debug-info", object).split("\n")) {
    const begins = /^0x([0-9a-f]+):( +)(DW_TAG_\w+|NULL)/.exec(line);
    if (begins) {
      const depth = begins[2].length;
      while (stack.length > 1 && stack.at(-1).depth >= depth) stack.pop();
      attribute = null;
      if (begins[3] === "NULL") {
        entry = null;
        continue;
      }
      entry = { offset: parseInt(begins[1], 16), tag: begins[3], attributes: {}, children: [], depth };
      stack.at(-1).children.push(entry);
      stack.push(entry);
      continue;
    }
    const named = /^ +(DW_AT_\w+)\t\((.*)$/.exec(line);
    if (named && entry) {
      attribute = named[1];
      entry.attributes[attribute] = named[2];
    } else if (attribute && entry && line.trim() !== "") {
      entry.attributes[attribute] += ` ${line.trim()}`;
    }
  }
  return root;
}

const text = (value) => /"(.*)"/.exec(value ?? "")?.[1] ?? null;
const reference = (value) => (value ? parseInt(/0x([0-9a-f]+)/.exec(value)[1], 16) : null);
const number = (value) => (value ? parseInt(/0x[0-9a-f]+|\d+/.exec(value)[0]) : null);
const ours = (entry) => !/^\/usr\//.test(text(entry.attributes.DW_AT_decl_file) ?? "/usr/");

// Every entry of a tree by offset, and each one's parent.
function index(root) {
  const byOffset = new Map();
  const parents = new Map();
  const walk = (entry) => {
    for (const child of entry.children) {
      byOffset.set(child.offset, child);
      parents.set(child, entry);
      walk(child);
    }
  };
  walk(root);
  return { byOffset, parents };
}

// What the page makes of a type: a pointer (to a class of the list's
// code, or to something else), an int, a char, an object of a class of
// the list's code, or null for anything else.
function typeOf(offset, byOffset) {
  let entry = byOffset.get(offset);
  while (entry && ["DW_TAG_typedef", "DW_TAG_const_type", "DW_TAG_volatile_type"].includes(entry.tag))
    entry = byOffset.get(reference(entry.attributes.DW_AT_type));
  if (!entry) return null;
  if (entry.tag === "DW_TAG_pointer_type" || entry.tag === "DW_TAG_reference_type") {
    const to = typeOf(reference(entry.attributes.DW_AT_type), byOffset);
    return { type: "pointer", to: to?.type === "object" ? to.class : null };
  }
  if (entry.tag === "DW_TAG_base_type") {
    const name = text(entry.attributes.DW_AT_name);
    if (name === "char" || name === "signed char" || name === "unsigned char") return { type: "char" };
    if (/int|long|short|bool/.test(name ?? "")) return { type: "int" };
    return null;
  }
  if ((entry.tag === "DW_TAG_class_type" || entry.tag === "DW_TAG_structure_type") && ours(entry))
    return { type: "object", class: text(entry.attributes.DW_AT_name) };
  return null;
}

// Where a parameter or a local lives: an offset from the frame's base, or
// the wasm local that holds its address (a class passed by value).
function placeOf(value) {
  const frame = /DW_OP_fbreg ([+-]?\d+)/.exec(value ?? "");
  if (frame && !/DW_OP_deref/.test(value)) return { offset: parseInt(frame[1]) };
  const local = /DW_OP_WASM_location 0x0 0x([0-9a-f]+)/.exec(value ?? "");
  if (local) return { local: parseInt(local[1], 16) };
  return null;
}

function describe(root, classes, functions, tree) {
  const { byOffset, parents } = index(root);
  for (const entry of byOffset.values()) {
    if ((entry.tag === "DW_TAG_class_type" || entry.tag === "DW_TAG_structure_type") && ours(entry)) {
      const name = text(entry.attributes.DW_AT_name);
      if (!name || entry.attributes.DW_AT_declaration) continue;
      const members = entry.children
        .filter((child) => child.tag === "DW_TAG_member" && child.attributes.DW_AT_data_member_location)
        .map((child) => ({
          name: text(child.attributes.DW_AT_name),
          offset: number(child.attributes.DW_AT_data_member_location),
          ...(typeOf(reference(child.attributes.DW_AT_type), byOffset) ?? { type: null }),
        }));
      classes[name] = { size: number(entry.attributes.DW_AT_byte_size), members };
    }
    if (entry.tag !== "DW_TAG_subprogram" || !entry.attributes.DW_AT_low_pc) continue;
    const declaration = byOffset.get(reference(entry.attributes.DW_AT_specification)) ?? entry;
    const linkage =
      text(declaration.attributes.DW_AT_linkage_name) ?? text(entry.attributes.DW_AT_linkage_name);
    const own = text(declaration.attributes.DW_AT_name) ?? linkage;
    const owner = parents.get(declaration);
    const ownerName = owner && /class|structure/.test(owner.tag) ? text(owner.attributes.DW_AT_name) : null;
    const file = tree(text(entry.attributes.DW_AT_decl_file));
    if (!linkage && !own) continue;
    const variables = [];
    const collect = (scope, range) => {
      for (const child of scope.children) {
        if (child.tag === "DW_TAG_lexical_block") {
          collect(child, [number(child.attributes.DW_AT_low_pc), number(child.attributes.DW_AT_high_pc)]);
          continue;
        }
        if (child.tag !== "DW_TAG_formal_parameter" && child.tag !== "DW_TAG_variable") continue;
        const type = typeOf(reference(child.attributes.DW_AT_type), byOffset);
        const place = placeOf(child.attributes.DW_AT_location);
        if (!type || !place) continue;
        // parameter and artificial (the compiler's, as this) only where true.
        variables.push({
          name: text(child.attributes.DW_AT_name),
          ...(child.tag === "DW_TAG_formal_parameter" ? { parameter: true } : {}),
          ...(child.attributes.DW_AT_artificial !== undefined ? { artificial: true } : {}),
          line: number(child.attributes.DW_AT_decl_line),
          ...type,
          ...place,
          ...(range ? { from: range[0], to: range[1] } : {}),
        });
      }
    };
    collect(entry, null);
    functions[linkage ?? own] = {
      name: ownerName ? `${ownerName}::${own}` : own,
      file,
      line: number(entry.attributes.DW_AT_decl_line),
      from: number(entry.attributes.DW_AT_low_pc),
      to: number(entry.attributes.DW_AT_high_pc),
      variables,
    };
  }
}

// The callbacks of an object's code, in the order of the code, with the
// line of each and its guard: the guards as the linker lays them out, each
// array of them in the order of their addresses in the object.
const CALLBACK =
  /^__sanitizer_cov_(load|store)(\d+)$|^__cyg_profile_func_(enter|exit)$|^__sanitizer_cov_trace_pc_guard$/;
function callbacks(object) {
  const symbols = new Map();
  for (const line of run(objdump, "-t", object).split("\n")) {
    const symbol = /^([0-9a-f]+) .* DATA (\.L__sancov_gen_\S*)$/.exec(line);
    if (symbol) symbols.set(symbol[2], parseInt(symbol[1], 16));
  }
  const functions = [];
  let current = null;
  let line = null;
  let pending = null; // the instruction whose relocation comes next
  const stack = []; // what the -O0 code puts on the operand stack: a local's value plus a constant
  const locals = new Map();
  for (const text of run(objdump, "-d", "--line-numbers", "-r", object).split("\n")) {
    const begins = /^[0-9a-f]+ <(\S+)>:$/.exec(text);
    if (begins) {
      current = { linkage: begins[1], calls: [] };
      functions.push(current);
      line = null;
      stack.length = 0;
      locals.clear();
      continue;
    }
    const source = /^; (\S+):(\d+)$/.exec(text);
    if (source) {
      line = { file: source[1].replace(/^\.\//, ""), line: parseInt(source[2]) };
      continue;
    }
    const relocation = /^\s+[0-9a-f]+:\s+(R_WASM_\w+)\s+(\S+?)\+\d+$/.exec(text);
    if (relocation && pending) {
      const [, kind, symbol] = relocation;
      if (kind === "R_WASM_MEMORY_ADDR_SLEB" && symbols.has(symbol) && stack.at(-1)?.constant !== undefined) {
        // The constant is an address in the object's own layout, within a guard array.
        stack.at(-1).symbol = symbol;
      } else if (kind === "R_WASM_FUNCTION_INDEX_LEB" && pending.op === "call") {
        const match = CALLBACK.exec(symbol);
        if (match && current) {
          const at = pending.at;
          const { argument } = pending;
          if (match[1]) {
            current.calls.push({ kind: match[1], size: parseInt(match[2]), ...line, at, argument });
          } else if (match[3]) current.calls.push({ kind: match[3], ...line, at });
          else {
            if (argument?.symbol === undefined) fail(`${object}: the guard of a call at ${at} is not known`);
            const guard = {
              symbol: argument.symbol,
              addend: argument.constant - symbols.get(argument.symbol),
            };
            current.calls.push({ kind: "guard", ...line, at, guard });
          }
        }
      }
      continue;
    }
    const instruction = /^\s+([0-9a-f]+):(?: [0-9a-f]{2})+\s+\t(\S+)\s*(\S*)/.exec(text);
    if (!instruction || !current) continue;
    const [, at, op, operand] = instruction;
    pending = { at: parseInt(at, 16), op, operand: parseInt(operand) };
    // The operand stack, as far as the address of a load or a store needs:
    // the value of a parameter's local plus constants.
    if (op === "local.get") stack.push(locals.get(operand) ?? { local: parseInt(operand), add: 0 });
    else if (op === "local.set" || op === "local.tee") {
      const value = op === "local.set" ? stack.pop() : stack.at(-1);
      if (value) locals.set(operand, value);
      else locals.delete(operand);
    } else if (op === "i32.const") stack.push({ constant: parseInt(operand) });
    else if (op === "i32.add") {
      const [b, a] = [stack.pop(), stack.pop()];
      if (a?.constant !== undefined && b?.constant !== undefined)
        stack.push({ constant: a.constant + b.constant, symbol: a.symbol ?? b.symbol });
      else if (a?.local !== undefined && b?.constant !== undefined)
        stack.push({ local: a.local, add: a.add + b.constant });
      else if (b?.local !== undefined && a?.constant !== undefined)
        stack.push({ local: b.local, add: b.add + a.constant });
      else stack.push(null);
    } else if (op === "call") {
      pending.argument = stack.at(-1); // its relocation, on the next line, names what it calls
      stack.length = 0;
    } else stack.push(null);
  }
  return { functions, symbols };
}

// A function defined in two units (an inline one of a header) would keep
// the guards of one of them only, which the page could not know.
const traced = objects
  .map((object) => ({ object, ...callbacks(object) }))
  .filter(({ functions: code }) => code.some((f) => f.calls.some((call) => call.kind === "guard")));
const definedIn = new Map();
for (const { object } of traced) {
  for (const line of run(objdump, "-t", object).split("\n")) {
    const defined = /^[0-9a-f]+\s+w\s+F CODE (?:\.hidden )?(\S+)$/.exec(line);
    if (!defined || /^_ZN?K?St|^_ZNSt3__2|^_ZNKSt3__2/.test(defined[1])) continue;
    const other = definedIn.get(defined[1]);
    if (other && other !== object)
      fail(`${defined[1]} is defined in both ${other} and ${object}: define it in one unit`);
    definedIn.set(defined[1], object);
  }
}

const classes = {};
const functions = {};
const units = [];
const files = [];
const fileNumber = (file) => {
  if (file === null) return null;
  if (!files.includes(file)) files.push(file);
  return files.indexOf(file);
};
for (const { object, functions: code, symbols } of traced) {
  const guards = code.flatMap((f) => f.calls.filter((call) => call.kind === "guard"));
  const root = entries(object);
  const unit = root.children.find((entry) => entry.tag === "DW_TAG_compile_unit");
  const file = text(unit?.attributes.DW_AT_name);
  // Paths as the source tree has them: the line table's, which the tools
  // give under the compile's folder, taken back from under it.
  const folder = text(unit?.attributes.DW_AT_comp_dir);
  const tree = (path) => (folder && path?.startsWith(`${folder}/`) ? path.slice(folder.length + 1) : path);
  describe(root, classes, functions, tree);
  // Each guard array's first guard, in the order of their addresses.
  const lengths = new Map();
  for (const { guard } of guards) {
    if (!guard) fail(`${object}: a guard call without its guard`);
    lengths.set(guard.symbol, Math.max(lengths.get(guard.symbol) ?? 0, guard.addend / 4 + 1));
  }
  const firsts = new Map();
  let count = 0;
  for (const [symbol] of [...symbols].filter(([s]) => lengths.has(s)).sort(([, a], [, b]) => a - b)) {
    firsts.set(symbol, count);
    count += lengths.get(symbol);
  }
  const table = new Array(count).fill(null);
  let mark = null;
  for (const f of code) {
    const described = functions[f.linkage];
    let block = null;
    for (const call of f.calls) {
      if (call.kind === "guard") {
        const number = firsts.get(call.guard.symbol) + call.guard.addend / 4;
        block = { function: f.linkage, entry: block === null, sites: [] };
        table[number] = block;
        if (/WatchedUnitBegins/.test(f.linkage)) mark = number;
        continue;
      }
      if (!block) continue;
      const site = [call.kind, call.size ?? 0, fileNumber(tree(call.file) ?? null), call.line ?? 0, call.at];
      // A load or a store through a parameter held outside the frame.
      const through = call.argument?.local;
      const parameter =
        through !== undefined && described?.variables.find((v) => v.local === through && v.parameter);
      if (parameter) site.push(parameter.name, call.argument.add);
      block.sites.push(site);
    }
  }
  if (mark === null) fail(`${object}: no WatchedUnitBegins (watch/Uninstrumented.h) among its guards`);
  if (table.includes(null)) fail(`${object}: a guard of no block`);
  units.push({ file, mark, guards: table.map((b) => [b.function, b.entry ? 1 : 0, b.sites]) });
}
if (units.length === 0) fail("no unit built with coverage guards");
// Only the functions whose code the trace sees, and the classes of the list's code.
const seen = new Set(units.flatMap((unit) => unit.guards.map(([name]) => name)));
for (const name of Object.keys(functions)) if (!seen.has(name)) delete functions[name];
writeFileSync(out, JSON.stringify({ files, units, functions, classes }));
