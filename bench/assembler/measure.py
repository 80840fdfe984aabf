#!/usr/bin/env python3
"""Times two commands in alternation and prints their CPU times, peak memories and time ratio.

    measure.py RUNS OUTPUT_FILE COMMAND_A [ARGS...] -- COMMAND_B [ARGS...]

Each command runs RUNS times, A and B taking turns, so that a change of the machine's load
strikes both alike. The CPU time of a run is its user+system time read from the kernel's
resource usage of the child (microseconds, not a 10 ms clock). Prints three lines:
"a SECONDS PEAK_KB", "b SECONDS PEAK_KB" (median time, largest resident set) and
"ratio R", the median of the A/B ratios of the pairs. The commands' output goes to
OUTPUT_FILE; a failed run stops with exit 1.
"""
import os
import statistics
import subprocess
import sys


def run(command, out_path):
    """Runs one command; returns (cpu seconds, peak kilobytes) or None when it failed.

    The peak is the one GNU time reads of the command itself: the resource usage of a child of
    this script counts the script's own memory, copied into the child before it starts the
    command, and would hide both commands' figures behind the script's."""
    peak_path = out_path + ".peak"
    with open(out_path, "wb") as out:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_path] + command,
                                 stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(child.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        print(f"bench/assembler: failed ({code}): {' '.join(command)}", file=sys.stderr)
        with open(out_path, "rb") as out:
            sys.stderr.write(out.read()[-2000:].decode(errors="replace"))
        return None
    with open(peak_path) as peak:
        return usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1])


def main() -> int:
    args = sys.argv[1:]
    if len(args) < 5 or not args[0].isdigit() or int(args[0]) < 1 or "--" not in args[2:]:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    runs, out_path = int(args[0]), args[1]
    split = args.index("--", 2)
    commands = (args[2:split], args[split + 1:])
    if not commands[0] or not commands[1]:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    times = ([], [])
    peaks = [0, 0]
    for _ in range(runs):
        for k in (0, 1):
            result = run(commands[k], out_path)
            if result is None:
                return 1
            times[k].append(result[0])
            peaks[k] = max(peaks[k], result[1])
    ratios = [a / b if b > 0 else float("inf") for a, b in zip(times[0], times[1])]
    print(f"a {statistics.median(times[0]):.4f} {peaks[0]}")
    print(f"b {statistics.median(times[1]):.4f} {peaks[1]}")
    print(f"ratio {statistics.median(ratios):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
