#!/usr/bin/env python3
"""Standard input and output left in non-blocking mode by whoever started
the program: input that arrives late, and a reader slower than the program,
must change nothing in the dialogue.

usage: nonblocking_streams.py linkedlist|jobentry COMMAND [ARG...]
"""
import os
import subprocess
import sys
import threading
import time

import driver

SESSIONS = {
    "linkedlist": b"e 1\ne 2\n" + b"e 3\n" * 2000 + b"t\n" * 20 + b"s 3\nq\n",
    "jobentry": b"e Ann A1 5\n" * 2000 + b"p\n" * 10 + b"q\n",
}


def run(command: list, session: bytes, late_input: bool, slow_reader: bool):
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    os.set_blocking(in_read, not late_input)
    os.set_blocking(out_write, not slow_reader)
    child = subprocess.Popen(command, stdin=in_read, stdout=out_write, stderr=subprocess.PIPE)
    os.close(in_read)
    os.close(out_write)

    def feed():
        if late_input:
            time.sleep(0.3)  # the program finds nothing to read for a while
        try:
            with os.fdopen(in_write, "wb") as stream:
                stream.write(session)
        except BrokenPipeError:
            pass  # the program ended early; the check below says so

    feeder = threading.Thread(target=feed)
    feeder.start()
    output = bytearray()
    while chunk := os.read(out_read, 4096):
        output += chunk
        if slow_reader:
            time.sleep(0.001)  # the program finds the pipe full
    os.close(out_read)
    feeder.join()
    return subprocess.CompletedProcess(command, child.wait(timeout=driver.TIMEOUT),
                                       bytes(output), child.stderr.read())


def main() -> int:
    args = driver.arguments(__doc__)
    session = SESSIONS[args.program]
    expected = driver.expected(args.program, session, args.windows)
    faults = 0
    for late_input, slow_reader in [(True, False), (False, True)]:
        case = "input arriving late" if late_input else "a slow reader"
        found = driver.faults(run(args.command, session, late_input, slow_reader), expected, 1)
        for fault in found:
            print(f"with {case}: {fault}")
        if not found:
            print(f"with {case}: the whole dialogue, exit status 1")
        faults += len(found)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
