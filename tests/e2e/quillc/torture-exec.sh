#!/usr/bin/env bash
# Compiles the programs of gcc's execute torture set with quillc at the lowest and the highest
# optimization level (or the levels asked for), links each with the tool kit's start-up code and runtime library, runs it
# in the simulator under probixbat, and counts the outcomes. The programs check themselves: they
# call abort() on a wrong result and end through exit(0) or a return of 0 from main.
#   torture-exec.sh BUILD_DIR [JOBS] [LIMIT] [NAME-PATTERN]
# (LIMIT: the first programs of the execute set, before the filter; NAME-PATTERN: a glob on
# names such as execute/2000*; TORTURE_CORE: the core compiled for, linked for and simulated,
# sam8 unless set (sam8xri: the reduced core); TORTURE_LEVELS: the optimization options, one run
# each, "-z2 -z9" unless set; TORTURE_MODELS: the code and the data model, two letters s or l as
# the kit's library names them, "ss" unless set; TORTURE_CYCLES: the cycle limit of a run,
# 500 million unless set (arith-rand, which multiplies and divides through the runtime's
# routines, takes some 180 million: gcc's programs are sized for faster machines; the simulator
# runs 500 million in a few seconds); TORTURE_KEEP=1 keeps the work folder.)
# The programs are those of bench/frontend/torture-set.sh's set under execute/ (not the helper
# files of execute/builtins/, which gcc links to its own programs there), walked by
# torture-common.sh; a program that quillc refuses with "not yet supported" is counted by the
# construct it names. Runs only where the set's packages (gcc-12-source, gcc-avr, avr-libc) are
# installed; exits 77 (skipped) otherwise. Outcomes per program and level:
#   passed    the program ended with the code 0
#   failed    it called abort() or ended with another code
#   hung      it passed the cycle limit
#   internal  quillc stopped with an internal error or crashed
#   link      joinex refused the module
#   error     quillc reported an error of the program (a front-end difference from gcc)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/e2e/quillc/torture-common.sh
source "$HERE/torture-common.sh"
CORE="${TORTURE_CORE:-sam8}"
LEVELS="${TORTURE_LEVELS:--z2 -z9}"
MODELS="${TORTURE_MODELS:-ss}"
case "$MODELS" in
    [sl][sl]) ;;
    *) echo "TORTURE_MODELS: two letters s or l (code model, data model), not '$MODELS'" >&2; exit 2 ;;
esac
# The stack: under the large code model every frame lies in external data (CSTACKN), which the
# reduced cores cannot hold a stack in; otherwise the whole stack area of set 2 in the register
# file (sizes hexadecimal).
# A program that gcc's harness tells the stack's size (dg-add-options stack_size) gets it as
# STACK_SIZE in bytes, as gcc's does for targets with a small stack: it sizes its recursion and
# its arrays by it.
if [ "${MODELS:0:1}" = l ]; then
    case "$CORE" in *ri) echo "the large code model needs a stack in external data, which $CORE has not" >&2; exit 2 ;; esac
    STACKS=(-D_CSTACKN_SIZE=400 -D_CSTACK2_SIZE=0 -D_CSTACK_SIZE=0)
    STACK_BYTES=1024
else
    STACKS=(-D_CSTACKN_SIZE=0 -D_CSTACK2_SIZE=40 -D_CSTACK_SIZE=0)
    STACK_BYTES=64
fi
#   execute/pushpop_macro.c  #pragma push_macro and pop_macro
TORTURE_EXEC_UNFIT='execute/pushpop_macro.c'

if [ "${1:-}" = "--one" ]; then
    # One program: --one BUILD_DIR WORK SOURCE NAME. Prints "OUTCOME NAME LEVEL DETAIL".
    WORK="$3" SOURCE="$4" NAME="$5"
    torture_set "$2"
    if ! torture_filter "$SOURCE"; then
        echo "skipped $NAME - $TORTURE_SKIPPED"
        exit 0
    fi
    # Programs whose result the target cannot give: gcc runs them only where int has 32 bits
    # (the target's has 16), or they rely on a pragma the dialect does not have (unknown
    # pragmas are ignored).
    if grep -q "dg-require-effective-target int32plus" "$SOURCE" || torture_listed "$SOURCE" "$TORTURE_EXEC_UNFIT"; then
        echo "skipped $NAME - target"
        exit 0
    fi
    DIST="$BUILD_DIR/dist"
    KIT="$DIST/sam8"
    PROGRAM_OPTIONS=()
    if grep -q "dg-add-options stack_size" "$SOURCE"; then PROGRAM_OPTIONS+=(-DSTACK_SIZE="$STACK_BYTES"); fi
    # A program that gcc reads as UTF-8 (dg-options -finput-charset=utf-8) has its multibyte
    # characters read as such.
    if grep -q "dg-options.*-finput-charset=utf-8" "$SOURCE"; then PROGRAM_OPTIONS+=(--enable_multibytes); fi
    dir="$WORK/run/${NAME//\//_}"
    mkdir -p "$dir"
    for level in $LEVELS; do
        base="$dir/p${level}"
        set +e
        out="$(cd "$(dirname "$SOURCE")" && timeout 120 "$KIT/bin/quillc" "$level" --core "$CORE" --silent \
                   --code_model="${MODELS:0:1}" --data_model="${MODELS:1:1}" \
                   "${GCC_MACROS[@]}" "${PROGRAM_OPTIONS[@]}" "$(basename "$SOURCE")" -o "$base.r18" 2>&1)"
        code=$?
        set -e
        torture_outcome "$code" "$out"
        case "$TORTURE_OUTCOME" in
            refused) echo "refused $NAME $level $TORTURE_DETAIL"; exit 0 ;;
            internal | error) echo "$TORTURE_OUTCOME $NAME $level $TORTURE_DETAIL"; continue ;;
        esac
        set +e
        out="$(cd "$dir" && "$KIT/bin/joinex" "$base.r18" "$WORK/support.r18" "cl${CORE}${MODELS}.r18" -I"$KIT/lib/" \
                   -f "$KIT/config/lnksam8.xcl" "${STACKS[@]}" -s __program_start -rt -o "$base.d18" 2>&1)"
        code=$?
        set -e
        if [ "$code" -ne 0 ]; then
            echo "link $NAME $level $(grep -m1 -i "error" <<<"$out" | cut -c1-160)"
            continue
        fi
        set +e
        timeout 300 "$DIST/common/bin/probixbat" "$KIT/bin/coredesc.so" "$KIT/bin/mimicdrv.so" "$base.d18" \
            --plugin "$DIST/common/bin/mimicbatch.so" --silent --cycles "$CYCLES" \
            --backend --core "$CORE" -d sim -p "$KIT/config/io$CORE.ddf" </dev/null >"$base.out" 2>"$base.err"
        code=$?
        set -e
        if grep -q "^\*torture\* abort" "$base.out"; then
            echo "failed $NAME $level abort"
        elif grep -q "^\*torture\* exit" "$base.out"; then
            echo "failed $NAME $level $(grep -m1 -o "exit [0-9A-F]*" "$base.out")"
        elif grep -q "passed the limit" "$base.err"; then
            echo "hung $NAME $level"
        elif [ "$code" -ne 0 ]; then
            echo "failed $NAME $level probixbat: $(head -1 "$base.err" | cut -c1-160)"
        else
            echo "passed $NAME $level"
        fi
    done
    exit 0
fi

torture_begin "$(cd "$1" && pwd)" torture-exec
JOBS="${2:-3}"
LIMIT="${3:-0}"
PATTERN="${4:-}"
work="$TORTURE_WORK"

# abort and the reporting exit, assembled once.
cp "$HERE/torture-exec-support.msa" "$work/support.msa"
(cd "$work" && "$BUILD_DIR/dist/sam8/bin/quilla" support.msa -r >/dev/null) || { echo "support file does not assemble"; exit 1; }

# The programs of the execute set; each worker applies the set's filter to its own.
list="$work/programs"
torture_programs "$PATTERN" | grep -P '\texecute/' | grep -vP '\texecute/builtins/' >"$list.all" || true
if [ "$LIMIT" -gt 0 ]; then head -n "$LIMIT" "$list.all" >"$list"; else mv "$list.all" "$list"; fi
candidates="$(wc -l <"$list")"

export CYCLES="${TORTURE_CYCLES:-500000000}" TORTURE_CORE="$CORE" TORTURE_LEVELS="$LEVELS" TORTURE_MODELS="$MODELS"
results="$TORTURE_RESULTS"
tr '\t' '\n' <"$list" |
    xargs -r -d '\n' -n 2 -P "$JOBS" "${BASH_SOURCE[0]}" --one "$BUILD_DIR" "$work" >"$results" || true

declare -A count
for outcome in passed failed hung internal link error refused skipped; do count[$outcome]="$(torture_count "$outcome")"; done
total=$((candidates - count[skipped]))
for outcome in failed hung internal link error; do
    grep "^$outcome " "$results" | sort -k2,2 -k3,3 || true
done
sed -n 's/^refused [^ ]* [^ ]* //p' "$results" | sort | uniq -c | sort -rn | sed 's/^/not yet supported: /'
read -r -a levels <<<"$LEVELS"
if [ "${#levels[@]}" -eq 2 ]; then at="${levels[0]} and ${levels[1]}"; else at="${LEVELS// /, }"; fi
echo "programs: $total; refused: ${count[refused]}; runs at $at: passed ${count[passed]}, failed ${count[failed]}," \
     "hung ${count[hung]}, internal errors ${count[internal]}, link errors ${count[link]}, program errors ${count[error]}"
[ "$((count[failed] + count[hung] + count[internal] + count[link]))" -eq 0 ]
