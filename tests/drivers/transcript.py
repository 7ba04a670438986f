#!/usr/bin/env python3
"""Runs a program on CASE.in and compares what it does with what CASE.out says.

usage: transcript.py [--windows] [--pipe] CASE.in COMMAND [ARG...]

The whole of standard output must equal CASE.out byte for byte, standard
error must stay empty, and the exit status must be the number in
CASE.status, or 1, as on quit and at the end of input, where there is no
such file. Standard input is CASE.in itself, or with --pipe a pipe that
CASE.in is written into.

With TRANSCRIPT_UPDATE set in the environment it writes instead what the
program did into CASE.out, and its status into CASE.status (none where it
is 1), with a line feed for each line end of Windows' text mode, and says
which files it changed; tools/update_transcripts.py runs it so.
"""
import os
import pathlib
import sys

import driver


def update(case: pathlib.Path, run, windows: bool) -> None:
    output = run.stdout.replace(b"\r\n", b"\n") if windows else run.stdout
    files = {case.with_suffix(".out"): output,
             case.with_suffix(".status"): None if run.returncode == 1 else b"%d\n" % run.returncode}
    for file, content in files.items():
        old = file.read_bytes() if file.exists() else None
        if content == old:
            continue
        if content is None:
            file.unlink()
        else:
            file.write_bytes(content)
        print(f"updated {file}")
    if run.stderr:
        print(f"{case.name}: the program wrote to standard error: {run.stderr[:400]!r}")


def main() -> int:
    def options(parser):
        parser.add_argument("--pipe", action="store_true", help="input through a pipe")
        parser.add_argument("case", type=pathlib.Path, help="CASE.in")

    args = driver.arguments(__doc__, program=False, options=options)
    case = args.case
    if args.pipe:
        run = driver.run(args.command, case.read_bytes())
    else:
        with case.open("rb") as given:
            run = driver.run(args.command, None, stdin=given)
    if os.environ.get("TRANSCRIPT_UPDATE"):
        update(case, run, args.windows)
        return 0

    expected = driver.line_ends(case.with_suffix(".out").read_bytes(), args.windows)
    status_file = case.with_suffix(".status")
    status = int(status_file.read_text()) if status_file.exists() else 1
    faults = driver.faults(run, expected, status)
    for fault in faults:
        print(f"{case.name}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
