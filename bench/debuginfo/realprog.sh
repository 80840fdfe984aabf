#!/usr/bin/env bash
# The debug-information readers on a real program that no one here wrote: the C code base of a
# Debian source package (default lua5.3, about 24,000 lines), built with gcc -m32 -gdwarf-2
# -gstrict-dwarf -fno-asynchronous-unwind-tables at -O0 and -O2, and read by the kernel and by
# gdb. Run on demand, never in CI: it fetches the source from Debian's archive.
#   bench/debuginfo/realprog.sh BUILD_DIR            compare every answer at -O0 and -O2
#   bench/debuginfo/realprog.sh BUILD_DIR --time     time the -O2 load beside gdb's
# The comparison (compare.py) asks both for each function's line and type, each global
# variable's address, type and size, and the line at code addresses of the line table. Adds a
# deb-src entry for Debian's archive when apt has none; installs gcc-multilib when missing.
# PACKAGE=name picks another package of the known ones below; RUNS (default 3) the timed runs.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
MODE="${2:-compare}"
PACKAGE="${PACKAGE:-lua5.3}"
RUNS="${RUNS:-3}"
[ -n "$BUILD_DIR" ] && [ -d "$BUILD_DIR" ] || { sed -n '6,7p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
case "$MODE" in compare | --time) ;; *) sed -n '6,7p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;; esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! dpkg-query -W -f='${Status}' gcc-multilib 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gcc-multilib
fi
if ! grep -rqs '^Types: *deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "realprog.sh: adding Debian's source archive to apt"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
        /usr/share/keyrings/debian-archive-keyring.gpg | $sudo tee /etc/apt/sources.list.d/zentrio-deb-src.sources >/dev/null
    $sudo apt-get update -q
fi

cmake --build "$BUILD_DIR" --target debuginfo_bench >/dev/null
BENCH="$BUILD_DIR/bench/debuginfo/debuginfo_bench"
work="$(mktemp -d /tmp/realprog-XXXXXX)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q --download-only "$PACKAGE" >/dev/null 2>&1) ||
    { echo "realprog.sh: apt-get source $PACKAGE failed" >&2; exit 2; }
tar -xf "$work"/*.orig.tar.* -C "$work"

FLAGS="-m32 -gdwarf-2 -gstrict-dwarf -fno-asynchronous-unwind-tables"
# Builds the package's program at one optimisation level into $work/prog-LEVEL.
build() {
    local level="$1"
    case "$PACKAGE" in
        lua5.*)
            local src
            src="$(ls -d "$work"/lua-*/src)"
            (cd "$src" && gcc $FLAGS "-$level" -DLUA_USE_POSIX -DLUA_COMPAT_5_2 -w \
                $(ls ./*.c | grep -v luac.c) -lm -o "$work/prog-$level")
            ;;
        *) echo "realprog.sh: no build rule for $PACKAGE" >&2; exit 2 ;;
    esac
}

if [ "$MODE" = compare ]; then
    status=0
    for level in O0 O2; do
        build "$level"
        echo "$PACKAGE -$level: $(stat -c %s "$work/prog-$level") bytes of ELF"
        python3 "$HERE/compare.py" "$BENCH" "$work/prog-$level" --pcs 4000 --show 20 || status=1
    done
    exit "$status"
fi

# --time: both sides load the -O2 program and answer the line and address questions, as the
# generated benchmark does; the median of RUNS user+system times counts.
build O2
prog="$work/prog-O2"
python3 "$HERE/compare.py" "$BENCH" "$prog" --pcs 1 --show 0 >/dev/null || true
grep -E '^(line|address) ' "$prog.queries" >"$work/queries.txt"
awk '{ print ($1 == "line" ? "info line " : "info address ") $2 }' "$work/queries.txt" >"$work/queries.gdb"
median() {
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1
        awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
    done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
k_time="$(median "$BENCH" "$prog" "$work/queries.txt")"
g_time="$(median gdb -batch -nx -x "$work/queries.gdb" "$prog")"
echo "real program:     $PACKAGE at -O2, $(stat -c %s "$prog") bytes of ELF, $(wc -l <"$work/queries.txt") queries"
echo "kernel:           ${k_time} s"
echo "gdb:              ${g_time} s"
awk -v k="$k_time" -v g="$g_time" 'BEGIN {
    if (g <= 0) g = 0.001
    printf "ratio kernel/gdb: %.2fx (goal <= 0.50x)\n", k / g }'
