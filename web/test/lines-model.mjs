// A model of each command of linkedlist, written from its code: the
// pointers of the list's code as the command changes them, in order (the
// program's lists' members, the lists that functions hold, the pointer
// locals and parameters of each function), each "where.name" with what it
// now points to. The line steps of the page, read the same way, must make
// the same changes. Nodes are named by position in the list as the command
// began (1, 2...), the sentinels head and head 2, nodes made new 1, new 2...
// in the order they first appear, and no node none.

// The state a session's commands work on: the chain of node ids in order,
// each one's number, and the two lists' cursors (an id, "W" or "S" for a
// sentinel, null for none).
export function freshModel() {
  return {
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

// The program's lists as a command begins: every member, as it is.
function lists(changes, model) {
  const { working, second } = model;
  changes.set("working.head", "W");
  changes.set("working.current", working.current);
  changes.set("working.previous", working.previous);
  changes.set("second.head", "S");
  changes.set("second.current", second.current);
  changes.set("second.previous", second.previous);
}

// add() on a list (prefix: where the list is named), whose chain and
// cursor are given; makes the node.
function add(changes, model, prefix, list, chain, sentinel, number) {
  const node = `n${(model.made += 1)}`;
  model.numbers.set(node, number);
  changes.set("add.node", node);
  list.previous = list.current ?? sentinel;
  changes.set(`${prefix}.previous`, list.previous);
  const at = list.previous === sentinel ? 0 : chain.indexOf(list.previous) + 1;
  chain.splice(at, 0, node);
  list.current = node;
  changes.set(`${prefix}.current`, node);
  changes.leave("add");
  return node;
}

// find(value) on the working list: the node it walks to.
function find(changes, model, value) {
  for (const node of model.chain) {
    changes.set("find.node", node);
    if (model.numbers.get(node) === value) {
      changes.leave("find");
      return true;
    }
  }
  changes.set("find.node", null);
  changes.leave("find");
  return false;
}

// next() on a copy that traverse() walks (prefix: where it is named).
function walk(changes, prefix, chain, sentinel) {
  let current = sentinel;
  changes.set(`${prefix}.head`, sentinel);
  changes.set(`${prefix}.current`, current);
  for (;;) {
    changes.set(`${prefix}.previous`, current);
    const at = current === sentinel ? 0 : chain.indexOf(current) + 1;
    current = chain[at] ?? null;
    changes.set(`${prefix}.current`, current);
    if (current === null) return;
  }
}

// The changes a command makes: command is its letter, then its numbers.
export function modelCommand(model, command, ...numbers) {
  const changes = new Changes();
  lists(changes, model);
  const { chain, working, second } = model;
  if (command === "e") {
    add(changes, model, "working", working, chain, "W", numbers[0]);
  } else if (command === "i" && chain.length > 0) {
    changes.set("reverse.sentinel", "W");
    for (let pass = 0; pass < 2; pass += 1)
      for (const node of [...chain, null]) changes.set("reverse.node", node);
    const values = chain.map((node) => model.numbers.get(node)).reverse();
    chain.forEach((node, i) => model.numbers.set(node, values[i]));
    changes.leave("reverse");
  } else if (command === "c") {
    changes.set("copy.sentinel", "W");
    const copied = [];
    const list = { current: null, previous: null };
    const head = `n${(model.made += 1)}`;
    changes.set("copy.clist.head", head);
    changes.set("copy.clist.current", null);
    changes.set("copy.clist.previous", null);
    for (const node of chain) {
      changes.set("copy.node", node);
      add(changes, model, "copy.clist", list, copied, head, model.numbers.get(node));
    }
    changes.set("copy.node", null);
    walk(changes, "traverse.list", copied, head);
    changes.leave("traverse");
    for (const [i, gone] of [head, ...copied].entries()) {
      changes.set("copy.gone", gone);
      changes.set("copy.following", copied[i] ?? null);
      changes.leave("copy.following");
    }
    changes.set("copy.gone", null);
    changes.leave("copy");
  } else if (command === "a" && chain.length > 0) {
    for (let value = 11; value <= 15; value += 1)
      add(changes, model, "second", second, second.chain, "S", value);
    changes.set("addLists.first.head", "W");
    changes.set("addLists.last", "W");
    for (const node of chain) changes.set("addLists.last", node);
    changes.set("addLists.second.head", "S");
    changes.leave("addLists");
    chain.push(...second.chain);
    model.second = { chain: [], current: null, previous: null }; // main.cpp's new one
  } else if (command === "r" && chain.length > 0) {
    const [value, position] = numbers;
    if (position >= 1 && position <= chain.length) {
      for (const node of chain.slice(0, position)) changes.set("replace.node", node);
      model.numbers.set(chain[position - 1], value);
    }
    changes.leave("replace");
  } else if (command === "s" && chain.length > 0) {
    find(changes, model, numbers[0]);
  } else if (command === "d" && chain.length > 0) {
    const [value] = numbers;
    if (find(changes, model, value)) {
      let trailing = "W";
      changes.set("remove.trailing", trailing);
      const kept = [];
      for (const node of [...chain, null]) {
        changes.set("remove.node", node);
        if (node === null) break;
        if (model.numbers.get(node) === value) continue;
        trailing = node;
        kept.push(node);
        changes.set("remove.trailing", trailing);
      }
      chain.splice(0, chain.length, ...kept);
      working.current = trailing;
      changes.set("working.current", trailing);
      working.previous = null;
      changes.set("working.previous", null);
      changes.leave("remove");
    }
  } else if (command === "t") {
    walk(changes, "traverse.list", chain, "W");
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
// null for none.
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
