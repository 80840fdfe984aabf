#!/usr/bin/env bash
# Code size of quillc -z9 beside avr-gcc -Os -c on two corpora: the compiler bench's corpus
# (bench/compiler/gen_corpus.py, the whole language) and the filtered execute set of gcc's
# torture suite (bench/frontend/torture-set.sh's filter, without the programs the target cannot
# run, as tests/e2e/quillc/torture-exec.sh leaves them out). Prints per corpus the code bytes of
# each compiler (quillc: the code-memory segments of its modules, avr-gcc: .text), the size
# ratio and the compile-time ratio, and sdcc -mz80 --opt-code-size's bytes beside them as a
# trend (another instruction set again).
#   bench/codesize/run.sh BUILD_DIR [LINES]      LINES of the generated corpus, default 20000
# The big corpus is timed RUNS times per compiler (default 5), taking turns, by
# bench/assembler/measure.py; the programs of the torture set each once, taking turns
# (sizes.py). Installs gcc-avr, sdcc and GNU time when they are missing (the torture set's own
# packages through torture-set.sh).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-20000}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '9,9p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
MODULE_SIZE="$BUILD_DIR/bench/compiler/module_size"
[ -x "$QUILLC" ] || { echo "bench/codesize: no quillc in $BUILD_DIR/dist; build first" >&2; exit 2; }
[ -x "$MODULE_SIZE" ] || { echo "bench/codesize: no module_size in $BUILD_DIR; build first" >&2; exit 2; }

missing=""
for p in gcc-avr binutils-avr sdcc time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "bench/codesize: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
SDCC="$(command -v sdcc || true)"

work="$(mktemp -d /tmp/bench-codesize-XXXXXX)"
trap 'rm -rf "$work"' EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
text_size() { avr-size -A "$1" | awk '$1 == ".text" { print $2 }'; }

# The compiler bench's corpus.
python3 "$HERE/../compiler/gen_corpus.py" "$LINES" "$work/corpus.c"
cd "$work"
"$QUILLC" -z9 --silent corpus.c -o corpus.r18 >quillc.log 2>&1 || {
    echo "bench/codesize: quillc -z9 did not compile the corpus:" >&2; head -12 quillc.log >&2; exit 1; }
avr-gcc -Os -c corpus.c -o corpus.o >avr.log 2>&1 || {
    echo "bench/codesize: avr-gcc -Os did not compile the corpus:" >&2; head -12 avr.log >&2; exit 1; }
python3 "$HERE/../assembler/measure.py" "$RUNS" "$work/out" "$QUILLC" -z9 --silent corpus.c -o corpus.r18 \
    -- avr-gcc -Os -c corpus.c -o corpus.o >"$work/m"
{
    read -r _ q_time q_rss
    read -r _ a_time a_rss
    read -r _ t_ratio
} <"$work/m"
q_size="$("$MODULE_SIZE" corpus.r18)"
a_size="$(text_size corpus.o)"
echo "bench corpus:     $(wc -l <corpus.c) lines"
echo "  quillc -z9:     code ${q_size} bytes, ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "  avr-gcc -Os:    code ${a_size} bytes, ${a_time} s, peak memory $((a_rss / 1024)) MB"
if [ -n "$SDCC" ]; then
    if "$SDCC" -mz80 --opt-code-size -c corpus.c -o corpus.rel >sdcc.log 2>&1; then
        echo "  sdcc -mz80:     code $(awk '/^A _(CODE|HOME)/ { s += strtonum("0x" $4) } END { print s + 0 }' corpus.rel) bytes"
    else
        echo "  sdcc -mz80:     did not compile the corpus ($(grep -m1 -i error sdcc.log | cut -c1-100))"
    fi
fi
echo "  size ratio quillc/avr-gcc: $(ratio "$q_size" "$a_size") (goal at most 1.0)"
echo "  time ratio quillc/avr-gcc: ${t_ratio} (goal at most 0.5; median of $RUNS alternating pairs)"

# The torture suite's execute set, filtered.
# shellcheck source=bench/frontend/torture-set.sh
source "$HERE/../frontend/torture-set.sh"
mkdir -p "$work/src" "$work/obj"
: >"$work/list"
for f in $(torture_extract "$work/src"); do
    case "$f" in */gcc.c-torture/execute/builtins/*) continue ;; */gcc.c-torture/execute/*) ;; *) continue ;; esac
    torture_filter "$f" || continue
    grep -q "dg-require-effective-target int32plus" "$f" && continue
    echo "$f" >>"$work/list"
done
QUILLC_OPTIONS="$(printf '%s\n' "${GCC_MACROS[@]}")" \
    python3 "$HERE/sizes.py" "$work/list" "$work/obj" "$QUILLC" "$MODULE_SIZE" ${SDCC:+"$SDCC"} >"$work/t"
{
    read -r _ t_programs
    read -r _ tq_size tq_time
    read -r _ ta_size ta_time
    read -r _ ts_size ts_programs || true
} <"$work/t"
echo "torture execute set: $t_programs programs that both compile (of $(wc -l <"$work/list") kept by the filter)"
echo "  quillc -z9:     code ${tq_size} bytes, ${tq_time} s"
echo "  avr-gcc -Os:    code ${ta_size} bytes, ${ta_time} s"
[ -n "$SDCC" ] && echo "  sdcc -mz80:     code ${ts_size} bytes (the ${ts_programs} of them sdcc compiles)"
echo "  size ratio quillc/avr-gcc: $(ratio "$tq_size" "$ta_size") (goal at most 1.0)"
echo "  time ratio quillc/avr-gcc: $(ratio "$tq_time" "$ta_time") (goal at most 0.5; sums of alternating runs)"
