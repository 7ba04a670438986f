// The session's controls: Copy session, Save session, Save input and
// Share (a link to the page of its own, out of any frame), Open (a file of
// lines typed, or one dropped on the page), the session written out for
// print, and a question before leaving a run that has been typed at. And how the page copies text and saves a file, which
// the terminal and the picture use too (keeping()).

import { standalone } from "./frame.js";
import { TooLong, linesOf, packed, readCapped } from "./session.js";

const LONGEST_LINK = 8000; // characters of a shared link at most

// How the page puts text on the clipboard and saves a file, saying on the
// note what it did: copy(text, done) says done once copied; download(blob,
// name, text) saves a file, and in a frame, which a course page may keep
// from saving, says so and offers to copy the text instead.
export function keeping(note, { document, navigator, framed }) {
  async function copy(text, done) {
    // A frame the course page has not allowed the clipboard (its allow
    // attribute) copies the older way, which Chrome still lets it.
    const allowed = document.featurePolicy?.allowsFeature("clipboard-write") ?? true;
    try {
      if (!allowed) throw new Error("the clipboard is not allowed");
      await navigator.clipboard.writeText(text);
    } catch {
      const focused = document.activeElement;
      const area = Object.assign(document.createElement("textarea"), { value: text });
      document.body.append(area);
      area.select();
      const copied = document.execCommand("copy");
      area.remove();
      focused?.focus();
      if (!copied) {
        note.say("The browser did not let the page copy.");
        return;
      }
    }
    note.say(done);
  }

  function download(blob, name, text = null) {
    const url = URL.createObjectURL(blob);
    const link = Object.assign(document.createElement("a"), { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
    if (!framed) return;
    const words = `Saving ${name}: if nothing was saved, the page around this one does not let it save files.`;
    if (text === null) note.say(words);
    else note.offer(words, `Copy ${name} instead`, () => copy(text, `Copied ${name}.`));
  }

  return { copy, download };
}

export class SessionControls {
  #buttons;

  // parts: the buttons copy, saveSession, saveInput and share, the file
  // input open, the shared link's holder (shared) and field (link), and
  // printed, where the session goes for print. program: its name, in the
  // files' names; note, copy and download as keeping() makes them; run():
  // the run now (runner.js), with its session, its line editor and whether
  // leaving should ask first (unsaved); open(lines, from): runs lines in a
  // run of their own.
  constructor(parts, { window, program, note, copy, download, run, open }) {
    this.#buttons = [parts.copy, parts.saveSession, parts.saveInput, parts.share];
    const name = `${program}-session`;
    parts.copy.addEventListener("click", () =>
      copy(run().session.text + run().editor.typing, "Copied the session.")
    );
    parts.saveSession.addEventListener("click", () => {
      const text = run().session.text;
      download(new Blob([text], { type: "text/plain" }), `${name}.txt`, text);
    });
    const saveInput = () => {
      const bytes = run().session.input;
      download(new Blob([bytes], { type: "text/plain" }), `${name}.in`, new TextDecoder().decode(bytes));
    };
    parts.saveInput.addEventListener("click", saveInput);
    parts.share.addEventListener("click", async () => {
      const link = new URL(standalone(window.location.href));
      link.hash = `lines=${await packed(run().session.input)}`;
      if (link.href.length > LONGEST_LINK) {
        parts.shared.hidden = true;
        note.offer(
          `A link to this session would be ${link.href.length.toLocaleString("en")} characters long, more than ` +
            `${LONGEST_LINK.toLocaleString("en")}: save its input instead, and open the file.`,
          "Save input",
          saveInput
        );
        return;
      }
      parts.shared.hidden = false;
      parts.link.value = link.href;
      await copy(link.href, "Copied a link to this session: opening it runs the program on the lines typed.");
    });

    // A file of lines typed, opened or dropped on the page: run one at a
    // time in a run of its own, where it holds no more than a session may.
    const opened = async (file) => {
      let bytes;
      try {
        bytes = await readCapped(file.stream());
      } catch (error) {
        note.say(
          error instanceof TooLong
            ? `The file ${file.name} is too long to run: ${error.message}.`
            : `The file ${file.name} could not be read: ${error.message}.`
        );
        return;
      }
      open(linesOf(bytes), `The file ${file.name}`);
    };
    parts.open.addEventListener("change", (event) => {
      const [file] = event.target.files;
      if (file) opened(file);
      event.target.value = "";
    });
    const { document } = window;
    document.addEventListener("dragover", (event) => {
      if (event.dataTransfer?.types.includes("Files")) event.preventDefault();
    });
    document.addEventListener("drop", (event) => {
      const [file] = event.dataTransfer?.files ?? [];
      if (!file) return;
      event.preventDefault();
      opened(file);
    });

    // Leaving the page while a program runs and has been typed at asks first.
    window.addEventListener("beforeunload", (event) => {
      if (run()?.unsaved) event.preventDefault();
    });

    // For print: the whole session as text.
    const forPrint = () => {
      parts.printed.textContent = run().session.text;
    };
    window.addEventListener("beforeprint", forPrint);
    window.matchMedia("print").addEventListener("change", (event) => {
      if (event.matches) forPrint();
    });
  }

  // Whether the program runs: until it does, there is no session to keep.
  enable(running) {
    for (const button of this.#buttons) button.disabled = !running;
  }
}
