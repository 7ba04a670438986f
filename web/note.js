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
