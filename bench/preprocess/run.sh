#!/usr/bin/env bash
# Times quillc's preprocessor beside gcc's on the same generated C source tree, and prints the
# time ratio and quillc's peak memory.
#   bench/preprocess/run.sh BUILD_DIR [LINES]      LINES default 200000 (lines of the main file)
# The source comes from gen_source.py: layered function-like macros, conditionals on macro
# arithmetic, and nested includes (guarded and unguarded). Both preprocessors write their text
# without line markers (quillc --preprocess=n, gcc -E -P). Each runs RUNS times (default 5) on a
# warmed file cache; the median of the user+system times counts.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-200000}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '3,3p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
[ -x "$QUILLC" ] || { echo "bench/preprocess: no quillc in $BUILD_DIR/dist; build first" >&2; exit 2; }
command -v gcc >/dev/null || { echo "bench/preprocess: needs gcc" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/preprocess: needs /usr/bin/time (package time)" >&2; exit 2; }

work="$(mktemp -d /tmp/bench-preprocess-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" "$LINES" "$work"

# One timed run: prints "seconds peak_kb" (user+system CPU time, maximum resident set).
measure() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >"$work/log" 2>&1 || {
        echo "bench/preprocess: failed: $*" >&2
        tail -20 "$work/log" >&2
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
cat main.c inc/*.h inc/*/*.h >/dev/null   # warm the file cache
read -r q_time q_rss < <(median "$QUILLC" --preprocess=n quillc.i -I"$work/inc" main.c)
read -r g_time g_rss < <(median gcc -E -P -I"$work/inc" -o gcc.i main.c)

# Both must have produced the same tokens: compare them with white space removed.
if ! cmp -s <(tr -d ' \t\n' <quillc.i) <(tr -d ' \t\n' <gcc.i); then
    echo "bench/preprocess: quillc and gcc disagree on the output; see:" >&2
    cmp <(tr -d ' \t\n' <quillc.i) <(tr -d ' \t\n' <gcc.i) >&2 || true
    exit 1
fi

echo "input:            main.c $(wc -l <main.c) lines, $(find inc -name '*.h' | wc -l) headers"
echo "output:           $(grep -c . quillc.i) non-empty lines (quillc), $(grep -c . gcc.i) (gcc)"
echo "quillc:           ${q_time} s, peak memory $((q_rss / 1024)) MB"
echo "gcc -E:           ${g_time} s, peak memory $((g_rss / 1024)) MB"
awk -v q="$q_time" -v g="$g_time" 'BEGIN {
    if (g <= 0) g = 0.001
    printf "ratio quillc/gcc: %.2fx (goal <= 1.00x)\n", q / g }'
