#!/usr/bin/env python3
"""Fails every allocation of a session in turn.

usage: every_allocation.py [--windows] SESSION.in COMMAND [ARG...]

COMMAND runs a copy of a program linked with the failing allocator, and
SESSION.in holds one command a line. First runs count the allocations the
session makes, whole and up to the end of each of its lines, which tells
the command that makes each allocation; then, for every N from 1 to that
count, the Nth allocation fails. Each such run must end with exit status 2,
nothing on standard error, and "\\n Out of memory" and a line end after all
that the session wrote before it ran out: output that is a prefix of the
full session's, holds at least everything written before the command that
made the Nth allocation, never shrinks as N grows, and ends longer than it
started.
"""
import os
import pathlib
import re
import subprocess
import sys

import driver


def main() -> int:
    def options(parser):
        parser.add_argument("session", type=pathlib.Path, help="SESSION.in")

    args = driver.arguments(__doc__, program=False, options=options)
    session = args.session.read_bytes()
    trailer = driver.line_ends(b"\n Out of memory\n", args.windows)

    def counted(given: bytes):
        """The output of a run on the input, and how many allocations it made."""
        run = driver.run(args.command, given, env=dict(os.environ, COUNT_ALLOCATIONS="1"))
        count = re.fullmatch(rb"allocations: (\d+)\r?\n", run.stderr)
        if run.returncode != 1 or not count:
            raise SystemExit(f"a session should end with status 1 and its count of allocations; "
                             f"got status {run.returncode}, stderr {run.stderr[:200]!r}")
        return run.stdout, int(count.group(1))

    full, calls = counted(session)
    # For each command, what was written before it (its menu included, the
    # line end written at the end of input not) and how many allocations
    # were made before it; start-up's come before the first menu.
    lines = session.splitlines(keepends=True)
    end_of_input = driver.line_ends(b"\n", args.windows)
    before_command = [(out.removesuffix(end_of_input), count)
                      for out, count in (counted(b"".join(lines[:k])) for k in range(len(lines)))]

    def written_before(n: int) -> bytes:
        """What was written before the command that makes allocation n."""
        made = [out for out, count in before_command if count < n]
        return made[-1] if made else b""

    failed = 0
    prefixes = []
    for n in range(1, calls + 1):
        env = dict(os.environ, FAIL_ALLOCATION=str(n))
        try:
            run = driver.run(args.command, session, env=env)
        except subprocess.TimeoutExpired:
            print(f"allocation {n}: still running after {driver.TIMEOUT} s")
            failed += 1
            continue
        out = run.stdout
        before = out[:-len(trailer)] if out.endswith(trailer) else None
        fault = None
        if run.returncode != 2 or run.stderr or before is None:
            fault = (f"expected status 2, nothing on standard error and output ending in "
                     f"{trailer!r}; got status {run.returncode}, stderr {run.stderr[:200]!r}, "
                     f"output ending {out[-120:]!r}")
        elif not full.startswith(before):
            fault = "the output before the message is not the session's own:\n" + \
                driver.difference(full[:len(before)], before)
        elif not before.startswith(written := written_before(n)):
            fault = ("the output before the message lost what the session had written before "
                     "the command that made this allocation:\n" +
                     driver.difference(written, before[:len(written)]))
        elif prefixes and len(before) < prefixes[-1]:
            fault = (f"the output before the message shrank to {len(before)} bytes "
                     f"from {prefixes[-1]} when allocation {n - 1} failed")
        if fault:
            print(f"allocation {n} of {calls}: {fault}")
            failed += 1
        else:
            prefixes.append(len(before))
    if not failed and calls > 1 and prefixes[-1] <= prefixes[0]:
        print(f"the output before the message should grow as later allocations fail; it was "
              f"{prefixes[0]} bytes for the first and {prefixes[-1]} for the last")
        failed += 1
    print(f"{calls - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
