#!/usr/bin/env bash
# Times a 64 KB image moved to an emulator pod and back beside the same through gdb's remote
# protocol: the SAM8 side writes it into the pod simulator's code memory on a pseudo-terminal
# and reads it back with the commands the emulator driver downloads and reads code with; the
# AVR side has avr-gdb write a 64 KB image into the flash of simavr's gdb server (gdb refuses
# its flash commands, so the region is declared writable memory) and dump it back. The runs take turns, RUNS times each (default 5); the medians count. Also printed: the
# bytes on the wire per byte moved, each side. Installs gdb-avr, simavr and gcc-avr when missing.
#   bench/emulator/run.sh BUILD_DIR
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ]; then
    sed -n '8,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(realpath -m "$BUILD_DIR")"
cmake --build "$BUILD_DIR" --target emulator_bench >/dev/null
BENCH="$BUILD_DIR/bench/emulator/emulator_bench"

if ! command -v avr-gdb >/dev/null || ! command -v simavr >/dev/null || ! command -v avr-objcopy >/dev/null; then
    echo "bench/emulator: installing gdb-avr, simavr and gcc-avr"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gdb-avr simavr gcc-avr binutils-avr
fi

work="$(mktemp -d /tmp/bench-emulator-XXXXXX)"
simavr_pid=""
cleanup() {
    [ -n "$simavr_pid" ] && kill "$simavr_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
head -c 65536 /dev/urandom >image.bin
avr-objcopy -I binary -O elf32-avr --rename-section .data=.text,contents,alloc,load,readonly,code image.bin image.elf
# simavr serves gdb on port 1234 only.
PORT=1234
cat >gdb.cmd <<GDB
set confirm off
set remotetimeout 30
target remote :$PORT
mem 0 0x10000 rw
restore image.bin binary 0
dump binary memory back.bin 0 0x10000
kill
GDB

now() { date +%s.%N; }
avr_run() {
    simavr -m atmega128 -g image.elf >simavr.log 2>&1 &
    simavr_pid=$!
    # The gdb server listens once simavr has read the firmware (a probe would take its one
    # connection).
    sleep 0.3
    local start end
    start=$(now)
    avr-gdb -q -batch -nx -x "$1" image.elf >gdb.log 2>&1 || true
    end=$(now)
    kill "$simavr_pid" 2>/dev/null || true
    wait "$simavr_pid" 2>/dev/null || true
    simavr_pid=""
    cmp -s image.bin back.bin || { echo "bench/emulator: avr-gdb did not read back the image" >&2; cat gdb.log >&2; exit 1; }
    echo "$end - $start" | bc -l
}
sam8_run() {
    local start end
    start=$(now)
    "$BENCH" "$1" >/dev/null
    end=$(now)
    echo "$end - $start" | bc -l
}

: >sam8.times
: >avr.times
echo "bench/emulator: 64 KB each way, $RUNS runs each, taking turns"
for ((i = 0; i < RUNS; i++)); do
    sam8_run - >>sam8.times
    avr_run gdb.cmd >>avr.times
done

# The bytes on the wire: the pod's capture, and gdb's log of the remote protocol.
sam8_run capture.txt >/dev/null
SAM8_WIRE=$(awk '{ n += NF - 1 } END { print n }' capture.txt)
{ echo "set remotelogfile remote.log"; cat gdb.cmd; } >gdb-log.cmd
avr_run gdb-log.cmd >/dev/null
AVR_WIRE=$(python3 - <<'PY'
import re
total = 0
for line in open("remote.log", encoding="latin-1"):
    m = re.match(r"[wr] (.*)$", line.rstrip("\n"))
    if m:
        # The log escapes each byte it cannot show as \xNN, a backslash as \\.
        total += len(re.sub(r"\\x[0-9a-fA-F]{2}|\\.", "x", m.group(1)))
print(total)
PY
)

median() { sort -g "$1" | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
SAM8=$(median sam8.times)
AVR=$(median avr.times)
printf 'emulator (pod simulator on a pty):  %.3f s for 64 KB written and read back\n' "$SAM8"
printf 'avr-gdb on simavr:                  %.3f s for 64 KB loaded and dumped\n' "$AVR"
printf 'ratio: %.2f x avr-gdb'"'"'s time (goal <= 1.0)\n' "$(echo "$SAM8 / $AVR" | bc -l)"
printf 'bytes on the wire per byte moved: emulator %.2f, avr-gdb %.2f\n' \
    "$(echo "$SAM8_WIRE / 131072" | bc -l)" "$(echo "$AVR_WIRE / 131072" | bc -l)"
