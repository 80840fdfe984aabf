# What the compiler's runs over gcc's torture set share (sourced, not run): the check of the
# set's packages, the work folder, the walk over the set's programs, what quillc's output says
# of one program, and the summary of the programs refused by construct. The set itself, its
# filter and the harness macros are bench/frontend/torture-set.sh's.
#
#   torture_set BUILD_DIR           sources the set (its filter and GCC_MACROS) for that build
#   torture_begin BUILD_DIR PREFIX  exits 77 (skipped) when a package of the set is missing;
#                                   sources the set and makes the work folder TORTURE_WORK
#                                   (/tmp/PREFIX-*), removed at exit unless TORTURE_KEEP is set
#   torture_programs [GLOB]         unpacks the set into TORTURE_WORK/src and prints
#                                   "FILE<tab>NAME" for each program, NAME such as execute/pr1.c,
#                                   in name order; GLOB keeps only the names it matches
#   torture_each LIMIT SHARD FN     calls FN FILE NAME for each program that the set's filter
#                                   keeps; SHARD (K/N) takes every N-th from the K-th (0-based),
#                                   LIMIT (0: all) stops after that many of the shard
#   torture_outcome CODE OUTPUT     reads quillc's exit code and messages: sets TORTURE_OUTCOME
#                                   to internal, refused, error or compiled and TORTURE_DETAIL to
#                                   the message (the construct's name when refused)
#   torture_record OUTCOME NAME LEVEL DETAIL
#                                   appends the line to TORTURE_RESULTS
#   torture_count OUTCOME           the number of recorded lines of that outcome
#   torture_refusals                "not yet supported: CONSTRUCT: N programs: NAME..." per
#                                   construct, from the recorded refusals
# shellcheck shell=bash disable=SC2034  # the caller reads TORTURE_OUTCOME and TORTURE_DETAIL

TORTURE_COMMON_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"

torture_set() {
    BUILD_DIR="$1"
    # shellcheck source=bench/frontend/torture-set.sh
    source "$TORTURE_COMMON_ROOT/bench/frontend/torture-set.sh"
}

torture_begin() {
    local p
    for p in gcc-12-source gcc-avr avr-libc; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || { echo "skipped: no $p"; exit 77; }
    done
    torture_set "$1"
    TORTURE_WORK="$(mktemp -d "/tmp/$2-XXXXXX")"
    if [ -n "${TORTURE_KEEP:-}" ]; then
        echo "work folder: $TORTURE_WORK"
    else
        # shellcheck disable=SC2064  # the folder is known now
        trap "rm -rf '$TORTURE_WORK'" EXIT
    fi
    TORTURE_RESULTS="$TORTURE_WORK/results"
    : >"$TORTURE_RESULTS"
}

torture_programs() {
    local f name
    mkdir -p "$TORTURE_WORK/src"
    for f in $(torture_extract "$TORTURE_WORK/src"); do
        name="${f#"$TORTURE_WORK"/src/*/gcc/testsuite/gcc.c-torture/}"
        # shellcheck disable=SC2053  # the pattern is a glob
        [ -n "${1:-}" ] && [[ "$name" != $1 ]] && continue
        printf '%s\t%s\n' "$f" "$name"
    done
}

torture_each() {
    local limit="$1" shard="$2" fn="$3" index=-1 taken=0 f name
    while IFS=$'\t' read -r f name; do
        [ "$limit" -gt 0 ] && [ "$taken" -ge "$limit" ] && break
        torture_filter "$f" || continue
        index=$((index + 1))
        [ $((index % ${shard#*/})) -eq "${shard%/*}" ] || continue
        taken=$((taken + 1))
        "$fn" "$f" "$name"
    done < <(torture_programs "")
}

torture_outcome() {
    local code="$1" output="$2" construct
    construct="$(grep -m1 -o "not yet supported: [a-z ]*[a-z]" <<<"$output" || true)"
    if [ "$code" -ge 3 ] || grep -q -i "internal error\|no rule" <<<"$output"; then
        TORTURE_OUTCOME=internal
        TORTURE_DETAIL="$(grep -m1 -i "internal error\|no rule" <<<"$output" || grep . <<<"$output" | tail -1 || true)"
        [ -n "$TORTURE_DETAIL" ] || TORTURE_DETAIL="exit $code"
    elif [ -n "$construct" ]; then
        TORTURE_OUTCOME=refused
        TORTURE_DETAIL="${construct#not yet supported: }"
    elif [ "$code" -ne 0 ]; then
        TORTURE_OUTCOME=error
        TORTURE_DETAIL="$(grep -m1 -i "error" <<<"$output" | cut -c1-160 || true)"
        [ -n "$TORTURE_DETAIL" ] || TORTURE_DETAIL="exit $code"
    else
        TORTURE_OUTCOME=compiled
        TORTURE_DETAIL=""
    fi
}

torture_record() {
    echo "$1 $2 $3 $4" >>"$TORTURE_RESULTS"
}

torture_count() {
    grep -c "^$1 " "$TORTURE_RESULTS" || true
}

torture_refusals() {
    awk '$1 == "refused" {
             construct = $4; for (i = 5; i <= NF; i++) construct = construct " " $i
             if (!(construct SUBSEP $2 in seen)) { seen[construct, $2] = 1; n[construct]++; names[construct] = names[construct] " " $2 }
         }
         END { for (c in n) printf "not yet supported: %s: %d programs:%s\n", c, n[c], names[c] }' "$TORTURE_RESULTS" |
        cut -c1-400 | sort
}
