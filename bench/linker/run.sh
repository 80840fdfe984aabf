#!/usr/bin/env bash
# Times joinex beside the GNU AVR linker, and packo beside avr-ar, on COUNT generated modules of
# the same shape (a few segments, publics and relocations each), and prints the time ratios.
#   bench/linker/run.sh BUILD_DIR [COUNT]      COUNT default 1000
# Installs gcc-avr (with binutils-avr) when avr-ld is missing. The modules are assembled once by
# quilla and by avr-as; then each linker and each librarian runs RUNS times (default 21), taking
# turns with its peer; the ratio is the median of the ratios of the pairs, from the user+system
# CPU time of each run (bench/assembler/measure.py).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
MEASURE="$HERE/../assembler/measure.py"
BUILD_DIR="${1:-}"
COUNT="${2:-1000}"
RUNS="${RUNS:-21}"
if [ -z "$BUILD_DIR" ] || ! [[ "$COUNT" =~ ^[0-9]+$ ]] || [ "$COUNT" -lt 2 ]; then
    sed -n '4,4p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BIN="$(realpath -m "$BUILD_DIR")/dist/sam8/bin"
for tool in quilla joinex packo; do
    [ -x "$BIN/$tool" ] || { echo "bench/linker: no $tool in $BUILD_DIR/dist; build first" >&2; exit 2; }
done

if ! command -v avr-ld >/dev/null || ! command -v avr-as >/dev/null; then
    echo "bench/linker: installing gcc-avr"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gcc-avr binutils-avr
fi

work="$(mktemp -d /tmp/bench-linker-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_modules.py" quilla "$COUNT" "$work/q"
python3 "$HERE/gen_modules.py" avr "$COUNT" "$work/a"
echo "bench/linker: assembling $COUNT modules with quilla and avr-as"
for ((i = 0; i < COUNT; i++)); do
    (cd "$work/q" && "$BIN/quilla" "m$i.msa" -S -o "m$i.r18" >/dev/null)
    (cd "$work/a" && avr-as -mmcu=atmega128 -o "m$i.o" "m$i.s")
done
printf -- '-Z(CODE)CODE=0100-FFFF\n-Z(XDATA)NEAR_Z=0000-FFFF\n' >"$work/q/lnk.xcl"

mapfile -t QOBJ < <(for ((i = 0; i < COUNT; i++)); do echo "m$i.r18"; done)
mapfile -t AOBJ < <(for ((i = 0; i < COUNT; i++)); do echo "../a/m$i.o"; done)

cd "$work/q"
python3 "$MEASURE" "$RUNS" "$work/out" "$BIN/joinex" "${QOBJ[@]}" -f lnk.xcl -Fintel-extended -o out.a18 \
    -- avr-ld -mavr51 -o out.elf "${AOBJ[@]}" >"$work/link"
python3 "$MEASURE" "$RUNS" "$work/out" "$BIN/packo" "${QOBJ[@]}" -o lib.r18 \
    -- sh -c 'rm -f lib.a && exec avr-ar rcs lib.a "$@"' ar "${AOBJ[@]}" >"$work/lib"
{
    read -r _ j_time j_rss
    read -r _ l_time l_rss
    read -r _ link_ratio
} <"$work/link"
{
    read -r _ p_time p_rss
    read -r _ r_time r_rss
    read -r _ lib_ratio
} <"$work/lib"

echo "modules:               $COUNT"
echo "joinex:                ${j_time} s, peak memory $((j_rss / 1024)) MB"
echo "avr-ld:                ${l_time} s, peak memory $((l_rss / 1024)) MB"
echo "ratio joinex/avr-ld:   ${link_ratio}x (goal <= 1.00x; median of $RUNS alternating pairs)"
echo "packo:                 ${p_time} s, peak memory $((p_rss / 1024)) MB"
echo "avr-ar rcs:            ${r_time} s, peak memory $((r_rss / 1024)) MB"
echo "ratio packo/avr-ar:    ${lib_ratio}x (goal <= 1.00x; median of $RUNS alternating pairs)"
