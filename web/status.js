// What the page says: of the program, its name marked in the menu of
// programs, the status line above the terminal (that it runs, how it
// ended, or why it could not start; that there is no program of the name
// asked for, index.html's inline script says), Start again once it is
// over, and Retry where the page failed; and of what the page has just
// done, the note below the bar (Note).

const STATUS = {
  1: "ended with exit status 1: quit, or the end of input",
  2: "ended with exit status 2: out of memory",
  3: "ended with exit status 3: its input or output failed",
  130: "was ended by Ctrl-C",
};

export class Status {
  #parts;
  #program;
  #embedded;
  #document;
  #loaded;

  // parts: the menu's links (programs), the status line, and the buttons
  // again and retry; loaded(): the page is up, its bar of bytes loaded
  // (index.html's) can go; reload(): loads the page again.
  constructor(parts, { program, embedded, document, loaded, reload }) {
    this.#parts = parts;
    this.#loaded = loaded;
    this.#program = program;
    this.#embedded = embedded;
    this.#document = document;
    for (const link of parts.programs) {
      if (link.dataset.program === program) link.setAttribute("aria-current", "page");
    }
    parts.retry.addEventListener("click", reload);
  }

  // A run starts, or starts again.
  starting() {
    this.#document.title = `${this.#program} in the browser`;
    this.#parts.again.hidden = true;
  }

  // The program runs: its first output is on the screen, the terminal's
  // or its stand-in's.
  running() {
    this.#parts.status.textContent = `${this.#program} is running.`;
  }

  // The page is up, its terminal here: the bar of bytes loaded goes.
  up() {
    this.#loaded();
  }

  // The program has ended with this exit status: Start again is offered,
  // and takes the focus, unless the page is in a frame that does not have it.
  ended(status) {
    const { status: line, again } = this.#parts;
    line.textContent = `${this.#program} ${STATUS[status] ?? `ended with exit status ${status}`}.`;
    again.hidden = false;
    if (!this.#embedded || this.#document.hasFocus()) again.focus();
  }

  failed(error) {
    this.#parts.status.textContent = `${this.#program} could not be started: ${error.message}`;
    this.#loaded();
    this.#parts.again.hidden = false;
  }
}

// The note below the bar: a sentence on what the page has just done or
// could not do, and, where something can be done about it, a button that
// does it.
export class Note {
  #element;

  constructor(element) {
    this.#element = element;
  }

  say(words) {
    this.#element.textContent = words;
  }

  // Says something, and offers a button that does what its label names.
  offer(words, label, action) {
    this.say(words);
    const button = Object.assign(document.createElement("button"), { type: "button", textContent: label });
    button.addEventListener("click", action);
    this.#element.append(" ", button);
  }
}
