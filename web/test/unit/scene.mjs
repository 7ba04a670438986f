// What the picture draws of a chain (scene.js): the positions picked of a
// long one, a snapshot's nodes drawn as it is, and a character in words.
import assert from "node:assert/strict";
import { test } from "node:test";
import { History } from "../../history.js";
import { WRITE } from "../../memory.js";
import { SHOWN, pick, sceneOf, snapshotScene } from "../../scene.js";
import { characterText } from "../../words.js";

const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

test("the positions drawn: all of a short chain; of a long one the ends, the cursor and the nodes changed, each with its neighbours", () => {
  assert.deepEqual(
    [SHOWN.whole, SHOWN.first, SHOWN.last, SHOWN.changed],
    [24, 12, 5, 8],
    "the cases below are for these"
  );
  const ends = (n) => [...range(1, 12), ...range(n - 4, n)];
  const cases = [
    ["no nodes", 0, null, [], []],
    ["one node", 1, 1, [], [1]],
    ["as long as is drawn whole", 24, 3, [20], range(1, 24)],
    ["one longer", 25, null, [], [...range(1, 12), ...range(21, 25)]],
    ["a long chain, no cursor", 100, null, [], ends(100)],
    ["a long chain, the cursor on none", 100, 0, [], ends(100)],
    ["the cursor in the middle", 100, 50, [], [...range(1, 12), 49, 50, 51, ...range(96, 100)]],
    ["the cursor next to the first nodes", 100, 13, [], [...range(1, 14), ...range(96, 100)]],
    ["the cursor on the last node", 100, 100, [], ends(100)],
    ["the cursor just before the last nodes", 100, 94, [], [...range(1, 12), ...range(93, 100)]],
    [
      "nodes changed, with the cursor",
      1000,
      500,
      [300, 301, 700],
      [...range(1, 12), 299, 300, 301, 302, 499, 500, 501, 699, 700, 701, ...range(996, 1000)],
    ],
    [
      "at most eight of the nodes changed",
      1000,
      null,
      range(1, 10).map((i) => i * 50),
      [...range(1, 12), ...range(1, 8).flatMap((i) => [i * 50 - 1, i * 50, i * 50 + 1]), ...range(996, 1000)],
    ],
  ];
  for (const [what, n, cursor, wanted, expected] of cases)
    assert.deepEqual(pick(n, cursor, wanted), expected, what);
});

test("a snapshot drawn as it is: all of a short list; of a long one the ends and the cursor's neighbours", () => {
  const taken = (count, cursor, positions) => ({
    count,
    cursor,
    nodes: positions.map((position) => ({
      position,
      address: 0x1000 + position * 8,
      number: position * 10,
      character: 0,
      next: 0,
    })),
  });
  const cases = [
    [taken(0, 0, []), [], "The list is empty: its head node links to none."],
    [taken(3, 1, [1, 2, 3]), [1, 2, 3], "The list holds 3 nodes after its head node: 10, 20, 30."],
    [
      taken(40, 30, range(1, 40)),
      [...range(1, 12), 29, 30, 31, ...range(36, 40)],
      "The list holds 40 nodes after its head node: 10, 20, 30, ….",
    ],
    [
      taken(2000, 0, range(1, 20)),
      range(1, 12),
      "The list holds 2,000 nodes after its head node: 10, 20, 30, ….",
    ],
  ];
  for (const [snapshot, positions, words] of cases) {
    const scene = snapshotScene(snapshot, "linkedlist");
    assert.deepEqual(
      scene.nodes.map(({ position }) => position),
      positions,
      words
    );
    assert.equal(scene.words, words);
    assert.equal(scene.count, snapshot.count);
  }
});

test("a character in words, as C++ writes it", () => {
  const cases = [
    [0, "'\\0'"],
    [0x41, "'A'"],
    [0x20, "' '"],
    [0x7e, "'~'"],
    [0x0a, "'\\x0a'"],
    [0x7f, "'\\x7f'"],
    [0xe9, "'\\xe9'"],
    [0xff, "'\\xff'"],
  ];
  for (const [code, words] of cases) assert.equal(characterText(code), words, String(code));
});

test("a long run apart from the list: its first nodes, and the node a write holds with its neighbours", () => {
  // A command makes a run of 30 nodes apart from the list (as a copy does),
  // linked in order, then writes the number of one of them.
  const H = 0x4000;
  const node = (i) => 0x4010 + 16 * i;
  const writes = 59; // before the number written
  const cases = [
    ["the write's node among the first", 3, [...range(0, SHOWN.apart - 1)], SHOWN.apart, 30 - SHOWN.apart],
    ["the write's node past them", 24, [...range(0, SHOWN.apart - 1), 23, 24, 25], SHOWN.apart + 3, 4],
    ["the write's node the last", 29, [...range(0, SHOWN.apart - 1), 28, 29], SHOWN.apart + 2, 0],
  ];
  for (const [what, written, drawn, length, more] of cases) {
    const history = new History(() => "c");
    history.write(WRITE.made, H, 0, 0);
    history.command(0, 0, H, 0);
    for (let i = 0; i < 30; i += 1) history.write(WRITE.made, node(i), 0, 1);
    for (let i = 0; i < 29; i += 1) history.write(WRITE.link, node(i), node(i + 1), 1);
    history.write(WRITE.number, node(written), 7, 1);
    history.command(2, 0, H, 0);
    const context = {
      history,
      steps: history.steps,
      sources: null,
      program: "linkedlist",
      characters: false,
    };
    const scene = sceneOf(context, 1, writes + 1);
    assert.equal(scene.apart.length, 1, what);
    const [run] = scene.apart;
    assert.deepEqual(
      run.nodes.map(({ address }) => (address - 0x4010) / 16),
      drawn,
      what
    );
    assert.equal(run.nodes.length, length, what);
    assert.equal(run.more, more, what);
    const skipped = run.nodes.map((drawnNode) => drawnNode.skipped);
    assert.equal(
      skipped.reduce((sum, n) => sum + n, 0) + run.nodes.length + run.more,
      30,
      `${what}: the nodes drawn, skipped and left after make the run`
    );
    assert.equal(run.nodes.find(({ address }) => address === node(written))?.mark, "changed", what);
  }
});
