#!/usr/bin/env python3
"""What the browser test asks of the Python drivers' modules (tests/drivers,
on PYTHONPATH), so that each rule is written once: the model's dialogue
and lists, the transcripts and random sessions that keys can type, and the
first difference between two outputs. Answers are JSON on standard output.

usage: oracle.py texts
       oracle.py model PROGRAM            (the input on standard input)
       oracle.py nodes PROGRAM            (the input on standard input)
       oracle.py transcripts SOURCE
       oracle.py sessions PROGRAM COUNT SEED
       oracle.py difference               ({"expected", "got"} in base64 on standard input)

Bytes travel in base64. A byte that no key of a terminal in cooked mode
hands over as it is (carriage return for Enter, DEL for Backspace, NUL,
and bytes of 0x80 and above) makes a transcript untypeable, and is left out
of the random sessions.
"""
import base64
import json
import pathlib
import random
import sys

import driver
import model
import random_sessions

UNTYPEABLE = {0x00, 0x0D, 0x7F} | set(range(0x80, 0x100))


def encoded(data: bytes) -> str:
    return base64.b64encode(data).decode()


def transcripts(source: pathlib.Path) -> dict:
    """Every transcript of the programs: its input, output and status, or
    why it is left out."""
    cases, left_out = [], []
    for program in driver.PROGRAMS:
        for case in sorted((source / "tests" / "transcripts" / program).glob("*.in")):
            name = f"{program}.{case.stem}"
            given = case.read_bytes()
            if any(byte in UNTYPEABLE for byte in given):
                left_out.append(name)
                continue
            status = case.with_suffix(".status")
            cases.append({"name": name, "program": program, "input": given.decode("ascii"),
                          "output": encoded(case.with_suffix(".out").read_bytes()),
                          "status": int(status.read_text()) if status.exists() else 1})
    return {"cases": cases, "leftOut": left_out}


def sessions(program: str, count: int, seed: int) -> list:
    made = []
    for number in range(seed, seed + count):
        data = random_sessions.session(program, random.Random(number))
        data = bytes(b for b in data if b not in UNTYPEABLE)
        output, status = getattr(model, program)(data)
        made.append({"seed": number, "input": data.decode("ascii"), "output": encoded(output),
                     "status": status})
    return made


def main() -> int:
    command, *rest = sys.argv[1:]
    if command == "texts":
        answer = model.texts()
    elif command == "model":
        output, status = getattr(model, rest[0])(sys.stdin.buffer.read())
        answer = {"output": encoded(output), "status": status}
    elif command == "nodes":
        given = sys.stdin.buffer.read()
        ends = [i + 1 for i, byte in enumerate(given) if byte == ord("\n")]
        answer = [model.nodes(rest[0], given[:end]) for end in ends]
    elif command == "transcripts":
        answer = transcripts(pathlib.Path(rest[0]))
    elif command == "sessions":
        answer = sessions(rest[0], int(rest[1]), int(rest[2]))
    elif command == "difference":
        asked = json.load(sys.stdin)
        answer = driver.difference(base64.b64decode(asked["expected"]), base64.b64decode(asked["got"]),
                                   asked.get("what", "the output"))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    json.dump(answer, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
