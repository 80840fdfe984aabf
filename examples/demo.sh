#!/usr/bin/env bash
# Runs the furthest end-to-end road the suite has so far, on the installation tree in $1.
set -euo pipefail
DIST="${1:?usage: demo.sh DIST_DIR}"
echo "Installation tree: $DIST"
find "$DIST" -maxdepth 3 -type f -perm -u+x | sort | sed "s|^$DIST/|  |"
echo "No tool of the suite runs end to end yet: the demo shows the installation tree only."
