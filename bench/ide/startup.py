#!/usr/bin/env python3
"""Times two programs from exec to their main window's first paint, in turn, offscreen.

    startup.py RUNS CONFIG_DIR -- COMMAND_A... -- COMMAND_B...

Both programs run with ZT_BENCH_FIRST_PAINT set and print "first-paint NS" (the monotonic clock)
at their first paint; the time is that clock read here just before the start subtracted from it.
Each program runs once first to seed its settings (CONFIG_DIR is their XDG_CONFIG_HOME).
FIRST_PAINT_A and FIRST_PAINT_B, when set, are the programs' ZT_BENCH_FIRST_PAINT values (the
widget whose paint counts, ide/app/IaFirstPaint.h); "1", the main window, by default. Prints
"a MEDIAN_SECONDS", "b MEDIAN_SECONDS" and "ratio MEDIAN_OF_THE_PAIRS_RATIOS".
"""
import os
import statistics
import subprocess
import sys
import time


def run(command, env):
    start = time.monotonic_ns()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    painted = None
    for line in child.stdout:
        if line.startswith("first-paint "):
            painted = int(line.split()[1])
    if child.wait() != 0 or painted is None:
        print(f"bench/ide: no first paint from {' '.join(command)}", file=sys.stderr)
        sys.exit(1)
    return (painted - start) / 1e9


def main() -> int:
    runs = int(sys.argv[1])
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=sys.argv[2])
    env_a = dict(env, ZT_BENCH_FIRST_PAINT=os.environ.get("FIRST_PAINT_A", "1"))
    env_b = dict(env, ZT_BENCH_FIRST_PAINT=os.environ.get("FIRST_PAINT_B", "1"))
    rest = sys.argv[4:]
    split = rest.index("--")
    command_a, command_b = rest[:split], rest[split + 1:]
    run(command_a, env_a)
    run(command_b, env_b)
    a, b = [], []
    for _ in range(runs):
        a.append(run(command_a, env_a))
        b.append(run(command_b, env_b))
    med = statistics.median
    print(f"a {med(a):.4f}")
    print(f"b {med(b):.4f}")
    print(f"ratio {med(x / y for x, y in zip(a, b)):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
