// A command's steps printed as a handout: Print the steps lays out the
// command the picture shows as a strip, one picture a step (and the list
// before its first): where the command is stepped by the lines of the
// list's code, a picture a line with its place, its text, the pointers
// drawn and what it did in words; else a picture a write with the line
// that made it. At most MOST_PICTURES pictures, and a sentence says how
// many steps were left out. It then prints it. While it is printed the body
// carries the class "printing-steps", and the style sheet prints the strip alone,
// dark on light, no picture split across a page.

/**
 * @typedef {{ title: string, where: string, code: string, words: string, svg: SVGSVGElement }} Frame
 * @typedef {{ title: string, frames: Frame[], left: string }} Strip
 *   left: what was left out, in words ("" where nothing was)
 */

// Width the pictures are drawn at for paper, in CSS pixels: a page's
// width within its margins.
export const PRINTED_WIDTH = 640;

// The most pictures a handout holds, the one before the first step
// included: a long command is printed from its start.
export const MOST_PICTURES = 200;

// Which of a command's steps are pictured, of its lines where it has any,
// else of its writes: 0, the list before the first step, then each step
// by its number, in order, no more than most in all; and how many steps
// are left out after them.
/**
 * @param {{ lines: number, writes: number }} command
 * @param {number} most
 * @returns {{ steps: number[], left: number }}
 */
export function printed({ lines, writes }, most) {
  const all = lines > 0 ? lines : writes;
  const shown = Math.max(0, Math.min(all, most - 1));
  return { steps: Array.from({ length: shown + 1 }, (_, n) => n), left: all - shown };
}

export class Handout {
  #button;
  #holder;
  #strip;
  #window;

  // button: Print the steps; holder: where the strip goes; strip(width,
  // most) gives the command shown as a strip of at most most pictures
  // (null where there is none).
  /**
   * @param {{ button: HTMLButtonElement, holder: HTMLElement }} parts
   * @param {{ window: Window, strip: (width: number, most: number) => Promise<Strip | null> }} page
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
  async prepare() {
    const strip = await this.#strip(PRINTED_WIDTH, MOST_PICTURES);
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
      if (frame.where) {
        const code = make("p", "code");
        code.append(make("span", "where", frame.code ? `${frame.where}: ` : frame.where));
        if (frame.code) code.append(make("code", "", frame.code));
        item.append(code);
      }
      item.append(make("p", "words", frame.words));
      return item;
    });
    const list = make("ol", "frames");
    list.append(...frames);
    this.#holder.replaceChildren(make("h2", "", strip.title), list);
    if (strip.left) this.#holder.append(make("p", "left-out", strip.left));
    document.body.classList.add("printing-steps");
    return true;
  }

  async print() {
    if (await this.prepare()) this.#window.print();
  }
}
