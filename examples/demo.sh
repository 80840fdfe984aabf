#!/usr/bin/env bash
# Runs the furthest end-to-end road the suite has so far, on the installation tree in $1:
# the example program is assembled by quilla into a Tavro object module and a list file.
set -euo pipefail
DIST="$(cd "${1:?usage: demo.sh DIST_DIR}" && pwd)"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

echo "== quilla: assembling examples/blink/blink.msa"
cp "$HERE/blink/blink.msa" "$WORK/"
(cd "$WORK" && "$DIST/sam8/bin/quilla" blink.msa -r -x -l blink.lst -o blink.r18)
echo
echo "== the list file blink.lst"
cat "$WORK/blink.lst"
echo "== the object module blink.r18: $(wc -c < "$WORK/blink.r18") bytes"
