#!/usr/bin/env bash
# Lowers every function of the C90 programs of gcc's torture suite to code-generator forests at
# the lowest and the highest optimization level, and fails on an internal error or a crash.
# Programs that use a construct the compiler cannot generate yet are listed with the construct.
#   torture.sh BUILD_DIR FORESTDUMP [LIMIT]
# The programs are the torture set of bench/frontend/torture-set.sh, walked by
# tests/e2e/quillc/torture-common.sh. Runs only where the set's packages (gcc-12-source,
# gcc-avr, avr-libc) are installed; exits 77 (skipped) otherwise.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../../.." && pwd)"
# shellcheck source=tests/e2e/quillc/torture-common.sh
source "$ROOT/tests/e2e/quillc/torture-common.sh"
torture_begin "$(cd "$1" && pwd)" lower-torture
DUMP="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
LIMIT="${3:-0}"

lower_program() {
    local f="$1" name="$2" level out code
    for level in -z2 -z9; do
        set +e
        out="$(cd "$(dirname "$f")" && timeout 60 "$DUMP" "$level" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1 >/dev/null)"
        code=$?
        set -e
        torture_outcome "$code" "$out"
        [ "$TORTURE_OUTCOME" = internal ] && echo "FAILED $name $level (exit $code): $TORTURE_DETAIL"
        # Errors of the front end are not the lowering's.
        torture_record "$TORTURE_OUTCOME" "$name" "$level" "$TORTURE_DETAIL"
        [ "$TORTURE_OUTCOME" = compiled ] || break
    done
}

torture_each "$LIMIT" 0/1 lower_program

torture_refusals
total="$(awk '$3 == "-z2" { n++ } END { print n + 0 }' "$TORTURE_RESULTS")"
lowered="$(awk '$1 == "compiled" && $3 == "-z9" { n++ } END { print n + 0 }' "$TORTURE_RESULTS")"
failed="$(torture_count internal)"
echo "programs of the torture set: $total; lowered at both levels: $lowered; internal errors: $failed"
[ "$failed" -eq 0 ]
