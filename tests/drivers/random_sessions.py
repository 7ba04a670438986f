#!/usr/bin/env python3
"""Random sessions, seeded and reproducible, against one of the programs.

usage: random_sessions.py [--windows] [--sessions N] [--seed S] linkedlist|jobentry
       COMMAND [ARG...]

Each session mixes every command in both cases with numbers valid and not,
signed and out of range, odd white space, NUL, Ctrl-Z and bytes of 0x80 and
above, long words, and ends at a random point, with or without q. The program must
end by itself within the time bound, with exit status 1 and nothing on
standard error; its output must be what the model says, and must hold what
can be seen from the output alone: every traversal numbered from 1 without
gaps, and the end of the output as the way the session ended implies.
A failure prints the seed and the input that failed.
"""
import random
import re
import subprocess
import sys

import driver
import model

TIME_BOUND = 20  # seconds for one session, sanitizers and all
SPACE = [b" ", b"\t", b"\n", b"\r\n", b"\v", b"\f", b"\n\n", b"  \t "]


def number(rng: random.Random) -> bytes:
    return rng.choice([
        lambda: b"%d" % rng.randint(-20, 20),
        lambda: b"%d" % rng.randint(-2**31, 2**31 - 1),
        lambda: b"%d" % rng.choice([2**31, -2**31 - 1, 10**20, -(10**30)]),
        lambda: b"%d" % rng.choice([2**31 - 1, -2**31]),
        lambda: b"+%d" % rng.randint(0, 99),
        lambda: rng.choice([b"-", b"+", b"--1", b"+-2", b"x", b"abc", b"1.5", b"0x1f"]),
        lambda: b"%d%s" % (rng.randint(0, 99), rng.choice([b"a", b"t", b"x", b"."])),
        lambda: bytes([rng.choice([0, 0x80, 0xA0, 0xFF])]),
    ])()


def word(rng: random.Random) -> bytes:
    length = rng.choice([1, 3, 8, 20, 21, 22, 300, 5000])
    return bytes(rng.choice(b"AbcXyz019_-\x80\xe9\xff") for _ in range(length))


def junk(rng: random.Random) -> bytes:
    return bytes([rng.choice([0, 0x1A, 0x7F, 0x80, 0xC3, 0xFF, ord("1"), ord("."), ord("z"),
                              ord("b")])])


LETTERS = {"linkedlist": "eicarsdt", "jobentry": "ep"}


def session(program: str, rng: random.Random) -> bytes:
    items = []
    for _ in range(rng.randint(0, 60)):
        roll = rng.random()
        if roll < 0.08:
            items.append(junk(rng))
            continue
        letter = rng.choice(LETTERS[program])
        items.append((letter.upper() if rng.random() < 0.3 else letter).encode())
        if program == "linkedlist":
            answers = {"e": 1, "r": 2, "s": 1, "d": 1}.get(letter, 0)
            items += [number(rng) for _ in range(answers + (rng.random() < 0.1))]
        elif letter == "e":
            items += [word(rng), word(rng), number(rng)]
    if rng.random() < 0.5:
        items.append(rng.choice([b"q", b"Q"]))
    data = b"".join(item + rng.choice(SPACE) for item in items)
    return data[:rng.randint(0, len(data))] if rng.random() < 0.5 else data


LISTING = re.compile(rb" Element (\d+)   -?\d+\n")


def faults_in(program: str, data: bytes, run, windows: bool) -> list:
    faults = driver.faults(run, driver.expected(program, data, windows), 1)
    out = run.stdout
    # What the output shows by itself.
    if windows:
        out = out.replace(b"\r\n", b"\n")
    if program == "linkedlist":
        line = None
        for m in LISTING.finditer(out):
            n = int(m.group(1))
            if n != 1 and (line is None or n != line + 1):
                faults.append(f"a traversal skips from line {line} to line {n}")
                break
            line = n
    menu = model.MENUS[program]
    quit = out.endswith(menu)
    ended = any(out.endswith(prompt + b"\n") for prompt in [menu, *model.PROMPTS[program].values()])
    if not (quit or ended):
        faults.append(f"output ends neither with the menu nor with a prompt and a line end: "
                      f"{out[-80:]!r}")
    return faults


def main() -> int:
    def options(parser):
        parser.add_argument("--sessions", type=int, default=300)
        parser.add_argument("--seed", type=int, default=2026)

    args = driver.arguments(__doc__, options=options)
    for seed in range(args.seed, args.seed + args.sessions):
        data = session(args.program, random.Random(seed))
        try:
            run = driver.run(args.command, data, timeout=TIME_BOUND)
            faults = faults_in(args.program, data, run, args.windows)
        except subprocess.TimeoutExpired:
            faults = [f"still running after {TIME_BOUND} s"]
        if faults:
            print(f"seed {seed} failed (rerun: --seed {seed} --sessions 1); input {data!r}")
            for fault in faults:
                print("  " + fault)
            return 1
    print(f"{args.sessions} sessions passed, seeds {args.seed} to {args.seed + args.sessions - 1}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
