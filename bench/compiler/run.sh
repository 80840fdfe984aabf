#!/usr/bin/env bash
# Times quillc beside avr-gcc -O1 -c on the same integer-only C corpus and prints the time
# ratio and both code sizes.
#   bench/compiler/run.sh BUILD_DIR [LINES]      LINES default 20000
# The corpus comes from gen_corpus.py. quillc compiles it at its default level into an object
# module, avr-gcc -O1 -c into an ELF object; the code size of each is the bytes of its code:
# the code-memory segments of the module (module_size) and the .text section (avr-size).
# Installs gcc-avr and GNU time when they are missing. The compilers run RUNS times each
# (default 11: the median of five pairs moved by a tenth between runs on a quiet machine), taking turns, on a warmed file cache; measure.py reads each run's user+system
# CPU time, and the ratio is the median of the ratios of the pairs. When quillc cannot compile
# the corpus yet, the script says so with quillc's first diagnostics and ends with exit code 1,
# without a ratio.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-20000}"
RUNS="${RUNS:-11}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '4,4p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
MODULE_SIZE="$BUILD_DIR/bench/compiler/module_size"
[ -x "$QUILLC" ] || { echo "bench/compiler: no quillc in $BUILD_DIR/dist; build first" >&2; exit 2; }
[ -x "$MODULE_SIZE" ] || { echo "bench/compiler: no module_size in $BUILD_DIR; build first" >&2; exit 2; }

if ! command -v avr-gcc >/dev/null || ! command -v avr-size >/dev/null || ! [ -x /usr/bin/time ]; then
    echo "bench/compiler: installing gcc-avr and time"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gcc-avr binutils-avr time
fi

work="$(mktemp -d /tmp/bench-compiler-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_corpus.py" "$LINES" "$work/corpus.c"
cd "$work"

# One compilation by each, checked, before anything is timed.
set +e
"$QUILLC" corpus.c -o corpus.r18 >quillc.log 2>&1
code=$?
set -e
if [ "$code" -ne 0 ] || ! [ -s corpus.r18 ]; then
    echo "bench/compiler: quillc cannot compile the corpus yet (exit code $code); its first diagnostics:" >&2
    grep -v '^$' quillc.log | head -12 >&2
    echo "bench/compiler: no ratio" >&2
    exit 1
fi
if ! avr-gcc -O1 -c corpus.c -o corpus.o >avr-gcc.log 2>&1; then
    echo "bench/compiler: avr-gcc did not compile the corpus:" >&2
    head -12 avr-gcc.log >&2
    exit 1
fi

# The figures are read from a file: a failed run inside a process substitution would not stop
# the script, and a ratio of an empty time would look like success.
python3 "$HERE/../assembler/measure.py" "$RUNS" "$work/out" "$QUILLC" corpus.c -o corpus.r18 \
    -- avr-gcc -O1 -c corpus.c -o corpus.o >"$work/m"
{
    read -r _ q_time q_rss
    read -r _ a_time a_rss
    read -r _ ratio
} <"$work/m"
q_size="$("$MODULE_SIZE" corpus.r18)"
a_size="$(avr-size -A corpus.o | awk '$1 == ".text" { print $2 }')"

echo "corpus:           corpus.c $(wc -l <corpus.c) lines"
echo "quillc:           ${q_time} s, peak memory $((q_rss / 1024)) MB, code ${q_size} bytes"
echo "avr-gcc -O1:      ${a_time} s, peak memory $((a_rss / 1024)) MB, code ${a_size} bytes"
echo "time ratio quillc/avr-gcc: ${ratio} (goal at most 0.5; median of $RUNS alternating pairs)"
awk -v q="$q_size" -v a="$a_size" 'BEGIN { printf "code size ratio quillc/avr-gcc: %.2f (a trend until the optimizers land)\n", (a > 0 ? q / a : 0) }'
