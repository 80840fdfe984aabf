#!/usr/bin/env bash
# The IDE benchmark, offscreen:
# - start: benchide (its modules loaded, its settings seeded by a first run) from exec to its main
#   window's first paint, beside a bare QMainWindow program of the same build, alternating;
#   medians, their ratio (goal <= 1.5) and the absolute times (benchide's goal: under 0.5 s);
# - find: Find in Files over gcc's testsuite (gcc-12-source, unpacked here) for a frequent and a
#   rare string, from Find to the summary line, beside grep -rn -F over the same files, with
#   ripgrep's times; gcc-12-source and ripgrep are installed by this script when missing.
#   bench/ide/run.sh BUILD_DIR
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
[ -n "$BUILD_DIR" ] && [ -d "$BUILD_DIR" ] || { echo "bench/ide: usage: run.sh BUILD_DIR (build first)" >&2; exit 2; }
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
cmake --build "$BUILD_DIR" --target benchide ide_bare_window ide_find_bench >/dev/null
DIST="$BUILD_DIR/dist"
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d /tmp/bench-ide-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"

echo "start: benchide beside a bare QMainWindow (offscreen, first paint, medians of ${IDE_START_RUNS:-21} runs each)"
set -- $(python3 "$HERE/startup.py" "${IDE_START_RUNS:-21}" "$work/config" -- "$DIST/common/bin/benchide" -- "$BUILD_DIR/bench/ide/ide_bare_window")
ide="$2" bare="$4" ratio="$6"
echo "  benchide ${ide} s, QMainWindow ${bare} s: ratio ${ratio} (goal <= 1.5; benchide's goal under 0.5 s)"

missing=""
for p in gcc-12-source ripgrep; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "bench/ide: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing >/dev/null ||
        echo "bench/ide: could not install$missing" >&2
fi
tarball="$(ls /usr/src/gcc-12/gcc-12*.tar.xz 2>/dev/null | head -1 || true)"
[ -n "$tarball" ] || { echo "bench/ide: gcc-12-source is missing: no find figures" >&2; exit 1; }
mkdir -p "$work/gcc"
tar -xJf "$tarball" -C "$work/gcc" --wildcards '*/gcc/testsuite/*'
tree="$(ls -d "$work"/gcc/*/gcc/testsuite)"
echo "find: gcc/testsuite ($(find "$tree" -type f | wc -l) files), mask \"*\", medians of ${IDE_FIND_RUNS:-5} runs each"
XDG_CONFIG_HOME="$work/config" "$BUILD_DIR/bench/ide/ide_find_bench" "$DIST" "$tree" "${IDE_FIND_RUNS:-5}" return __builtin_trap
