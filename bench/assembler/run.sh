#!/usr/bin/env bash
# Times quilla beside the GNU AVR assembler on generated sources of the same size and statement
# mix, and prints the time ratio and quilla's peak memory.
#   bench/assembler/run.sh BUILD_DIR [LINES]      LINES default 120000 (at least 100000 is the goal's size)
# Installs binutils-avr when it is missing. Each assembler runs RUNS times (default 5) on a
# warmed file cache; the median of the user+system times counts.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-120000}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]]; then
    sed -n '4,4p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
QUILLA="$(realpath -m "$BUILD_DIR")/dist/sam8/bin/quilla"
[ -x "$QUILLA" ] || { echo "bench/assembler: no quilla in $BUILD_DIR/dist; build first" >&2; exit 2; }

if ! command -v avr-as >/dev/null; then
    echo "bench/assembler: installing binutils-avr"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends binutils-avr
fi
[ -x /usr/bin/time ] || { echo "bench/assembler: needs /usr/bin/time (package time)" >&2; exit 2; }

work="$(mktemp -d /tmp/bench-assembler-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" quilla "$LINES" "$work/bench.msa"
python3 "$HERE/gen_source.py" avr "$LINES" "$work/bench.s"

# One timed run: prints "seconds peak_kb" (user+system CPU time, maximum resident set).
measure() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >"$work/out" 2>&1 || {
        echo "bench/assembler: failed: $*" >&2
        tail -20 "$work/out" >&2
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
# The medians are read from files: a failed run inside a process substitution would not stop
# the script, and a ratio of an empty time would look like success.
median "$QUILLA" bench.msa -S -o bench.r18 >"$work/q"
median avr-as -mmcu=atmega128 -o bench.o bench.s >"$work/a"
read -r q_time q_rss <"$work/q"
read -r a_time a_rss <"$work/a"

echo "source lines:     $(wc -l <bench.msa) (quilla), $(wc -l <bench.s) (avr-as)"
echo "quilla:           ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "avr-as:           ${a_time} s, peak memory $((a_rss / 1024)) MB"
awk -v q="$q_time" -v a="$a_time" 'BEGIN {
    if (a <= 0) a = 0.001
    printf "ratio quilla/avr-as: %.2fx (goal <= 1.00x)\n", q / a }'
