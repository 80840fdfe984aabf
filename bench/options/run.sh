#!/usr/bin/env bash
# Times the node options dialog opened on a file of a project of COUNT C files with the
# compiler category shown (every page built, the values shown, the first paint), then every
# category visited, beside Qt's form loader building the same pages from .ui forms written from
# the same templates with the same values set; the same run, offscreen, taking turns, medians;
# prints the ratio (goal: at most 1.0).
#   bench/options/run.sh BUILD_DIR [COUNT]      default 1000 files
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD_DIR="${1:-}"
COUNT="${2:-1000}"
RUNS="${RUNS:-9}"
if [ -z "$BUILD_DIR" ] || ! [[ "$COUNT" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '7,7p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD="$(realpath -m "$BUILD_DIR")"
DIST="$BUILD/dist"

# The form loader's development files.
missing=""
for package in qt6-tools-dev libqt6opengl6-dev; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
cmake -B "$BUILD" -S "$ROOT" >/dev/null
nice -n 10 cmake --build "$BUILD" -j 8 --target options_bench options_formloader tgtdesc >/dev/null
BENCH="$BUILD/bench/options/options_bench"
LOADER="$BUILD/bench/options/options_formloader"
for program in "$BENCH" "$LOADER"; do
    [ -x "$program" ] || { echo "bench/options: no $program" >&2; exit 2; }
done

work="$(mktemp -d /tmp/bench-options-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
echo "bench/options: a project of $COUNT C files; the dialog's pages written as forms"
"$BENCH" "$DIST" make "$work/p" "$COUNT"
"$BENCH" "$DIST" forms "$work/p" "$work/forms"

echo "bench/options: the options dialog beside the form loader, $RUNS runs each, taking turns"
python3 - "$RUNS" "$BENCH" "$DIST" "$work/p" "$LOADER" "$work/forms" <<'PY'
import statistics, subprocess, sys
runs, bench, dist, project, loader, forms = int(sys.argv[1]), *sys.argv[2:]
dialog, formload = [], []
for _ in range(runs):
    for command, times in (([bench, dist, "dialog", project], dialog), ([loader, forms], formload)):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout.split()
        times.append((float(out[0]), float(out[1])))
for index, title in ((0, "compiler category, first paint"), (1, "every category visited")):
    a = statistics.median(t[index] for t in dialog)
    b = statistics.median(t[index] for t in formload)
    print(f"{title:32s} options dialog {a:8.4f}s | form loader {b:8.4f}s | ratio {a / b:6.2f} (goal <= 1.0)")
PY
