#!/usr/bin/env python3
"""Output that cannot be written and input that cannot be read, on real
descriptors: the program must stop at once, with one line on standard error
and exit status 3. A reader that leaves while SIGPIPE is in force must end
the program by that signal, as it ends cat.

usage: failing_streams.py [--windows] linkedlist|jobentry COMMAND [ARG...]

With --windows the program runs under wine: its line on standard error ends
in CR LF, the reasons are the C runtime's (it gives EINVAL for a pipe whose
reader has gone and for a directory), and SIGPIPE, which Windows does not
have, is left out.
"""
import os
import signal
import subprocess
import sys
import tempfile

import model

# A long session, so that a program that went on reading would be seen to.
SESSION = {"linkedlist": b"e 1\n", "jobentry": b"e Ann A1 5\n"}
LONG = 1 << 20


def run(command, session: bytes, stdout=subprocess.DEVNULL, **options):
    """Runs the program on the session, written into a pipe; returns its exit
    status, its standard error and whether it stopped before it had read all
    of the session."""
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=stdout,
                             stderr=subprocess.PIPE, **options)
    stopped_early = False
    try:
        child.stdin.write(session)
        child.stdin.close()
    except BrokenPipeError:
        stopped_early = True
    error = child.stderr.read()
    return child.wait(timeout=60), error, stopped_early


def main() -> int:
    args = sys.argv[1:]
    windows = args[0] == "--windows"
    if windows:
        args = args[1:]
    kind, command = args[0], args[1:]
    session = SESSION[kind] * (LONG // len(SESSION[kind]))
    line_end = "\r\n" if windows else "\n"
    faults = []

    def expect(case, outcome, what, reason, stop_early=True):
        status, error, stopped_early = outcome
        line = f"{kind}: cannot {what}: {reason}{line_end}".encode()
        if status != 3 or error != line or (stop_early and not stopped_early):
            stopping = ", stopping before the end of input" if stop_early else ""
            faults.append(f"{case}: expected status 3 and {line!r}{stopping}; got status "
                          f"{status}, {error!r}, stopped early: {stopped_early}")

    with open("/dev/full", "wb") as full:
        expect("output to /dev/full", run(command, session, stdout=full), "write the output",
               "No space left on device")

    expect("output closed", run(command, session, stdout=None, preexec_fn=lambda: os.close(1)),
           "write the output", "Bad file descriptor")

    def reader_gone(**options):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            return run(command, session, stdout=write_end, **options)
        finally:
            os.close(write_end)

    expect("reader gone, SIGPIPE ignored", reader_gone(restore_signals=False),
           "write the output", "Invalid argument" if windows else "Broken pipe")
    if not windows:
        status, error, _ = reader_gone(restore_signals=True)
        if status != -signal.SIGPIPE or error:
            faults.append(f"reader gone, SIGPIPE in force: expected the end by SIGPIPE and "
                          f"nothing on standard error; got status {status}, {error!r}")

    # Input from a directory: the menu is written, then the read fails.
    with tempfile.TemporaryDirectory() as folder:
        descriptor = os.open(folder, os.O_RDONLY)
        try:
            child = subprocess.run(command, stdin=descriptor, capture_output=True, timeout=60)
        finally:
            os.close(descriptor)
    menu = (model.LIST_MENU if kind == "linkedlist" else model.JOB_MENU)
    menu = menu.replace(b"\n", line_end.encode())
    expect("input a directory", (child.returncode, child.stderr, False), "read the input",
           "Invalid argument" if windows else "Is a directory", stop_early=False)
    if child.stdout != menu:
        faults.append(f"input a directory: the menu should be written first, got "
                      f"{child.stdout[:200]!r}")

    for fault in faults:
        print(fault)
    if not faults:
        print("each failure ends the program at once, with its line and status 3")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
