#!/usr/bin/env bash
# Builds every fuzz target and runs each a few seconds on its committed seed inputs, so that a
# target that no longer compiles, or a seed that now fails, turns the test run red.
# ./build.sh test runs it when clang-14 is installed.
#   fuzz/ci.sh [SECONDS]      SECONDS per target, default 3
# The build folder is build-fuzz/ (or $ZT_FUZZ_BUILD_DIR); the committed seeds are only read:
# what a run finds goes to a temporary folder that is removed afterwards.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZT_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${ZT_JOBS:-$(nproc)}"
SECONDS_EACH="${1:-3}"
[[ "$SECONDS_EACH" =~ ^[1-9][0-9]*$ ]] || { sed -n '5,5p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

"$ROOT/fuzz/configure.sh" "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target fuzzers -j "$JOBS"

work="$(mktemp -d /tmp/fuzz-ci-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The shared sanitizer run-time must be the first library the fuzzers load (only they get it).
runtime="$(clang-14 -print-file-name=libclang_rt.asan-x86_64.so)"
failed=0
while read -r name; do
    [ -n "$name" ] || continue
    seeds="$ROOT/fuzz/corpus/$name"
    mkdir -p "$work/$name"
    if [ ! -d "$seeds" ]; then
        echo "fuzz/ci.sh: $name has no seed folder fuzz/corpus/$name" >&2
        failed=1
        continue
    fi
    if LD_PRELOAD="$runtime" "$BUILD_DIR/fuzz-bin/$name" -max_total_time="$SECONDS_EACH" -timeout=10 \
        -artifact_prefix="$work/$name/" "$work/$name" "$seeds" >"$work/$name.log" 2>&1; then
        echo "fuzz/ci.sh: $name: $(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -1)"
    else
        echo "fuzz/ci.sh: $name failed:" >&2
        tail -30 "$work/$name.log" >&2
        failed=1
    fi
done <"$BUILD_DIR/fuzzers.txt"
exit "$failed"
