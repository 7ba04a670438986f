// A run's session as the run itself records it, whole: the program's output
// and the lines typed, in order, as the terminal showed them (for Copy and
// Save session, and print), and the bytes typed alone (Save input, Share):
// a file of them, given to the program as its input, runs the same way.
// And the lines of a session given back to the page: a shared link's
// fragment, or a file.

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

// The bytes packed in a fragment; an error if they do not unpack.
export async function unpacked(fragment) {
  if (!/^[A-Za-z0-9_-]*$/.test(fragment)) throw new Error("it is not base64url");
  const text = atob(fragment.replaceAll("-", "+").replaceAll("_", "/"));
  const compressed = Uint8Array.from(text, (character) => character.charCodeAt(0));
  return new Uint8Array(
    await new Response(
      new Blob([compressed]).stream().pipeThrough(new DecompressionStream("deflate-raw"))
    ).arrayBuffer()
  );
}

// The lines of typed bytes, as they were handed over, each with its line
// end; the last without one if the input did not end with one.
export function linesOf(bytes) {
  const text = new TextDecoder().decode(bytes);
  const lines = text.split(/(?<=\n)/);
  return lines.filter((line) => line !== "");
}
