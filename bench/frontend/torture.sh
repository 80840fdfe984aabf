#!/usr/bin/env bash
# Runs quillc's front end over the C90 programs of gcc's torture suite and reports the rate
# accepted without error.
#   bench/frontend/torture.sh BUILD_DIR [LIMIT]     LIMIT: at most this many programs (default all)
# The programs are gcc.c-torture/compile and /execute from Debian's gcc-12-source. A program
# counts when avr-gcc -std=c90 -pedantic-errors -fsyntax-only accepts it (avr-gcc has the
# target's sizes: int 16, long 32, double 32), when it includes only headers the tool kit
# ships, and when it uses none of the GNU syntax below. gcc accepts that syntax even with
# -pedantic-errors because it lies in the reserved namespace; it is neither C90 nor this
# system's dialect, so such programs say nothing about the front end:
#   __attribute__ __asm__ __asm __builtin_* __inline__ __inline __extension__ typeof
#   __typeof__ __typeof __alignof__ __alignof __label__ __complex__ __real__ __imag__
#   __restrict__ __restrict __const__ __const __volatile__ __signed__ __int128 _Complex _Bool
# (in the program or in a file of the suite it includes). The script installs gcc-12-source, gcc-avr
# and avr-libc when they are missing; nothing else needs them. Programs quillc rejects are
# listed with their first error, in $BUILD_DIR/torture-rejected.txt.
set -euo pipefail

BUILD_DIR="${1:-}"
LIMIT="${2:-0}"
if [ -z "$BUILD_DIR" ] || ! [[ "$LIMIT" =~ ^[0-9]+$ ]]; then
    sed -n '3,3p' "$0" | sed 's/^# \{0,1\}//' >&2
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
work="$(mktemp -d /tmp/torture-XXXXXX)"
trap 'rm -rf "$work"' EXIT
tar -xJf "$tarball" -C "$work" --wildcards '*/gcc/testsuite/gcc.c-torture/compile/*.c' \
    '*/gcc/testsuite/gcc.c-torture/execute/*.c'
rejected="$BUILD_DIR/torture-rejected.txt"
: >"$rejected"

# The harness macros gcc predefines and the suite relies on, with the target's values.
GCC_MACROS=(-D__SIZE_TYPE__="unsigned int" -D__PTRDIFF_TYPE__=int -D__WCHAR_TYPE__=int -D__CHAR_BIT__=8
            -D__INT_MAX__=32767 -D__LONG_MAX__=2147483647L -D__SCHAR_MAX__=127 -D__SHRT_MAX__=32767
            -D__SIZEOF_INT__=2 -D__SIZEOF_LONG__=4 -D__SIZEOF_SHORT__=2 -D__SIZEOF_POINTER__=2
            -D__INTPTR_TYPE__=int -D__UINTPTR_TYPE__="unsigned int")
GCC_MACROS+=(-I "$BUILD_DIR/dist/sam8/inc")
GNU_SYNTAX='\b(__attribute__|__asm__|__asm|__builtin_[A-Za-z0-9_]*|__inline__|__inline|__extension__|typeof'
GNU_SYNTAX+='|__typeof__|__typeof|__alignof__|__alignof|__label__|__complex__|__real__|__imag__|__restrict__'
GNU_SYNTAX+='|__restrict|__const__|__const|__volatile__|__signed__|__int128|_Complex|_Bool)\b'
# A header the tool kit does not ship.
kit_headers="$(cd "$BUILD_DIR/dist/sam8/inc" && ls)"
needs_other_header() {
    local header
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p' "$1"); do
        [ -e "$(dirname "$1")/$header" ] && continue
        printf '%s\n' "$kit_headers" | grep -qx "$header" || return 0
    done
    return 1
}
total=0
accepted=0
gnu=0
headers=0
for f in $(find "$work" -name '*.c' | sort); do
    [ "$LIMIT" -gt 0 ] && [ "$total" -ge "$LIMIT" ] && break
    included="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
                while read -r name; do [ -e "$(dirname "$f")/$name" ] && echo "$(dirname "$f")/$name"; done)"
    # shellcheck disable=SC2086
    if grep -qE "$GNU_SYNTAX" "$f" $included; then gnu=$((gnu + 1)); continue; fi
    if needs_other_header "$f"; then headers=$((headers + 1)); continue; fi
    avr-gcc -std=c90 -pedantic-errors -fsyntax-only "$f" >/dev/null 2>&1 || continue
    total=$((total + 1))
    # quillc ends an error-free unit with its "not available yet" message; anything counted as
    # an error besides it is a rejection.
    out="$(cd "$(dirname "$f")" && "$QUILLC" "${GCC_MACROS[@]}" "$(basename "$f")" 2>&1 || true)"
    if printf '%s\n' "$out" | grep -q "^Errors: 1$" && printf '%s\n' "$out" | grep -q "not available yet"; then
        accepted=$((accepted + 1))
    else
        {
            echo "== ${f#"$work"/*/gcc/testsuite/}"
            printf '%s\n' "$out" | grep -m1 -B3 "Error\[" || printf '%s\n' "$out" | head -5
        } >>"$rejected" || true   # the readers end early: a broken pipe is no failure here
    fi
done
echo "left out: $gnu using GNU syntax, $headers including headers the tool kit does not ship"
echo "torture programs accepted by avr-gcc -std=c90 -pedantic-errors: $total"
echo "accepted by quillc without error: $accepted"
awk -v a="$accepted" -v t="$total" 'BEGIN { printf "rate: %.1f%% (goal 100%%)\n", (t > 0 ? 100 * a / t : 0) }'
[ "$accepted" -lt "$total" ] && echo "rejections: $rejected"
exit 0
