// The page's parts, named once: every element of index.html that the
// modules work with is found here, by its id, and handed to the module
// that needs it, grouped as each takes them. No other module looks up an
// element of the page.

export function partsOf(document) {
  const part = (id) => document.getElementById(id);
  return {
    programs: [...document.querySelectorAll("nav a")], // the menu of programs, each with its data-program
    status: part("status"),
    again: part("again"),
    retry: part("retry"),
    note: part("note"),
    embed: { name: part("embed-name"), full: part("full-page") },
    terminal: part("terminal"),
    standIn: { holder: part("standin"), output: part("standin-output"), typed: part("standin-typed") },
    keys: [...document.querySelectorAll(".keys button")], // Ctrl-C and Ctrl-D, each with its data-key
    said: part("said"),
    working: {
      body: document.body,
      terminal: part("terminal"),
      picture: part("list"),
      back: part("to-terminal"),
    },
    views: {
      panel: part("list"),
      stage: document.querySelector("#list .stage"),
      buttons: { picture: part("show-picture"), code: part("show-code"), controls: part("show-controls") },
    },
    handout: { button: part("print-steps"), holder: part("handout") },
    session: {
      copy: part("copy"),
      saveSession: part("save-session"),
      saveInput: part("save-input"),
      share: part("share"),
      open: part("open"),
      shared: part("shared"),
      link: part("share-link"),
      printed: part("printed-session"),
    },
    replay: {
      holder: part("replay"),
      words: part("replay-words"),
      next: part("replay-next"),
      all: part("replay-all"),
    },
    picture: {
      figure: part("figure"),
      picture: part("picture"),
      words: part("picture-words"),
      said: part("picture-said"),
      step: part("step"),
      write: part("write"),
      earlier: part("earlier"),
      later: part("later"),
      previous: part("previous-write"),
      next: part("next-write"),
      previousStep: part("previous-step"),
      nextStep: part("next-step"),
      first: part("first-step"),
      last: part("last-step"),
      play: part("play"),
      speed: part("speed"),
      slider: part("step-slider"),
      previousLine: part("previous-line"),
      nextLine: part("next-line"),
      line: part("line"),
      svg: part("save-svg"),
      png: part("save-png"),
      source: { file: part("source-file"), code: part("source-code") },
    },
    guess: {
      toggle: part("guess"),
      form: part("guessing"),
      question: part("guess-question"),
      values: part("guess-values"),
      valuesLabel: part("guess-values-label"),
      cursor: part("guess-cursor"),
      cursorField: part("guess-cursor-field"),
      skip: part("guess-skip"),
    },
  };
}
