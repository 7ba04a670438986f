// A model of jobentry as its code reads: the case list's functions
// (JobEntry.cpp), each changing the pointers of the list's code in order as
// lines-model.mjs describes them (cases.MEMBER for the program's list,
// FUNCTION.NAME for a pointer local or parameter, print.list.MEMBER for the
// copy that print() is handed), and the command loop of main.cpp with the
// console's reading of a command letter, a word and a number, which decides
// which of those functions each line typed runs. Nodes are ids: H for the
// sentinel, n1, n2... in the order they are made.
import { Changes, linesIn } from "./lines-model.mjs";

// The lines of JobEntry.cpp (its text) that the model's changes are made
// on: each function's first line, where its parameters are stored and
// where a command that begins with it shows the members, and each line
// that changes a pointer, found by its text after the line that defines
// its function.
export function jobLines(text) {
  const find = linesIn(text, "Job");
  return {
    add: find("add"),
    add1: find("add1"),
    print: find("print"),
    link: find("link"),
    node: { add: find("add", "Node* node = newNode();"), add1: find("add1", "Node* node = newNode();") },
    previous: find("link", "previous = current != nullptr ? current : head;"),
    current: find("link", "current = node;"),
    start: find("print", "list.current = list.head;"),
    behind: find("next", "previous = current;"),
    on: find("next", "current = current->getNext();"),
  };
}

// The case list: its chain of node ids from the sentinel, and its cursor
// (an id, H, or null for none); lines: jobLines().
class Job {
  chain = [];
  made = 0;
  current = null;
  previous = null;
  constructor(lines) {
    this.lines = lines;
  }

  // The node that follows one in the chain (H: the first), or null.
  following(node) {
    return this.chain[node === "H" ? 0 : this.chain.indexOf(node) + 1] ?? null;
  }

  // The members as a command begins, as the page is told them then: with
  // the first line of the first function it runs.
  begin(changes, line) {
    changes.set("cases.head", "H", line);
    changes.set("cases.current", this.current, line);
    changes.set("cases.previous", this.previous, line);
  }

  // add(int) and add1(char): a node from newNode(), then link(node). add2
  // calls add1 and holds no pointer of its own.
  add(changes, where = "add") {
    const node = `n${(this.made += 1)}`;
    changes.set(`${where}.node`, node, this.lines.node[where]);
    this.link(changes, node);
    changes.leave(where);
  }

  add1(changes) {
    this.add(changes, "add1");
  }

  add2(changes) {
    this.add1(changes);
  }

  // previous = current or the sentinel; the node goes after it; current =
  // node.
  link(changes, node) {
    const { lines } = this;
    changes.set("link.node", node, lines.link);
    this.previous = this.current ?? "H";
    changes.set("cases.previous", this.previous, lines.previous);
    this.chain.splice(this.previous === "H" ? 0 : this.chain.indexOf(this.previous) + 1, 0, node);
    this.current = node;
    changes.set("cases.current", node, lines.current);
    changes.leave("link");
  }

  // print(list), list a copy of the case list: its cursor to the sentinel,
  // then next() until it runs off the end (get() holds no pointer). The
  // copy's previous is not read before next() sets it.
  print(changes) {
    const { lines } = this;
    const list = { current: null, previous: null };
    changes.set("print.list.head", "H", lines.start);
    list.current = "H";
    changes.set("print.list.current", list.current, lines.start);
    const next = () => {
      if (list.current === null) return false;
      list.previous = list.current;
      changes.set("print.list.previous", list.previous, lines.behind);
      list.current = this.following(list.current);
      changes.set("print.list.current", list.current, lines.on);
      return list.current !== null && this.chain.length !== 0;
    };
    while (next());
    changes.leave("print");
  }
}

// A command as the dialogue ran it: its number among the page's steps (the
// program's start is 1, each command letter read begins the next), the
// chain as it began, whether it ran any of the list's code, the changes it
// made, and whether it is over (the next command letter has been read).
class Command {
  changes = new Changes();
  ran = false;
  over = false;
  constructor(number, chain) {
    this.number = number;
    this.chain = chain;
  }
}

const isSpace = (c) => c === " " || (c >= "\t" && c <= "\r");
const isDigit = (c) => c >= "0" && c <= "9";
const lower = (c) => (c >= "A" && c <= "Z" ? c.toLowerCase() : c);

// main.cpp's loop on the case list, fed the lines typed: each line runs
// until the program waits for more input. Returns the commands that this
// line ran or finished, oldest first.
export class JobDialogue {
  commands = [];
  #input = "";
  #at = 0;
  #loop = this.#run();

  // lines: jobLines().
  constructor(lines) {
    this.job = new Job(lines);
    this.#loop.next(); // up to the first wait
  }

  // The ids of the case list's chain now.
  get chain() {
    return [...this.job.chain];
  }

  type(line) {
    const from = Math.max(
      0,
      this.commands.findIndex((command) => !command.over)
    );
    this.#input += `${line}\n`;
    this.#loop.next();
    return this.commands.slice(from);
  }

  // The next character of the input, not taken; waits while there is none.
  *#peek() {
    while (this.#at === this.#input.length) yield;
    return this.#input[this.#at];
  }

  *#skipSpace() {
    let c = yield* this.#peek();
    while (isSpace(c)) {
      this.#at += 1;
      c = yield* this.#peek();
    }
    return c;
  }

  *#readCommand() {
    const c = yield* this.#skipSpace();
    this.#at += 1;
    return c;
  }

  // A word: its first character is what the list is given.
  *#readWord() {
    const first = yield* this.#skipSpace();
    for (let c = first; !isSpace(c); c = yield* this.#peek()) this.#at += 1;
    return first;
  }

  // A whole number of 32 bits, with an optional sign; anything else up to
  // the next space is passed over and the prompt comes again.
  *#readNumber() {
    for (;;) {
      let c = yield* this.#skipSpace();
      const negative = c === "-";
      if (c === "-" || c === "+") {
        this.#at += 1;
        c = yield* this.#peek();
      }
      if (isDigit(c)) {
        const limit = negative ? 2147483648 : 2147483647;
        let value = 0;
        while (isDigit(c)) {
          this.#at += 1;
          if (value <= limit) value = value * 10 + Number(c);
          c = yield* this.#peek();
        }
        if (value <= limit) return negative ? -value : value;
      }
      while (!isSpace(c)) {
        this.#at += 1;
        c = yield* this.#peek();
      }
    }
  }

  // Runs one of the list's functions (its name) in the command in
  // progress.
  #list(name) {
    const command = this.commands.at(-1);
    if (!command.ran) this.job.begin(command.changes, this.job.lines[name]);
    command.ran = true;
    this.job[name](command.changes);
  }

  *#run() {
    for (;;) {
      const last = this.commands.at(-1);
      if (last) last.over = true;
      this.commands.push(new Command(this.commands.length + 2, this.chain));
      const c = lower(yield* this.#readCommand());
      if (c === "e") {
        yield* this.#readWord();
        this.#list("add1");
        yield* this.#readWord();
        this.#list("add2");
        yield* this.#readNumber();
        this.#list("add");
      } else if (c === "p") {
        this.#list("print");
      } else if (c === "q") {
        throw new Error("the model does not quit");
      }
    }
  }
}
