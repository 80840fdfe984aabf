#!/usr/bin/env bash
# Configures the fuzz build folder (fuzz/run.sh and fuzz/ci.sh call it): clang-14 with the whole
# code instrumented for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. The
# sanitizers' run-time is the shared one, so that the shared libraries and run-time loaded
# modules a fuzzer reaches link without undefined symbols too; ci.sh and run.sh preload it.
#   fuzz/configure.sh BUILD_DIR
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$1"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    CC=clang-14 CXX=clang++-14 cmake --preset default -S "$ROOT" -B "$BUILD_DIR" \
        -DZT_FUZZ=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan" \
        -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan"
fi
