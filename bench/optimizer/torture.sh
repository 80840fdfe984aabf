#!/usr/bin/env bash
# Runs the C90 programs of gcc's torture suite through quillc's translation into the
# optimizer's trees and its canonicalisation at every optimization level, and lists every
# program that meets an internal error.
#   bench/optimizer/torture.sh BUILD_DIR [LIMIT]     LIMIT: at most this many programs (default all)
# The programs are those bench/frontend/torture.sh counts: gcc.c-torture/compile and /execute
# from Debian's gcc-12-source that avr-gcc -std=c90 -pedantic-errors -fsyntax-only accepts.
# The script installs gcc-12-source, gcc-avr and avr-libc when they are missing. Programs the
# front end rejects are skipped (the front end's own script counts them). Internal errors are
# listed in $BUILD_DIR/optimizer-torture-failures.txt; the exit code is 1 when there is one.
set -euo pipefail

BUILD_DIR="${1:-}"
LIMIT="${2:-0}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LIMIT" =~ ^[0-9]+$ ]]; then
    sed -n '5,5p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"
QUILLC="$BUILD_DIR/dist/sam8/bin/quillc"
[ -x "$QUILLC" ] || { echo "torture.sh: no quillc in $BUILD_DIR/dist; build first" >&2; exit 2; }

missing=""
for p in gcc-12-source gcc-avr avr-libc; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "torture.sh: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

tarball="$(ls /usr/src/gcc-12/gcc-12*.tar.xz | head -1)"
work="$(mktemp -d /tmp/optimizer-torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tar -xJf "$tarball" -C "$work" --wildcards '*/gcc/testsuite/gcc.c-torture/compile/*.c' \
    '*/gcc/testsuite/gcc.c-torture/execute/*.c'
failures="$BUILD_DIR/optimizer-torture-failures.txt"
: >"$failures"

GCC_MACROS=(-D__SIZE_TYPE__="unsigned int" -D__PTRDIFF_TYPE__=int -D__WCHAR_TYPE__=int -D__CHAR_BIT__=8
            -D__INT_MAX__=32767 -D__LONG_MAX__=2147483647L -D__SCHAR_MAX__=127 -D__SHRT_MAX__=32767
            -D__SIZEOF_INT__=2 -D__SIZEOF_LONG__=4 -D__SIZEOF_SHORT__=2 -D__SIZEOF_POINTER__=2)
GCC_MACROS+=(-I "$BUILD_DIR/dist/sam8/inc")
# Debug, low, medium and high.
LEVELS=(-z2 -z3 -z6 -z9)
total=0
translated=0
failed=0
for f in $(find "$work" -name '*.c' | sort); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    avr-gcc -std=c90 -pedantic-errors -fsyntax-only "$f" >/dev/null 2>&1 || continue
    total=$((total + 1))
    name="${f#"$work"/*/gcc/testsuite/}"
    for level in "${LEVELS[@]}"; do
        set +e
        out="$(cd "$(dirname "$f")" && timeout 60 "$QUILLC" "$level" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1)"
        code=$?
        set -e
        # An error-free unit ends with the "not available yet" message and exit code 2.
        if printf '%s\n' "$out" | grep -q "not available yet"; then
            [ "$level" = "-z9" ] && translated=$((translated + 1))
            continue
        fi
        if [ "$code" -eq 3 ] || [ "$code" -gt 3 ] || printf '%s\n' "$out" | grep -q "Internal error"; then
            failed=$((failed + 1))
            {
                echo "== $name $level (exit $code)"
                printf '%s\n' "$out" | grep -m3 -i "internal error" || printf '%s\n' "$out" | tail -3
            } >>"$failures" || true
        fi
        # A unit the front end rejects is not the optimizer's: the other levels give the same.
        break
    done
done
echo "torture programs accepted by avr-gcc -std=c90 -pedantic-errors: $total"
echo "translated and canonicalised at every level: $translated"
echo "runs with an internal error: $failed"
[ "$failed" -gt 0 ] && { echo "failures: $failures"; exit 1; }
exit 0
