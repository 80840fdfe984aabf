#!/usr/bin/env bash
# The project manager's benchmark, offscreen: a workspace of PROJECTS projects of COUNT assembly
# files each (the engine bench's generator, every project built once for its dependency file),
# saved with every project open in the workspace window; benchide opening it from its command
# line until the tree's first paint with all its rows, beside planview_bench's peer — the
# engine's own PmWorkspace::Load of the same workspace filling a QTreeView of the same rows and
# painting it; same build, alternating, medians; prints both times and the ratio (goal <= 1.0).
#   bench/planview/run.sh BUILD_DIR [PROJECTS] [COUNT]      default 10 projects of 1000 files
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
PROJECTS="${2:-10}"
COUNT="${3:-1000}"
RUNS="${RUNS:-11}"
if [ -z "$BUILD_DIR" ] || ! [ -d "$BUILD_DIR" ] || ! [[ "$PROJECTS" =~ ^[1-9][0-9]*$ && "$COUNT" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '8,8p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD="$(cd "$BUILD_DIR" && pwd)"
cmake --build "$BUILD" --target planview_bench workspace_bench benchbuild >/dev/null
DIST="$BUILD/dist"
BENCHBUILD="$DIST/common/bin/benchbuild"
PROGRAM="$BUILD/bench/planview/planview_bench"
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d /tmp/bench-planview-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"

# One project, built once for its dependency file; the others are copies of its folder under
# names of their own.
echo "bench/planview: $PROJECTS projects of $COUNT files"
mkdir "$work/p0"
python3 "$HERE/../engine/gen_project.py" "$COUNT" "$work/p0" >"$work/members"
cp "$DIST/sam8/src/cstartup.msa" "$work/p0/cstartup.s18"
echo cstartup.s18 >>"$work/members"
(cd "$work/p0" && "$BENCHBUILD" p0.ztp -create_project SAM8 >/dev/null)
python3 - "$work/p0/p0.ztp" "$work/members" <<'PY'
import sys
path, members = sys.argv[1], sys.argv[2]
text = open(path).read()
files = "".join(f"  <file>\n    <name>$PROJ_DIR$\\{m.strip()}</name>\n  </file>\n" for m in open(members))
end = text.rindex("</project>")
open(path, "w").write(text[:end] + files + text[end:])
PY
"$BENCHBUILD" "$work/p0/p0.ztp" -make Release >"$work/first.log" || { tail -20 "$work/first.log"; exit 1; }
projects=("$work/p0/p0.ztp")
for ((i = 1; i < PROJECTS; i++)); do
    cp -r "$work/p0" "$work/p$i"
    for file in "$work/p$i"/p0.*; do mv "$file" "$work/p$i/p$i.${file##*.}"; done
    projects+=("$work/p$i/p$i.ztp")
done
"$BUILD/bench/workspace/workspace_bench" create "$work/w.ztw" "${projects[@]}"
rows="$("$PROGRAM" prepare "$DIST" "$work/w.ztw" 2>"$work/prepare.log")" || { cat "$work/prepare.log" >&2; exit 1; }
echo "bench/planview: the workspace window shows $rows rows with every project open"

echo "bench/planview: benchide to the tree's first paint beside the peer, medians of $RUNS runs each"
set -- $(FIRST_PAINT_A="PgProjTreeCtrl@$rows" FIRST_PAINT_B="PgProjTreeCtrl" \
    python3 "$HERE/../ide/startup.py" "$RUNS" "$work/config" -- "$DIST/common/bin/benchide" "$work/w.ztw" \
    -- "$PROGRAM" peer "$work/w.ztw")
echo "  benchide ${2} s, PmWorkspace::Load + QTreeView ${4} s: ratio ${6} (goal <= 1.0)"
