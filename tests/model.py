"""A plain model of both dialogues: the bytes a session should print and its
exit status, worked out from the input alone with a Python list for the
chain and an index for the cursor. Out of memory, and input or output that
fails, are not modelled. With windows=True the input ends at its first
Ctrl-Z byte, as it does in Windows' text mode; line ends are left to the
caller.
"""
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


def _run(session, data: bytes, windows: bool):
    if windows:
        data = data.split(b"\x1a", 1)[0]
    out = bytearray()
    try:
        session(Reader(data, out), out)
    except InputEnded:
        out += b"\n"
    return bytes(out), 1


LIST_MENU = (b"\n e--Enter a new node \n i--Reverse the list \n c--Copy the list"
             b"\n a--Add two lists \n r--Replace a node with new node "
             b"\n s--Search or Find the number \n d--Remove node "
             b"\n t--Traverse the linked list \n q--Quit the program \n   cmd>  ")


def _listing(values) -> bytes:
    return b"".join(b" Element %d   %d\n" % (i, v) for i, v in enumerate(values, 1))


def _linkedlist_session(read: Reader, out: bytearray):
    values, cursor = [], -1  # cursor: index of the node that add() links after
    while True:
        out += LIST_MENU
        c = chr(read.command()).lower()
        if c == "e":
            values.insert(cursor + 1, read.number(b"\n Enter a number to enter in the node :"))
            cursor += 1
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
            value = read.number(b"\n enter element to replace = ")
            position = read.number(b"Enter position where you want to replace = ")
            if 1 <= position <= len(values):
                values[position - 1] = value
            else:
                out += b"%d does not exits" % position
        elif c == "s":
            number = read.number(b"Enter number to find ")
            out += b"%d %s in list\n" % (number, b"exists" if number in values else b"does not exists")
        elif c == "d":
            value = read.number(b"Enter the element to remove = ")
            if value in values:
                values = [v for v in values if v != value]
                cursor = len(values) - 1
            else:
                out += b"Number doest not exists in LinkedList\n"
        elif c == "q":
            return


JOB_MENU = (b"\n\n\n e--Enter a new case "
            b"\n p--Print all element according to priority of case and patient. "
            b"\n q--Quit the program \n  Your Choice here = ")


def _jobentry_session(read: Reader, out: bytearray):
    priorities = []  # one entry per node; the character nodes print as 0
    while True:
        out += JOB_MENU
        c = chr(read.command()).lower()
        if c == "e":
            read.word(b"\n Patient Name :")
            priorities.append(0)
            read.word(b"\n Identifier :")
            priorities.append(0)
            priorities.append(read.number(b"\n Priority :"))
        elif c == "p":
            out += b"".join(b" \nPriority %d\n" % p for p in priorities)
        elif c == "q":
            return


def linkedlist(data: bytes, windows: bool = False):
    """(standard output, exit status) of linkedlist on this input."""
    return _run(_linkedlist_session, data, windows)


def jobentry(data: bytes, windows: bool = False):
    """(standard output, exit status) of jobentry on this input."""
    return _run(_jobentry_session, data, windows)


if __name__ == "__main__":
    # model.py PROGRAM: what the program writes for standard input, and its
    # exit status.
    import sys
    output, status = {"linkedlist": linkedlist, "jobentry": jobentry}[sys.argv[1]](sys.stdin.buffer.read())
    sys.stdout.buffer.write(output)
    sys.exit(status)
