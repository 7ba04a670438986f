// A model of each command of linkedlist, written from its code: the
// pointers of the list's code as the command changes them, in order (the
// program's lists' members, the lists that functions hold, the pointer
// locals and parameters of each function), each "where.name" with what it
// now points to and the line of the list's code that makes the change. The
// line steps of the page, read the same way, must make the same changes on
// the same lines. Nodes are named by position in the list as the command
// began (1, 2...), the sentinels head and head 2, nodes made new 1, new 2...
// in the order they first appear, and no node none.

// A finder of lines in a source file (its text): line(name, what, nth) is
// the line of the nth (from 1) that holds what at or after the line that
// defines CLASS::name (what: that line itself by default).
export function linesIn(text, className) {
  const lines = text.split("\n");
  return (name, what = `${className}::${name}(`, nth = 1) => {
    const from = lines.findIndex((line) => line.includes(`${className}::${name}(`));
    let seen = 0;
    const at = lines.findIndex((line, i) => i >= from && line.includes(what) && (seen += 1) === nth);
    if (from < 0 || at < 0) throw new Error(`no "${what}" in ${className}::${name}`);
    return at + 1;
  };
}

// The lines of LinkedList.cpp (its text; header: LinkedList.h's) that the
// model's changes are made on: a function's first line, where its
// parameters are stored and where a command that begins with it shows the
// lists' members; each line that changes a pointer; a line that a loop's
// first round runs apart from the rest ("first" in its name). Lines of the
// header are "linkedlist/LinkedList.h:LINE", as the steps name a line of a
// file other than LinkedList.cpp.
export function listLines(text, header) {
  const line = linesIn(text, "List");
  const member = (what) =>
    `linkedlist/LinkedList.h:${header.split("\n").findIndex((l) => l.includes(what)) + 1}`;
  const loop = (name, first, then, nth = 1) => ({
    first: line(name, first, nth),
    then: line(name, then, nth),
  });
  return {
    sizelist: line("sizelist"),
    getHead: line("getHead"),
    add: line("add"),
    traverse: line("traverse"),
    made: line("add", "Node* node = new Node;"),
    previous: line("add", "previous = current != nullptr ? current : head;"),
    current: line("add", "current = node;"),
    start: line("traverse", "list.current = list.head;"),
    behind: line("next", "previous = current;"),
    on: line("next", "current = current->getNext();"),
    find: loop("find", "Node* node = head->getNext();", "++i, node = node->getNext()"),
    reverse: line("reverse"),
    count: loop("reverse", "Node* node = sentinel->getNext();", "++i, node = node->getNext()"),
    set: loop("reverse", "node = sentinel->getNext();", "++i, node = node->getNext()", 2),
    copy: line("copy"),
    clist: {
      head: line("List"),
      current: member("Node* current = nullptr;"),
      previous: member("Node* previous = nullptr;"),
    },
    copied: loop("copy", "Node* node = sentinel->getNext();", "++i, node = node->getNext()"),
    gone: loop("copy", "for (Node* gone = clist.head;", "gone = following;"),
    following: line("copy", "Node* following = gone->getNext();"),
    last: loop("addLists", "Node* last = first.head;", "last = last->getNext();"),
    second: line("addLists", "last->setNext(second.head->getNext());"),
    replace: loop("replace", "Node* node = head->getNext();", "node = node->getNext();"),
    trailing: { first: line("remove", "Node* trailing = head;"), then: line("remove", "trailing = node;") },
    node: line("remove", "while (Node* node = trailing->getNext())"),
    cursor: line("remove", "current = trailing;"),
    cleared: line("remove", "previous = nullptr;"),
  };
}

// The state a session's commands work on: the chain of node ids in order,
// each one's number, and the two lists' cursors (an id, "W" or "S" for a
// sentinel, null for none); lines: listLines().
export function freshModel(lines) {
  return {
    lines,
    chain: [],
    numbers: new Map(),
    made: 0,
    working: { current: null, previous: null },
    second: { chain: [], current: null, previous: null },
  };
}

// What a command changes, as [key, id] pairs (with the line that makes
// the change, where it is given), and the state after it.
export class Changes {
  state = new Map();
  out = [];
  set(key, id, line) {
    if (this.state.get(key) === id) return;
    this.state.set(key, id);
    this.out.push(line === undefined ? [key, id] : [key, id, line]);
  }
  // A function returns: its keys go.
  leave(prefix) {
    for (const key of [...this.state.keys()]) if (key.startsWith(`${prefix}.`)) this.state.delete(key);
  }
}

// The program's lists as a command begins: every member, as it is, shown
// on the first line of the first function the command calls.
function lists(changes, model, line) {
  const { working, second } = model;
  changes.set("working.head", "W", line);
  changes.set("working.current", working.current, line);
  changes.set("working.previous", working.previous, line);
  changes.set("second.head", "S", line);
  changes.set("second.current", second.current, line);
  changes.set("second.previous", second.previous, line);
}

// Each round of a loop on its line: the first's, or the rest's.
const round = (loop, i) => (i === 0 ? loop.first : loop.then);

// add() on a list (prefix: where the list is named), whose chain and
// cursor are given; makes the node.
function add(changes, model, prefix, list, chain, sentinel, number) {
  const { lines } = model;
  const node = `n${(model.made += 1)}`;
  model.numbers.set(node, number);
  changes.set("add.node", node, lines.made);
  list.previous = list.current ?? sentinel;
  changes.set(`${prefix}.previous`, list.previous, lines.previous);
  const at = list.previous === sentinel ? 0 : chain.indexOf(list.previous) + 1;
  chain.splice(at, 0, node);
  list.current = node;
  changes.set(`${prefix}.current`, node, lines.current);
  changes.leave("add");
  return node;
}

// find(value) on the working list: the node it walks to.
function find(changes, model, value) {
  const { lines } = model;
  for (const [i, node] of model.chain.entries()) {
    changes.set("find.node", node, round(lines.find, i));
    if (model.numbers.get(node) === value) {
      changes.leave("find");
      return true;
    }
  }
  changes.set("find.node", null, lines.find.then);
  changes.leave("find");
  return false;
}

// next() on a copy that traverse() walks (prefix: where it is named).
function walk(changes, lines, prefix, chain, sentinel) {
  let current = sentinel;
  changes.set(`${prefix}.head`, sentinel, lines.start);
  changes.set(`${prefix}.current`, current, lines.start);
  for (;;) {
    changes.set(`${prefix}.previous`, current, lines.behind);
    const at = current === sentinel ? 0 : chain.indexOf(current) + 1;
    current = chain[at] ?? null;
    changes.set(`${prefix}.current`, current, lines.on);
    if (current === null) return;
  }
}

// The changes a command makes: command is its letter, then its numbers.
export function modelCommand(model, command, ...numbers) {
  const changes = new Changes();
  const { chain, working, second, lines } = model;
  lists(changes, model, { e: lines.add, c: lines.getHead, t: lines.traverse }[command] ?? lines.sizelist);
  if (command === "e") {
    add(changes, model, "working", working, chain, "W", numbers[0]);
  } else if (command === "i" && chain.length > 0) {
    changes.set("reverse.sentinel", "W", lines.reverse);
    for (const loop of [lines.count, lines.set])
      for (const [i, node] of [...chain, null].entries()) changes.set("reverse.node", node, round(loop, i));
    const values = chain.map((node) => model.numbers.get(node)).reverse();
    chain.forEach((node, i) => model.numbers.set(node, values[i]));
    changes.leave("reverse");
  } else if (command === "c") {
    changes.set("copy.sentinel", "W", lines.copy);
    const copied = [];
    const list = { current: null, previous: null };
    const head = `n${(model.made += 1)}`;
    changes.set("copy.clist.head", head, lines.clist.head);
    changes.set("copy.clist.current", null, lines.clist.current);
    changes.set("copy.clist.previous", null, lines.clist.previous);
    for (const [i, node] of chain.entries()) {
      changes.set("copy.node", node, round(lines.copied, i));
      add(changes, model, "copy.clist", list, copied, head, model.numbers.get(node));
    }
    changes.set("copy.node", null, round(lines.copied, chain.length));
    walk(changes, lines, "traverse.list", copied, head);
    changes.leave("traverse");
    for (const [i, gone] of [head, ...copied].entries()) {
      changes.set("copy.gone", gone, round(lines.gone, i));
      changes.set("copy.following", copied[i] ?? null, lines.following);
      changes.leave("copy.following");
    }
    changes.set("copy.gone", null, lines.gone.then);
    changes.leave("copy");
  } else if (command === "a" && chain.length > 0) {
    for (let value = 11; value <= 15; value += 1)
      add(changes, model, "second", second, second.chain, "S", value);
    changes.set("addLists.first.head", "W", lines.last.first);
    changes.set("addLists.last", "W", lines.last.first);
    for (const node of chain) changes.set("addLists.last", node, lines.last.then);
    changes.set("addLists.second.head", "S", lines.second);
    changes.leave("addLists");
    chain.push(...second.chain);
    model.second = { chain: [], current: null, previous: null }; // main.cpp's new one
  } else if (command === "r" && chain.length > 0) {
    const [value, position] = numbers;
    if (position >= 1 && position <= chain.length) {
      for (const [i, node] of chain.slice(0, position).entries())
        changes.set("replace.node", node, round(lines.replace, i));
      model.numbers.set(chain[position - 1], value);
    }
    changes.leave("replace");
  } else if (command === "s" && chain.length > 0) {
    find(changes, model, numbers[0]);
  } else if (command === "d" && chain.length > 0) {
    const [value] = numbers;
    if (find(changes, model, value)) {
      let trailing = "W";
      changes.set("remove.trailing", trailing, lines.trailing.first);
      const kept = [];
      for (const node of [...chain, null]) {
        changes.set("remove.node", node, lines.node);
        if (node === null) break;
        if (model.numbers.get(node) === value) continue;
        trailing = node;
        kept.push(node);
        changes.set("remove.trailing", trailing, lines.trailing.then);
      }
      chain.splice(0, chain.length, ...kept);
      working.current = trailing;
      changes.set("working.current", trailing, lines.cursor);
      working.previous = null;
      changes.set("working.previous", null, lines.cleared);
      changes.leave("remove");
    }
  } else if (command === "t") {
    walk(changes, lines, "traverse.list", chain, "W");
    changes.leave("traverse");
  }
  return changes.out;
}

// The same changes as the page's line steps make them: steps is, for each
// step, its pointers as [key, address] in the order the step lists them
// (null: not yet seen); lines, where given, the line of each step, which
// goes with each change it makes.
export function stepChanges(steps, lines) {
  let before = new Map();
  const out = [];
  steps.forEach((pointers, i) => {
    const now = new Map(pointers.filter(([, value]) => value !== null));
    for (const [key, value] of now)
      if (before.get(key) !== value) out.push(lines ? [key, value, lines[i]] : [key, value]);
    before = now;
  });
  return out;
}

// Both as words, the nodes named: ids (the model's) or addresses (the
// page's) of the chain as the command began, the sentinels', and 0 or
// null for none; with the line, where there is one.
export function namedChanges(changes, chain, sentinels) {
  const names = new Map([
    [null, "none"],
    [0, "none"],
  ]);
  sentinels.forEach((sentinel, i) => names.set(sentinel, i === 0 ? "head" : "head 2"));
  chain.forEach((node, i) => names.set(node, String(i + 1)));
  let made = 0;
  return changes.map(([key, value, line]) => {
    if (!names.has(value)) names.set(value, `new ${(made += 1)}`);
    return `${key}=${names.get(value)}${line === undefined ? "" : ` on line ${line}`}`;
  });
}
