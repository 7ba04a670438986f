// The line trace as the page keeps it (events.js): the units' guards taken
// apart, events numbered from the first, the oldest let go with room made
// for more, those past the most counted and not kept, and never more than
// 24 bytes held for each event kept.
import assert from "node:assert/strict";
import { test } from "node:test";
import { EVENT } from "../../contract.js";
import { LineLog } from "../../events.js";

const event = (kind, above, address, value) => [EVENT[kind] | (above << 4), address, value];
const words = (...events) => Uint32Array.from(events.flat());
const read = (address) => `unit at ${address}`;

test("units come apart; events are numbered and read back", () => {
  const log = new LineLog(100);
  log.take(
    words(event("unit", 3, 64, 0), event("unit", 9, 80, 0), event("guard", 12, 0, 0), event("load", 4, 8, 5)),
    0,
    4,
    read
  );
  assert.deepEqual(log.units, [
    { guard: 3, file: "unit at 64" },
    { guard: 9, file: "unit at 80" },
  ]);
  assert.equal(log.end, 2);
  assert.deepEqual([...log.slice(1, 2)], event("load", 4, 8, 5));
  assert.equal(log.ran(0), true);
  log.take(words(event("object", 0, 16, 1)), 0, 1, read);
  assert.equal(log.ran(2), false, "a list's words alone are not the list's code running");
});

test("past the most, room is made from the oldest, then the rest is counted and not kept", () => {
  const asked = [];
  const log = new LineLog(10, (needed) => {
    asked.push(needed);
    log.drop(Math.min(log.first + 4, 8)); // the command in progress began at 8
  });
  const many = (n, from) =>
    words(...Array.from({ length: n }, (_, i) => event("store", 4, 4 * (from + i), from + i)));
  log.take(many(8, 0), 0, 8, read);
  log.take(many(4, 8), 0, 4, read);
  assert.deepEqual(asked, [4]);
  assert.equal(log.first, 4);
  assert.equal(log.end, 12);
  assert.deepEqual([...log.slice(4, 5)], event("store", 4, 16, 4));
  assert.throws(() => log.slice(0, 1), /no longer kept/);
  log.take(many(5, 12), 0, 5, read); // the oldest 4 go: room for all 5
  assert.deepEqual([log.first, log.end, log.dropped], [8, 17, 0]);
  log.take(many(5, 17), 0, 5, read); // nothing more can go: room for 1, 4 not kept
  assert.deepEqual([log.first, log.end, log.dropped], [8, 18, 4]);
  assert.deepEqual([...log.slice(17, 18)], event("store", 4, 68, 17));
});

test("it holds at most 24 bytes for each event it keeps, as it grows and as it lets go", () => {
  const log = new LineLog(1_000_000);
  const block = words(...Array.from({ length: 1000 }, (_, i) => event("load", 4, i, i)));
  for (let round = 0; round < 300; round += 1) {
    log.take(block, 0, 1000, read);
    assert.ok(
      log.bytes <= 24 * (log.end - log.first),
      `${log.bytes} bytes for ${log.end - log.first} events`
    );
  }
  log.drop(log.end - 2000);
  assert.ok(log.bytes <= 24 * 2000, `${log.bytes} bytes for 2,000 events`);
});

test("each event kept reads back by its number as the oldest are let go a few at a time", () => {
  const log = new LineLog(10_000);
  const stores = (from, n) =>
    words(...Array.from({ length: n }, (_, i) => event("store", 4, 4 * (from + i), from + i)));
  log.take(stores(0, 3000), 0, 3000, read);
  for (const upTo of [1, 3, 1023, 1024, 1500, 2049, 2050]) {
    log.drop(upTo);
    log.take(stores(log.end, 700), 0, 700, read);
    assert.equal(log.first, upTo);
    assert.deepEqual(log.slice(log.first, log.end), stores(log.first, log.end - log.first), `after ${upTo}`);
    for (const n of [log.first, 2047, 2048, log.end - 1].filter((n) => n >= log.first))
      assert.deepEqual([...log.slice(n, n + 1)], event("store", 4, 4 * n, n), `event ${n} after ${upTo}`);
    assert.equal(log.ran(log.first), true);
  }
});
