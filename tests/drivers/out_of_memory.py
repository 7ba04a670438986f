#!/usr/bin/env python3
"""Runs a program on a long session under an address-space limit, so that it
really runs out of memory, and checks how it ends: what it wrote is the
session's own dialogue up to that point, then "\n Out of memory" and a line
end, exit status 2, nothing on standard error.

usage: out_of_memory.py [--limited] linkedlist|jobentry COMMAND [ARG...]

With --limited the program brings a limit on its memory of its own, as a
WebAssembly module linked with one does, and the address space is left as
it is.
"""
import resource
import sys

import driver
import model

LIMIT = 16 << 20  # bytes of address space: room for some hundred thousand nodes
COMMANDS = {"linkedlist": b"e 1\n", "jobentry": b"e Ann A1 5\n"}
REPEATS = 3_000_000


def limit():
    resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def main() -> int:
    def options(parser):
        parser.add_argument("--limited", action="store_true",
                            help="the program limits its memory itself")

    args = driver.arguments(__doc__, options=options)
    program = args.program
    command = COMMANDS[program]
    session = command * REPEATS
    run = driver.run(args.command, session, preexec_fn=None if args.limited else limit)
    trailer = b"\n Out of memory\n"
    faults = []
    if run.returncode != 2:
        faults.append(f"exit status: expected 2, got {run.returncode}")
    if run.stderr:
        faults.append(f"standard error should be empty, got {run.stderr[:400]!r}")
    if not run.stdout.endswith(trailer):
        faults.append(f"output should end with {trailer!r}, ends with {run.stdout[-80:]!r}")
    else:
        before = run.stdout[:-len(trailer)]
        # The dialogue of as many commands as the output shows, and one more.
        dialogue = getattr(model, program)
        each = len(dialogue(command * 2)[0]) - len(dialogue(command)[0])
        shown = len(before) // each + 1
        full, _ = dialogue(command * shown)
        if shown >= REPEATS or not full.startswith(before):
            faults.append("the output before the message is not a proper prefix of the "
                          f"session's dialogue ({len(before)} of {len(full)} bytes)")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
