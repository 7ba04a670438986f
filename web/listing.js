// The source panel beside the picture: the code of the function of the
// program that made the write shown, the line of the write marked, or a
// word on how to see one.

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
    this.#file.textContent = `${site.file}, in ${site.function.name}`;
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
  }
}
