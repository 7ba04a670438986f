#!/usr/bin/env python3
"""Runs a program on CASE.in and compares what it does with what CASE.out says.

usage: transcript.py [--windows] [--pipe] CASE.in COMMAND [ARG...]

The whole of standard output must equal CASE.out byte for byte, standard
error must stay empty, and the exit status must be the number in
CASE.status, or 1, as on quit and at the end of input, where there is no
such file. Standard input is CASE.in itself, or with --pipe a pipe that
CASE.in is written into.
"""
import pathlib
import sys

import driver


def main() -> int:
    def options(parser):
        parser.add_argument("--pipe", action="store_true", help="input through a pipe")
        parser.add_argument("case", type=pathlib.Path, help="CASE.in")

    args = driver.arguments(__doc__, kind=False, options=options)
    case = args.case
    expected = driver.line_ends(case.with_suffix(".out").read_bytes(), args.windows)
    status_file = case.with_suffix(".status")
    status = int(status_file.read_text()) if status_file.exists() else 1

    if args.pipe:
        run = driver.run(args.command, case.read_bytes())
    else:
        with case.open("rb") as given:
            run = driver.run(args.command, None, stdin=given)
    faults = driver.outcome(run, expected, status)
    for fault in faults:
        print(f"{case.name}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
