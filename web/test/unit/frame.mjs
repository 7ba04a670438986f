// The frame protocol (frame.js) on its own, without a window: which origin
// may hear of the run, and what is told to it, and when.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Frame, listenerOf, standalone } from "../../frame.js";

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

test("the origin of an http or https address named, in a frame, may hear; any other is refused in words", () => {
  const refused = (named) =>
    `The page around this one hears nothing of the run: origin=${named} is not ` +
    "the address of a web page (it should begin with https:// or http://).";
  const cases = [
    // named, in a frame, who hears, and why not
    [COURSE, true, COURSE, null],
    ["http://127.0.0.1:8000", true, "http://127.0.0.1:8000", null],
    [`${COURSE}/`, true, COURSE, null], // as the browser forms it: the trailing slash goes
    [`${COURSE}/week3/lists.html?part=2#top`, true, COURSE, null], // and a page's path
    ["HTTPS://Course.Example:443/", true, COURSE, null], // the scheme's own port, and the case, too
    ["http://course.example:8080/", true, "http://course.example:8080", null],
    [COURSE, false, null, null], // not in a frame
    [null, true, null, null],
    ["", true, null, null],
    ["ftp://course.example", true, null, refused("ftp://course.example")],
    ["javascript:alert(1)", true, null, refused("javascript:alert(1)")],
    ["course.example", true, null, refused("course.example")],
    ["null", true, null, refused("null")],
  ];
  for (const [named, inFrame, origin, why] of cases) {
    assert.deepEqual(
      listenerOf(named, inFrame),
      { origin, refused: why },
      `${JSON.stringify(named)}, in a frame: ${inFrame}`
    );
  }
});

test("the page's address as a page of its own carries neither embed nor origin", () => {
  const cases = [
    [
      "https://host.example/lists/?program=linkedlist&embed&origin=https%3A%2F%2Fcourse.example",
      "https://host.example/lists/?program=linkedlist",
    ],
    [
      "https://host.example/?embed=1&program=jobentry&origin=x#lines=AwA",
      "https://host.example/?program=jobentry#lines=AwA",
    ],
    ["https://host.example/?embed&origin=https://course.example", "https://host.example/"],
    ["https://host.example/?program=linkedlist", "https://host.example/?program=linkedlist"],
  ];
  for (const [href, expected] of cases) assert.equal(standalone(href), expected, href);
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
