#!/usr/bin/env bash
# Times PmWorkspace::Load of a workspace of PROJECTS projects of COUNT assembly files each (the
# .ztw, every .ztp and its dependency file) beside a no-op ninja on one build.ninja of the same
# graph — the same outputs and depfiles, built once with a stub command that writes each output
# and its depfile — in the same run, taking turns, and prints the ratio (goal: at most 1.0).
# Then converting an earlier project of COUNT files beside loading the project it gives.
#   bench/workspace/run.sh BUILD_DIR [PROJECTS] [COUNT]      default 100 projects of 1000 files
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ENGINE="$HERE/../engine"
BUILD_DIR="${1:-}"
PROJECTS="${2:-100}"
COUNT="${3:-1000}"
RUNS="${RUNS:-7}"
if [ -z "$BUILD_DIR" ] || ! [[ "$PROJECTS" =~ ^[1-9][0-9]*$ && "$COUNT" =~ ^[1-9][0-9]*$ ]]; then
    sed -n '7,7p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD="$(realpath -m "$BUILD_DIR")"
DIST="$BUILD/dist"
BENCHBUILD="$DIST/common/bin/benchbuild"
LOADER="$BUILD/bench/workspace/workspace_bench"
GENERATOR="$BUILD/tests/tools/oldprojgen/oldprojgen"
for program in "$BENCHBUILD" "$LOADER" "$GENERATOR"; do
    [ -x "$program" ] || { echo "bench/workspace: no $program; build first" >&2; exit 2; }
done
command -v ninja >/dev/null || { echo "bench/workspace: ninja is missing" >&2; exit 2; }

work="$(mktemp -d /tmp/bench-workspace-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# One project, built once for its dependency file; the others are copies of its folder, so each
# project file (members relative to $PROJ_DIR$) and its dependency file are the first's.
echo "bench/workspace: one project of $COUNT files, built once"
mkdir "$work/p0"
python3 "$ENGINE/gen_project.py" "$COUNT" "$work/p0" >"$work/members"
cp "$DIST/sam8/src/cstartup.msa" "$work/p0/cstartup.s18"
echo cstartup.s18 >>"$work/members"
(cd "$work/p0" && "$BENCHBUILD" app.ztp -create_project SAM8 >/dev/null)
python3 - "$work/p0/app.ztp" "$work/members" <<'PY'
import sys
path, members = sys.argv[1], sys.argv[2]
text = open(path).read()
files = "".join(f"  <file>\n    <name>$PROJ_DIR$\\{m.strip()}</name>\n  </file>\n" for m in open(members))
end = text.rindex("</project>")
open(path, "w").write(text[:end] + files + text[end:])
PY
"$BENCHBUILD" "$work/p0/app.ztp" -make Release >"$work/first.log" || { tail -20 "$work/first.log"; exit 1; }
for ((i = 1; i < PROJECTS; i++)); do cp -r "$work/p0" "$work/p$i"; done
projects=()
for ((i = 0; i < PROJECTS; i++)); do projects+=("$work/p$i/app.ztp"); done
"$LOADER" create "$work/w.ztw" "${projects[@]}"

echo "bench/workspace: build.ninja of $((PROJECTS * (COUNT + 1))) sources, built once with a stub"
python3 - "$work" "$PROJECTS" "$work/members" >"$work/build.ninja" <<'PY'
import sys
work, projects, members = sys.argv[1], int(sys.argv[2]), sys.argv[3]
names = [m.strip() for m in open(members)]
print("rule stub\n  command = touch $out && echo \"$out: $in $inc\" > $out.d\n  depfile = $out.d\n  deps = gcc")
print("rule link\n  command = touch $out")
for p in range(projects):
    folder = f"{work}/p{p}"
    objects = []
    for index, name in enumerate(names):
        stem = name.rsplit(".", 1)[0]
        out = f"{folder}/ninja/{stem}.r18"
        inc = f"{folder}/inc/h{index % 50}.inc" if stem.startswith("m") else ""
        print(f"build {out}: stub {folder}/{name}\n  inc = {inc}")
        objects.append(out)
    print(f"build {folder}/ninja/app.a18: link " + " ".join(objects))
PY
for ((i = 0; i < PROJECTS; i++)); do mkdir -p "$work/p$i/ninja"; done
(cd "$work" && ninja -j8 >/dev/null && [ "$(ninja -n | tail -1)" = "ninja: no work to do." ])

cd "$work"
echo "bench/workspace: PmWorkspace::Load beside a no-op ninja, $RUNS runs each"
python3 "$ENGINE/alternate.py" "$RUNS" true true -- "$LOADER" load "$work/w.ztw" -- ninja -j1 >"$work/load"

echo "bench/workspace: converting an earlier project of $COUNT files beside loading its project"
mkdir "$work/old"
{
    echo "target Debug debug"
    echo "target Release release"
    echo "group Src Debug Release"
    for name in $(cat "$work/members"); do echo "  file \$PROJ_DIR\$\\$name Debug Release"; done
} >"$work/old.txt"
"$GENERATOR" "$work/old.txt" "$work/old/app.prj" "$DIST/common/bin/projconv.so"
"$BENCHBUILD" "$work/old/app.prj" -update_project X >/dev/null
python3 "$ENGINE/alternate.py" "$RUNS" "rm -f $work/old/app.ztp $work/old/app.ztd $work/old/app.dep" true \
    -- "$BENCHBUILD" "$work/old/app.prj" -update_project X -- "$LOADER" project "$work/old/app.ztp" >"$work/convert"

report() {
    local title="$1" first="$2" second="$3" file="$4" goal="$5"
    { read -r _ a_wall a_cpu; read -r _ b_wall b_cpu; read -r _ wall cpu; } <"$file"
    printf '%-34s %s %8.3fs wall %8.3fs cpu | %s %8.3fs wall %8.3fs cpu | ratio %6.2f wall %6.2f cpu%s\n' \
        "$title" "$first" "$a_wall" "$a_cpu" "$second" "$b_wall" "$b_cpu" "$wall" "$cpu" "$goal"
}
report "workspace load ($PROJECTS x $COUNT files)" "PmWorkspace::Load" "ninja no-op" "$work/load" " (goal <= 1.0)"
report "earlier project ($COUNT files)" "conversion" "load of its .ztp" "$work/convert" ""
