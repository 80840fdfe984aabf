#!/usr/bin/env bash
# Runs quillc's front end over the C90 programs of gcc's torture suite and reports the rate
# accepted without error. The programs go through quillc's driver without code generation
# (translate_bench), so that what the code generator does not support yet is no rejection.
#   bench/frontend/torture.sh BUILD_DIR [LIMIT]     LIMIT: at most this many programs (default all)
# The programs are the torture set of bench/frontend/torture-set.sh (gcc's torture suite,
# filtered to C90 programs in this system's dialect). Programs quillc rejects are listed with
# their first error, in $BUILD_DIR/torture-rejected.txt.
set -euo pipefail

BUILD_DIR="${1:-}"
LIMIT="${2:-0}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LIMIT" =~ ^[0-9]+$ ]]; then
    sed -n '3,3p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/bench/frontend/translate_bench"
[ -x "$QUILLC" ] || { echo "torture.sh: no translate_bench in $BUILD_DIR; build first" >&2; exit 2; }

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=bench/frontend/torture-set.sh
source "$HERE/torture-set.sh"
work="$(mktemp -d /tmp/torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT
rejected="$BUILD_DIR/torture-rejected.txt"
: >"$rejected"

total=0
accepted=0
gnu=0
headers=0
deep=0
for f in $(torture_extract "$work"); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    if ! torture_filter "$f"; then
        case "$TORTURE_SKIPPED" in gnu) gnu=$((gnu + 1)) ;; headers) headers=$((headers + 1)) ;; deep) deep=$((deep + 1)) ;; esac
        continue
    fi
    total=$((total + 1))
    # The driver ends an error-free unit with its "not available yet" message; anything counted
    # as an error besides it is a rejection.
    out="$(cd "$(dirname "$f")" && "$QUILLC" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1 || true)"
    # Here-strings, not pipes: grep -q stops reading early, and under pipefail the writer's
    # broken pipe would turn a unit with many warnings into a rejection.
    if grep -q "^Errors: 1$" <<<"$out" && grep -q "not available yet" <<<"$out"; then
        accepted=$((accepted + 1))
    else
        {
            echo "== ${f#"$work"/*/gcc/testsuite/}"
            grep -m1 -B3 "Error\[" <<<"$out" || head -5 <<<"$out"
        } >>"$rejected" || true   # the readers end early: a broken pipe is no failure here
    fi
done
echo "left out: $gnu using GNU syntax, $headers using headers or streams the tool kit does not ship," \
     "$deep nesting beyond the front end's bound"
echo "torture programs accepted by avr-gcc -std=c90 -pedantic-errors: $total"
echo "accepted by quillc without error: $accepted"
awk -v a="$accepted" -v t="$total" 'BEGIN { printf "rate: %.1f%% (goal 100%%)\n", (t > 0 ? 100 * a / t : 0) }'
[ "$accepted" -lt "$total" ] && echo "rejections: $rejected"
exit 0
