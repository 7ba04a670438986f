// Makes the two sides of the contract between the page and the programs'
// modules from contract.json: Contract.h for the modules (the kinds of
// write as an enum, each layout's size and its fields' offsets and types as
// constants, and the table that contract() gives the page) and contract.js
// for the page (the same, and the names of the functions each side calls).
// Both carry a checksum of what the two sides must agree on, so that a
// module and a page made from different contracts know it.
// usage: node contract.mjs CONTRACT_JSON OUT_DIR
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const [given, out] = process.argv.slice(2);
const contract = JSON.parse(readFileSync(given, "utf8"));
const TYPES = { int32: "std::int32_t", uint32: "std::uint32_t" };
const WORD = 4; // bytes of each field

function fail(why) {
  console.error(`${given}: ${why}`);
  process.exit(1);
}
const identifier = /^[a-z][A-Za-z0-9]*$/;
const named = (what, names) => {
  for (const name of names) if (!identifier.test(name)) fail(`${what} "${name}" is not a plain name`);
};

// The kinds of write and of line event, each a name for a whole number of its own.
for (const [kinds, what] of [
  ["writes", "write"],
  ["events", "event"],
]) {
  named(`the kind of ${what}`, Object.keys(contract[kinds]));
  const numbers = Object.values(contract[kinds]);
  if (!numbers.every(Number.isInteger) || new Set(numbers).size !== numbers.length) {
    fail(`the kinds of ${what} must be whole numbers, each its own`);
  }
}
// What is named is taken in the order of its names, whatever order the
// file gives it in: the same contract, written otherwise, is the same.
const sorted = (object) => Object.entries(object).sort(([a], [b]) => (a < b ? -1 : 1));
// Each layout: its fields in order, every one a 32-bit word after the one
// before, so that a C++ struct of them has no padding.
const layouts = sorted(contract.layouts).map(([name, { fields }]) => {
  named("the layout", [name]);
  named(
    `a field of ${name}`,
    fields.map((field) => field.name)
  );
  for (const field of fields)
    if (!TYPES[field.type]) fail(`${name}.${field.name} has the type "${field.type}", not int32 or uint32`);
  return {
    name,
    size: WORD * fields.length,
    fields: fields.map((field, i) => ({ name: field.name, type: field.type, offset: WORD * i })),
  };
});
const parameters = (functions) =>
  Object.fromEntries(sorted(functions).map(([name, { parameters: list }]) => [name, list]));
const byNumber = (kinds) => Object.fromEntries(Object.entries(kinds).sort(([, a], [, b]) => a - b));
const writes = byNumber(contract.writes);
const events = byNumber(contract.events);
const calls = parameters(contract.calls);
const exported = parameters(contract.exports);
named("the function", [...Object.keys(calls), ...Object.keys(exported)]);
const heapStart = contract.heap?.start;
if (!Number.isInteger(heapStart) || heapStart <= 0 || heapStart % 16 !== 0)
  fail("heap.start must be a whole number of bytes above 0, a multiple of 16");

// What both sides must agree on (not the words about it), and its checksum:
// the first four bytes of its SHA-256.
const terms = {
  writes,
  events,
  layouts: layouts.map(({ name, fields }) => [name, fields.map((f) => [f.name, f.type])]),
  calls,
  exports: exported,
  heap: heapStart,
};
const checksum = createHash("sha256").update(JSON.stringify(terms)).digest().readUInt32BE(0);
const hex = `0x${checksum.toString(16).padStart(8, "0")}`;

// The words that contract() gives: the checksum, then each layout's size
// and its fields' offsets, the layouts in the order of their names.
const table = [
  { name: "the checksum", value: checksum },
  ...layouts.flatMap(({ name, size, fields }) => [
    { name: `the size of a ${name}`, value: size },
    ...fields.map((field) => ({ name: `the offset of ${name}.${field.name}`, value: field.offset })),
  ]),
];

const made = "Made by the build from web/watch/contract.json (web/watch/contract.mjs):";
const capital = (name) => name[0].toUpperCase() + name.slice(1);

const header = `// ${made}
// the contract between the page and the module, for the module's side.
// Each layout's struct is written in the module, and held to the constants
// here by static_assert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace agreed {

// The checksum of the contract, which contract() gives the page.
inline constexpr std::uint32_t checksum = ${hex}U;

// Where the free store begins in every module built for this contract.
inline constexpr std::uint32_t heapStart = ${heapStart}U;

// What a write to a node did.
enum class Write : std::int32_t {
${Object.entries(writes)
  .map(([name, number]) => `    ${name} = ${number},`)
  .join("\n")}
};

// What happened at a step of the list's own code.
enum class Event : std::uint32_t {
${Object.entries(events)
  .map(([name, number]) => `    ${name} = ${number},`)
  .join("\n")}
};
${layouts
  .map(
    ({ name, size, fields }) => `
// ${name}: ${contract.layouts[name].about}.
// Its size in bytes, and each field's offset in bytes and its type.
namespace ${name} {
inline constexpr std::size_t size = ${size};
${fields
  .map(
    (field) => `namespace ${field.name} {
inline constexpr std::size_t offset = ${field.offset};
using type = ${TYPES[field.type]};
}  // namespace ${field.name}`
  )
  .join("\n")}
}  // namespace ${name}
`
  )
  .join("")}
// The words of contract(), as the structs given lay the layouts out: the
// checksum, then each layout's size and its fields' offsets, the layouts
// in the order of their names.
template <${layouts.map(({ name }) => `class ${capital(name)}`).join(", ")}>
constexpr std::array<std::uint32_t, ${table.length}> table() {
    return {
        checksum,
${layouts
  .map(({ name, fields }) =>
    [`sizeof(${capital(name)})`, ...fields.map((field) => `offsetof(${capital(name)}, ${field.name})`)]
      .map((word) => `        static_cast<std::uint32_t>(${word}),`)
      .join("\n")
  )
  .join("\n")}
    };
}

}  // namespace agreed
`;

const json = (value) => JSON.stringify(value);
const script = `// ${made}
// the contract between the page and the module, for the page's side
// (memory.js reads the module's memory through it).

// The checksum of the contract, as the module's contract() gives it.
export const CHECKSUM = ${hex};

// Where the free store begins in every module built for this contract.
export const HEAP_START = ${heapStart};

// What a write to a node did, by number.
export const WRITE = frozen(${json(writes)});

// What happened at a step of the list's own code, by number.
export const EVENT = frozen(${json(events)});

// The blocks of the module's memory that the page reads, each its size in
// bytes, its fields in order, and each field's offset in bytes and type
// (int32 or uint32).
export const LAYOUT = frozen({
${layouts
  .map(
    ({
      name,
      size,
      fields,
    }) => `  ${name}: { size: ${size}, fields: ${json(fields.map((field) => field.name))},
    offsets: ${json(Object.fromEntries(fields.map((field) => [field.name, field.offset])))},
    types: ${json(Object.fromEntries(fields.map((field) => [field.name, field.type])))} },`
  )
  .join("\n")}
});

// The functions the module calls on the page (Module.NAME), and those of
// its own that the page calls (Module._NAME), with their parameters.
export const CALLS = frozen(${json(calls)});
export const EXPORTS = frozen(${json(exported)});

// The words that the module's contract() gives, as the page expects them,
// each with what it is.
export const TABLE = frozen(${json(table)});

/**
 * @template T
 * @param {T} value
 * @returns {Readonly<T>}
 */
function frozen(value) {
  if (typeof value === "object" && value !== null) for (const inner of Object.values(value)) frozen(inner);
  return Object.freeze(value);
}
`;

mkdirSync(out, { recursive: true });
writeFileSync(path.join(out, "Contract.h"), header);
writeFileSync(path.join(out, "contract.js"), script);
