#!/usr/bin/env bash
# Sets up, builds and tests the SAM8 tool suite on Debian 12.
#   ./build.sh deps        install the Debian packages the build needs (only the missing ones)
#   ./build.sh build       configure and build into build/ (runnable tree in build/dist/)
#   ./build.sh test        deps + build + every test through ctest
#   ./build.sh asan        the asan preset (AddressSanitizer, UndefinedBehaviorSanitizer) in
#                          build-asan/ and every test but the fuzz targets; a report fails its test
#   ./build.sh tsan        the tsan preset (ThreadSanitizer) in build-tsan/ and the tests of the
#                          threaded parts; a report fails its test
#   ./build.sh demo        deps + build + the furthest end-to-end road that exists
#   ./build.sh bench NAME  run one benchmark under bench/
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD_DIR="${ZT_BUILD_DIR:-$ROOT/build}"
PRESET="${ZT_PRESET:-default}"
JOBS="${ZT_JOBS:-$(nproc)}"

PACKAGES=(cmake ninja-build ccache g++ pkg-config libboost-dev libboost-regex-dev
          libboost-filesystem-dev libpugixml-dev zlib1g-dev flex bison libgtest-dev
          libgmock-dev libbenchmark-dev python3 binutils gdb clang-14 libclang-rt-14-dev
          qt6-base-dev fonts-dejavu-core universal-ctags)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

cmd_deps() {
    local missing
    missing="$(missing_packages)"
    [ -z "$missing" ] && return 0
    echo "build.sh: installing:" $missing
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
}

cmd_build() {
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake --preset "$PRESET" -B "$BUILD_DIR" -S "$ROOT"
    fi
    cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The wall-clock time of each stage of a run, printed when the run ends (also after a failure),
# so that a stage that grows slow is seen where CI's time limit would otherwise catch it first.
STAGE_TIMES=()
stage() {
    local name="$1" start=$SECONDS status=0
    shift
    "$@" || status=$?
    STAGE_TIMES+=("$(printf '%-7s %6d s' "$name" $((SECONDS - start)))$([ $status -eq 0 ] || echo " (failed)")")
    return $status
}
print_stage_times() {
    [ ${#STAGE_TIMES[@]} -gt 0 ] || return 0
    echo "build.sh: time per stage:"
    printf '  %s\n' "${STAGE_TIMES[@]}"
}

run_fuzz_check() {
    ZT_FUZZ_BUILD_DIR="${ZT_FUZZ_BUILD_DIR:-$BUILD_DIR-fuzz}" ZT_JOBS="$JOBS" "$ROOT/fuzz/ci.sh"
}

cmd_test() {
    trap print_stage_times EXIT
    stage deps cmd_deps
    stage build cmd_build
    stage tests ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 600
    # Every fuzz target is built and run briefly, so that one that stops compiling is noticed.
    if command -v clang++-14 >/dev/null; then
        stage fuzz run_fuzz_check
    fi
}

# Every report of a sanitizer ends the process that made it with a failure, so that a test
# whose program misbehaves fails even when its own checks pass.
export_sanitizer_options() {
    export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/cmake/tsan-suppressions.txt:${TSAN_OPTIONS:-}"
}

cmd_asan() {
    PRESET=asan
    BUILD_DIR="${ZT_BUILD_DIR:-$ROOT/build-asan}"
    cmd_deps
    cmd_build
    export_sanitizer_options
    ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 1200
}

# The test programs of the threaded parts: the kernel's execution thread, the simulator and its
# driver's stop, the debugger kit's synchronous stop, the build engine's threads, the editor's
# idle work, the workspace tree painted while builds change it, the hex view's find worker
# searching while the window paints, the trace windows while the kernel thread notifies them,
# the debugger plug-ins' windows fed from the kernel thread, the shared reference counts, and the
# platform's events and child processes under them.
TSAN_TESTS=(kernel_session_test simengine_test mimicdrv_test simulator_e2e_test debuggerkit_test
            planengine_test planengine_build_test scribepad_core_test scribepad_host_test platform_test
            planview_tree_test hexview_window_test tracewindows_session_test dpframework_test
            rtosview_test ortimodel_kernel_test stackgui_test profilinggui_test covermapgui_test tu_general_test)
# What those tests load at run time besides the libraries they link: the editor's module.
TSAN_LOADED=(scribepad)

cmd_tsan() {
    PRESET=tsan
    BUILD_DIR="${ZT_BUILD_DIR:-$ROOT/build-tsan}"
    cmd_deps
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake --preset "$PRESET" -B "$BUILD_DIR" -S "$ROOT"
    fi
    cmake --build "$BUILD_DIR" -j "$JOBS" --target "${TSAN_TESTS[@]}" "${TSAN_LOADED[@]}"
    export_sanitizer_options
    local labels
    labels="^($(IFS='|'; echo "${TSAN_TESTS[*]}"))\$"
    ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 1200 -L "$labels"
}

cmd_demo() {
    cmd_deps
    cmd_build
    "$ROOT/examples/demo.sh" "$BUILD_DIR/dist"
}

cmd_bench() {
    local name="${1:-}"
    if [ -z "$name" ] || [ ! -x "$ROOT/bench/$name/run.sh" ]; then
        echo "build.sh: usage: ./build.sh bench NAME, with NAME one of:" >&2
        ls "$ROOT/bench" 2>/dev/null | sed 's/^/  /' >&2
        exit 2
    fi
    cmd_deps
    cmd_build
    "$ROOT/bench/$name/run.sh" "$BUILD_DIR"
}

case "${1:-}" in
    deps)  cmd_deps ;;
    build) cmd_deps; cmd_build ;;
    test)  cmd_test ;;
    asan)  cmd_asan ;;
    tsan)  cmd_tsan ;;
    demo)  cmd_demo ;;
    bench) shift; cmd_bench "$@" ;;
    *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
