# The torture set that the front end's and the optimizer's scripts share (sourced, not run):
# gcc.c-torture/compile and /execute from Debian's gcc-12-source, filtered. A program counts
# when avr-gcc -std=c90 -pedantic-errors -fsyntax-only accepts it (avr-gcc has the target's
# sizes: int 16, long 32, double 32), when it includes only headers the tool kit ships, and when
# it uses none of the GNU syntax below. gcc accepts that syntax even with -pedantic-errors
# because it lies in the reserved namespace; it is neither C90 nor this system's dialect, so
# such programs say nothing about the compiler:
#   __attribute__ __attribute __asm__ __asm __builtin_* __inline__ __inline __extension__ typeof
#   __typeof__ __typeof __alignof__ __alignof __label__ __complex__ __real__ __imag__
#   __restrict__ __restrict __const__ __const __volatile__ __signed__ __int128 _Complex _Bool
# (in the program or in a file of the suite it includes), nor one of gcc's extensions that only
# TORTURE_GNU_PROGRAMS below lists by name. Programs that take the hosted library's streams
# (stdin, stdout, stderr, FILE) from <stdio.h>, whose runtime has none, count as needing other
# headers; those that declare such names themselves stay. The programs of
# TORTURE_DEEP_PROGRAMS nest declarators, parentheses or structures deeper than the front
# end's bound of 256 levels: that bound is deliberate (the parser's recursion stays bounded on
# any input), so they are left out too. gcc-12-source, gcc-avr and avr-libc are installed when
# missing; nothing else needs them.
#
# Needs BUILD_DIR (absolute). Defines GCC_MACROS, torture_extract DIR (unpacks the suite and
# prints its programs in name order) and torture_filter FILE (0 when the program counts; the
# reason it does not in TORTURE_SKIPPED: gnu, headers, deep or gcc).
#
# The filter's verdicts are kept in BUILD_DIR/torture-filter/, one file per version of what
# decides them (the suite's source package, avr-gcc, the tool kit's headers and this file), one
# line "NAME VERDICT" per program, so that a second run asks avr-gcc nothing. The file's path is
# exported as TORTURE_FILTER_CACHE; a script started by one that sourced this file (a worker)
# finds it there and skips the package check and the version's computation.

missing=""
for p in gcc-12-source gcc-avr avr-libc; do
    [ -n "${TORTURE_FILTER_CACHE:-}" ] && break
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "torture: installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi

# The harness macros gcc predefines and the suite relies on, with the target's values.
GCC_MACROS=(-D__SIZE_TYPE__="unsigned int" -D__PTRDIFF_TYPE__=int -D__WCHAR_TYPE__=int -D__CHAR_BIT__=8
            -D__INT_MAX__=32767 -D__LONG_MAX__=2147483647L -D__SCHAR_MAX__=127 -D__SHRT_MAX__=32767
            -D__SIZEOF_INT__=2 -D__SIZEOF_LONG__=4 -D__SIZEOF_SHORT__=2 -D__SIZEOF_POINTER__=2
            -D__INTPTR_TYPE__=int -D__UINTPTR_TYPE__="unsigned int" -D__INT32_TYPE__="long int"
            -D__INT_LEAST8_TYPE__="signed char" -D__UINT_LEAST32_TYPE__="long unsigned int"
            -D__FLT_MAX__=3.40282347e+38F -D__FLT_MIN__=1.17549435e-38F
            -D__DBL_MAX__=3.40282347e+38 -D__DBL_MIN__=1.17549435e-38)
GCC_MACROS+=(-I "$BUILD_DIR/dist/sam8/inc")

torture_extract() {
    local tarball
    tarball="$(ls /usr/src/gcc-12/gcc-12*.tar.xz | head -1)"
    tar -xJf "$tarball" -C "$1" --wildcards '*/gcc/testsuite/gcc.c-torture/compile/*.c' \
        '*/gcc/testsuite/gcc.c-torture/execute/*.c'
    find "$1" -name '*.c' | sort
}

TORTURE_GNU_SYNTAX='\b(__attribute__|__attribute|__asm__|__asm|__builtin_[A-Za-z0-9_]*|__inline__|__inline|__extension__|typeof'
TORTURE_GNU_SYNTAX+='|__typeof__|__typeof|__alignof__|__alignof|__label__|__complex__|__real__|__imag__|__restrict__'
TORTURE_GNU_SYNTAX+='|__restrict|__const__|__const|__volatile__|__signed__|__int128|_Complex|_Bool)\b'
# gcc's extensions that no pattern finds, by program:
#   compile/20001116-1.c  a static initializer that subtracts the addresses of two string
#                         literals: gcc folds it to a constant, C90 has no such constant
TORTURE_GNU_PROGRAMS='compile/20001116-1.c'
TORTURE_DEEP_PROGRAMS='compile/limits-declparen.c compile/limits-exprparen.c compile/limits-structnest.c'
TORTURE_STREAMS='\b(stdin|stdout|stderr|FILE)\b'
TORTURE_STDIO='^[[:space:]]*#[[:space:]]*include[[:space:]]*<stdio\.h>'
TORTURE_KIT_HEADERS="$(cd "$BUILD_DIR/dist/sam8/inc" && ls)"

torture_needs_other_header() {
    local header
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^>"]*\)[>"].*/\1/p' "$1"); do
        [ -e "$(dirname "$1")/$header" ] && continue
        printf '%s\n' "$TORTURE_KIT_HEADERS" | grep -qx "$header" || return 0
    done
    return 1
}

# 0 when FILE is one of the programs of LIST (paths relative to gcc.c-torture/).
torture_listed() {
    local name
    for name in $2; do
        case "$1" in */gcc.c-torture/"$name") return 0 ;; esac
    done
    return 1
}

torture_filter_uncached() {
    local f="$1" included
    included="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
                while read -r name; do [ -e "$(dirname "$f")/$name" ] && echo "$(dirname "$f")/$name"; done)"
    # shellcheck disable=SC2086
    if grep -qE "$TORTURE_GNU_SYNTAX" "$f" $included || torture_listed "$f" "$TORTURE_GNU_PROGRAMS"; then
        TORTURE_SKIPPED=gnu
        return 1
    fi
    if torture_listed "$f" "$TORTURE_DEEP_PROGRAMS"; then TORTURE_SKIPPED=deep; return 1; fi
    # shellcheck disable=SC2086
    if torture_needs_other_header "$f" ||
       { grep -qE "$TORTURE_STDIO" "$f" && grep -qE "$TORTURE_STREAMS" "$f" $included; }; then
        TORTURE_SKIPPED=headers
        return 1
    fi
    if ! avr-gcc -std=c90 -pedantic-errors -fsyntax-only "$f" >/dev/null 2>&1; then TORTURE_SKIPPED=gcc; return 1; fi
    return 0
}

# The verdicts known so far, by program name (the path below gcc.c-torture/).
declare -gA TORTURE_VERDICTS=()
if [ -z "${TORTURE_FILTER_CACHE:-}" ]; then
    TORTURE_FILTER_CACHE="$BUILD_DIR/torture-filter/$(
        { ls -l /usr/src/gcc-12/gcc-12*.tar.xz; avr-gcc -dumpversion; printf '%s\n' "$TORTURE_KIT_HEADERS"
          cat "${BASH_SOURCE[0]}"; } 2>&1 | sha1sum | cut -c1-16)"
    mkdir -p "$(dirname "$TORTURE_FILTER_CACHE")"
    export TORTURE_FILTER_CACHE
fi
if [ -f "$TORTURE_FILTER_CACHE" ]; then
    while read -r torture_cached_name torture_cached_verdict; do
        [ -n "$torture_cached_verdict" ] && TORTURE_VERDICTS[$torture_cached_name]="$torture_cached_verdict"
    done <"$TORTURE_FILTER_CACHE"
    unset torture_cached_name torture_cached_verdict
fi

torture_filter() {
    local name="${1##*/gcc.c-torture/}" verdict
    verdict="${TORTURE_VERDICTS[$name]:-}"
    if [ -z "$verdict" ]; then
        if torture_filter_uncached "$1"; then verdict=counts; else verdict="$TORTURE_SKIPPED"; fi
        TORTURE_VERDICTS[$name]="$verdict"
        # One short line per write: workers running side by side append whole lines. A cache
        # that cannot be written only costs the next run its time.
        echo "$name $verdict" 2>/dev/null >>"$TORTURE_FILTER_CACHE" || true
    fi
    [ "$verdict" = counts ] && return 0
    TORTURE_SKIPPED="$verdict"
    return 1
}
