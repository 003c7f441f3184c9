#!/usr/bin/env python3
"""Times diruderero.load() against the program's own reading, accumulation
and checks on the benchmark deck, and measures the peak memory of each.

Usage: python_load.py BUILD_DIR [NODES] [--repeat N]

BUILD_DIR holds the programs and python/diruderero; a build configured with
-DDIRUDERERO_BENCH=ON also has bench/diruderero-timed, whose read +
accumulate + check stage times are the reference (otherwise the whole run
of diruderero is, which also writes Kalvo.tmp). The deck is written by
gen_deck.py into a scratch directory. Prints the best of N runs of each and
their ratio, and the peak resident memory (maximum RSS) of each process.
"""

import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def child_peak_kib(cmd, cwd, env=None):
    """Runs cmd and returns (its output, its peak RSS in KiB, seconds)."""
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, env=env,
                          capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"{cmd[0]} failed:\n{proc.stderr[-2000:]}")
    peak = int(proc.stderr.strip().splitlines()[-1])
    return proc, peak, seconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("nodes", nargs="?", type=int, default=1_000_000)
    ap.add_argument("--repeat", type=int, default=3)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_deck.py"), str(args.nodes), d,
                        "--prefix", "bench"], check=True)
        timed = os.path.join(build, "bench", "diruderero-timed")
        reference, reference_peak = [], 0
        for _ in range(args.repeat):
            if os.path.exists(timed):
                proc, peak, _ = child_peak_kib([timed, "bench"], d)
                m = re.search(r"read ([\d.]+) accumulate ([\d.]+) check ([\d.]+)", proc.stderr)
                reference.append(sum(float(v) for v in m.groups()))
                what = "diruderero-timed read + accumulate + check"
            else:
                _, peak, seconds = child_peak_kib([os.path.join(build, "diruderero"), "bench"], d)
                reference.append(seconds)
                what = "diruderero, the whole run"
            reference_peak = max(reference_peak, peak)
        code = ("import sys, time, diruderero\n"
                "t = time.perf_counter(); m = diruderero.load('bench')\n"
                "print(time.perf_counter() - t, m.ok, m.grid.shape)\n")
        env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
        loads, load_peak = [], 0
        for _ in range(args.repeat):
            proc, peak, _ = child_peak_kib(["/usr/bin/python3", "-c", code], d, env)
            seconds, ok, *shape = proc.stdout.split()
            if ok != "True":
                sys.exit("the benchmark deck did not load cleanly")
            loads.append(float(seconds))
            load_peak = max(load_peak, peak)
        # The interpreter with numpy and the module imported, nothing loaded.
        _, idle_peak, _ = child_peak_kib(
            ["/usr/bin/python3", "-c", "import diruderero"], d, env)
    print(f"deck: {args.nodes} nodes (nz, ny, nx) = {' '.join(shape)}")
    print(f"reference ({what}): best {min(reference):.3f} s, peak RSS {reference_peak / 1024:.0f} MiB")
    print(f"diruderero.load(): best {min(loads):.3f} s, peak RSS {load_peak / 1024:.0f} MiB "
          f"({idle_peak / 1024:.0f} MiB of it the interpreter and numpy)")
    print(f"time ratio load / reference: {min(loads) / min(reference):.2f}")
    print(f"memory ratio (load - interpreter) / reference: "
          f"{(load_peak - idle_peak) / reference_peak:.2f}")


if __name__ == "__main__":
    main()
