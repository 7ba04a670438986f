#!/usr/bin/env python3
"""Rewrites every transcript's CASE.out and CASE.status from the built
programs, and says which files changed.

usage: tools/update_transcripts.py

It builds the default build (configuring it first if it is not), and runs
its transcripts so that each writes down what its program did; then, where
the windows build is configured, it does the same there for the
transcripts that only Windows' text mode shows, under wine. Read the change
(git diff tests/transcripts) before you keep it: it is the dialogue.
"""
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
TRANSCRIPTS = ROOT / "tests" / "transcripts"


def contents() -> dict:
    return {path: path.read_bytes() for path in TRANSCRIPTS.rglob("*") if path.is_file()}


def update(preset: str, label: str) -> None:
    def run(*command, **options):
        subprocess.run(command, cwd=ROOT, check=True, **options)

    if not (ROOT / "build" / preset / "CMakeCache.txt").exists():
        run("cmake", "--preset", preset, stdout=subprocess.DEVNULL)
    run("cmake", "--build", "--preset", preset, stdout=subprocess.DEVNULL)
    run("ctest", "--preset", preset, "--label-regex", label, "--label-exclude", "memcheck",
        "--output-on-failure", stdout=subprocess.DEVNULL, env=dict(os.environ, TRANSCRIPT_UPDATE="1"))


def main() -> int:
    before = contents()
    try:
        update("default", "^transcript$")
        if (ROOT / "build" / "windows" / "CMakeCache.txt").exists():
            update("windows", "^text-mode$")
    except subprocess.CalledProcessError as error:
        print(f"update_transcripts.py: {' '.join(error.cmd)} failed (status {error.returncode})")
        return 1
    after = contents()
    changed = sorted(path for path in before.keys() | after.keys() if before.get(path) != after.get(path))
    for path in changed:
        print(f"{'removed' if path not in after else 'added' if path not in before else 'changed'} "
              f"{path.relative_to(ROOT)}")
    print(f"{len(changed)} files changed" if changed else "no transcript changed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
