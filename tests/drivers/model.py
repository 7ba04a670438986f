"""A plain model of both dialogues: the bytes a session should print and its
exit status, worked out from the input alone with a Python list for the
chain and an index for the cursor. Out of memory, and input or output that
fails, are not modelled. With windows=True the input ends at its first
Ctrl-Z byte, as it does in Windows' text mode; line ends are left to the
caller.

As a command, model.py PROGRAM writes what the program writes for standard
input and ends with its exit status; with --nodes it writes instead, as
JSON, the nodes after the sentinel ([number, character] each) and the
cursor's position (1 for the first node, 0 for none) once the program has
read each line of the input. model.py --texts writes the texts of both
dialogues as JSON, for the tests that look for them on a screen:
{PROGRAM: {"menu": ..., "prompts": {NAME: ...}}}, the command prompt being
the menu's last line.
"""
import json
import re

WHITE = b" \t\n\v\f\r"
NUMBER = re.compile(rb"([+-]?)([0-9]*)")
RETRY = b" Please enter a whole number from -2147483648 to 2147483647\n"


class InputEnded(Exception):
    pass


class Reader:
    def __init__(self, data: bytes, out: bytearray):
        self.data, self.pos, self.out = data, 0, out

    def _skip(self):
        while self.pos < len(self.data) and self.data[self.pos] in WHITE:
            self.pos += 1
        if self.pos == len(self.data):
            raise InputEnded

    def command(self) -> int:
        self._skip()
        self.pos += 1
        return self.data[self.pos - 1]

    def word(self, prompt: bytes) -> int:
        self.out += prompt
        self._skip()
        first = self.data[self.pos]
        while self.pos < len(self.data) and self.data[self.pos] not in WHITE:
            self.pos += 1
        return first

    def number(self, prompt: bytes) -> int:
        while True:
            self.out += prompt
            self._skip()
            m = NUMBER.match(self.data, self.pos)
            self.pos = m.end()  # digits may run to the end of input
            if m.group(2):
                value = int(m.group(1) + m.group(2))
                if -2**31 <= value < 2**31:
                    return value
            while self.pos < len(self.data) and self.data[self.pos] not in WHITE:
                self.pos += 1
            self.out += RETRY


class Chain:
    """The nodes after the sentinel, and the index of the node under the
    cursor (-1: none). A node of linkedlist is its value; one of jobentry is
    [number, character]."""

    def __init__(self):
        self.nodes, self.cursor = [], -1


def _run(session, data: bytes, windows: bool, chain=None):
    if windows:
        data = data.split(b"\x1a", 1)[0]
    out = bytearray()
    try:
        session(Reader(data, out), out, chain or Chain())
    except InputEnded:
        out += b"\n"
    return bytes(out), 1


LIST_MENU = (b"\n e--Enter a new node \n i--Reverse the list \n c--Copy the list"
             b"\n a--Add two lists \n r--Replace a node with new node "
             b"\n s--Search or Find the number \n d--Remove node "
             b"\n t--Traverse the linked list \n q--Quit the program \n   cmd>  ")


LIST_PROMPTS = {
    "number": b"\n Enter a number to enter in the node :",
    "new value": b"\n enter element to replace = ",
    "position": b"Enter position where you want to replace = ",
    "number to find": b"Enter number to find ",
    "value to remove": b"Enter the element to remove = ",
}


def _listing(values) -> bytes:
    return b"".join(b" Element %d   %d\n" % (i, v) for i, v in enumerate(values, 1))


def _linkedlist_session(read: Reader, out: bytearray, chain: Chain):
    while True:
        out += LIST_MENU
        values = chain.nodes
        c = chr(read.command()).lower()
        if c == "e":
            value = read.number(LIST_PROMPTS["number"])
            chain.cursor += 1  # add() links after the cursor
            values.insert(chain.cursor, value)
        elif c == "i":
            if values:
                values.reverse()
            else:
                out += b" \n There is no element in the list to reverse \n"
        elif c == "c":
            out += b"The elements of new copy list 'clist' are\n" + _listing(values)
        elif c == "a":
            if values:
                values += range(11, 16)
            else:
                out += b"First create first list"
        elif c == "t":
            out += _listing(values)
        elif c in "rsd" and not values:
            out += b"\n First create the list "
        elif c == "r":
            value = read.number(LIST_PROMPTS["new value"])
            position = read.number(LIST_PROMPTS["position"])
            if 1 <= position <= len(values):
                values[position - 1] = value
            else:
                out += b"%d does not exits" % position
        elif c == "s":
            number = read.number(LIST_PROMPTS["number to find"])
            out += b"%d %s in list\n" % (number, b"exists" if number in values else b"does not exists")
        elif c == "d":
            value = read.number(LIST_PROMPTS["value to remove"])
            if value in values:
                chain.nodes = [v for v in values if v != value]
                chain.cursor = len(chain.nodes) - 1
            else:
                out += b"Number doest not exists in LinkedList\n"
        elif c == "q":
            return


JOB_MENU = (b"\n\n\n e--Enter a new case "
            b"\n p--Print all element according to priority of case and patient. "
            b"\n q--Quit the program \n  Your Choice here = ")
JOB_PROMPTS = {"name": b"\n Patient Name :", "identifier": b"\n Identifier :", "priority": b"\n Priority :"}


def _jobentry_session(read: Reader, out: bytearray, chain: Chain):
    while True:
        out += JOB_MENU
        c = chr(read.command()).lower()
        if c == "e":
            # A node for the first byte of each word, whose number is never
            # set and prints as 0, then one for the priority.
            for prompt in (JOB_PROMPTS["name"], JOB_PROMPTS["identifier"]):
                chain.nodes.append([0, read.word(prompt)])
                chain.cursor += 1
            chain.nodes.append([read.number(JOB_PROMPTS["priority"]), 0])
            chain.cursor += 1
        elif c == "p":
            out += b"".join(b" \nPriority %d\n" % number for number, _ in chain.nodes)
        elif c == "q":
            return


def linkedlist(data: bytes, windows: bool = False):
    """(standard output, exit status) of linkedlist on this input."""
    return _run(_linkedlist_session, data, windows)


def jobentry(data: bytes, windows: bool = False):
    """(standard output, exit status) of jobentry on this input."""
    return _run(_jobentry_session, data, windows)


def nodes(program: str, data: bytes):
    """The nodes and the cursor's position once the program has read data."""
    chain = Chain()
    if program == "linkedlist":
        _run(_linkedlist_session, data, False, chain)
        chain.nodes = [[value, 0] for value in chain.nodes]
    else:
        _run(_jobentry_session, data, False, chain)
    return {"nodes": chain.nodes, "cursor": chain.cursor + 1}


MENUS = {"linkedlist": LIST_MENU, "jobentry": JOB_MENU}
PROMPTS = {"linkedlist": LIST_PROMPTS, "jobentry": JOB_PROMPTS}


def texts() -> dict:
    """The menus and prompts of both dialogues, as text."""
    return {program: {"menu": MENUS[program].decode("latin-1"),
                      "prompts": {name: text.decode("latin-1") for name, text in PROMPTS[program].items()}}
            for program in MENUS}


if __name__ == "__main__":
    import sys
    if sys.argv[1:] == ["--texts"]:
        json.dump(texts(), sys.stdout)
        sys.exit(0)
    program, given = sys.argv[1], sys.stdin.buffer.read()
    if sys.argv[2:] == ["--nodes"]:
        ends = [i + 1 for i, byte in enumerate(given) if byte == ord("\n")]
        json.dump([nodes(program, given[:end]) for end in ends], sys.stdout)
        sys.exit(0)
    output, status = {"linkedlist": linkedlist, "jobentry": jobentry}[program](given)
    sys.stdout.buffer.write(output)
    sys.exit(status)
