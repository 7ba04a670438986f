#!/usr/bin/env python3
"""Runs a command on CASE.in and compares what it does with what CASE.out says.

usage: transcript.py [--crlf] [--pipe] CASE.in COMMAND [ARG...]

The whole of standard output must equal CASE.out byte for byte, standard
error must stay empty, and the exit status must be the number in
CASE.status, or 1, as on quit and at the end of input, where there is no
such file. With --crlf the program is expected to write CR LF for every
line feed of CASE.out, as in Windows' text mode. Standard input is CASE.in
itself, or with --pipe a pipe that CASE.in is written into.
"""
import pathlib
import subprocess
import sys


def show(data: bytes, at: int) -> str:
    return repr(data[max(0, at - 60):at + 60])


def main() -> int:
    args = sys.argv[1:]
    options = set()
    while args[0] in ("--crlf", "--pipe"):
        options.add(args.pop(0))
    crlf = "--crlf" in options
    case_in, command = pathlib.Path(args[0]), args[1:]
    expected = case_in.with_suffix(".out").read_bytes()
    if crlf:
        expected = expected.replace(b"\n", b"\r\n")
    status_file = case_in.with_suffix(".status")
    status = int(status_file.read_text()) if status_file.exists() else 1

    if "--pipe" in options:
        run = subprocess.run(command, input=case_in.read_bytes(), capture_output=True, timeout=120)
    else:
        with case_in.open("rb") as given:
            run = subprocess.run(command, stdin=given, capture_output=True, timeout=120)

    faults = []
    if run.stdout != expected:
        at = next((i for i, (a, b) in enumerate(zip(run.stdout, expected)) if a != b),
                  min(len(run.stdout), len(expected)))
        faults.append(f"standard output differs at byte {at} "
                      f"(expected {len(expected)} bytes, got {len(run.stdout)})\n"
                      f"  expected: {show(expected, at)}\n"
                      f"  got:      {show(run.stdout, at)}")
    if run.stderr:
        faults.append(f"standard error should be empty, got {run.stderr[:400]!r}")
    if run.returncode != status:
        faults.append(f"exit status: expected {status}, got {run.returncode}")
    for fault in faults:
        print(f"{case_in.name}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
