#!/usr/bin/env bash
# Times profiling beside the AVR twin under a debugger: fib(20) by plain recursion (21,891
# calls of fib), compiled by quillc with debug information and run to its exit in the simulator
# with profiling.so counting the calls (kernel, coredesc, mimicdrv); the same source compiled
# by avr-gcc and run under simavr's gdb server, avr-gdb counting the calls with a breakpoint
# whose commands continue. Prints both medians, their ratio, both call counts (they must agree)
# and the slowdown of the SAM8 run with profiling on against off.
#   bench/profiling/run.sh BUILD_DIR
# The runs take turns, RUNS times each (default 5). Installs gcc-avr, avr-libc, simavr and
# gdb-avr when missing.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ]; then
    sed -n '8,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(realpath -m "$BUILD_DIR")"
cmake --build "$BUILD_DIR" --target profiling_bench quillc joinex toolkit >/dev/null
BENCH="$BUILD_DIR/bench/profiling/profiling_bench"
DIST="$BUILD_DIR/dist"
KIT="$DIST/sam8"

if ! command -v avr-gcc >/dev/null || ! command -v simavr >/dev/null || ! command -v avr-gdb >/dev/null; then
    echo "bench/profiling: installing gcc-avr, avr-libc, simavr and gdb-avr"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        gcc-avr avr-libc simavr gdb-avr
fi

work="$(mktemp -d /tmp/bench-profiling-XXXXXX)"
simavr_pid=""
cleanup() {
    [ -n "$simavr_pid" ] && kill "$simavr_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cat >fib.c <<'C'
int fib(int n)
{
    if (n < 2) return n;
    return fib(n - 1) + fib(n - 2);
}
int main(void)
{
    return fib(20) - 6765;
}
C
"$KIT/bin/quillc" -r fib.c >/dev/null
"$KIT/bin/joinex" fib.r18 clsam8ss.r18 "-I$KIT/lib/" -f "$KIT/config/lnksam8.xcl" -D_CSTACKN_SIZE=0 \
    -D_CSTACK2_SIZE=40 -D_CSTACK_SIZE=0 -s __program_start -rt -o fib.d18 >/dev/null
# -O0 keeps every call a call, as quillc's program makes them.
avr-gcc -mmcu=atmega128 -O0 -g -o fib.elf fib.c
cat >count.gdb <<'GDB'
set pagination off
set confirm off
target remote :1234
break fib
commands
silent
continue
end
break _exit
continue
info breakpoints
GDB

sam8() {
    "$BENCH" fib.d18 "$DIST/common/bin/kernel.so" "$KIT/bin/coredesc.so" "$KIT/bin/mimicdrv.so" \
        "$DIST/common/bin/profiling.so" "$1" 2>/dev/null
}
avr() {
    simavr -g -m atmega128 -f 16000000 fib.elf >/dev/null 2>&1 &
    simavr_pid=$!
    local start end
    start=$(date +%s.%N)
    # gdb retries its connection while the server comes up.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        if avr-gdb -batch -x count.gdb fib.elf >gdb.out 2>&1; then break; fi
        grep -q "Connection refused" gdb.out || break
        sleep 0.2
        start=$(date +%s.%N)
    done
    end=$(date +%s.%N)
    kill "$simavr_pid" 2>/dev/null || true
    wait "$simavr_pid" 2>/dev/null || true
    simavr_pid=""
    local calls
    calls=$(grep -m1 "already hit" gdb.out | awk '{ print $4 }')
    echo "RESULT $(awk "BEGIN { print $end - $start }") ${calls:-0}"
}

: >on.times
: >off.times
: >avr.times
echo "bench/profiling: fib(20), $RUNS runs each, taking turns"
for ((i = 0; i < RUNS; i++)); do
    sam8 on >>on.times
    avr >>avr.times
    sam8 off >>off.times
done

python3 - <<'PY'
import statistics, sys
def runs(name):
    return [line.split() for line in open(name) if line.startswith("RESULT ")]
def median(rows):
    return statistics.median(float(r[1]) for r in rows)
on, off, avr = runs("on.times"), runs("off.times"), runs("avr.times")
if not on or not off or not avr:
    sys.exit("bench/profiling: a side did not run")
sam8_calls = {int(r[2]) for r in on}
avr_calls = {int(r[2]) for r in avr}
print(f"calls of fib, profiling.so:             {sorted(sam8_calls)}")
print(f"calls of fib, avr-gdb breakpoint:       {sorted(avr_calls)}")
t_on, t_off, t_avr = median(on), median(off), median(avr)
print(f"simulator with profiling:               {t_on:8.3f} s")
print(f"simavr with avr-gdb counting:           {t_avr:8.3f} s")
print(f"ratio profiling / avr-gdb:              {t_on / t_avr:8.3f}  (goal <= 0.5)")
print(f"simulator without profiling:            {t_off:8.3f} s")
print(f"slowdown of profiling on against off:   {t_on / t_off:8.2f}x")
if sam8_calls != {21891} or avr_calls != {21891}:
    sys.exit("bench/profiling: the call counts disagree with fib(20)'s 21891")
PY
