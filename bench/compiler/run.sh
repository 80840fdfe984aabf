#!/usr/bin/env bash
# Times quillc -z3 beside avr-gcc -O1 -c on the same C corpus, without and with debug
# information (quillc -r beside avr-gcc -g), and prints the time ratios and the code sizes,
# avr-gcc -Os's beside them.
#   bench/compiler/run.sh BUILD_DIR [LINES]      LINES default 20000
# The corpus comes from gen_corpus.py and holds the whole language; while quillc still refuses a
# construct of it, the script says which (quillc's first diagnostics) and measures the integer
# corpus (gen_corpus.py --integer) instead, saying so. The code size of each compiler is the
# bytes of its code: the code-memory segments of the module (module_size) and the .text section
# (avr-size). Installs gcc-avr and GNU time when they are missing. The compilers run RUNS times
# each (default 11: the median of five pairs moved by a tenth between runs on a quiet machine),
# taking turns, on a warmed file cache; measure.py reads each run's user+system CPU time, and
# the ratio is the median of the ratios of the pairs. A measurement quillc cannot make at all
# ends the script with exit code 1, without a ratio.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-20000}"
RUNS="${RUNS:-11}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '5,5p' "$0" | sed 's/^# \{0,1\}//' >&2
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
# One compilation by each, checked, before anything is timed.
try_quillc() {
    set +e
    "$QUILLC" "$@" >quillc.log 2>&1
    local code=$?
    set -e
    return $code
}
first_diagnostics() {
    grep -v '^$' quillc.log | head -12 >&2
}

python3 "$HERE/gen_corpus.py" "$LINES" "$work/corpus.c"
cd "$work"
corpus="whole language"
if ! try_quillc -z3 corpus.c -o corpus.r18 || ! [ -s corpus.r18 ]; then
    echo "bench/compiler: quillc cannot compile the whole-language corpus yet; its first diagnostics:" >&2
    first_diagnostics
    echo "bench/compiler: measuring the integer corpus instead" >&2
    python3 "$HERE/gen_corpus.py" --integer "$LINES" "$work/corpus.c"
    corpus="integer only"
    if ! try_quillc -z3 corpus.c -o corpus.r18 || ! [ -s corpus.r18 ]; then
        echo "bench/compiler: quillc cannot compile the integer corpus either; its first diagnostics:" >&2
        first_diagnostics
        echo "bench/compiler: no ratio" >&2
        exit 1
    fi
fi
for level in -O1 -Os; do
    if ! avr-gcc "$level" -c corpus.c -o "corpus$level.o" >avr-gcc.log 2>&1; then
        echo "bench/compiler: avr-gcc $level did not compile the corpus:" >&2
        head -12 avr-gcc.log >&2
        exit 1
    fi
done

# The figures are read from a file: a failed run inside a process substitution would not stop
# the script, and a ratio of an empty time would look like success.
measure() {
    python3 "$HERE/../assembler/measure.py" "$RUNS" "$work/out" "$@" >"$work/m"
    {
        read -r _ q_time q_rss
        read -r _ a_time a_rss
        read -r _ ratio
    } <"$work/m"
}
text_size() {
    avr-size -A "$1" | awk '$1 == ".text" { print $2 }'
}

measure "$QUILLC" -z3 corpus.c -o corpus.r18 -- avr-gcc -O1 -c corpus.c -o corpus-O1.o
q_size="$("$MODULE_SIZE" corpus.r18)"
echo "corpus:           corpus.c $(wc -l <corpus.c) lines, $corpus"
echo "quillc -z3:       ${q_time} s, peak memory $((q_rss / 1024)) MB, code ${q_size} bytes"
echo "avr-gcc -O1:      ${a_time} s, peak memory $((a_rss / 1024)) MB, code $(text_size corpus-O1.o) bytes"
echo "avr-gcc -Os:      code $(text_size corpus-Os.o) bytes"
echo "time ratio quillc/avr-gcc: ${ratio} (goal at most 0.5; median of $RUNS alternating pairs)"
awk -v q="$q_size" -v a="$(text_size corpus-O1.o)" -v s="$(text_size corpus-Os.o)" 'BEGIN {
    printf "code size ratio quillc/avr-gcc: %.2f against -O1, %.2f against -Os\n", (a > 0 ? q / a : 0), (s > 0 ? q / s : 0) }'

if ! try_quillc -z3 -r corpus.c -o corpus-debug.r18 || ! [ -s corpus-debug.r18 ]; then
    echo "bench/compiler: quillc cannot compile the corpus with debug information yet; its first diagnostics:" >&2
    first_diagnostics
    echo "bench/compiler: no debug ratio" >&2
    exit 1
fi
measure "$QUILLC" -z3 -r corpus.c -o corpus-debug.r18 -- avr-gcc -O1 -g -c corpus.c -o corpus-debug.o
echo "with debug information (quillc -r, avr-gcc -g):"
echo "quillc -z3 -r:    ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "avr-gcc -O1 -g:   ${a_time} s, peak memory $((a_rss / 1024)) MB"
echo "time ratio quillc/avr-gcc with debug information: ${ratio} (goal at most 0.5)"
