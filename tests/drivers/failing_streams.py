#!/usr/bin/env python3
"""Output that cannot be written and input that cannot be read, on real
descriptors: the program must stop at once, with one line on standard error
and exit status 3. A reader that leaves while SIGPIPE is in force must end
the program by that signal, as it ends cat.

usage: failing_streams.py [--windows | --node] linkedlist|jobentry COMMAND [ARG...]

With --windows the program runs under wine: its line on standard error ends
in CR LF, and the reasons are the C runtime's (it gives EINVAL for a
directory). With --node it is a WASI module
on Node. Where the runtime and not the program decides, the case is left
out, as LEFT_OUT says.
"""
import os
import signal
import subprocess
import sys
import tempfile

import driver
import model

# A long session, so that a program that went on reading would be seen to.
SESSION = {"linkedlist": b"e 1\n", "jobentry": b"e Ann A1 5\n"}
LONG = 1 << 20

LEFT_OUT = {
    "windows": {"SIGPIPE in force": "Windows has no SIGPIPE"},
    "node": {
        "output closed": "Node opens a closed standard output again before the module starts",
        "SIGPIPE in force": "Node ignores SIGPIPE, so the module sees a broken pipe",
        "input a directory": "Node's WASI reports a directory as a bad descriptor",
    },
}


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
    return child.wait(timeout=driver.TIMEOUT), error, stopped_early


def main() -> int:
    def options(parser):
        parser.add_argument("--node", action="store_true", help="a WASI module on Node")

    args = driver.arguments(__doc__, options=options)
    windows, program, command = args.windows, args.program, args.command
    session = SESSION[program] * (LONG // len(SESSION[program]))
    left_out = LEFT_OUT["windows"] if windows else LEFT_OUT["node"] if args.node else {}
    for case, why in left_out.items():
        print(f"left out: {case}, as {why}")
    faults = []

    def expect(case, ended, what, reason, stop_early=True):
        status, error, stopped_early = ended
        line = driver.line_ends(f"{program}: cannot {what}: {reason}\n".encode(), windows)
        if status != 3 or error != line or (stop_early and not stopped_early):
            stopping = ", stopping before the end of input" if stop_early else ""
            faults.append(f"{case}: expected status 3 and {line!r}{stopping}; got status "
                          f"{status}, {error!r}, stopped early: {stopped_early}")

    with open("/dev/full", "wb") as full:
        expect("output to /dev/full", run(command, session, stdout=full), "write the output",
               "No space left on device")

    if "output closed" not in left_out:
        expect("output closed",
               run(command, session, stdout=None, preexec_fn=lambda: os.close(1)),
               "write the output", "Bad file descriptor")

    def reader_gone(**options):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            return run(command, session, stdout=write_end, **options)
        finally:
            os.close(write_end)

    expect("reader gone, SIGPIPE ignored", reader_gone(restore_signals=False),
           "write the output", "Broken pipe")
    if "SIGPIPE in force" not in left_out:
        status, error, _ = reader_gone(restore_signals=True)
        if status != -signal.SIGPIPE or error:
            faults.append(f"reader gone, SIGPIPE in force: expected the end by SIGPIPE and "
                          f"nothing on standard error; got status {status}, {error!r}")

    if "input a directory" not in left_out:
        input_a_directory(command, program, windows, expect, faults)

    for fault in faults:
        print(fault)
    if not faults:
        print("each failure ends the program at once, with its line and status 3")
    return 1 if faults else 0


def input_a_directory(command, program, windows, expect, faults):
    """The menu is written, then the read fails."""
    with tempfile.TemporaryDirectory() as folder:
        descriptor = os.open(folder, os.O_RDONLY)
        try:
            child = subprocess.run(command, stdin=descriptor, capture_output=True,
                                   timeout=driver.TIMEOUT)
        finally:
            os.close(descriptor)
    menu = driver.line_ends(model.LIST_MENU if program == "linkedlist" else model.JOB_MENU, windows)
    expect("input a directory", (child.returncode, child.stderr, False), "read the input",
           "Invalid argument" if windows else "Is a directory", stop_early=False)
    if child.stdout != menu:
        faults.append(f"input a directory: the menu should be written first, got "
                      f"{child.stdout[:200]!r}")


if __name__ == "__main__":
    sys.exit(main())
