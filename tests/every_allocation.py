#!/usr/bin/env python3
"""Fails every allocation of a session in turn.

usage: every_allocation.py [--crlf] SESSION.in COMMAND [ARG...]

COMMAND runs a copy of a program linked with the failing allocator. A first
run counts the allocations the whole session makes; then, for every N from 1
to that count, the Nth allocation fails. Each such run must end with
"\\n Out of memory" and a line end after output that is a prefix of the full
session's output, with exit status 2 and nothing on standard error. With
--crlf line ends are CR LF, as in Windows' text mode.
"""
import os
import pathlib
import re
import subprocess
import sys


def main() -> int:
    args = sys.argv[1:]
    crlf = args[0] == "--crlf"
    if crlf:
        args = args[1:]
    session, command = pathlib.Path(args[0]).read_bytes(), args[1:]
    trailer = b"\n Out of memory\n".replace(b"\n", b"\r\n" if crlf else b"\n")

    full = subprocess.run(command, input=session, capture_output=True, timeout=60,
                          env=dict(os.environ, COUNT_ALLOCATIONS="1"))
    counted = re.fullmatch(rb"allocations: (\d+)\r?\n", full.stderr)
    calls = int(counted.group(1)) if counted else 0
    if full.returncode != 1 or calls == 0:
        print(f"the session itself should end with status 1 after some allocations; "
              f"got status {full.returncode}, stderr {full.stderr[:200]!r}")
        return 1

    failed = 0
    for n in range(1, calls + 1):
        env = dict(os.environ, FAIL_ALLOCATION=str(n))
        try:
            run = subprocess.run(command, input=session, capture_output=True, timeout=60, env=env)
        except subprocess.TimeoutExpired:
            print(f"allocation {n}: still running after 60 s")
            failed += 1
            continue
        out = run.stdout
        if (run.returncode != 2 or run.stderr or not out.endswith(trailer)
                or not full.stdout.startswith(out[:-len(trailer)])):
            print(f"allocation {n} of {calls}: status {run.returncode}, "
                  f"stderr {run.stderr[:200]!r}, output ends {out[-120:]!r}")
            failed += 1
    print(f"{calls - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
