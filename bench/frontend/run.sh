#!/usr/bin/env bash
# Times quillc's front end (preprocessing, parsing and semantic analysis) beside
# gcc -fsyntax-only -std=c90 and clang -fsyntax-only -std=c89 on the same generated C90 unit,
# and prints the time ratios and the peak memory of each: the front end alone (frontend_bench,
# the front end's library without the adaptor) and the whole of quillc.
#   bench/frontend/run.sh BUILD_DIR [LINES]      LINES default 120000
# The unit comes from gen_source.py. The three compilers run in turn, RUNS rounds (default 5)
# on a warmed file cache; the median user+system time of each counts. quillc reads the unit
# without error and then ends with its "not available yet" message (no code generation yet):
# the run counts when no other diagnostic was given.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-120000}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '6,6p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
FRONTEND="$BUILD_DIR/bench/frontend/frontend_bench"
[ -x "$QUILLC" ] || { echo "bench/frontend: no quillc in $BUILD_DIR/dist; build first" >&2; exit 2; }
[ -x "$FRONTEND" ] || { echo "bench/frontend: no frontend_bench in $BUILD_DIR; build first" >&2; exit 2; }
command -v gcc >/dev/null || { echo "bench/frontend: needs gcc" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/frontend: needs /usr/bin/time (package time)" >&2; exit 2; }
CLANG="$(command -v clang-14 || command -v clang || true)"

work="$(mktemp -d /tmp/bench-frontend-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" "$LINES" "$work/unit.c"
cd "$work"
cat unit.c >/dev/null

# One timed run of a compiler, its diagnostics checked: prints "seconds peak_kb".
measure() {
    local name="$1"
    shift
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >"$work/log" 2>&1 || true
    if [ "$name" = frontend ]; then
        if [ -s "$work/log" ]; then
            echo "bench/frontend: the front end reported on the unit:" >&2
            head -20 "$work/log" >&2
            exit 1
        fi
    elif [ "$name" = quillc ]; then
        if grep -v "not available yet\|Fatal error detected\|^Errors: 1$\|^Warnings: none$\|^$" "$work/log" | grep -q .; then
            echo "bench/frontend: quillc reported on the unit:" >&2
            head -20 "$work/log" >&2
            exit 1
        fi
    elif [ -s "$work/log" ]; then
        echo "bench/frontend: $name reported on the unit:" >&2
        head -20 "$work/log" >&2
        exit 1
    fi
    # A failing command's exit status is noted on a line of its own before the figures.
    tail -1 "$work/time" | awk -v n="$name" '{ printf "%s %.3f %d\n", n, $1 + $2, $3 }'
}

for _ in $(seq "$RUNS"); do
    measure frontend "$FRONTEND" unit.c
    measure quillc "$QUILLC" unit.c
    measure gcc gcc -fsyntax-only -std=c90 unit.c
    [ -n "$CLANG" ] && measure clang "$CLANG" -fsyntax-only -std=c89 unit.c
done >"$work/runs"

median() {
    awk -v n="$1" '$1 == n { print $2, $3 }' "$work/runs" | sort -n |
        awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); printf "%.3f %d\n", t[i], m[i] }'
}
read -r f_time f_rss < <(median frontend)
read -r q_time q_rss < <(median quillc)
read -r g_time g_rss < <(median gcc)
echo "input:            unit.c $(wc -l <unit.c) lines"
echo "front end:        ${f_time} s, peak memory $((f_rss / 1024)) MB"
echo "quillc:           ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "gcc -fsyntax-only: ${g_time} s, peak memory $((g_rss / 1024)) MB"
awk -v f="$f_time" -v g="$g_time" -v fm="$f_rss" -v gm="$g_rss" 'BEGIN {
    printf "time ratio front end/gcc:   %.2f (goal at most 0.5)\n", (g > 0 ? f / g : 0)
    printf "memory ratio front end/gcc: %.2f (goal at most 1.0)\n", (gm > 0 ? fm / gm : 0) }'
awk -v q="$q_time" -v g="$g_time" -v qm="$q_rss" -v gm="$g_rss" 'BEGIN {
    printf "time ratio quillc/gcc:      %.2f (goal at most 1.0)\n", (g > 0 ? q / g : 0)
    printf "memory ratio quillc/gcc:    %.2f\n", (gm > 0 ? qm / gm : 0) }'
echo "quillc's time includes the IL translation and the canonicalisation at the default level"
if [ -n "$CLANG" ]; then
    read -r c_time c_rss < <(median clang)
    echo "clang -fsyntax-only: ${c_time} s, peak memory $((c_rss / 1024)) MB"
    awk -v q="$q_time" -v c="$c_time" 'BEGIN { printf "time ratio quillc/clang: %.2f\n", (c > 0 ? q / c : 0) }'
fi
