#!/usr/bin/env bash
# Times quilla beside the GNU AVR assembler on generated sources of the same size and statement
# mix, and prints the time ratio and quilla's peak memory.
#   bench/assembler/run.sh BUILD_DIR [LINES]      LINES default 30000, the size of a large real program
# Installs binutils-avr and GNU time when they are missing. The assemblers run RUNS times each (default 21), taking
# turns, on a warmed file cache; measure.py reads each run's user+system CPU time in microseconds,
# and the ratio is the median of the ratios of the pairs (a load that comes and goes strikes both).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-30000}"
RUNS="${RUNS:-21}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]]; then
    sed -n '4,4p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
QUILLA="$(realpath -m "$BUILD_DIR")/dist/sam8/bin/quilla"
[ -x "$QUILLA" ] || { echo "bench/assembler: no quilla in $BUILD_DIR/dist; build first" >&2; exit 2; }

if ! command -v avr-as >/dev/null || ! [ -x /usr/bin/time ]; then
    echo "bench/assembler: installing binutils-avr and time"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends binutils-avr time
fi

work="$(mktemp -d /tmp/bench-assembler-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" quilla "$LINES" "$work/bench.msa"
python3 "$HERE/gen_source.py" avr "$LINES" "$work/bench.s"

cd "$work"
# The figures are read from a file: a failed run inside a process substitution would not stop
# the script, and a ratio of an empty time would look like success.
python3 "$HERE/measure.py" "$RUNS" "$work/out" "$QUILLA" bench.msa -S -o bench.r18 \
    -- avr-as -mmcu=atmega128 -o bench.o bench.s >"$work/m"
{
    read -r _ q_time q_rss
    read -r _ a_time a_rss
    read -r _ ratio
} <"$work/m"

echo "source lines:     $(wc -l <bench.msa) (quilla), $(wc -l <bench.s) (avr-as)"
echo "quilla:           ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "avr-as:           ${a_time} s, peak memory $((a_rss / 1024)) MB"
echo "ratio quilla/avr-as: ${ratio}x (goal <= 1.00x; median of $RUNS alternating pairs)"
