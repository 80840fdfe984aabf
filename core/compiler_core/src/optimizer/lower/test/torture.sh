#!/usr/bin/env bash
# Lowers every function of the C90 programs of gcc's torture suite to code-generator forests at
# the lowest and the highest optimization level, and fails on an internal error or a crash.
# Programs that use a construct the compiler cannot generate yet are listed with the construct.
#   torture.sh BUILD_DIR FORESTDUMP [LIMIT]
# The programs are the torture set of bench/frontend/torture-set.sh. Runs only where its
# packages (gcc-12-source, gcc-avr, avr-libc) are installed; exits 77 (skipped) otherwise.
set -euo pipefail

BUILD_DIR="$(cd "$1" && pwd)"
DUMP="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
LIMIT="${3:-0}"
for p in gcc-12-source gcc-avr avr-libc; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || { echo "skipped: no $p"; exit 77; }
done
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../../../.." && pwd)"
# shellcheck source=bench/frontend/torture-set.sh
source "$ROOT/bench/frontend/torture-set.sh"
work="$(mktemp -d /tmp/lower-torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT

total=0
lowered=0
failed=0
declare -A refused
for f in $(torture_extract "$work"); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    torture_filter "$f" || continue
    total=$((total + 1))
    name="${f#"$work"/*/gcc/testsuite/gcc.c-torture/}"
    for level in -z2 -z9; do
        set +e
        out="$(cd "$(dirname "$f")" && timeout 60 "$DUMP" "$level" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1 >/dev/null)"
        code=$?
        set -e
        if [ "$code" -ge 3 ] || grep -q "Internal error" <<<"$out"; then
            failed=$((failed + 1))
            echo "FAILED $name $level (exit $code): $(grep -m1 -i "internal error" <<<"$out" || tail -1 <<<"$out")"
            break
        fi
        construct="$(grep -m1 -o "not yet supported: [a-z ]*[a-z]" <<<"$out" || true)"
        if [ -n "$construct" ]; then
            refused["${construct#not yet supported: }"]+=" $name"
            break
        fi
        # Errors of the front end are not the lowering's.
        [ "$code" -ne 0 ] && break
        [ "$level" = "-z9" ] && lowered=$((lowered + 1))
    done
done
for construct in "${!refused[@]}"; do
    set -- ${refused[$construct]}
    echo "not yet supported: $construct: $# programs:${refused[$construct]}" | cut -c1-400
done | sort
echo "programs of the torture set: $total; lowered at both levels: $lowered; internal errors: $failed"
[ "$failed" -eq 0 ]
