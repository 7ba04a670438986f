#!/usr/bin/env python3
"""Drives a program in a pseudo-terminal as a person would: each answer is
typed only once the program's whole output up to its next prompt is on the
screen. A program that shows a prompt only after more input fails here.

usage: terminal.py linkedlist|jobentry COMMAND [ARG...]
"""
import os
import select
import subprocess
import sys
import termios
import time

import driver
import model

WAIT = 10  # seconds for the screen to show what it should

ANSWERS = {
    # Every prompt of each program, and the prompt again after a bad number.
    "linkedlist": ["e", "5", "E", "-3", "r", "7", "1", "s", "7", "d", "5", "e", "ten", "9",
                   "t", "c", "i", "a", "t", "q"],
    "jobentry": ["e", "Ann", "A17", "soon", "5", "p", "E", "Bob", "B2", "-1", "P", "q"],
}


def start(command: list):
    leader, follower = os.openpty()
    attributes = termios.tcgetattr(follower)
    attributes[3] &= ~termios.ECHO  # the screen then holds only what the program writes
    termios.tcsetattr(follower, termios.TCSANOW, attributes)
    child = subprocess.Popen(command, stdin=follower, stdout=follower, stderr=subprocess.PIPE,
                             start_new_session=True)
    os.close(follower)
    return leader, child


def await_screen(leader: int, screen: bytes, expected: bytes) -> bytes:
    """Reads what the program writes until the screen shows expected, or the
    wait is over; returns the screen, line ends as the program wrote them."""
    deadline = time.monotonic() + WAIT
    while screen.replace(b"\r\n", b"\n") != expected and time.monotonic() < deadline:
        ready, _, _ = select.select([leader], [], [], 0.1)
        if ready:
            try:
                screen += os.read(leader, 65536)
            except OSError:  # the program has ended and closed the terminal
                break
    return screen


def finished(child, what: str) -> bool:
    status = child.wait(timeout=WAIT)
    error = child.stderr.read()
    if status != 1 or error:
        print(f"{what}: exit status {status} (expected 1), standard error {error[:200]!r}")
        return False
    return True


def answers_after_prompts(program: str, command: list) -> bool:
    leader, child = start(command)
    screen = b""
    typed = b""
    answers = ANSWERS[program]
    for i in range(len(answers) + 1):
        expected, _ = getattr(model, program)(typed)
        if i < len(answers):
            expected = expected[:-1]  # the model's line end for the end of input
        screen = await_screen(leader, screen, expected)
        shown = screen.replace(b"\r\n", b"\n")
        if shown != expected:
            child.kill()
            print(f"after typing {typed!r}: " + driver.difference(expected, shown, "the screen"))
            return False
        if i < len(answers):
            typed += answers[i].encode() + b"\n"
            os.write(leader, answers[i].encode() + b"\n")
    return finished(child, "after q")


def end_of_input(program: str, command: list) -> bool:
    """Half a bad number, then the end-of-input key twice: the first hands
    over the letters, the second ends input, once and for all."""
    before = {"linkedlist": b"e\n", "jobentry": b"e\nAnn\nA1\n"}[program]
    leader, child = start(command)
    os.write(leader, before + b"abc\x04\x04")
    expected, _ = getattr(model, program)(before + b"abc")
    shown = await_screen(leader, b"", expected).replace(b"\r\n", b"\n")
    if shown != expected:
        child.kill()
        print("after input ended inside a bad number: " + driver.difference(expected, shown, "the screen"))
        return False
    return finished(child, "after the end of input")


def main() -> int:
    args = driver.arguments(__doc__)
    program, command = args.program, args.command
    if not (answers_after_prompts(program, command) and end_of_input(program, command)):
        return 1
    print(f"{len(ANSWERS[program])} answers, each typed after its prompt was on the screen; "
          "the end of input ends the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
