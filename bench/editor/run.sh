#!/usr/bin/env bash
# Times the editor beside QPlainTextEdit in one program (editor_bench), and beside KTextEditor
# (a Qt 5 program of its own, built here when libkf5texteditor-dev can be installed), on the
# same generated 10 MB files, offscreen with the same font. Prints each figure and its ratio.
#   bench/editor/run.sh BUILD_DIR
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${1:-}"
[ -n "$BUILD_DIR" ] && [ -d "$BUILD_DIR" ] || { echo "bench/editor: usage: run.sh BUILD_DIR (build first)" >&2; exit 2; }
cmake --build "$BUILD_DIR" --target editor_bench >/dev/null
BENCH="$BUILD_DIR/bench/editor/editor_bench"
export QT_QPA_PLATFORM=offscreen

work="$(mktemp -d /tmp/bench-editor-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# KTextEditor, where it builds: its package is installed by this script only.
figures=""
if ! dpkg-query -W -f='${Status}' libkf5texteditor-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends libkf5texteditor-dev >/dev/null 2>&1 ||
        echo "bench/editor: libkf5texteditor-dev cannot be installed here; no KTextEditor figures" >&2
fi
if dpkg-query -W -f='${Status}' libkf5texteditor-dev 2>/dev/null | grep -q "install ok installed"; then
    mkdir -p "$work/kte"
    cp "$HERE/kte/kte_bench.cpp" "$work/kte/"
    cp "$HERE/kte/CMakeLists.kte" "$work/kte/CMakeLists.txt"
    if cmake -S "$work/kte" -B "$work/kte/build" -G Ninja >/dev/null 2>&1 && cmake --build "$work/kte/build" >/dev/null 2>&1; then
        # The C file is written by editor_bench; make it first with a dry run of the generator.
        "$BENCH" --generate-only "$work" >/dev/null
        figures="$("$work/kte/build/kte_bench" "$work/big.c" 2>/dev/null | tail -1 || true)"
    else
        echo "bench/editor: the KTextEditor program does not build here; no KTextEditor figures" >&2
    fi
fi
KTEXTEDITOR_FIGURES="$figures" "$BENCH" "$work"
