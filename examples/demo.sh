#!/usr/bin/env bash
# Runs the furthest end-to-end road the suite has so far, on the installation tree in $1:
# the example program is assembled by quilla into a Tavro object module and a list file, then
# linked by joinex with the tool kit's start-up code and runtime library, as the build engine
# links it, into an Intel hex file and a Tavro executable for the debugger, with a list file.
# Then benchbuild makes a project of the same program and the start-up code, and makes it again
# with nothing to do. Then probixbat runs a small program in the simulator, and quillc compiles a
# small C program that joinex links and probixbat runs.
set -euo pipefail
DIST="$(cd "${1:?usage: demo.sh DIST_DIR}" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BIN="$DIST/sam8/bin"

echo "== quilla: assembling examples/blink/blink.msa"
cp "$HERE/blink/blink.msa" "$WORK/"
(cd "$WORK" && "$BIN/quilla" blink.msa -r -x -l blink.lst -o blink.r18)
echo
echo "== the list file blink.lst"
cat "$WORK/blink.lst"
echo "== the object module blink.r18: $(wc -c < "$WORK/blink.r18") bytes"
echo

LINK=(blink.r18 clsam8xss.r18 '-I$TOOLKIT_DIR$\LIB\' -f '$TOOLKIT_DIR$\config\lnksam8.xcl'
      -D_CSTACKN_SIZE=0 -D_CSTACK2_SIZE=20 -D_CSTACK_SIZE=0 -s __program_start)
echo "== joinex: linking blink.r18 with the start-up code into blink.a18 (Intel extended hex)"
(cd "$WORK" && "$BIN/joinex" "${LINK[@]}" -Fintel-extended -o blink.a18 -l blink.map -xems)
cat "$WORK/blink.a18"
echo
echo "== joinex: the same program as a Tavro executable for the debugger, blink.d18"
(cd "$WORK" && "$BIN/joinex" "${LINK[@]}" -rt -o blink.d18)
echo "   $(wc -c < "$WORK/blink.d18") bytes"
echo
echo "== the linker's list file blink.map"
cat "$WORK/blink.map"

echo
echo "== benchbuild: a project of blink.msa and the start-up code, made in its Debug configuration"
mkdir "$WORK/project"
cp "$HERE/blink/blink.msa" "$WORK/project/"
cp "$DIST/sam8/src/cstartup.msa" "$WORK/project/cstartup.s18"
BENCHBUILD="$DIST/common/bin/benchbuild"
(cd "$WORK/project" && "$BENCHBUILD" blink.ztp -create_project SAM8 >/dev/null)
python3 - "$WORK/project/blink.ztp" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
files = "".join(f"  <file>\n    <name>$PROJ_DIR$\\{name}</name>\n  </file>\n" for name in ("blink.msa", "cstartup.s18"))
end = text.rindex("</project>")
open(path, "w").write(text[:end] + files + text[end:])
PY
(cd "$WORK/project" && "$BENCHBUILD" blink.ztp -make Debug -log all)
echo
echo "== benchbuild: the same make again (nothing to do)"
(cd "$WORK/project" && "$BENCHBUILD" blink.ztp -make Debug -log all)

echo
echo "== probixbat: examples/hello/hello.msa linked with the runtime library, run in the simulator"
cp "$HERE/hello/hello.msa" "$WORK/"
(cd "$WORK" && "$BIN/quilla" hello.msa -r >/dev/null && "$BIN/joinex" hello.r18 "${LINK[@]:1}" -rt -o hello.d18 >/dev/null)
printf 'typed input\n' | (cd "$WORK" && "$DIST/common/bin/probixbat" "$BIN/coredesc.dll" "$BIN/mimicdrv.dll" hello.d18 \
    --plugin mimicbatch.dll --backend --core sam8 -d sim -p "$DIST/sam8/config/iosam8.ddf") && echo "== exit code $?"
echo
echo "== quillc: compiling examples/fib/fib.c into an object module and an assembler file"
cp "$HERE/fib/fib.c" "$WORK/"
(cd "$WORK" && "$BIN/quillc" fib.c -la fib.s18 --silent)
echo "== the assembler file fib.s18"
cat "$WORK/fib.s18"
echo "== joinex: fib.r18 linked with the start-up code and the runtime library; probixbat runs it"
(cd "$WORK" && "$BIN/joinex" fib.r18 clsam8ss.r18 "${LINK[@]:2}" -rt -o fib.d18 >/dev/null)
(cd "$WORK" && "$DIST/common/bin/probixbat" "$BIN/coredesc.dll" "$BIN/mimicdrv.dll" fib.d18 \
    --plugin mimicbatch.dll --silent --backend --core sam8 -d sim -p "$DIST/sam8/config/iosam8.ddf")
