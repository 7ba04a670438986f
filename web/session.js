// A run's session as the run itself records it, whole: the program's output
// and the lines typed, in order, as the terminal showed them (for Copy and
// Save session, and print), and the bytes typed alone (Save input, Share):
// a file of them, given to the program as its input, runs the same way.
// And the lines of a session given back to the page: a shared link's
// fragment, or a file, each read only as far as the most a session may
// hold (MOST): a link that would unpack to more, or a file that holds
// more, is not read on.

import { count } from "./words.js";

// What a session given back to the page may hold at the most.
export const MOST = Object.freeze({ bytes: 1_000_000, lines: 100_000 });

// A session given back that holds more than MOST: what it passed, in the
// message ("it holds more than 1 MB, the most the page runs").
export class TooLong extends Error {}

// A link whose fragment does not unpack.
export class Damaged extends Error {
  constructor() {
    super("its session could not be unpacked");
  }
}

export class Session {
  #parts = []; // the text, in parts
  #typed = []; // the bytes typed, in parts
  #decoder = new TextDecoder();

  output(bytes) {
    this.#parts.push(this.#decoder.decode(bytes, { stream: true }));
  }

  // A line handed to the program (its bytes, the line end if any included).
  typed(bytes) {
    this.#typed.push(bytes);
    this.#parts.push(new TextDecoder().decode(bytes));
  }

  interrupted() {
    this.#parts.push("^C\n");
  }

  get text() {
    const text = this.#parts.join("");
    this.#parts = [text];
    return text;
  }

  get input() {
    const size = this.#typed.reduce((sum, part) => sum + part.length, 0);
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of this.#typed) {
      bytes.set(part, at);
      at += part.length;
    }
    this.#typed = [bytes];
    return bytes;
  }
}

// The bytes of lines typed, compressed for a link's fragment: deflate, then
// base64url.
export async function packed(bytes) {
  const compressed = new Uint8Array(
    await new Response(
      new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"))
    ).arrayBuffer()
  );
  let text = "";
  for (const byte of compressed) text += String.fromCharCode(byte);
  return btoa(text).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
}

// The bytes packed in a fragment, unpacked as far as the most: TooLong
// past it, Damaged where they are not base64url or do not unpack.
export async function unpacked(fragment, most = MOST) {
  let compressed;
  try {
    if (!/^[A-Za-z0-9_-]*$/.test(fragment)) throw new Damaged();
    const text = atob(fragment.replaceAll("-", "+").replaceAll("_", "/"));
    compressed = Uint8Array.from(text, (character) => character.charCodeAt(0));
  } catch {
    throw new Damaged();
  }
  try {
    return await readCapped(
      new Blob([compressed]).stream().pipeThrough(new DecompressionStream("deflate-raw")),
      most
    );
  } catch (error) {
    throw error instanceof TooLong ? error : new Damaged();
  }
}

// The bytes of a stream, read as far as the most a session may hold: past
// it, the stream is cancelled, and the read fails with TooLong. A line is
// what ends with a line end, and the last, if the bytes do not end with one.
export async function readCapped(stream, most = MOST) {
  const reader = stream.getReader();
  const parts = [];
  let size = 0;
  let ends = 0; // line ends
  let last = 10; // the last byte read
  try {
    for (let chunk = await reader.read(); !chunk.done; chunk = await reader.read()) {
      const bytes = chunk.value;
      size += bytes.length;
      if (size > most.bytes)
        throw new TooLong(`it holds more than ${count(most.bytes / 1_000_000)} MB, the most the page runs`);
      for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) ends += 1;
      if (ends > most.lines)
        throw new TooLong(`it holds more than ${count(most.lines)} lines, the most the page runs`);
      if (bytes.length > 0) last = bytes[bytes.length - 1];
      parts.push(bytes);
    }
  } catch (error) {
    reader.cancel().catch(() => {});
    throw error;
  }
  if (ends + (last === 10 ? 0 : 1) > most.lines)
    throw new TooLong(`it holds more than ${count(most.lines)} lines, the most the page runs`);
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// The lines of typed bytes, as they were handed over, each with its line
// end; the last without one if the input did not end with one.
export function linesOf(bytes) {
  const text = new TextDecoder().decode(bytes);
  const lines = text.split(/(?<=\n)/);
  return lines.filter((line) => line !== "");
}
