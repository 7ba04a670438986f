#!/usr/bin/env python3
"""Scripted sessions at scale, each figure measured side by side with its
reference in the same run, over several rounds; the medians are printed.

usage: bench/run.py [BIN_DIR] [--rounds N]   (BIN_DIR: build/default/bin; 9 rounds)

W1  linkedlist, 1,000,000 e commands then t and q, output through a pipe,
    against cat pushing the same output bytes through the same pipe.
W2  linkedlist, N numbers then t i c s d r a t, at N = 1,000,000 over
    N = 500,000: linear work doubles the time. Once through a pipe, once
    straight to /dev/null, which leaves out the reader on the other end.
W3  linkedlist, peak resident memory per node at 1,000,000 nodes, over an
    empty session's.
W4  jobentry, 300,000 cases then p and q, against cat of the same output.
W5  linkedlist, 1,000 runs of a session of just q, against 1,000 runs of cat
    of the same output, in blocks of 50 taken in turn: start-up.
W6  the W1 session through the WASI module on Node, against the native
    program (with --wasi, the wasi build's bin folder).
W7  in headless Chromium, from opening the page to the first menu on the
    screen, against an empty page from the same server; on a slow network,
    to the first words on the screen, and from a server that compresses
    (the test's, and the README's tools/serve.py), to the first menu, each
    as min/median/max; and the size of the whole site before
    compression (with --site, the web build's site).
W8  in the same page, the time the picture of the list takes after a
    command (a snapshot of the program's nodes and its drawing), at 100,000
    and 1,000,000 nodes, against the same at 10 nodes.
W9  in the same page, from Enter to the picture with the command's steps,
    with the trace, against the same build without it (the snapshots
    alone): e on a 10-node list, i on 1,000 and on 100,000 nodes.
W10 in the same page, from a key of a step control pressed on the picture
    to the next frame after the picture is in the page: on the steps of a
    10-node list with about 100,000 events kept after them, against the
    same steps with some forty kept; and on the step of i on 100,000 nodes.
"""
import argparse
import fcntl
import json
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import termios
import time


def whole_ms(times: list) -> str:
    """Milliseconds as min/median/max."""
    return "/".join(f"{t:.0f}" for t in (min(times), statistics.median(times), max(times))) + " ms"


def write_session(path: pathlib.Path, commands: str) -> pathlib.Path:
    path.write_text(commands)
    return path


def numbers(n: int) -> str:
    return "".join(f"e {i}\n" for i in range(n))


def piped(command: str) -> float:
    """Wall seconds of a shell pipeline whose end is thrown away."""
    return timed(command + " | cat > /dev/null")


def timed(command: str) -> float:
    start = time.perf_counter()
    subprocess.run(["sh", "-c", command])  # the programs end with status 1 on q
    return time.perf_counter() - start


def program(binary: pathlib.Path, session: pathlib.Path) -> str:
    return f"'{binary}' < '{session}'"


def paired(rounds: int, a, b, run=piped):
    """Median seconds of a and of b, and the median of the ratios a/b, taken
    round by round in turn so that both see the same machine."""
    times_a, times_b = [], []
    for _ in range(rounds):
        times_a.append(run(a))
        times_b.append(run(b))
    ratios = [x / y for x, y in zip(times_a, times_b)]
    return statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)


def startups(command: list, stdin: pathlib.Path, runs: int) -> float:
    """Wall seconds of runs starts of the command, its output thrown away."""
    start = time.perf_counter()
    for _ in range(runs):
        with stdin.open("rb") as given:
            subprocess.run(command, stdin=given, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kib(binary: pathlib.Path, commands: bytes) -> int:
    """Peak resident memory of the program once it has carried out the
    commands and waits for more. It is read from /proc while the program
    still runs: the figure the kernel reports at exit would also count the
    memory of the forked parent."""
    child = subprocess.Popen([str(binary)], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    child.stdin.write(commands)
    child.stdin.flush()
    proc = pathlib.Path(f"/proc/{child.pid}")
    while True:  # until the pipe is empty and the program waits on it
        unread = fcntl.ioctl(child.stdin.fileno(), termios.FIONREAD, b"\0\0\0\0")
        waiting = (proc / "stat").read_text().rsplit(")", 1)[1].split()[0] == "S"
        if int.from_bytes(unread, sys.byteorder) == 0 and waiting:
            break
        time.sleep(0.01)
    peak = int(re.search(r"VmHWM:\s+(\d+) kB", (proc / "status").read_text()).group(1))
    child.stdin.close()
    child.wait()
    return peak


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("bin", nargs="?", default="build/default/bin")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--wasi", default="build/wasi/bin", help="the wasi build's bin folder")
    parser.add_argument("--site", default="build/web/site", help="the web build's site")
    args = parser.parse_args()
    source = pathlib.Path(__file__).resolve().parents[1]
    wasm = pathlib.Path(args.wasi).resolve() / "linkedlist.wasm"
    site = pathlib.Path(args.site).resolve()
    bin_dir = pathlib.Path(args.bin).resolve()
    linkedlist, jobentry = bin_dir / "linkedlist", bin_dir / "jobentry"
    rows = []

    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = pathlib.Path(scratch_dir)

        def reference_output(binary, session, name):
            out = scratch / name
            with session.open("rb") as stdin, out.open("wb") as stdout:
                subprocess.run([str(binary)], stdin=stdin, stdout=stdout)
            return out

        w1 = write_session(scratch / "w1.in", numbers(1_000_000) + "t\nq\n")
        w1_out = reference_output(linkedlist, w1, "w1.out")
        a, b, ratio = paired(args.rounds, program(linkedlist, w1), f"cat '{w1_out}'")
        rows.append(("W1 linkedlist 1M e, t | pipe", f"{a:.3f} s", f"cat {b:.3f} s",
                     f"{ratio:.2f}x", "<= 1.5x"))

        tail = "t\ni\nc\ns 7\nd 7\nr 1 1\na\nt\nq\n"
        half = write_session(scratch / "w2-half.in", numbers(500_000) + tail)
        full = write_session(scratch / "w2-full.in", numbers(1_000_000) + tail)
        a, b, ratio = paired(args.rounds, program(linkedlist, full), program(linkedlist, half))
        rows.append(("W2 linkedlist N=1M over N=500k | pipe", f"{a:.3f} s", f"{b:.3f} s",
                     f"{ratio:.2f}x", "<= 2.2x"))
        a, b, ratio = paired(args.rounds, program(linkedlist, full) + " > /dev/null",
                             program(linkedlist, half) + " > /dev/null", run=timed)
        rows.append(("W2 linkedlist N=1M over N=500k > /dev/null", f"{a:.3f} s", f"{b:.3f} s",
                     f"{ratio:.2f}x", "<= 2.2x"))

        million = numbers(1_000_000).encode()
        per_node = []
        for _ in range(args.rounds):
            per_node.append((peak_kib(linkedlist, million) - peak_kib(linkedlist, b""))
                            * 1024 / 1_000_000)
        rows.append(("W3 linkedlist peak memory per node", f"{statistics.median(per_node):.1f} B",
                     "empty session", "", "<= 40 B"))

        w4 = write_session(scratch / "w4.in", "e Ann A17 5\n" * 300_000 + "p\nq\n")
        w4_out = reference_output(jobentry, w4, "w4.out")
        a, b, ratio = paired(args.rounds, program(jobentry, w4), f"cat '{w4_out}'")
        rows.append(("W4 jobentry 300k cases, p | pipe", f"{a:.3f} s", f"cat {b:.3f} s",
                     f"{ratio:.2f}x", "<= 1.5x"))

        quit_session = write_session(scratch / "w5.in", "q\n")
        quit_out = reference_output(linkedlist, quit_session, "w5.out")
        blocks, runs = 20, 50
        a, b, ratio = paired(blocks, [str(linkedlist)], ["cat", str(quit_out)],
                             run=lambda command: startups(command, quit_session, runs))
        ms_per_run = 1000 / runs
        rows.append(("W5 linkedlist q, 1,000 starts", f"{a * ms_per_run:.2f} ms",
                     f"cat {b * ms_per_run:.2f} ms", f"{ratio:.2f}x", "<= 1.0x"))

        if wasm.exists():
            node = f"node --no-warnings '{source / 'cmake/wasi-run.mjs'}' '{wasm}' < '{w1}'"
            a, b, ratio = paired(args.rounds, node, program(linkedlist, w1))
            rows.append(("W6 W1 as a WASI module on Node | pipe", f"{a:.3f} s", f"native {b:.3f} s",
                         f"{ratio:.2f}x", "<= 3x"))
        else:
            print(f"W6 left out: no {wasm} (cmake --workflow --preset wasi builds it)")

    if (site / "index.html").exists():
        sys.path.insert(0, str(source / "tests" / "drivers"))
        import model
        prompt = model.MENUS["linkedlist"].split(b"\n")[-1].decode().strip()
        opened = json.loads(subprocess.run(
            ["node", str(source / "bench/page.mjs"), str(site), str(site.parent / "web/test"),
             str(args.rounds), prompt], capture_output=True, check=True, text=True).stdout)
        ratios = [a / b for a, b in zip(opened["menu"], opened["empty"])]
        rows.append(("W7 page opened to first menu, Chromium", whole_ms(opened["menu"]),
                     f"empty page {whole_ms(opened['empty'])}", f"{statistics.median(ratios):.2f}x", "<= 2x"))
        rows.append(("W7 first words, 400 kbit/s and 400 ms", whole_ms(opened["words"]), "", "", "<= 1500 ms"))
        rows.append(("W7 first menu on the same network, compressed", whole_ms(opened["slow"]), "", "",
                     "<= 3000 ms"))
        rows.append(("W7 the same, from tools/serve.py", whole_ms(opened["served"]), "", "", "<= 3000 ms"))
        drawn = {int(n): statistics.median(times) for n, times in opened["picture"].items()}
        rows.append(("W8 picture of the list per command, 100,000 nodes", f"{drawn[100_000]:.1f} ms",
                     f"10 nodes {drawn[10]:.1f} ms", "", ""))
        rows.append(("W8 the same, 1,000,000 nodes", f"{drawn[1_000_000]:.1f} ms",
                     f"10 nodes {drawn[10]:.1f} ms", "", ""))
        for name, target in [("e on 10", "<= 16 ms"), ("i on 1,000", "<= 16 ms"), ("i on 100,000", "<= 100 ms")]:
            steps = opened["steps"][name]
            traced, untraced = statistics.median(steps["traced"]), statistics.median(steps["untraced"])
            rows.append((f"W9 Enter to the picture with its steps, {name} nodes", f"{traced:.1f} ms",
                         f"without the trace {untraced:.1f} ms", f"{traced / untraced:.2f}x", target))
        presses = opened["presses"]
        spread = lambda times: f"{min(times):.1f}/{statistics.median(times):.1f}/{max(times):.1f} ms"
        small = presses["10 nodes"]["frame"]
        for case in ["100,000 events", "i on 100,000 nodes"]:
            for key, times in presses[case]["frame"].items():
                ratio = statistics.median(times) / statistics.median(small[key])
                rows.append((f"W10 {key} on the picture, {case} (min/median/max)", spread(times),
                             f"10 nodes {spread(small[key])}", f"{ratio:.2f}x", "<= 1.2x"))
        # W11: each figure's minimum, median and maximum, and the median of
        # the round-by-round ratios, beside the untraced build.
        for name, frames in opened["frames"].items():
            traced, untraced = frames["traced"], frames["untraced"]
            ratio = statistics.median(a / b for a, b in zip(traced, untraced))
            spread = lambda times: f"{min(times):.0f}/{statistics.median(times):.0f}/{max(times):.0f} ms"
            target = "<= 2x" if name.endswith("100,000") else "<= 1.3x"
            rows.append((f"W11 Enter to the frame with the picture, {name} (min/median/max)", spread(traced),
                         f"untraced {spread(untraced)}", f"{ratio:.2f}x", target))
        for n, events in opened["events"].items():
            rows.append((f"W11 bytes the page holds a kept line event, after the commands on {n}",
                         f"{events['bytes'] / max(1, events['kept']):.1f} B",
                         f"{events['kept']:,} kept, {events['dropped']:,} not kept", "", "<= 24 B"))
        size = sum(f.stat().st_size for f in site.rglob("*") if f.is_file())
        rows.append(("W7 the site's size, uncompressed", f"{size / 1000:.0f} KB",
                     "both programs, xterm.js", "", "<= 700 KB"))
    else:
        print(f"W7 left out: no {site} (cmake --workflow --preset web builds it)")

    header = ("figure", "measured", "reference", "ratio", "target")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    print(f"medians of {args.rounds} rounds")
    for row in [header] + rows:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)))


if __name__ == "__main__":
    main()
