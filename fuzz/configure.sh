#!/usr/bin/env bash
# Configures the fuzz build folder (fuzz/run.sh and fuzz/ci.sh call it): clang-14 with the whole
# code instrumented for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#   fuzz/configure.sh BUILD_DIR
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$1"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    CC=clang-14 CXX=clang++-14 cmake --preset default -S "$ROOT" -B "$BUILD_DIR" \
        -DZT_FUZZ=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
