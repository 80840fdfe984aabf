#!/usr/bin/env bash
# Times the debugger's data windows on a 64 KB program and prints their figures.
#   bench/datawindows/run.sh BUILD_DIR
# Disassembly: the Disassembly view model paged from the start to the end of about 64 KB of SAM8
# code (every line produced) beside avr-objdump -d of an AVR image of as many bytes made by
# avr-as from the same mix of instructions; the runs take turns, RUNS times each (default 5), and
# the medians give the ratio. Registers: the Register window's refresh after each of STEPS
# instruction steps (default 200), from the step's end to the repainted values, p50 and p99.
# Memory: a Memory window paged through 64 KB of its largest zone with a synchronous repaint of
# every page, p50 and p99 per page.
# Installs binutils-avr and gcc-avr when missing. A further figure is one more mode of
# datawindows_bench and one more section below.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
RUNS="${RUNS:-5}"
STEPS="${STEPS:-200}"
if [ -z "$BUILD_DIR" ]; then
    sed -n '3,3p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(realpath -m "$BUILD_DIR")"
cmake --build "$BUILD_DIR" --target datawindows_bench quilla joinex kernel coredesc mimicdrv >/dev/null
BENCH="$BUILD_DIR/bench/datawindows/datawindows_bench"
BIN="$BUILD_DIR/dist/sam8/bin"

if ! command -v avr-objdump >/dev/null || ! command -v avr-as >/dev/null; then
    echo "bench/datawindows: installing binutils-avr and gcc-avr"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends binutils-avr gcc-avr
fi

work="$(mktemp -d /tmp/bench-datawindows-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_code.py" 65000 "$work" >"$work/counts"
cd "$work"
printf -- '-Z(CODE)CODE=100-FFFF\n' >lnk.xcl
"$BIN/quilla" code.msa -r >/dev/null
"$BIN/joinex" code.r18 -f lnk.xcl -rt -o code.d18 >/dev/null
avr-as -mmcu=atmega128 -o code.o code.S
avr-ld -m avr51 -o code.elf code.o

LIBS="$BUILD_DIR/dist"
KERNEL="$LIBS/common/bin/kernel.so"
CORE="$BIN/coredesc.so"
DRV="$BIN/mimicdrv.so"
export QT_QPA_PLATFORM=offscreen

# Disassembly, taking turns with avr-objdump.
: >disasm.times
: >objdump.times
echo "bench/datawindows: $(awk '$1 == "sam8" { print $3 " SAM8 bytes, " $2 " instructions" }' counts);" \
    "$(awk '$1 == "avr" { print $3 " AVR bytes, " $2 " instructions" }' counts); $RUNS runs each, taking turns"
for ((i = 0; i < RUNS; i++)); do
    "$BENCH" disasm code.d18 "$KERNEL" "$CORE" "$DRV" >>disasm.times 2>/dev/null
    python3 - >>objdump.times <<'PY'
import subprocess, time
start = time.monotonic()
out = subprocess.run(["avr-objdump", "-d", "code.elf"], stdout=subprocess.PIPE, check=True).stdout
print("RESULT", time.monotonic() - start, out.count(b"\n"))
PY
done

# Registers: the refresh after each step.
"$BENCH" registers code.d18 "$KERNEL" "$CORE" "$DRV" "$STEPS" >registers.times 2>/dev/null

# Memory: a window paged through 64 KB.
"$BENCH" memory code.d18 "$KERNEL" "$CORE" "$DRV" >memory.times 2>/dev/null

python3 - <<'PY'
import statistics
def results(name):
    return [line.split()[1:] for line in open(name) if line.startswith("RESULT ")]
disasm, objdump, registers = results("disasm.times"), results("objdump.times"), results("registers.times")
memory = results("memory.times")
ours = statistics.median(float(r[0]) for r in disasm)
theirs = statistics.median(float(r[0]) for r in objdump)
print(f"Disassembly model, 64 KB paged:   {ours * 1e3:8.1f} ms median, {disasm[0][1]} lines")
print(f"avr-objdump -d, as many bytes:    {theirs * 1e3:8.1f} ms median, {objdump[0][1]} lines")
print(f"ratio Disassembly / avr-objdump:  {ours / theirs:8.2f}  (goal <= 1.0)")
p50, p99, steps = registers[0]
print(f"Register window refresh per step: p50 {float(p50) * 1e3:.3f} ms, p99 {float(p99) * 1e3:.3f} ms over {steps} steps (goal p99 <= 16 ms)")
p50, p99, pages = memory[0]
print(f"Memory window repaint per page:   p50 {float(p50) * 1e3:.3f} ms, p99 {float(p99) * 1e3:.3f} ms over {pages} pages of 64 KB (goal p99 <= 16 ms)")
PY
