#!/usr/bin/env bash
# Builds one fuzz target with clang-14 and libFuzzer and runs it.
#   fuzz/run.sh NAME [SECONDS]      NAME a target of fuzz/CMakeLists.txt; SECONDS default 600
# Installs clang-14 and libclang-rt-14-dev when they are missing, and configures build-fuzz/
# (or $ZT_FUZZ_BUILD_DIR) with the whole code instrumented. The seed inputs in
# fuzz/corpus/NAME/ are read but never written: what the fuzzer finds goes to
# build-fuzz/corpus/NAME/, and inputs that crash to build-fuzz/artifacts/NAME/. To keep a
# useful new input, copy it into fuzz/corpus/NAME/ (or minimise both folders into it with
# the fuzzer's -merge=1).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZT_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
NAME="${1:-}"
SECONDS_TO_RUN="${2:-600}"

if [ -z "$NAME" ] || ! [[ "$SECONDS_TO_RUN" =~ ^[0-9]+$ ]]; then
    sed -n '2,3p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
if [ ! -d "$ROOT/fuzz/corpus/$NAME" ]; then
    echo "fuzz/run.sh: no seed folder fuzz/corpus/$NAME; the targets are:" >&2
    ls "$ROOT/fuzz/corpus" | sed 's/^/  /' >&2
    exit 2
fi

"$ROOT/build.sh" deps
missing=""
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "fuzz/run.sh: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

"$ROOT/fuzz/configure.sh" "$BUILD_DIR"
cmake --build "$BUILD_DIR" --target "$NAME"

work="$BUILD_DIR/corpus/$NAME"
artifacts="$BUILD_DIR/artifacts/$NAME/"
mkdir -p "$work" "$artifacts"
# Generated seeds (programs from gcc and the like) join the fuzzer's own corpus folder.
"$ROOT/fuzz/seeds.sh" "$NAME" "$work" "$BUILD_DIR"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The shared sanitizer run-time must be the first library the fuzzers load.
export LD_PRELOAD="$(clang-14 -print-file-name=libclang_rt.asan-x86_64.so)"
exec "$BUILD_DIR/fuzz-bin/$NAME" -max_total_time="$SECONDS_TO_RUN" -timeout=10 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "$ROOT/fuzz/corpus/$NAME"
