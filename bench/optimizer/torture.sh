#!/usr/bin/env bash
# Runs the C90 programs of gcc's torture suite through quillc's translation into the
# optimizer's trees and its canonicalisation at every optimization level, and lists every
# program that meets an internal error. The programs go through quillc's driver without code
# generation (bench/frontend's translate_bench).
#   bench/optimizer/torture.sh BUILD_DIR [LIMIT]     LIMIT: at most this many programs (default all)
# The programs are the torture set of bench/frontend/torture-set.sh, which the front end's
# script counts too. Programs the front end rejects are skipped (its own script lists them). Internal errors are
# listed in $BUILD_DIR/optimizer-torture-failures.txt; the exit code is 1 when there is one.
set -euo pipefail

BUILD_DIR="${1:-}"
LIMIT="${2:-0}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LIMIT" =~ ^[0-9]+$ ]]; then
    sed -n '5,5p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/bench/frontend/translate_bench"
[ -x "$QUILLC" ] || { echo "torture.sh: no translate_bench in $BUILD_DIR; build first" >&2; exit 2; }

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=bench/frontend/torture-set.sh
source "$HERE/../frontend/torture-set.sh"
work="$(mktemp -d /tmp/optimizer-torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures="$BUILD_DIR/optimizer-torture-failures.txt"
: >"$failures"

# Debug, low, medium and high.
LEVELS=(-z2 -z3 -z6 -z9)
total=0
translated=0
failed=0
for f in $(torture_extract "$work"); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    torture_filter "$f" || continue
    total=$((total + 1))
    name="${f#"$work"/*/gcc/testsuite/}"
    for level in "${LEVELS[@]}"; do
        set +e
        out="$(cd "$(dirname "$f")" && timeout 60 "$QUILLC" "$level" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1)"
        code=$?
        set -e
        # An error-free unit ends with the "not available yet" message and exit code 2.
        # Here-strings, not pipes: under pipefail an early-exiting grep fails a long printf.
        if grep -q "not available yet" <<<"$out"; then
            [ "$level" = "-z9" ] && translated=$((translated + 1))
            continue
        fi
        if [ "$code" -eq 3 ] || [ "$code" -gt 3 ] || grep -q "Internal error" <<<"$out"; then
            failed=$((failed + 1))
            {
                echo "== $name $level (exit $code)"
                grep -m3 -i "internal error" <<<"$out" || tail -3 <<<"$out"
            } >>"$failures" || true
        fi
        # A unit the front end rejects is not the optimizer's: the other levels give the same.
        break
    done
done
echo "programs of the torture set: $total"
echo "translated and canonicalised at every level: $translated"
echo "runs with an internal error: $failed"
[ "$failed" -gt 0 ] && { echo "failures: $failures"; exit 1; }
exit 0
