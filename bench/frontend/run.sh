#!/usr/bin/env bash
# Times quillc's front end beside gcc -fsyntax-only -std=c90 (and clang -fsyntax-only -std=c89
# when present) on the same generated C90 unit, and prints the time ratios and the peak memory
# of each: the front end alone (frontend_bench: preprocessing, parsing, semantic analysis and
# the IL records, without the adaptor) and the front end with the IL translation and the
# canonicalisation at the default level (translate_bench: quillc's driver without code
# generation).
#   bench/frontend/run.sh BUILD_DIR [LINES]      LINES default 120000
# The unit comes from gen_source.py. After one round that is not counted (it warms the file
# cache and the programs' pages), RUNS rounds (default 7) run every compiler once, in turns
# whose order reverses from one round to the next, so that a change of the machine's load
# strikes all of them alike. A time is the user+system time of one run; a ratio is the median
# of the ratios of the runs of one round, printed with the smallest and largest of them.
# translate_bench ends an error-free unit with the driver's "not available yet" message: the
# run counts when no other diagnostic was given.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-120000}"
RUNS="${RUNS:-7}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '8,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
FRONTEND="$BUILD_DIR/bench/frontend/frontend_bench"
TRANSLATE="$BUILD_DIR/bench/frontend/translate_bench"
[ -x "$FRONTEND" ] || { echo "bench/frontend: no frontend_bench in $BUILD_DIR; build first" >&2; exit 2; }
[ -x "$TRANSLATE" ] || { echo "bench/frontend: no translate_bench in $BUILD_DIR; build first" >&2; exit 2; }
command -v gcc >/dev/null || { echo "bench/frontend: needs gcc" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench/frontend: needs /usr/bin/time (package time)" >&2; exit 2; }
CLANG="$(command -v clang-14 || command -v clang || true)"

work="$(mktemp -d /tmp/bench-frontend-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_source.py" "$LINES" "$work/unit.c"
cd "$work"

# One timed run of a compiler, its diagnostics checked: prints "name seconds peak_kb".
measure() {
    local name="$1"
    shift
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >"$work/log" 2>&1 || true
    if [ "$name" = translate ]; then
        if grep -v "not available yet\|Fatal error detected\|^Errors: 1$\|^Warnings: none$\|^$" "$work/log" | grep -q .; then
            echo "bench/frontend: translate_bench reported on the unit:" >&2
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

round() {
    local order=(frontend translate gcc)
    [ -n "$CLANG" ] && order+=(clang)
    if [ $(($1 % 2)) -eq 1 ]; then
        local reversed=()
        for ((i = ${#order[@]} - 1; i >= 0; i--)); do reversed+=("${order[$i]}"); done
        order=("${reversed[@]}")
    fi
    for name in "${order[@]}"; do
        case "$name" in
            frontend) measure frontend "$FRONTEND" unit.c ;;
            translate) measure translate "$TRANSLATE" unit.c ;;
            gcc) measure gcc gcc -fsyntax-only -std=c90 unit.c ;;
            clang) measure clang "$CLANG" -fsyntax-only -std=c89 unit.c ;;
        esac
    done
}

round 1 >/dev/null
for r in $(seq "$RUNS"); do
    round "$r" | sed "s/^/$r /"
done >"$work/runs"

# The median time and peak memory of one program: "seconds peak_kb".
median() {
    awk -v n="$1" '$2 == n { print $3, $4 }' "$work/runs" | sort -n |
        awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); printf "%.3f %d\n", t[i], m[i] }'
}
# The median, smallest and largest of the per-round ratios of two programs' times.
ratio() {
    awk -v a="$1" -v b="$2" '$2 == a { ta[$1] = $3 } $2 == b { tb[$1] = $3 }
        END { for (r in ta) if (tb[r] > 0) print ta[r] / tb[r] }' "$work/runs" | sort -g |
        awk '{ x[NR] = $1 } END { printf "%.2f (%.2f to %.2f over %d rounds)", x[int((NR + 1) / 2)], x[1], x[NR], NR }'
}
read -r f_time f_rss < <(median frontend)
read -r t_time t_rss < <(median translate)
read -r g_time g_rss < <(median gcc)
echo "input:             unit.c $(wc -l <unit.c) lines"
echo "front end:         ${f_time} s, peak memory $((f_rss / 1024)) MB"
echo "front end + translation + canonicalisation: ${t_time} s, peak memory $((t_rss / 1024)) MB"
echo "gcc -fsyntax-only: ${g_time} s, peak memory $((g_rss / 1024)) MB"
echo "time ratio front end/gcc:   $(ratio frontend gcc) (goal at most 0.5)"
awk -v fm="$f_rss" -v gm="$g_rss" 'BEGIN { printf "memory ratio front end/gcc: %.2f (goal at most 1.0)\n", (gm > 0 ? fm / gm : 0) }'
echo "time ratio front end + translation/gcc: $(ratio translate gcc) (goal at most 1.0)"
awk -v tm="$t_rss" -v gm="$g_rss" 'BEGIN { printf "memory ratio front end + translation/gcc: %.2f\n", (gm > 0 ? tm / gm : 0) }'
if [ -n "$CLANG" ]; then
    read -r c_time c_rss < <(median clang)
    echo "clang -fsyntax-only: ${c_time} s, peak memory $((c_rss / 1024)) MB"
    echo "time ratio front end + translation/clang: $(ratio translate clang)"
fi
