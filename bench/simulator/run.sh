#!/usr/bin/env bash
# Times the SAM8 simulator beside simavr on equivalent loops of mixed instructions and prints
# both rates in instructions per second, their ratio, and the bare execution engine's rate.
#   bench/simulator/run.sh BUILD_DIR [OUTER] [INNER]      default 28600 x 250: about 10^8 instructions
# The SAM8 loop runs through kernel, processor descriptor and simulator driver (Go until a
# breakpoint at its end); the AVR loop under simavr until it sleeps. The runs take turns, RUNS
# times each (default 5); the medians count. Installs simavr and libsimavr-dev when missing.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
OUTER="${2:-28600}"
INNER="${3:-250}"
RUNS="${RUNS:-5}"
if [ -z "$BUILD_DIR" ] || ! [[ "$OUTER" =~ ^[1-9][0-9]*$ ]] || ! [[ "$INNER" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '4,4p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(realpath -m "$BUILD_DIR")"
cmake --build "$BUILD_DIR" --target simulator_bench quilla joinex >/dev/null
BENCH="$BUILD_DIR/bench/simulator/simulator_bench"
BIN="$BUILD_DIR/dist/sam8/bin"

if ! command -v avr-gcc >/dev/null || [ ! -e /usr/include/simavr/sim_avr.h ]; then
    echo "bench/simulator: installing gcc-avr, avr-libc, simavr and libsimavr-dev"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        gcc-avr avr-libc simavr libsimavr-dev libelf-dev
fi

work="$(mktemp -d /tmp/bench-simulator-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_loop.py" "$OUTER" "$INNER" "$work" >"$work/counts"
SAM8_COUNT=$(awk '$1 == "sam8" { print $2 }' "$work/counts")
AVR_COUNT=$(awk '$1 == "avr" { print $2 }' "$work/counts")

cd "$work"
printf -- '-Z(CODE)CODE=20-FFFF\n' >lnk.xcl
"$BIN/quilla" loop.msa -r >/dev/null
"$BIN/joinex" loop.r18 -f lnk.xcl -Fintel-extended -o loop.hex -l loop.map >/dev/null
DONE=$(awk '$1 == "done" { print $2 }' loop.map)
[ -n "$DONE" ] || { echo "bench/simulator: no address of done in the map" >&2; exit 1; }
avr-gcc -mmcu=atmega128 -nostartfiles -o loop.elf loop.S
gcc -O2 -o avrloop "$HERE/AvrLoop.c" $(pkg-config --cflags --libs simavr 2>/dev/null || echo -lsimavr -lelf)

LIBS="$BUILD_DIR/dist"
KERNEL="$LIBS/common/bin/kernel.so"
CORE="$BIN/coredesc.so"
DRV="$BIN/mimicdrv.so"
: >sam8.times
: >avr.times
: >engine.times
echo "bench/simulator: $SAM8_COUNT SAM8 and $AVR_COUNT AVR instructions, $RUNS runs each, taking turns"
for ((i = 0; i < RUNS; i++)); do
    "$BENCH" driver loop.hex "$DONE" "$KERNEL" "$CORE" "$DRV" >>sam8.times 2>/dev/null
    ./avrloop loop.elf >>avr.times
    "$BENCH" engine loop.hex "$DONE" >>engine.times
done

python3 - "$SAM8_COUNT" "$AVR_COUNT" <<'PY'
import statistics, sys
sam8_count, avr_count = int(sys.argv[1]), int(sys.argv[2])
def median(name):
    return statistics.median(float(line.split()[1]) for line in open(name) if line.startswith("RESULT "))
engine_counts = {int(line.split()[2]) for line in open("engine.times") if line.startswith("RESULT ")}
if engine_counts != {sam8_count}:
    sys.exit(f"bench/simulator: the engine executed {engine_counts}, expected {sam8_count}")
sam8 = sam8_count / median("sam8.times")
avr = avr_count / median("avr.times")
engine = sam8_count / median("engine.times")
print(f"simulator (kernel + coredesc + mimicdrv): {sam8 / 1e6:8.1f} M instructions/s")
print(f"simavr:                                   {avr / 1e6:8.1f} M instructions/s")
print(f"ratio simulator / simavr:                 {sam8 / avr:8.2f}  (goal >= 3)")
print(f"bare execution engine:                    {engine / 1e6:8.1f} M instructions/s")
PY
