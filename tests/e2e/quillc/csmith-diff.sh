#!/usr/bin/env bash
# Differential test of quillc against avr-gcc on random programs from csmith: each program is
# compiled by quillc at each level in each pair of code and data models, linked with the tool kit and run
# in the simulator under probixbat, and its checksum compared with the one the reference prints:
# avr-gcc -O0 for an ATmega1284P run under simavr, which shares the target's int of 16 bits, long
# of 32 bits and float of 32 (the host's int does not). A mismatch prints its seed, to be reduced
# with creduce.
#   csmith-diff.sh BUILD_DIR [COUNT] [JOBS] [FIRST_SEED]
# (COUNT programs, 100 unless given, seeds FIRST_SEED (1) on; CSMITH_LEVELS: the optimization
# options, "-z2 -z9" unless set; CSMITH_MODELS: the code and data models, "ll" (large, large)
# unless set, such as "ll sl" — a program whose data does not fit the small data model's
# register file is counted as too large; CSMITH_CYCLES: the simulator's cycle limit, 500 million
# unless set; CSMITH_KEEP=1 keeps the work folder.)
# csmith's programs are C99 where C90 refuses them, and sized for 32-bit int; the options keep
# them within what both compilers share: no packed structures, unions, long long or 64-bit
# arithmetic (csmith then defines NO_LONGLONG, which its header reads), no bit-fields (csmith
# gives them widths beyond a 16-bit int), no argc, small functions. A program whose local
# aggregates are initialized with addresses of automatic variables (not constant in C90: quillc
# refuses it with Pe377) is generated again without arrays. csmith.h's float helpers use C99
# hexadecimal constants; UNSAFE_FLOAT leaves them out (the programs make no floats). The
# checksum is printed as all 32 bits with %lX (csmith's platform code prints an int, 16 bits
# here). Installs csmith, libcsmith-dev, gcc-avr, avr-libc and simavr when missing. Outcomes
# per program and level:
#   passed    the checksum equals the reference's
#   MISMATCH  it does not (the seed and both checksums)
#   hung      the run passed the cycle limit
#   failed    the run ended without a checksum
#   internal  quillc stopped with an internal error or crashed
#   error     quillc reported an error of the program
#   link      joinex refused the module
#   size      the program does not fit the target's memory (csmith's larger programs pass 64 KB
#             of code; its checksum table passes the small data model's register file), counted apart
#   memory    outside the large models: the program passes an automatic variable's address (in
#             the register file) where a default pointer goes, counted apart
# Programs the reference cannot run (it passes simavr's time limit or prints no checksum) are
# counted apart and not compared. The exit code is 0 when every compared run passed.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
CSMITH_OPTIONS=(--no-packed-struct --no-unions --no-longlong --no-math64 --no-bitfields --no-argc
                --max-funcs 4 --max-block-depth 3 --max-expr-complexity 6)
DEFINES=(-DUNSAFE_FLOAT)
MCU=atmega1284p

if [ "${1:-}" = "--one" ]; then
    # One seed: --one BUILD_DIR WORK SEED. Prints "OUTCOME SEED LEVEL DETAIL" per level.
    BUILD_DIR="$2" WORK="$3" SEED="$4"
    DIST="$BUILD_DIR/dist"
    KIT="$DIST/sam8"
    dir="$WORK/run/$SEED"
    mkdir -p "$dir"
    cd "$dir"
    compile() {   # level, output[, models]: quillc's exit code and its text in compile.out
        local models="${3:-ll}"
        timeout 300 "$KIT/bin/quillc" -e "$1" --core sam8 --code_model="${models:0:1}" --data_model="${models:1:1}" --silent \
            -I "$WORK/inc" -I /usr/include/csmith -I "$KIT/inc" "${DEFINES[@]}" p.c -o "$2" >compile.out 2>&1
    }
    generate() {
        csmith "${CSMITH_OPTIONS[@]}" "$@" -s "$SEED" >p.c
        # The checksum in all its 32 bits.
        sed -i 's/^\( *\)platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);/\1printf("checksum = %lX\\n", crc32_context ^ 0xFFFFFFFFUL);/' p.c
    }
    generate
    variant=""
    set +e
    compile -z2 probe.r18
    code=$?
    set -e
    if [ "$code" -ne 0 ] && grep -q "Error\[Pe377\]" compile.out && [ "$(grep -c "Error\[" compile.out)" -eq "$(grep -c "Error\[Pe377\]" compile.out)" ]; then
        generate --no-arrays
        variant=" (no arrays)"
    fi
    # The reference.
    if ! avr-gcc -O0 -w -mmcu=$MCU -I /usr/include/csmith "${DEFINES[@]}" -Dmain=csmith_main -c p.c -o p.o >avr.out 2>&1 ||
        ! avr-gcc -mmcu=$MCU "$WORK/harness.o" p.o -o p.elf >>avr.out 2>&1; then
        echo "reference $SEED - avr-gcc: $(head -1 avr.out | cut -c1-120)"
        exit 0
    fi
    timeout 120 simavr -m $MCU -f 16000000 p.elf >avr.run 2>&1 || true
    expected="$(grep -ao "checksum = [0-9A-F]*" avr.run | head -1 | sed 's/checksum = //' || true)"
    if [ -z "$expected" ]; then
        echo "reference $SEED - no checksum under simavr"
        exit 0
    fi
    for models in ${CSMITH_MODELS:-ll}; do
    for level in ${CSMITH_LEVELS:--z2 -z9}; do
        # The run's name: the level, and the models when they are not the default.
        run="$level"
        [ "$models" = ll ] || run="$level/$models"
        out="p$level$models"
        set +e
        compile "$level" "$out.r18" "$models"
        code=$?
        set -e
        if grep -q "Error\[Pe395\]" compile.out; then
            # An object larger than its memory: csmith's checksum table alone (1 KB) passes the
            # register file that holds the small data model's data.
            echo "size $SEED $run$variant $(grep -m1 "Error\[" compile.out | cut -c1-160)"
            continue
        elif [ "$models" != ll ] && [ "$code" -ne 0 ] && grep -A1 "Error\[" compile.out | grep -q "__tiny \*"; then
            # In these models automatic variables live in the register file (__tiny), and
            # csmith passes their addresses where default pointers of the large data model go.
            echo "memory $SEED $run$variant $(grep -m1 "Error\[" compile.out | cut -c1-160)"
            continue
        elif grep -q -i "internal error" compile.out || [ "$code" -gt 3 ]; then
            echo "internal $SEED $run$variant $(grep -m1 -i "internal error" compile.out | cut -c1-160)"
            continue
        elif [ "$code" -ne 0 ]; then
            echo "error $SEED $run$variant $(grep -m1 "Error\[" compile.out | cut -c1-160)"
            continue
        fi
        set +e
        # The large code model keeps its stack in external memory, the small one in the register file.
        stacks=(-D_CSTACKN_SIZE=800 -D_CSTACK2_SIZE=0)
        [ "${models:0:1}" = l ] || stacks=(-D_CSTACKN_SIZE=0 -D_CSTACK2_SIZE=40)
        "$KIT/bin/joinex" "$out.r18" "clsam8$models.r18" -I"$KIT/lib/" -f "$KIT/config/lnksam8.xcl" \
            "${stacks[@]}" -D_CSTACK_SIZE=0 -s __program_start -rt -o "$out.d18" >link.out 2>&1
        code=$?
        set -e
        if [ "$code" -ne 0 ] && grep -q "does not fit" link.out; then
            echo "size $SEED $run$variant $(grep -m1 -i "error" link.out | cut -c1-160)"
            continue
        elif [ "$code" -ne 0 ]; then
            echo "link $SEED $run$variant $(grep -m1 -i "error" link.out | cut -c1-160)"
            continue
        fi
        set +e
        timeout 600 "$DIST/common/bin/probixbat" "$KIT/bin/coredesc.so" "$KIT/bin/mimicdrv.so" "$out.d18" \
            --plugin "$DIST/common/bin/mimicbatch.so" --silent --cycles "${CSMITH_CYCLES:-500000000}" \
            --backend --core sam8 -d sim -p "$KIT/config/iosam8.ddf" </dev/null >"run$out.out" 2>"run$out.err"
        set -e
        got="$(grep -ao "checksum = [0-9A-F]*" "run$out.out" | head -1 | sed 's/checksum = //' || true)"
        if [ -n "$got" ] && [ "$got" = "$expected" ]; then
            echo "passed $SEED $run$variant"
        elif [ -n "$got" ]; then
            echo "MISMATCH $SEED $run$variant quillc $got, avr-gcc -O0 $expected"
        elif grep -q "passed the limit" "run$out.err"; then
            echo "hung $SEED $run$variant"
        else
            echo "failed $SEED $run$variant $(head -1 "run$out.err" | cut -c1-160)"
        fi
    done
    done
    exit 0
fi

BUILD_DIR="${1:-}"
COUNT="${2:-100}"
JOBS="${3:-3}"
FIRST="${4:-1}"
if [ -z "$BUILD_DIR" ] || ! [[ "$COUNT$JOBS$FIRST" =~ ^[0-9]+$ ]]; then
    sed -n '8,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
[ -x "$BUILD_DIR/dist/sam8/bin/quillc" ] || { echo "csmith-diff.sh: no quillc in $BUILD_DIR; build first" >&2; exit 2; }

missing=""
for p in csmith libcsmith-dev gcc-avr avr-libc simavr; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "csmith-diff: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

work="$(mktemp -d /tmp/csmith-diff-XXXXXX)"
[ "${CSMITH_KEEP:-0}" = 1 ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT
# What csmith.h includes and the kit does not ship: the exact-width types of the target's sizes,
# and an assert that checks nothing (the programs call none; their header includes it).
mkdir -p "$work/inc"
cp "$HERE/csmith/stdint.h" "$HERE/csmith/assert.h" "$work/inc/"
# The reference's side: its standard output on the first UART (simavr prints what it sends),
# and an end that simavr sees (sleep with interrupts off) instead of avr-libc's endless loop.
avr-gcc -O0 -mmcu=$MCU -c "$HERE/csmith/avr-harness.c" -o "$work/harness.o"

export CSMITH_LEVELS="${CSMITH_LEVELS:--z2 -z9}"
export CSMITH_MODELS="${CSMITH_MODELS:-ll}"
results="$work/results"
seq "$FIRST" $((FIRST + COUNT - 1)) | xargs -r -n 1 -P "$JOBS" "${BASH_SOURCE[0]}" --one "$BUILD_DIR" "$work" >"$results" || true

count() { grep -c "^$1 " "$results" || true; }
for outcome in MISMATCH internal error link hung failed; do grep "^$outcome " "$results" | sort -k2,2n || true; done
echo "programs: $COUNT (seeds $FIRST to $((FIRST + COUNT - 1))); not run by the reference: $(count reference);" \
     "runs at ${CSMITH_LEVELS// /, } (models ${CSMITH_MODELS// /, }): passed $(count passed), MISMATCH $(count MISMATCH), hung $(count hung)," \
     "failed $(count failed), internal errors $(count internal), program errors $(count error), link errors $(count link);" \
     "too large for the target: $(count size); automatic addresses as default pointers: $(count memory)"
[ "$(($(count MISMATCH) + $(count internal) + $(count error) + $(count link) + $(count hung) + $(count failed)))" -eq 0 ]
