#!/usr/bin/env python3
"""Runs two commands in turn and prints the median wall and CPU times and their ratios.

    alternate.py RUNS PREPARE_A PREPARE_B -- COMMAND_A... -- COMMAND_B...

PREPARE_A and PREPARE_B are shell commands run before each run of A and B (for a full build:
deleting the outputs); "true" prepares nothing. Each run's CPU time is the user+system time of
the command and its children. A failed run stops with exit 1. Prints
"a WALL CPU", "b WALL CPU", "ratio WALL_RATIO CPU_RATIO" (medians of the pairs' ratios).
"""
import os
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"bench/engine: failed: {' '.join(command)}", file=sys.stderr)
        sys.exit(1)
    return wall, usage.ru_utime + usage.ru_stime


def main() -> int:
    runs = int(sys.argv[1])
    prepare_a, prepare_b = sys.argv[2], sys.argv[3]
    rest = sys.argv[5:]
    split = rest.index("--")
    command_a, command_b = rest[:split], rest[split + 1:]
    a, b = [], []
    for _ in range(runs):
        subprocess.run(prepare_a, shell=True, check=True)
        a.append(run(command_a))
        subprocess.run(prepare_b, shell=True, check=True)
        b.append(run(command_b))
    med = statistics.median
    print(f"a {med(x[0] for x in a):.4f} {med(x[1] for x in a):.4f}")
    print(f"b {med(x[0] for x in b):.4f} {med(x[1] for x in b):.4f}")
    wall = med(x[0] / y[0] for x, y in zip(a, b))
    cpu = med(x[1] / max(y[1], 1e-6) for x, y in zip(a, b))
    print(f"ratio {wall:.3f} {cpu:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
