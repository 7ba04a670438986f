// Guess first: with the switch on, after a command that changed the list
// the picture waits, showing the list as it was, and asks what the list will
// hold (and, in linkedlist, where the cursor will be); Show draws the real
// result and says what the guess got right and what it got wrong. The
// program is never held back: the guess is about the state it has already
// reached.

const MOST_TOLD = 5; // differences told, at the most

export class Guess {
  #picture;
  #parts;
  #cursor;
  /** @type {import("./types.js").Scene | null} */
  #asked = null; // the scene the guess is about

  // parts: the switch (toggle), the form with its question, values and
  // cursor fields; cursor: whether the cursor is asked for.
  constructor(picture, parts, { cursor }) {
    this.#picture = picture;
    this.#parts = parts;
    this.#cursor = cursor;
    parts.cursorField.hidden = !cursor;
    parts.form.addEventListener("submit", (event) => {
      event.preventDefault();
      this.#show();
    });
    parts.toggle.addEventListener("change", () => {
      if (!parts.toggle.checked && this.#asked) this.#reveal(null);
    });
  }

  // A new step is drawn: if it changed the list and guesses are asked for,
  // the picture waits for one.
  stepped(scene) {
    if (!this.#parts.toggle.checked || !scene?.ended || !scene.changedList) {
      if (this.#asked && scene?.ended) this.#asked = scene;
      return;
    }
    this.#asked = scene;
    this.#picture.hold(`What will the list hold after ${scene.step.label}?`);
    this.#parts.question.textContent =
      `What will the list hold after ${scene.step.label}? ` +
      `Write its values from the first node to the last${this.#cursor ? ", and the cursor's node" : ""}, then Show.`;
    this.#parts.form.hidden = false;
    this.#parts.values.value = "";
    this.#parts.cursor.value = "";
    if (this.#parts.form.contains(document.activeElement) || document.activeElement === this.#parts.toggle) {
      this.#parts.values.focus();
    }
  }

  #show() {
    const guessed = this.#parts.values.value
      .split(/[\s,;]+/)
      .filter((word) => word !== "")
      .map(Number);
    const cursor = this.#cursor && this.#parts.cursor.value !== "" ? Number(this.#parts.cursor.value) : null;
    this.#reveal(this.#judge(guessed, cursor));
  }

  #reveal(words) {
    this.#parts.form.hidden = true;
    this.#asked = null;
    this.#picture.release(words);
  }

  // What a guess got right and wrong, in a sentence or two.
  #judge(guessed, cursor) {
    const { values, count, cursor: actual } = /** @type {import("./types.js").Scene} */ (this.#asked);
    const list = count === 0 ? "The list is empty" : `The list holds ${values.join(", ")}`;
    const wrong = [];
    for (let i = 0; i < Math.max(values.length, guessed.length); i += 1) {
      if (values[i] !== guessed[i]) {
        wrong.push(
          i >= values.length
            ? `there is no node ${i + 1}`
            : i >= guessed.length
              ? `node ${i + 1} holds ${values[i]}, which you left out`
              : `node ${i + 1} holds ${values[i]}, not ${guessed[i]}`
        );
      }
    }
    let said =
      wrong.length === 0
        ? `Right: ${list.charAt(0).toLowerCase()}${list.slice(1)}.`
        : `${list}. ${sentence(
            `${guessed.length === values.length ? "" : `you wrote ${guessed.length} values for its ${count} nodes; `}` +
              `${wrong.slice(0, MOST_TOLD).join("; ")}${wrong.length > MOST_TOLD ? `; and ${wrong.length - MOST_TOLD} more` : ""}`
          )}.`;
    if (cursor !== null && actual !== null) {
      said +=
        cursor === actual
          ? ` The cursor's node is ${actual}: right.`
          : ` The cursor is on node ${actual}, not ${cursor}.`;
    }
    return said;
  }
}

const sentence = (words) => words.charAt(0).toUpperCase() + words.slice(1);
