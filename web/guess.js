// Guess first: with the switch on, after a command that changed the list
// the picture waits on that command, showing the list as it was, and asks
// what the list will hold (and, in linkedlist, where the cursor will be).
// Nothing shows the answer before the guess is in: the picture stays on the
// question while the program runs on (it is never held back: the guess is
// about what it has already done), and a replay waits while one is open. Show
// draws what the program did and says what the guess got right and wrong,
// the values and the cursor each on its own; Skip, the switch turned off,
// or another command that changes the list before it is answered, skips it,
// in words.
//
// readGuess, verdict and skipped are its words, apart from the page: what
// a guess typed says, what is said of it, and of a guess skipped.
/** @type {import("./types.js").Scene | null} */

import { characterText, count, some } from "./words.js";

const MOST_TOLD = 5; // differences told, at the most
const MOST_LISTED = 20; // values listed, at the most

// What can be typed for a node: its number, and in jobentry its character
// in quotes (straight or curly, single or double): one character, '\0' or
// '\xNN'. Numbers, characters and other words are apart where a space, a
// comma or a semicolon parts them, and a number from the character after it
// where the quote begins.
const TOKEN =
  /(?<gap>[\s,;]+)|(?<quoted>['"‘’“”](?<character>\\0|\\x[0-9a-fA-F]{2}|.)?['"‘’“”])|(?<number>[+-]?\d+)(?=$|[\s,;'"‘’“”])|(?<word>[^\s,;]+)/uy;

function tokens(text) {
  const found = [];
  TOKEN.lastIndex = 0;
  while (TOKEN.lastIndex < text.length) {
    const { gap, quoted, character, number, word } = /** @type {Record<string, string>} */ (
      /** @type {RegExpExecArray} */ (TOKEN.exec(text)).groups
    );
    if (quoted !== undefined) found.push({ word: quoted, character: codeOf(character) });
    else if (number !== undefined) found.push({ number: Number(number) });
    else if (gap === undefined) found.push({ word });
  }
  return found;
}

// A character as typed between quotes: none is '\0'.
function codeOf(character = "") {
  if (character === "" || character === "\\0") return 0;
  if (character.startsWith("\\x")) return parseInt(character.slice(2), 16);
  return character.codePointAt(0);
}

// The nodes a guess names, first to last: each { number, character } (the
// character 0 where none is given), or { word } for what is not a number.
// Where the nodes hold no characters (characters false), a character in
// quotes is a word like any other.
export function readGuess(text, characters) {
  const nodes = [];
  let quoted = true; // whether the last node has its character
  for (const token of tokens(text)) {
    if (token.number !== undefined) {
      nodes.push({ number: token.number, character: 0 });
      quoted = false;
    } else if (characters && token.character !== undefined && !quoted) {
      nodes.at(-1).character = token.character;
      quoted = true;
    } else {
      nodes.push({ word: token.word });
      quoted = true;
    }
  }
  return nodes;
}

// What a node holds, in words: its number, and its character where it holds one.
function held(number, character, characters) {
  return characters && character !== 0 ? `${number} ${characterText(character)}` : String(number);
}

// The values of a list, first to last, as a guess is told them.
function listed(asked) {
  const { values, characterValues, count: n } = asked;
  if (n === 0) return "the list is empty";
  const all = values
    .slice(0, MOST_LISTED)
    .map((value, i) => held(value, characterValues?.[i] ?? 0, Array.isArray(characterValues)));
  return n > all.length ? `${all.join(", ")}, … (${some(n, "value")})` : all.join(", ");
}

const where = (node) => (node === 0 ? "no node" : `node ${count(node)}`);
const sentence = (words) => words.charAt(0).toUpperCase() + words.slice(1);

// What is said of a guess of asked (a scene: its count, values, characters
// where the nodes hold them, and cursor): the values first, right or wrong
// and where, then the cursor, where it was asked for (cursor: the node
// guessed, null where none was; undefined where it is not asked).
export function verdict(asked, guessed, cursor) {
  const { values, characterValues, count: n, cursor: actual } = asked;
  const characters = Array.isArray(characterValues);
  const wrong = [];
  for (let i = 0; i < Math.max(values.length, guessed.length); i += 1) {
    const guess = guessed[i];
    const node = `node ${count(i + 1)}`;
    const holds =
      i < values.length ? `${node} holds ${held(values[i], characterValues?.[i] ?? 0, characters)}` : null;
    if (i >= n) wrong.push(`there is no ${node}`);
    else if (holds === null)
      continue; // past the values told: not judged
    else if (guess === undefined) wrong.push(`${holds}, which you left out`);
    else if (guess.word !== undefined) wrong.push(`${holds}; “${guess.word}” is not a number`);
    else if (guess.number !== values[i] || (characters && guess.character !== characterValues[i])) {
      wrong.push(`${holds}, not ${held(guess.number, guess.character, characters)}`);
    }
  }
  let said;
  if (wrong.length === 0) {
    said = `The values are right: ${listed(asked)}.`;
  } else {
    const told = wrong.slice(0, MOST_TOLD);
    if (guessed.length !== n)
      told.unshift(`you wrote ${some(guessed.length, "value")} for its ${some(n, "node")}`);
    const more = wrong.length > MOST_TOLD ? `; and ${count(wrong.length - MOST_TOLD)} more` : "";
    const list = n === 0 ? "the list is empty" : `the list holds ${listed(asked)}`;
    said = `The values are wrong: ${list}. ${sentence(told.join("; "))}${more}.`;
    if (characters && guessed.some((guess) => guess.word !== undefined))
      said += " A character goes in quotes, as 'A'.";
  }
  if (cursor === undefined || actual === null || actual === undefined) return said;
  if (cursor === null) return `${said} You did not guess the cursor: it is on ${where(actual)}.`;
  if (cursor === actual) return `${said} The cursor is right: it is on ${where(actual)}.`;
  return `${said} The cursor is wrong: it is on ${where(actual)}, not ${where(cursor)}.`;
}

// What is said of a guess skipped: of asked (a scene), because next (the
// scene of another command that changed the list) came before it was
// answered, or because it was skipped.
/**
 * @param {import("./types.js").Scene} asked
 * @param {import("./types.js").Scene | null} [next]
 */
export function skipped(asked, next = null) {
  const why = next
    ? `${next.step.label} changed the list before it was answered`
    : asked.count === 0
      ? "the list is empty"
      : `the list holds ${listed(asked)}`;
  return `Skipped the guess for ${asked.step.label}: ${why}.`;
}

export class Guess {
  #picture;
  #parts;
  #cursor;
  #released;
  #focus;
  /** @type {import("./types.js").Scene | null} */
  #asked = null; // the scene the guess is about, while it is open

  // parts: the switch (toggle), the form with its question, values (and
  // their label) and cursor fields, and Skip; cursor: whether the cursor is
  // asked for. released(): the guess is in or skipped; focus(): puts the
  // focus where it goes once the form, which had it, has gone.
  constructor(picture, parts, { cursor, released = () => {}, focus = () => {} }) {
    this.#picture = picture;
    this.#parts = parts;
    this.#cursor = cursor;
    this.#released = released;
    this.#focus = focus;
    parts.cursorField.hidden = !cursor;
    parts.form.addEventListener("submit", (event) => {
      event.preventDefault();
      this.#answer();
    });
    parts.skip.addEventListener("click", () => {
      if (this.#asked) this.#close(skipped(this.#asked));
    });
    parts.toggle.addEventListener("change", () => {
      if (!parts.toggle.checked && this.#asked) this.#close(skipped(this.#asked));
    });
  }

  // Whether a guess waits to be answered.
  get open() {
    return this.#asked !== null;
  }

  // Puts the focus on the guess's first field.
  focus() {
    this.#parts.values.focus();
  }

  // A new run: a guess still open goes with the run it was about.
  reset() {
    this.#asked = null;
    this.#parts.form.hidden = true;
  }

  // A new step is over (its scene): if it changed the list and guesses are
  // asked for, the picture waits for one. A guess still open is skipped
  // for it; a step that changed nothing leaves the picture on the question.
  stepped(scene) {
    if (!this.#parts.toggle.checked || !scene?.ended || !scene.changedList) return;
    const before = this.#asked ? `${skipped(this.#asked, scene)} ` : "";
    this.#asked = scene;
    const question = `What will the list hold after ${scene.step.label}?`;
    this.#picture.hold(scene.step.number, `${before}${question}`);
    const parts = this.#parts;
    const how = scene.characters
      ? "Write each node from the first to the last: its number, then its character in quotes where it holds one, as 0 'A' 0 '1' 5; then Show."
      : `Write its values from the first node to the last${this.#cursor ? ", and the cursor's node" : ""}, then Show.`;
    parts.question.textContent = `${before}${question} ${how}`;
    parts.valuesLabel.textContent = scene.characters
      ? "The nodes, first to last"
      : "The values, first to last";
    parts.values.inputMode = scene.characters ? "text" : "numeric";
    parts.form.hidden = false;
    parts.values.value = "";
    parts.cursor.value = "";
    if (parts.form.contains(document.activeElement) || document.activeElement === parts.toggle)
      parts.values.focus();
  }

  #answer() {
    const { values, cursor } = this.#parts;
    const asked = /** @type {import("./types.js").Scene} */ (this.#asked);
    const guessed = readGuess(values.value, asked.characters);
    const node = !this.#cursor ? undefined : cursor.value === "" ? null : Number(cursor.value);
    this.#close(verdict(this.#asked, guessed, node));
  }

  // The guess is over, said so in words: the picture goes on to the newest
  // step, and the focus, where the form had it, goes back.
  #close(words) {
    const { form } = this.#parts;
    const focused = form.contains(document.activeElement);
    form.hidden = true;
    this.#asked = null;
    this.#picture.release(words);
    this.#released();
    if (focused) this.#focus();
  }
}
