// The source panel beside the picture: the code of the function of the
// program that made the write shown, the line of the write marked and
// scrolled into the panel's view with lines around it, the calls that led
// there above it (outermost first: "copy, line 71 → add, line 18"), or a
// word on how to see one.

// Lines kept in view above and below the line marked, where there are.
const AROUND = 3;

// Where the picture and the panel stand beside the terminal (style.css).
const BESIDE = "(min-width: 700px)";

export class Listing {
  #file;
  #code;

  // file: the panel's heading; code: where the lines go.
  constructor({ file, code }) {
    this.#file = file;
    this.#code = code;
  }

  // Shows the function that made the scene's write, its lines from
  // sources (source.js); with no scene, or no line for its write, none.
  show(scene, sources) {
    const site = scene?.site;
    if (!site) {
      this.#file.textContent = scene?.write
        ? ""
        : "Step through a command's writes to see the line of the program that made each.";
      this.#code.replaceChildren();
      return;
    }
    const { start } = site.function;
    const calls = (site.calls ?? [{ name: site.function.name, line: site.line }])
      .map(({ name, line }) => `${name}, line ${line}`)
      .join(" → ");
    this.#file.textContent = `${site.file}: ${calls}`;
    this.#code.replaceChildren(
      ...sources.lines(site.file, site.function).map((text, i) => {
        const line = Object.assign(document.createElement("span"), { className: "line" });
        const here = start + i === site.line;
        line.append(
          Object.assign(document.createElement("span"), {
            className: "number",
            textContent: `${here ? "▶" : " "}${String(start + i).padStart(4)}  `,
          }),
          document.createTextNode(text)
        );
        if (here) {
          line.classList.add("current");
          line.setAttribute("aria-current", "true");
        }
        line.append("\n");
        return line;
      })
    );
    this.#reveal();
  }

  // Scrolls the panel so that the line marked stands in it with AROUND
  // lines above and below, where the panel has room for them (a line
  // already so is left where it is); and where the panel is beside the
  // terminal, below the picture, the panel into view as little as that
  // takes. In the strip of a narrow screen the picture keeps its place.
  #reveal() {
    const code = this.#code;
    const line = /** @type {HTMLElement | null} */ (code.querySelector(".current"));
    if (!line) return;
    if (code.scrollHeight > code.clientHeight) {
      // Measured as laid out, in fractions of a pixel: a line's height is
      // seldom a whole number of them.
      const { top: lineTop, height } = line.getBoundingClientRect();
      const top = lineTop - code.getBoundingClientRect().top - code.clientTop + code.scrollTop;
      const margin = Math.max(0, Math.min(AROUND * height, (code.clientHeight - height) / 2));
      if (top - margin < code.scrollTop) code.scrollTop = Math.floor(top - margin);
      else if (top + height + margin > code.scrollTop + code.clientHeight)
        code.scrollTop = Math.ceil(top + height + margin - code.clientHeight);
    }
    if (matchMedia(BESIDE).matches) code.scrollIntoView({ block: "nearest", inline: "nearest" });
  }
}
