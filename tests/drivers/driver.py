"""What every test driver here shares: the programs (as programs.json at
the top of the tree lists them), its arguments, running a program behind
its runner prefix, the line ends of Windows' text mode, and a byte-for-byte
comparison that shows the first difference.

Every driver takes --windows when the program is a Windows build (under
wine): each line feed it writes arrives as CR LF, and a Ctrl-Z byte in its
input ends the input there.
"""
import argparse
import json
import os
import pathlib
import subprocess

import model

TIMEOUT = 120  # seconds for one run of a program, sanitizers and emulators included
TABLE = pathlib.Path(__file__).resolve().parents[2] / "programs.json"
PROGRAMS = [entry["name"] for entry in json.loads(TABLE.read_text())["programs"]]


def arguments(doc: str, *, program: bool = True, options=None) -> argparse.Namespace:
    """Parses --windows, the options that options(parser) adds, the name of
    the program (one of PROGRAMS) unless program is False, then the command:
    a runner prefix, if any, and the program."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--windows", action="store_true",
                        help="the program is a Windows build: CR LF line ends, Ctrl-Z ends input")
    if options:
        options(parser)
    if program:
        parser.add_argument("program", choices=PROGRAMS)
    parser.add_argument("command", nargs=argparse.REMAINDER, help="runner prefix and program")
    args = parser.parse_args()
    if not args.command:
        parser.error("no program to run")
    return args


def line_ends(data: bytes, windows: bool) -> bytes:
    """Output as the program writes it: CR LF for every line feed on Windows."""
    return data.replace(b"\n", b"\r\n") if windows else data


def expected(program: str, given: bytes, windows: bool) -> bytes:
    """What the model says the program writes for this input."""
    output, _ = getattr(model, program)(given, windows=windows)
    return line_ends(output, windows)


def run(command, given=b"", **options) -> subprocess.CompletedProcess:
    """Runs the command with the input written into a pipe (or, with given
    None, on the stdin option); output and standard error are captured."""
    options.setdefault("timeout", TIMEOUT)
    if given is not None:
        options["input"] = given

    def once():
        if hasattr(options.get("stdin"), "seek"):
            options["stdin"].seek(0)
        return subprocess.run(command, capture_output=True, **options)

    result = once()
    # Now and then wine ends a program it never started, with status 1 and
    # not a byte on either stream; every run of these programs writes at
    # least its menu first. One more run tells wine's fault from theirs.
    if ("wine" in os.path.basename(command[0]) and result.returncode == 1
            and not result.stdout and not result.stderr):
        print(f"wine ran nothing (status 1, no output) for {command[-1]}; running it again")
        result = once()
    return result


def difference(expected_bytes: bytes, got: bytes, what: str = "standard output"):
    """None if the two are equal, else where they first differ and what
    stands around it in each."""
    if got == expected_bytes:
        return None
    at = next((i for i, (a, b) in enumerate(zip(got, expected_bytes)) if a != b),
              min(len(got), len(expected_bytes)))

    def around(data: bytes) -> str:
        return repr(data[max(0, at - 60):at + 60])

    return (f"{what} differs at byte {at} (expected {len(expected_bytes)} bytes, got {len(got)})\n"
            f"  expected: {around(expected_bytes)}\n"
            f"  got:      {around(got)}")


def faults(run_: subprocess.CompletedProcess, output: bytes, status: int) -> list:
    """The faults of a run that should have written output, nothing on
    standard error, and ended with status."""
    faults = []
    if (diff := difference(output, run_.stdout)) is not None:
        faults.append(diff)
    if run_.stderr:
        faults.append(f"standard error should be empty, got {run_.stderr[:400]!r}")
    if run_.returncode != status:
        faults.append(f"exit status: expected {status}, got {run_.returncode}")
    return faults
