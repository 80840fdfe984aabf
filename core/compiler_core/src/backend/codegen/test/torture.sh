#!/usr/bin/env bash
# Compiles every function of the C90 programs of gcc's torture suite with quillc, through
# instruction selection, register allocation and emission into the object module, at the lowest
# and the highest optimization level. Fails on an internal error, a crash or a time-out.
# Programs that use a construct the compiler cannot generate yet are listed with the construct;
# programs the front end or the target refuses (an error of their own) are counted apart.
#   torture.sh BUILD_DIR [LIMIT] [SHARD/SHARDS]
# LIMIT stops after that many programs of the set (0: all). SHARD/SHARDS takes every SHARDS-th
# program from the SHARD-th on (0-based), so that several runs share the set by hand.
# The programs are the torture set of bench/frontend/torture-set.sh. Runs only where its
# packages (gcc-12-source, gcc-avr, avr-libc) are installed; exits 77 (skipped) otherwise.
set -euo pipefail

BUILD_DIR="$(cd "$1" && pwd)"
LIMIT="${2:-0}"
SHARD="${3:-0/1}"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
for p in gcc-12-source gcc-avr avr-libc; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || { echo "skipped: no $p"; exit 77; }
done
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../../../.." && pwd)"
# shellcheck source=bench/frontend/torture-set.sh
source "$ROOT/bench/frontend/torture-set.sh"
work="$(mktemp -d /tmp/codegen-torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out"

index=-1
total=0
compiled=0
failed=0
declare -A refused
declare -A rejected
for f in $(torture_extract "$work"); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    torture_filter "$f" || continue
    index=$((index + 1))
    [ $((index % ${SHARD#*/})) -eq "${SHARD%/*}" ] || continue
    total=$((total + 1))
    name="${f#"$work"/*/gcc/testsuite/gcc.c-torture/}"
    for level in -z2 -z9; do
        rm -f "$out"/*
        set +e
        text="$(cd "$(dirname "$f")" && timeout 60 "$QUILLC" "$level" "${GCC_MACROS[@]}" -o "$out/unit.r18" \
                "$(basename "$f")" 2>&1)"
        code=$?
        set -e
        if [ "$code" -ge 3 ] || grep -q -i "internal error\|no rule" <<<"$text"; then
            failed=$((failed + 1))
            echo "FAILED $name $level (exit $code): $(grep -m1 -i "internal error\|no rule" <<<"$text" || tail -1 <<<"$text")"
            break
        fi
        construct="$(grep -m1 -o "not yet supported: [a-z ]*[a-z]" <<<"$text" || true)"
        if [ -n "$construct" ]; then
            refused["${construct#not yet supported: }"]+=" $name"
            break
        fi
        if [ "$code" -ne 0 ]; then
            # The front end's and the target's own errors, by their tag.
            tag="$(grep -m1 -o "Error\[[A-Za-z]*[0-9]*\]" <<<"$text" || echo "exit $code")"
            rejected["$tag"]+=" $name"
            break
        fi
        if [ ! -s "$out/unit.r18" ]; then
            failed=$((failed + 1))
            echo "FAILED $name $level: no object module written"
            break
        fi
        [ "$level" = "-z9" ] && compiled=$((compiled + 1))
    done
done
for construct in "${!refused[@]}"; do
    set -- ${refused[$construct]}
    echo "not yet supported: $construct: $# programs:${refused[$construct]}" | cut -c1-400
done | sort
for tag in "${!rejected[@]}"; do
    set -- ${rejected[$tag]}
    echo "refused with $tag: $# programs:${rejected[$tag]}" | cut -c1-400
done | sort
echo "programs of the torture set: $total; compiled at both levels: $compiled; internal errors: $failed"
[ "$failed" -eq 0 ]
