#!/usr/bin/env python3
"""Seeded random sessions that can be typed at a terminal, and what the model
says each program writes for them, as JSON for the browser test.

usage: sessions.py KIND COUNT SEED

The sessions are those of tests/drivers/random_sessions.py less the bytes that no
key of a terminal in cooked mode hands over as they are: carriage return
(Enter), DEL (Backspace), NUL and bytes of 0x80 and above.
"""
import base64
import json
import pathlib
import random
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "drivers"))
import model  # noqa: E402
import random_sessions  # noqa: E402

UNTYPEABLE = {0x00, 0x0D, 0x7F} | set(range(0x80, 0x100))


def main() -> int:
    program, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sessions = []
    for number in range(seed, seed + count):
        data = random_sessions.session(program, random.Random(number))
        data = bytes(b for b in data if b not in UNTYPEABLE)
        output, status = getattr(model, program)(data)
        sessions.append({"seed": number, "input": data.decode("ascii"),
                         "output": base64.b64encode(output).decode(), "status": status})
    json.dump(sessions, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
