#!/usr/bin/env bash
# Times the debugger beside avr-gdb on simavr's gdb server and prints the medians and ratios.
#   bench/debugger/run.sh BUILD_DIR
# (a) STEPS source steps (default 1000) through the loop of loop.c in benchide offscreen (Step
#     Over, each until the editor shows the new statement), against as many stepi of avr-gdb on
#     the same C compiled by avr-gcc -O0 under simavr -g; the same steps through the kernel alone
#     are shown beside them. (b) A run of the simulator benchmark's loop past a breakpoint whose
#     condition is false at each of its 10,000 hits, to a breakpoint at the loop's end, against
#     avr-gdb with the same conditional breakpoint on the loop's AVR twin. The runs take turns,
#     RUNS times each (default 5). Installs gdb-avr, simavr, gcc-avr and avr-libc when missing.
#     simavr's server listens on port 1234, which must be free.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
RUNS="${RUNS:-5}"
STEPS="${STEPS:-1000}"
if [ -z "$BUILD_DIR" ]; then
    sed -n '3,3p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(realpath -m "$BUILD_DIR")"
cmake --build "$BUILD_DIR" --target debugger_bench >/dev/null
BENCH="$BUILD_DIR/bench/debugger/debugger_bench"
BIN="$BUILD_DIR/dist/sam8/bin"

if ! command -v avr-gdb >/dev/null || ! command -v simavr >/dev/null || ! command -v avr-gcc >/dev/null; then
    echo "bench/debugger: installing gdb-avr, simavr, gcc-avr and avr-libc"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gdb-avr simavr gcc-avr avr-libc
fi
listening() { ss -ltn 2>/dev/null | awk '{ print $4 }' | grep -q ':1234$'; }
if listening; then
    echo "bench/debugger: port 1234 is in use; simavr's gdb server needs it" >&2
    exit 1
fi

work="$(mktemp -d /tmp/bench-debugger-XXXXXX)"
server=""
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
LIBS="$BUILD_DIR/dist"
KERNEL="$LIBS/common/bin/kernel.so"
CORE="$BIN/coredesc.so"
DRV="$BIN/mimicdrv.so"

# (a) the C loop; (b) 40 x 250 = 10,000 hits of "inner".
mkdir -p "$work/steps" "$work/cond"
cp "$HERE/loop.c" "$work/steps/"
(cd "$work/steps" && avr-gcc -mmcu=atmega128 -O0 -g -o loop.elf loop.c)
python3 "$HERE/../simulator/gen_loop.py" 40 250 "$work/cond" >/dev/null
cd "$work/cond"
printf -- '-Z(CODE)CODE=20-FFFF\n' >lnk.xcl
"$BIN/quilla" loop.msa -r >/dev/null
"$BIN/joinex" loop.r18 -f lnk.xcl -rt -o loop.d18 -l loop.map >/dev/null
DONE=$(awk '$1 == "done" { print $2 }' loop.map)
[ -n "$DONE" ] || { echo "bench/debugger: no address of done in the map" >&2; exit 1; }
# R13 counts the inner passes down from 250 to 1 at "inner": the condition never holds.
cat >bench.mac <<'MAC'
execUserSetup()
{
  __setCodeBreak("inner", 0, "R13 == 0", "TRUE", "");
}
MAC
avr-gcc -mmcu=atmega128 -nostartfiles -g -o loop.elf loop.S

# One avr-gdb session on simavr's server: the script's commands, timed from its "python start"
# marker to its "python stop" marker.
gdb_run() {
    local elf="$1" script="$2"
    simavr -m atmega128 -g "$elf" >/dev/null 2>&1 &
    server=$!
    # The server takes one connection only: wait until it listens, without connecting.
    for ((w = 0; w < 200; w++)); do
        listening && break
        sleep 0.05
    done
    timeout 300 avr-gdb -q -batch -nx -x "$script" "$elf" 2>/dev/null | grep '^RESULT' || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=""
}
cat >"$work/steps.gdb" <<GDB
set pagination off
target remote 127.0.0.1:1234
break main
continue
python import time; start = time.monotonic()
stepi $STEPS
python print("RESULT", time.monotonic() - start)
kill
GDB
cat >"$work/cond.gdb" <<'GDB'
set pagination off
target remote 127.0.0.1:1234
break inner if $r24 == 0
break done
python import time; start = time.monotonic()
continue
python print("RESULT", time.monotonic() - start, gdb.selected_frame().name())
kill
GDB

: >"$work/steps.ours"
: >"$work/steps.kernel"
: >"$work/steps.theirs"
: >"$work/cond.ours"
: >"$work/cond.theirs"
echo "bench/debugger: $STEPS steps, 10000 conditional hits; $RUNS runs each, taking turns"
for ((i = 0; i < RUNS; i++)); do
    rm -rf "$work/ide" && mkdir -p "$work/ide" && cp "$HERE/loop.c" "$work/ide/"
    "$BENCH" steps "$work/ide" loop.c "$STEPS" >>"$work/steps.ours" 2>"$work/steps.err" ||
        { cat "$work/steps.err" >&2; exit 1; }
    "$BENCH" kernelsteps "$work/ide/Debug/Exe/loop.d18" "$KERNEL" "$CORE" "$DRV" "$STEPS" >>"$work/steps.kernel" \
        2>"$work/steps.err" || { cat "$work/steps.err" >&2; exit 1; }
    gdb_run "$work/steps/loop.elf" "$work/steps.gdb" >>"$work/steps.theirs"
    "$BENCH" condbreak loop.d18 "$KERNEL" "$CORE" "$DRV" bench.mac "$DONE" >>"$work/cond.ours" 2>"$work/cond.err" ||
        { cat "$work/cond.err" >&2; exit 1; }
    gdb_run "$work/cond/loop.elf" "$work/cond.gdb" >>"$work/cond.theirs"
done

python3 - "$work" <<'PY'
import statistics, sys
work = sys.argv[1]
def median(name):
    rows = [line.split()[1:] for line in open(f"{work}/{name}") if line.startswith("RESULT")]
    if not rows:
        sys.exit(f"bench/debugger: no result in {name}")
    return statistics.median(float(r[0]) for r in rows), len(rows)
for label, key, goal in (("(a) source steps", "steps", 1.0), ("(b) conditional breakpoint", "cond", 0.1)):
    ours, n = median(f"{key}.ours")
    theirs, m = median(f"{key}.theirs")
    print(f"{label}: ours {ours * 1000:.1f} ms, avr-gdb on simavr {theirs * 1000:.1f} ms "
          f"(medians of {n} and {m}), ratio {ours / theirs:.2f} (goal <= {goal})")
    if key == "steps":
        kernel, k = median("steps.kernel")
        print(f"    the same steps through the kernel alone: {kernel * 1000:.1f} ms (median of {k}), "
              f"ratio {kernel / theirs:.2f}")
PY
