// A session given back to the page (session.js) on its own, without a
// page: a link's fragment packed and unpacked, the lines of what it holds,
// and the most a link or a file may hold, read no further than that.
import assert from "node:assert/strict";
import { test } from "node:test";
import { deflateRawSync } from "node:zlib";
import { Damaged, MOST, TooLong, linesOf, packed, readCapped, unpacked } from "../../session.js";

const encoder = new TextEncoder();
const fragmentOf = (text) => deflateRawSync(text).toString("base64url");

test("the lines typed come back from their link as they went", async () => {
  for (const text of ["e 1\ne 2\ni\nt\n", "", "e 5\nÄpfel 🍎\n", "t\n".repeat(MOST.lines)]) {
    const bytes = encoder.encode(text);
    assert.deepEqual(await unpacked(await packed(bytes)), bytes, JSON.stringify(text.slice(0, 20)));
  }
});

test("a fragment that is not a packed session is damaged", async () => {
  const cases = [
    ["not*base64", "not base64url"],
    ["a", "base64url of no whole byte"],
    ["", "nothing at all"],
    ["abcd", "base64url, not deflate"],
    [fragmentOf("e 1\n").slice(0, -2), "deflate cut short"],
  ];
  for (const [fragment, what] of cases) {
    await assert.rejects(
      unpacked(fragment),
      (error) => error instanceof Damaged && error.message === "its session could not be unpacked",
      what
    );
  }
});

test("a link unpacks to 1 MB and 100,000 lines at the most", async () => {
  const lines = (n) => "t\n".repeat(n);
  const cases = [
    // what the link holds, and what is said of it (null: it is read)
    [lines(MOST.lines), null],
    [`${lines(MOST.lines - 1)}t`, null], // the last line without its end
    [lines(MOST.lines + 1), "it holds more than 100,000 lines, the most the page runs"],
    [`${lines(MOST.lines)}t`, "it holds more than 100,000 lines, the most the page runs"],
    [lines(5_000_000), "it holds more than 100,000 lines, the most the page runs"],
    ["x".repeat(MOST.bytes), null],
    ["x".repeat(MOST.bytes + 1), "it holds more than 1 MB, the most the page runs"],
    ["x".repeat(200_000_000), "it holds more than 1 MB, the most the page runs"],
  ];
  for (const [text, said] of cases) {
    const what = `${text.length.toLocaleString("en")} characters`;
    const fragment = fragmentOf(text);
    if (said === null) assert.equal((await unpacked(fragment)).length, text.length, what);
    else
      await assert.rejects(
        unpacked(fragment),
        (error) => error instanceof TooLong && error.message === said,
        what
      );
  }
});

test("a stream is read no further than the most, then cancelled", async () => {
  // An endless stream of line ends, or of bytes with none: past the most,
  // reading stops, having taken at most a chunk more than it.
  const chunk = 4096;
  for (const [byte, most] of [
    [10, { bytes: 1_000_000, lines: 1000 }],
    [120, { bytes: 100_000, lines: 1000 }],
  ]) {
    let pulled = 0;
    let cancelled = false;
    const stream = new ReadableStream({
      pull(controller) {
        pulled += 1;
        controller.enqueue(new Uint8Array(chunk).fill(byte));
      },
      cancel() {
        cancelled = true;
      },
    });
    await assert.rejects(readCapped(stream, most), TooLong);
    const past = byte === 10 ? most.lines : most.bytes;
    assert.ok(cancelled, "the stream should be cancelled");
    assert.ok(
      pulled * chunk <= past + 3 * chunk,
      `${pulled} chunks of ${chunk} bytes pulled, for a most of ${past}`
    );
  }
});

test("the lines of a session are split after each line end", () => {
  const cases = [
    ["e 1\ne 2\n", ["e 1\n", "e 2\n"]],
    ["e 1\ne 2", ["e 1\n", "e 2"]],
    ["\n\nt\n", ["\n", "\n", "t\n"]],
    ["", []],
  ];
  for (const [text, expected] of cases)
    assert.deepEqual(linesOf(encoder.encode(text)), expected, JSON.stringify(text));
});
