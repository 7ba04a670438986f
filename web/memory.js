// The boundary between the page and a program, on the page's side; the
// program's side is web/watch/Watched.cpp, and each layout here is its.
//
// The trace: the module calls traceWrite(kind, node, value, site) for every
// write a command makes to a node, and traceCommand(taken, after) each time
// the program reads a command. The snapshot: snapshot(), exported, fills a
// buffer of the module's with the working list as it stands.

// What a write did, as the module numbers it.
export const WRITE = Object.freeze({ made: 0, number: 1, character: 2, link: 3, released: 4 });

// A snapshot: a header of 32-bit words, then its records, each of these
// words. Every address is a node's place in the module's memory, 0 for none.
const HEADER = Object.freeze({ count: 0, cursor: 1, taken: 2, head: 3, second: 4, characters: 5, size: 6 });
const RECORD = Object.freeze({ position: 0, address: 1, number: 2, character: 3, next: 4, size: 5 });

// Whether the module tells the page its writes: a build without the trace
// has the snapshot alone.
export function traced(module) {
  return typeof module._snapshot === "function" && module.traced !== false;
}

// The working list as the module's memory holds it: its count, the
// cursor's position (0 for none), the head's address and the second
// list's, whether nodes hold characters, and the nodes taken, each with
// its position, address, number, character and next node's address.
export function readSnapshot(module) {
  const at = module._snapshot() >> 2;
  const words = module.HEAPU32;  // read after the call: memory may have grown
  const word = (index) => words[at + index];
  const signed = (index) => word(index) | 0;
  const nodes = [];
  for (let i = 0; i < signed(HEADER.taken); i += 1) {
    const record = HEADER.size + i * RECORD.size;
    nodes.push({
      position: signed(record + RECORD.position), address: word(record + RECORD.address),
      number: signed(record + RECORD.number), character: word(record + RECORD.character) & 0xff,
      next: word(record + RECORD.next),
    });
  }
  return {
    count: signed(HEADER.count), cursor: signed(HEADER.cursor), head: word(HEADER.head), second: word(HEADER.second),
    characters: word(HEADER.characters) === 1, nodes,
  };
}
