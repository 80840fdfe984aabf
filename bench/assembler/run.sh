#!/usr/bin/env bash
# Times quilla beside the GNU AVR assembler on generated sources of the same size and statement
# mix (a real program's, and one heavy with macros and conditional blocks), and prints the time
# ratios and both peak memories; then what a plain line, a macro call and an IF/ELSE/ENDIF block
# cost quilla each.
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
cd "$work"
echo "source lines:     $LINES in each dialect"
# One mix side by side: the figures are read from a file, since a failed run inside a process
# substitution would not stop the script, and a ratio of an empty time would look like success.
compare() {
    local mix="$1" title="$2"
    python3 "$HERE/gen_source.py" quilla "$LINES" "$mix.msa" "$mix"
    python3 "$HERE/gen_source.py" avr "$LINES" "$mix.s" "$mix"
    python3 "$HERE/measure.py" "$RUNS" "$work/out" "$QUILLA" "$mix.msa" -S -o "$mix.r18" \
        -- avr-as -mmcu=atmega128 -o "$mix.o" "$mix.s" >"$work/m"
    local q_time q_rss a_time a_rss ratio
    {
        read -r _ q_time q_rss
        read -r _ a_time a_rss
        read -r _ ratio
    } <"$work/m"
    echo "$title"
    echo "  quilla:         ${q_time} s, peak memory $((q_rss / 1024)) MB ($q_rss KB)"
    echo "  avr-as:         ${a_time} s, peak memory $((a_rss / 1024)) MB ($a_rss KB)"
    echo "  ratio quilla/avr-as: ${ratio}x (goal <= 1.00x; median of $RUNS alternating pairs)"
}
compare program "program mix (2 macro calls, 1 conditional block in 32 lines):"
compare macros "macro mix (2 macro calls, 1 conditional block in 14 lines):"

# The cost of one construct: a source made of it alone (five times LINES lines, so that the
# differences stand out of the noise) beside a source of ten lines, the difference of the times
# divided by the constructs, so that the start of the program does not count. A module is held
# until it is written: the memory is the difference of the peaks divided by the constructs of
# one module (4096 lines).
python3 "$HERE/gen_source.py" quilla 10 tiny.msa plain
COST_LINES=$((LINES * 5))
cost() {
    local mix="$1" per="$2"
    python3 "$HERE/gen_source.py" quilla "$COST_LINES" "$mix.msa" "$mix"
    python3 "$HERE/measure.py" "$RUNS" "$work/out" "$QUILLA" "$mix.msa" -S -o "$mix.r18" \
        -- "$QUILLA" tiny.msa -S -o tiny.r18 >"$work/m"
    local t rss t0 rss0
    { read -r _ t rss; read -r _ t0 rss0; } <"$work/m"
    python3 -c "n = $COST_LINES // $per; m = min($COST_LINES, 4096) // $per
print(f'{($t - $t0) / n * 1e6:.3f} {max($rss - $rss0, 0) * 1024 / m:.0f}')"
}
read -r plain_us plain_b < <(cost plain 1)
read -r call_us call_b < <(cost call 1)
read -r skip_us skip_b < <(cost skip 5)
echo "cost in quilla (time, memory at the peak):"
echo "  plain line:            ${plain_us} us, ${plain_b} B"
echo "  macro call:            ${call_us} us, ${call_b} B (2-line body: its lines included)"
echo "  IF/ELSE/ENDIF block:   ${skip_us} us, ${skip_b} B (one line taken, one skipped: both included)"
python3 -c "p, c, s = $plain_us, $call_us, $skip_us; print(f'  beyond the lines they assemble: macro call {(c - 2 * p) / p:.2f}x a plain line, block {(s - p) / p:.2f}x (goal <= 2x)')"
