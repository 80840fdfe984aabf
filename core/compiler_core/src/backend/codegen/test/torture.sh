#!/usr/bin/env bash
# Compiles every function of the C90 programs of gcc's torture suite with quillc, through
# instruction selection, register allocation and emission into the object module, at the lowest
# and the highest optimization level. Fails on an internal error, a crash or a time-out.
# Programs that use a construct the compiler cannot generate yet are listed with the construct;
# programs the front end or the target refuses (an error of their own) are counted apart.
#   torture.sh BUILD_DIR [LIMIT] [SHARD/SHARDS]
# LIMIT stops after that many programs of the set (0: all). SHARD/SHARDS takes every SHARDS-th
# program from the SHARD-th on (0-based), so that several runs share the set by hand.
# TORTURE_LEVELS: the optimization options, one compilation each, "-z2 -z9" unless set;
# TORTURE_OPTIONS: more options for every compilation (such as --core=sam8xri --data_model=l).
# The programs are the torture set of bench/frontend/torture-set.sh, walked by
# tests/e2e/quillc/torture-common.sh. Runs only where the set's packages (gcc-12-source,
# gcc-avr, avr-libc) are installed; exits 77 (skipped) otherwise.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../../../.." && pwd)"
# shellcheck source=tests/e2e/quillc/torture-common.sh
source "$ROOT/tests/e2e/quillc/torture-common.sh"
torture_begin "$(cd "$1" && pwd)" codegen-torture
LIMIT="${2:-0}"
SHARD="${3:-0/1}"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
read -r -a LEVELS <<<"${TORTURE_LEVELS:--z2 -z9}"
read -r -a OPTIONS <<<"${TORTURE_OPTIONS:-}"
out="$TORTURE_WORK/out"
mkdir -p "$out"

compile_program() {
    local f="$1" name="$2" level text code
    for level in "${LEVELS[@]}"; do
        rm -f "$out"/*
        set +e
        text="$(cd "$(dirname "$f")" && timeout 60 "$QUILLC" "$level" ${OPTIONS[@]+"${OPTIONS[@]}"} "${GCC_MACROS[@]}" -o "$out/unit.r18" \
                "$(basename "$f")" 2>&1)"
        code=$?
        set -e
        torture_outcome "$code" "$text"
        if [ "$TORTURE_OUTCOME" = compiled ] && [ ! -s "$out/unit.r18" ]; then
            TORTURE_OUTCOME=internal
            TORTURE_DETAIL="no object module written"
        fi
        case "$TORTURE_OUTCOME" in
            internal)
                if [ "$TORTURE_DETAIL" = "no object module written" ]; then
                    echo "FAILED $name $level: $TORTURE_DETAIL"
                else
                    echo "FAILED $name $level (exit $code): $TORTURE_DETAIL"
                fi ;;
            error)
                # The front end's and the target's own errors, by their tag.
                TORTURE_DETAIL="$(grep -m1 -o "Error\[[A-Za-z]*[0-9]*\]" <<<"$text" || echo "exit $code")" ;;
        esac
        torture_record "$TORTURE_OUTCOME" "$name" "$level" "$TORTURE_DETAIL"
        [ "$TORTURE_OUTCOME" = compiled ] || break
    done
}

torture_each "$LIMIT" "$SHARD" compile_program

torture_refusals
awk '$1 == "error" { n[$4]++; names[$4] = names[$4] " " $2 }
     END { for (t in n) printf "refused with %s: %d programs:%s\n", t, n[t], names[t] }' "$TORTURE_RESULTS" |
    cut -c1-400 | sort
total="$(awk -v first="${LEVELS[0]}" '$3 == first { n++ } END { print n + 0 }' "$TORTURE_RESULTS")"
compiled="$(awk -v last="${LEVELS[-1]}" '$1 == "compiled" && $3 == last { n++ } END { print n + 0 }' "$TORTURE_RESULTS")"
failed="$(torture_count internal)"
echo "programs of the torture set: $total; compiled at both levels: $compiled; internal errors: $failed"
[ "$failed" -eq 0 ]
