// The page in the frame of a course page: the page around this one, at
// the origin its address names (?origin=, an http or https address, of
// which the origin is taken as the browser forms it), hears how the run
// goes: its status (running, waiting, ended with its exit status),
// each step once as the picture shows it (the command, the count of
// nodes, their values and the cursor), and, when it asks, how the run
// stands. No other origin hears anything, and only that page may ask.
//
// Frame decides what is told, and to whom, and knows nothing of the
// window: it hands each message to post(message, origin). connectFrame()
// is the part that does: it posts to window.parent and hears its asking.

// Who may hear of the run, where this page is in a frame: the origin of
// the address named, as the browser forms origins (its scheme, host and
// port; a path, a query or a trailing slash is let go), where it is an
// http or https address; else no one. refused: why an address named was
// not taken, in words, or null.
export function listenerOf(named, framed) {
  if (!framed || !named) return { origin: null, refused: null };
  /** @type {URL | null} */
  let address = null;
  try {
    address = new URL(named);
  } catch {
    // not an address
  }
  if (address && /^https?:$/.test(address.protocol)) return { origin: address.origin, refused: null };
  return {
    origin: null,
    refused:
      `The page around this one hears nothing of the run: origin=${named} is not ` +
      "the address of a web page (it should begin with https:// or http://).",
  };
}

// The page's address as a page of its own: without what only a course
// page's frame asks for (embed and origin), for a link to the full page
// and a link shared.
export function standalone(href) {
  const address = new URL(href);
  address.searchParams.delete("embed");
  address.searchParams.delete("origin");
  return address.href;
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
// is answered from run() (Frame.heard), and say(words) told why an origin
// named is not taken; in a compact frame (?embed), the program named in
// the hint and a link to the full page.
export function connectFrame(window, { program, origin, embedded }, parts, run, say) {
  const framed = window.parent !== window;
  const { origin: listener, refused } = listenerOf(origin, framed);
  if (refused) say(refused);
  const frame = new Frame(program, listener, (message, to) => window.parent.postMessage(message, to));
  window.addEventListener("message", (event) =>
    frame.heard({ origin: event.origin, parent: event.source === window.parent, data: event.data }, run)
  );
  if (embedded) {
    parts.name.textContent = program;
    parts.full.href = standalone(window.location.href);
  }
  return frame;
}
