#!/usr/bin/env bash
# Times benchbuild beside ninja on one generated project of COUNT assembly files and prints the
# ratios: a make that has nothing to do beside ninja's no-op on a build.ninja of the same graph
# (goal: at most 2x), and a full build beside ninja running the same commands one at a time
# (goal: within 10%).
#   bench/engine/run.sh BUILD_DIR [COUNT]      COUNT default 1000
# The ninja file is made from the command lines benchbuild echoes, so both run the same tools
# with the same arguments. Each pair runs RUNS times (default 11 no-op, 3 full), taking turns.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
COUNT="${2:-1000}"
RUNS="${RUNS:-11}"
FULL_RUNS="${FULL_RUNS:-3}"
if [ -z "$BUILD_DIR" ] || ! [[ "$COUNT" =~ ^[0-9]+$ ]]; then
    sed -n '6,6p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
DIST="$(realpath -m "$BUILD_DIR")/dist"
BENCHBUILD="$DIST/common/bin/benchbuild"
[ -x "$BENCHBUILD" ] || { echo "bench/engine: no benchbuild in $DIST; build first" >&2; exit 2; }
command -v ninja >/dev/null || { echo "bench/engine: ninja is missing" >&2; exit 2; }

work="$(mktemp -d /tmp/bench-engine-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 "$HERE/gen_project.py" "$COUNT" "$work" >"$work/members"
cp "$DIST/sam8/src/cstartup.msa" "$work/cstartup.s18"
echo cstartup.s18 >>"$work/members"
cd "$work"
"$BENCHBUILD" app.ztp -create_project SAM8 >/dev/null
python3 - "$work/app.ztp" "$work/members" <<'PY'
import sys
path, members = sys.argv[1], sys.argv[2]
text = open(path).read()
files = "".join(f"  <file>\n    <name>$PROJ_DIR$\\{m.strip()}</name>\n  </file>\n" for m in open(members))
end = text.rindex("</project>")
open(path, "w").write(text[:end] + files + text[end:])
PY

echo "bench/engine: first build of $COUNT files"
"$BENCHBUILD" app.ztp -make Release -log all >"$work/full.log" || { tail -20 "$work/full.log"; exit 1; }
python3 "$HERE/to_ninja.py" "$DIST/sam8/bin" "$work/full.log" "$work" >"$work/build.ninja"
ninja -j1 >/dev/null
"$BENCHBUILD" app.ztp -make Release >/dev/null

echo "bench/engine: no-op make beside ninja, $RUNS runs each"
python3 "$HERE/alternate.py" "$RUNS" true true -- "$BENCHBUILD" app.ztp -make Release -- ninja -j1 >"$work/noop"
echo "bench/engine: full build beside ninja -j1, $FULL_RUNS runs each"
python3 "$HERE/alternate.py" "$FULL_RUNS" "rm -rf Release/Obj Release/Exe" "ninja -t clean >/dev/null" \
    -- "$BENCHBUILD" app.ztp -make Release -- ninja -j1 >"$work/full"

report() {
    local title="$1" file="$2" goal="$3"
    { read -r _ a_wall a_cpu; read -r _ b_wall b_cpu; read -r _ wall cpu; } <"$file"
    printf '%-28s benchbuild %8.3fs wall %8.3fs cpu | ninja %8.3fs wall %8.3fs cpu | ratio %6.2f wall %6.2f cpu (goal %s)\n' \
        "$title" "$a_wall" "$a_cpu" "$b_wall" "$b_cpu" "$wall" "$cpu" "$goal"
}
report "no-op make ($COUNT files)" "$work/noop" "<= 2"
report "full build ($COUNT files)" "$work/full" "<= 1.10"
