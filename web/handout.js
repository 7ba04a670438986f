// A command's writes printed as a handout: Print the steps lays out the
// command the picture shows as a strip, one picture a write (and the list
// before its first), each with the line of the program that made it and
// what it did in words, and prints it. While it is printed the body
// carries the class "printing-steps", and the style sheet prints the strip alone,
// dark on light, no picture split across a page.

/**
 * @typedef {{ title: string, where: string, code: string, words: string, svg: SVGSVGElement }} Frame
 * @typedef {{ title: string, frames: Frame[] }} Strip
 */

// Width the pictures are drawn at for paper, in CSS pixels: a page's
// width within its margins.
export const PRINTED_WIDTH = 640;

export class Handout {
  #button;
  #holder;
  #strip;
  #window;

  // button: Print the steps; holder: where the strip goes; strip(width)
  // gives the command shown as a strip (null where there is none).
  /**
   * @param {{ button: HTMLButtonElement, holder: HTMLElement }} parts
   * @param {{ window: Window, strip: (width: number) => Strip | null }} page
   */
  constructor({ button, holder }, { window, strip }) {
    this.#button = button;
    this.#holder = holder;
    this.#strip = strip;
    this.#window = window;
    button.addEventListener("click", () => this.print());
    window.addEventListener("afterprint", () => holder.ownerDocument.body.classList.remove("printing-steps"));
  }

  // Print the steps works while there is a run whose steps to print.
  enable(running) {
    this.#button.disabled = !running;
  }

  // Lays out the strip of the command shown; false where there is none.
  prepare() {
    const strip = this.#strip(PRINTED_WIDTH);
    if (strip === null) return false;
    const document = this.#holder.ownerDocument;
    const make = (name, className, text) =>
      Object.assign(
        document.createElement(name),
        className ? { className } : {},
        text ? { textContent: text } : {}
      );
    const frames = strip.frames.map((frame) => {
      const item = make("li", "frame");
      item.append(make("h3", "", frame.title), frame.svg);
      if (frame.code) {
        const code = make("p", "code");
        code.append(make("span", "where", `${frame.where}: `), make("code", "", frame.code));
        item.append(code);
      }
      item.append(make("p", "words", frame.words));
      return item;
    });
    const list = make("ol", "frames");
    list.append(...frames);
    this.#holder.replaceChildren(make("h2", "", strip.title), list);
    document.body.classList.add("printing-steps");
    return true;
  }

  print() {
    if (this.prepare()) this.#window.print();
  }
}
