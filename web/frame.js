// The page in the frame of a course page: the page around this one, at
// the origin its address names (?origin=, http or https), hears how the
// run goes: its status (running, waiting, ended with its exit status),
// each step once as the picture shows it (the command, the count of
// nodes, their values and the cursor), and, when it asks, how the run
// stands. No other origin hears anything, and only that page may ask.
//
// Frame decides what is told, and to whom, and knows nothing of the
// window: it hands each message to post(message, origin). connectFrame()
// is the part that does: it posts to window.parent and hears its asking.

// The origin that may hear of the run: the one named, if this page is in
// a frame and it is an http or https origin written as one; else null.
export function listenerOf(named, framed) {
  if (!framed || !named) return null;
  try {
    const { origin, protocol } = new URL(named);
    return origin === named && /^https?:$/.test(protocol) ? origin : null;
  } catch {
    return null;
  }
}

export class Frame {
  #program;
  #listener;
  #post;
  /** @type {string | null} */
  #told = null; // the step heard of last: its number, and whether it was over

  // program: the program's name, in every message; listener: the origin
  // that hears (listenerOf), or null for none.
  constructor(program, listener, post) {
    this.#program = program;
    this.#listener = listener;
    this.#post = post;
  }

  // A new run: its steps are told afresh.
  restart() {
    this.#told = null;
  }

  // The program runs, waits or has ended (with its exit status).
  status(status, exitStatus) {
    this.#tell(status === "ended" ? { type: "status", status, exitStatus } : { type: "status", status });
  }

  // The picture shows a scene (scene.js): told where it shows a step not
  // told before, or the same step now over. A wait that shows the step
  // already told (a command's second line, the picture coming) tells
  // nothing new.
  shown(scene) {
    if (!scene) return;
    const shown = `${scene.step.number} ${scene.ended}`;
    if (shown === this.#told) return;
    this.#told = shown;
    this.#tell({
      type: "step",
      command: scene.step.label,
      count: scene.count,
      values: scene.values,
      cursor: scene.cursor,
    });
  }

  // A message from origin, from the page around this one or not (parent):
  // an ask from the listener is answered with how the run stands, as run()
  // gives it: whether it is over, whether it waits, its exit status (null
  // while it runs), and the scene the picture shows (or none); or null
  // before there is a run, when nothing is answered.
  heard({ origin, parent, data }, run) {
    if (this.#listener === null || origin !== this.#listener || !parent) return;
    if (data?.source !== "linkedlists" || data.type !== "ask") return;
    const stands = run();
    if (stands === null) return;
    const { over, waiting, exitStatus, scene } = stands;
    this.#tell({
      type: "state",
      status: over ? "ended" : waiting ? "waiting" : "running",
      exitStatus,
      command: scene?.step?.label ?? null,
      count: scene?.count ?? 0,
      values: scene?.values ?? [],
      cursor: scene?.cursor ?? null,
    });
  }

  #tell(message) {
    if (this.#listener)
      this.#post({ source: "linkedlists", program: this.#program, ...message }, this.#listener);
  }
}

// The frame of this window, as boot names it (index.html's inline
// script): its messages posted to the page around this one, whose asking
// is answered from run() (Frame.heard); in a compact frame (?embed), the
// program named in the hint and a link to the full page.
export function connectFrame(window, { program, origin, embedded }, parts, run) {
  const framed = window.parent !== window;
  const frame = new Frame(program, listenerOf(origin, framed), (message, listener) =>
    window.parent.postMessage(message, listener)
  );
  window.addEventListener("message", (event) =>
    frame.heard({ origin: event.origin, parent: event.source === window.parent, data: event.data }, run)
  );
  if (embedded) {
    parts.name.textContent = program;
    const full = new URL(window.location.href);
    full.searchParams.delete("embed");
    full.searchParams.delete("origin");
    parts.full.href = full.href;
  }
  return frame;
}
