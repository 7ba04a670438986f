// The frame protocol (frame.js) on its own, without a window: which origin
// may hear of the run, and what is told to it, and when.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Frame, listenerOf } from "../../frame.js";

const COURSE = "https://course.example";

// A frame for linkedlist heard by listener, and the messages it posts.
function framed(listener = COURSE) {
  const posted = [];
  const frame = new Frame("linkedlist", listener, (message, origin) => posted.push({ message, origin }));
  return { frame, posted };
}

// A scene as the picture shows it: the parts the frame reads.
const scene = (number, label, ended, values = [5]) => ({
  step: { number, label },
  ended,
  count: values.length,
  values,
  cursor: values.length,
});

test("only an http or https origin, named as an origin, in a frame, may hear", () => {
  const cases = [
    [COURSE, true, COURSE],
    ["http://127.0.0.1:8000", true, "http://127.0.0.1:8000"],
    [COURSE, false, null], // not in a frame
    [null, true, null],
    ["", true, null],
    [`${COURSE}/`, true, null], // a page's address, not its origin
    [`${COURSE}/week3`, true, null],
    ["ftp://course.example", true, null],
    ["javascript:alert(1)", true, null],
    ["course.example", true, null],
  ];
  for (const [named, inFrame, expected] of cases) {
    assert.equal(listenerOf(named, inFrame), expected, `${JSON.stringify(named)}, in a frame: ${inFrame}`);
  }
});

test("the status goes to the listener, with the exit status once the run has ended", () => {
  const { frame, posted } = framed();
  frame.status("running");
  frame.status("waiting");
  frame.status("ended", 130);
  assert.deepEqual(posted, [
    {
      message: { source: "linkedlists", program: "linkedlist", type: "status", status: "running" },
      origin: COURSE,
    },
    {
      message: { source: "linkedlists", program: "linkedlist", type: "status", status: "waiting" },
      origin: COURSE,
    },
    {
      message: {
        source: "linkedlists",
        program: "linkedlist",
        type: "status",
        status: "ended",
        exitStatus: 130,
      },
      origin: COURSE,
    },
  ]);
});

test("without a listener nothing is posted", () => {
  const { frame, posted } = framed(null);
  frame.status("running");
  frame.shown(scene(2, "e 5", true));
  frame.heard({ origin: COURSE, parent: true, data: { source: "linkedlists", type: "ask" } }, () => ({
    over: false,
    waiting: true,
    exitStatus: null,
    scene: null,
  }));
  assert.deepEqual(posted, []);
});

test("each step is told once, and again once it is over, and afresh in a new run", () => {
  const { frame, posted } = framed();
  frame.shown(null); // nothing drawn yet
  frame.shown(scene(1, "the program starts", true, []));
  frame.shown(scene(1, "the program starts", true, [])); // the picture coming: the same step
  frame.shown(scene(2, "e …", false, [])); // a command waiting for its second line
  frame.shown(scene(2, "e …", false, []));
  frame.shown(scene(2, "e 6", true, [6]));
  frame.restart();
  frame.shown(scene(2, "e 6", true, [6]));
  assert.deepEqual(
    posted.map(({ message }) => [
      message.type,
      message.command,
      message.count,
      message.values,
      message.cursor,
    ]),
    [
      ["step", "the program starts", 0, [], 0],
      ["step", "e …", 0, [], 0],
      ["step", "e 6", 1, [6], 1],
      ["step", "e 6", 1, [6], 1],
    ]
  );
});

test("an ask is answered only from the listener, by the page around this one, once there is a run", () => {
  const ask = { source: "linkedlists", type: "ask" };
  const running = () => ({
    over: false,
    waiting: false,
    exitStatus: null,
    scene: scene(3, "e 7", true, [5, 7]),
  });
  const cases = [
    ["the listener asks", { origin: COURSE, parent: true, data: ask }, running, 1],
    ["another origin asks", { origin: "https://elsewhere.example", parent: true, data: ask }, running, 0],
    ["a window that is not the parent asks", { origin: COURSE, parent: false, data: ask }, running, 0],
    [
      "a message of another kind",
      { origin: COURSE, parent: true, data: { source: "linkedlists", type: "step" } },
      running,
      0,
    ],
    [
      "a message of another source",
      { origin: COURSE, parent: true, data: { source: "other", type: "ask" } },
      running,
      0,
    ],
    ["a message with no data", { origin: COURSE, parent: true, data: null }, running, 0],
    ["no run yet", { origin: COURSE, parent: true, data: ask }, () => null, 0],
  ];
  for (const [what, event, run, answers] of cases) {
    const { frame, posted } = framed();
    frame.heard(event, run);
    assert.equal(posted.length, answers, what);
  }
});

test("the answer says how the run stands", () => {
  const cases = [
    [
      { over: false, waiting: false, exitStatus: null, scene: null },
      { status: "running", exitStatus: null, command: null, count: 0, values: [], cursor: null },
    ],
    [
      { over: false, waiting: true, exitStatus: null, scene: scene(3, "e 7", true, [5, 7]) },
      { status: "waiting", exitStatus: null, command: "e 7", count: 2, values: [5, 7], cursor: 2 },
    ],
    [
      { over: true, waiting: false, exitStatus: 1, scene: scene(4, "q", true, [5, 7]) },
      { status: "ended", exitStatus: 1, command: "q", count: 2, values: [5, 7], cursor: 2 },
    ],
  ];
  for (const [stands, expected] of cases) {
    const { frame, posted } = framed();
    frame.heard({ origin: COURSE, parent: true, data: { source: "linkedlists", type: "ask" } }, () => stands);
    assert.deepEqual(posted, [
      {
        message: { source: "linkedlists", program: "linkedlist", type: "state", ...expected },
        origin: COURSE,
      },
    ]);
  }
});
