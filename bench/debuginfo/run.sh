#!/usr/bin/env bash
# Times the debugger kernel's ELF/DWARF reader beside gdb on one generated program: both load
# the same executable and answer the same queries (each function's line, each global variable's
# address); the answers must agree. Prints the time ratio and both peak memories. Then the same
# for the -O2 build of a real program (realprog.sh --time).
#   bench/debuginfo/run.sh BUILD_DIR [FUNCTIONS]      FUNCTIONS default 4000
# The program comes from gen_source.py (eight units of functions, structures, unions,
# enumerations, typedefs and global variables) built with gcc -m32 -gdwarf-2. Each side runs
# RUNS times (default 3) on a warmed file cache; the median of the user+system times counts.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
FUNCTIONS="${2:-4000}"
RUNS="${RUNS:-3}"
if [ -z "$BUILD_DIR" ] || ! [[ "$FUNCTIONS" =~ ^[1-9][0-9]*$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '5,5p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
[ -d "$BUILD_DIR" ] || { echo "bench/debuginfo: no build folder $BUILD_DIR; build first" >&2; exit 2; }
cmake --build "$BUILD_DIR" --target debuginfo_bench >/dev/null
BENCH="$BUILD_DIR/bench/debuginfo/debuginfo_bench"
[ -x "$BENCH" ] || { echo "bench/debuginfo: no $BENCH" >&2; exit 2; }
for tool in gcc gdb python3; do
    command -v "$tool" >/dev/null || { echo "bench/debuginfo: needs $tool" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "bench/debuginfo: needs /usr/bin/time (package time)" >&2; exit 2; }

work="$(mktemp -d /tmp/bench-debuginfo-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" "$FUNCTIONS" "$work"
(cd "$work" && gcc -m32 -gdwarf-2 -gstrict-dwarf -fno-asynchronous-unwind-tables -nostdlib -static \
    unit*.c start.c -o prog.elf) || { echo "bench/debuginfo: gcc -m32 cannot build here" >&2; exit 2; }
awk '{ print ($1 == "line" ? "info line " : "info address ") $2 }' "$work/queries.txt" >"$work/queries.gdb"

# One timed run: prints "seconds peak_kb" (user+system CPU time, maximum resident set); the
# program's standard output goes to $work/$1.out.
measure() {
    local out="$1"
    shift
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >"$work/$out.out" 2>"$work/$out.err" || {
        echo "bench/debuginfo: failed: $*" >&2
        tail -20 "$work/$out.err" >&2
        exit 1
    }
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/time"
}

# The median of RUNS runs of one command: prints "seconds peak_kb".
median() {
    for _ in $(seq "$RUNS"); do measure "$@"; done | sort -n | awk '{ t[NR] = $1; m[NR] = $2 } END {
        i = int((NR + 1) / 2); printf "%.3f %d\n", t[i], m[i] }'
}

cd "$work"
read -r k_time k_rss < <(median kernel "$BENCH" prog.elf queries.txt)
read -r g_time g_rss < <(median gdb gdb -batch -nx -x queries.gdb prog.elf)

# gdb's answers in the kernel's form, then every answer gdb gives must be the kernel's too.
python3 - "$work" <<'PY'
import re, sys
work = sys.argv[1]
queries = [l.split() for l in open(f"{work}/queries.txt") if l.strip()]
kernel = [l.split() for l in open(f"{work}/kernel.out") if l.strip()]
gdb = {}
for line in open(f"{work}/gdb.out"):
    m = re.match(r'Line (\d+) of "[^"]*" starts at address 0x[0-9a-f]+ <(\w+)>', line)
    if m:
        gdb.setdefault(("line", m.group(2)), m.group(1))
        continue
    m = re.match(r'Symbol "(\w+)" is static storage at address (0x[0-9a-f]+)\.', line)
    if m:
        gdb[("address", m.group(1))] = m.group(2)
if len(kernel) != len(queries):
    sys.exit(f"bench/debuginfo: {len(kernel)} kernel answers for {len(queries)} queries")
compared = wrong = 0
for kind, name, answer in kernel:
    expected = gdb.get((kind, name))
    if expected is None:
        continue
    compared += 1
    if answer != expected:
        wrong += 1
        if wrong <= 5:
            print(f"  disagree: {kind} {name}: kernel {answer}, gdb {expected}")
print(f"queries:          {len(queries)} ({compared} answered by gdb and compared, {wrong} disagree)")
if wrong or compared < len(queries) // 2:
    sys.exit("bench/debuginfo: the answers do not agree")
PY

echo "program:          $FUNCTIONS functions, $(stat -c %s prog.elf) bytes of ELF"
echo "kernel:           ${k_time} s, peak memory $((k_rss / 1024)) MB"
echo "gdb:              ${g_time} s, peak memory $((g_rss / 1024)) MB"
awk -v k="$k_time" -v g="$g_time" 'BEGIN {
    if (g <= 0) g = 0.001
    printf "ratio kernel/gdb: %.2fx (goal <= 0.50x)\n", k / g }'

# The -O2 build of a real program (realprog.sh; it fetches the source from Debian's archive).
echo
"$HERE/realprog.sh" "$BUILD_DIR" --time || echo "real program:     skipped (see realprog.sh)"
