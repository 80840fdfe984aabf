#!/usr/bin/env bash
# The cycle benchmark: C kernels (CRC-16 and CRC-32, insertion sort, an 8x8 product of 16-bit
# matrices, string search, a fixed-point FIR filter, a byte-protocol state machine, bit
# counting) run to their ends in the simulator under probixbat, which writes a time stamp with
# the cycle counter where each kernel begins and ends; compiled by quillc -s9 and -z3, and by
# avr-gcc -O2 run under simavr (timer 1 counts its cycles) as a trend only, another instruction
# set. Prints the cycles per kernel and the geometric mean of -s9/-z3 (goal at most 0.8), after
# checking that every build prints the same checksum. Then times quillc -s9 beside avr-gcc -O2
# -c on the compiler benchmark's corpus (goal at most 0.5).
#   bench/cycles/run.sh BUILD_DIR [LINES]      LINES of the corpus, default 20000
# Installs gcc-avr, avr-libc, simavr and GNU time when they are missing. The compile times are
# measure.py's: RUNS runs of each (default 11), taking turns, the median of the pairs' ratios.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
LINES="${2:-20000}"
RUNS="${RUNS:-11}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LINES" =~ ^[0-9]+$ ]] || ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '10,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
DIST="$BUILD_DIR/dist"
KIT="$DIST/sam8"
for tool in "$KIT/bin/quillc" "$KIT/bin/joinex" "$DIST/common/bin/probixbat"; do
    [ -x "$tool" ] || { echo "bench/cycles: no $(basename "$tool") in $DIST; build first" >&2; exit 2; }
done

missing=""
for p in gcc-avr avr-libc simavr time; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "bench/cycles: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

work="$(mktemp -d /tmp/bench-cycles-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
KERNELS=(crc16 crc32 insertion_sort matrix_product search fir protocol bit_count)

# quillc: the kernels at the level measured, the marks at -z3 in a module of their own; the small
# code model and the large data model (the kernels' arrays pass the register file).
quillc_cycles() {   # level: the cycles of each kernel on one line, the checksum on the next
    local level="$1"
    local out="k$level"
    "$KIT/bin/quillc" "$level" --core sam8 --code_model=s --data_model=l --silent -I "$KIT/inc" \
        "$HERE/kernels.c" -o "$out.r18" >"$out.log" 2>&1 || { cat "$out.log" >&2; return 1; }
    "$KIT/bin/quillc" -z3 --core sam8 --code_model=s --data_model=l --silent "$HERE/marks.c" -o marks.r18 \
        >marks.log 2>&1 || { cat marks.log >&2; return 1; }
    "$KIT/bin/joinex" "$out.r18" marks.r18 clsam8sl.r18 -I"$KIT/lib/" -f "$KIT/config/lnksam8.xcl" \
        -D_CSTACKN_SIZE=0 -D_CSTACK2_SIZE=40 -D_CSTACK_SIZE=0 -s __program_start -rt -o "$out.d18" \
        >"$out.link" 2>&1 || { cat "$out.link" >&2; return 1; }
    "$DIST/common/bin/probixbat" "$KIT/bin/coredesc.so" "$KIT/bin/mimicdrv.so" "$out.d18" \
        --plugin "$DIST/common/bin/mimicbatch.so" --silent --cycles 200000000 --timestamp_file "$out.ts" \
        --timestamp bench_begin,bench_end --backend --core sam8 -d sim -p "$KIT/config/iosam8.ddf" \
        </dev/null >"$out.run" 2>"$out.err" || { cat "$out.err" >&2; return 1; }
    paste - - <"$out.ts" | awk '$1 == "bench_begin" && $3 == "bench_end" { printf "%s ", $4 - $2 } END { print "" }'
    grep -ao "checksum [0-9A-F]*" "$out.run" | head -1 | sed 's/checksum //'
}

avr_cycles() {
    avr-gcc -O2 -mmcu=atmega1284p -Dmain=bench_main -c "$HERE/kernels.c" -o kernels.o
    avr-gcc -O2 -mmcu=atmega1284p kernels.o "$HERE/avr-marks.c" -o kernels.elf
    timeout 120 simavr -m atmega1284p -f 16000000 kernels.elf >avr.run 2>&1 || true
    grep -ao "cycles [0-9]*" avr.run | sed 's/cycles //' | tr '\n' ' '
    echo
    grep -ao "checksum [0-9A-F]*" avr.run | head -1 | sed 's/checksum //'
}

{ read -r -a z3; read -r z3sum; } < <(quillc_cycles -z3 || echo)
{ read -r -a s9; read -r s9sum; } < <(quillc_cycles -s9 || echo)
{ read -r -a avr; read -r avrsum; } < <(avr_cycles || echo)
for name in z3 s9 avr; do
    declare -n figures="$name"
    if [ "${#figures[@]}" -ne "${#KERNELS[@]}" ]; then
        echo "bench/cycles: the $name build gave ${#figures[@]} of ${#KERNELS[@]} kernels' cycles" >&2
        exit 1
    fi
done
if [ -z "$avrsum" ] || [ "$z3sum" != "$avrsum" ] || [ "$s9sum" != "$avrsum" ]; then
    echo "bench/cycles: the checksums differ: -z3 '$z3sum', -s9 '$s9sum', avr-gcc -O2 '$avrsum'" >&2
    exit 1
fi
printf "%-16s %10s %10s %8s %14s\n" kernel "quillc -z3" "-s9" "-s9/-z3" "avr-gcc -O2"
for i in "${!KERNELS[@]}"; do
    awk -v k="${KERNELS[$i]}" -v z="${z3[$i]}" -v s="${s9[$i]}" -v a="${avr[$i]}" \
        'BEGIN { printf "%-16s %10d %10d %8.2f %14d\n", k, z, s, s / z, a }'
done
awk -v z="${z3[*]}" -v s="${s9[*]}" 'BEGIN {
    n = split(z, zs, " "); split(s, ss, " "); sum = 0
    for (i = 1; i <= n; i++) sum += log(ss[i] / zs[i])
    printf "geometric mean of -s9/-z3: %.3f (goal at most 0.8); checksums agree\n", exp(sum / n) }'

# Compile time on the compiler benchmark's corpus.
python3 "$HERE/../compiler/gen_corpus.py" "$LINES" corpus.c
if ! "$KIT/bin/quillc" -s9 corpus.c -o corpus.r18 >corpus.log 2>&1; then
    python3 "$HERE/../compiler/gen_corpus.py" --integer "$LINES" corpus.c
    echo "bench/cycles: the whole-language corpus does not compile; timing the integer corpus" >&2
fi
python3 "$HERE/../assembler/measure.py" "$RUNS" "$work/out" "$KIT/bin/quillc" -s9 corpus.c -o corpus.r18 -- \
    avr-gcc -O2 -c corpus.c -o corpus.o >measured
{
    read -r _ q_time _
    read -r _ a_time _
    read -r _ ratio
} <measured
echo "compile time on $(wc -l <corpus.c) lines: quillc -s9 ${q_time} s, avr-gcc -O2 -c ${a_time} s," \
     "ratio ${ratio} (goal at most 0.5; median of $RUNS alternating pairs)"
