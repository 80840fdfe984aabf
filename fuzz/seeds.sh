#!/usr/bin/env bash
# Makes the generated seed inputs of one fuzz target (fuzz/run.sh calls it before the run).
#   fuzz/seeds.sh NAME FOLDER BUILD_DIR
# Seeds too large to keep in the repository are made here from tools on the machine: 32-bit
# programs from gcc for elf_reader, their hex images from objcopy for hex_reader, a Tavro
# executable from the test writer for tavro_file. A tool that is missing only means fewer seeds.
set -euo pipefail

NAME="$1"
FOLDER="$2"
BUILD_DIR="$3"
mkdir -p "$FOLDER"
tmp="$(mktemp -d /tmp/fuzz-seeds-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT

# A small program with most of what the debug-information readers meet: structures, unions,
# bit fields, enumerations, arrays, pointers to functions, typedefs, qualifiers, static and
# automatic variables, nested blocks and several source files.
write_program() {
    cat >"$tmp/prog.c" <<'C'
#include "part.h"
typedef unsigned char byte;
enum colour { RED, GREEN = 5, BLUE };
struct node { struct node *next; int value; unsigned flags : 3; signed level : 5; };
union word { long l; short s[2]; byte b[4]; };
static struct node nodes[4];
const volatile int limit = 40;
union word words[2];
int (*handler)(int, int);
enum colour paint = GREEN;
static int add(int a, int b) { return a + b + limit; }
int walk(struct node *n)
{
    int total = 0;
    for (; n; n = n->next) {
        static int visits;
        int twice = n->value * 2;
        visits++;
        { byte low = (byte)twice; total += low; }
        total += twice;
    }
    return total;
}
void _start(void)
{
    int i;
    handler = add;
    for (i = 0; i < 3; ++i) { nodes[i].next = &nodes[i + 1]; nodes[i].value = i; nodes[i].flags = i; }
    words[0].l = walk(nodes) + handler(1, 2) + part_value(paint);
    for (;;)
        ;
}
C
    cat >"$tmp/part.h" <<'C'
int part_value(int colour);
C
    cat >"$tmp/part.c" <<'C'
#include "part.h"
struct pair { char tag; double weight; };
static struct pair pairs[3] = {{'a', 1.5}, {'b', 2.5}, {'c', 0}};
int part_value(int colour)
{
    double sum = 0;
    int i;
    for (i = 0; i < 3; ++i)
        sum += pairs[i].weight * colour;
    return (int)sum;
}
C
}

# gcc -m32 with the flags of the debug-information tests; page alignment is kept small so the
# seeds stay a few kilobytes.
build_elf() {
    local out="$1"
    shift
    gcc -m32 -fno-asynchronous-unwind-tables -nostdlib -static -Wl,--build-id=none \
        -Wl,-z,max-page-size=16 -Wl,-z,noseparate-code "$@" "$tmp/prog.c" "$tmp/part.c" -o "$out" 2>/dev/null
}

case "$NAME" in
elf_reader)
    command -v gcc >/dev/null || exit 0
    write_program
    build_elf "$FOLDER/gcc-O0.elf" -gdwarf-2 -gstrict-dwarf -O0 || true
    build_elf "$FOLDER/gcc-O2.elf" -gdwarf-2 -gstrict-dwarf -O2 || true
    build_elf "$FOLDER/gcc-g3.elf" -gdwarf-2 -gstrict-dwarf -g3 -O1 || true
    build_elf "$FOLDER/gcc-nodebug.elf" -O1 || true
    ;;
hex_reader)
    command -v gcc >/dev/null && command -v objcopy >/dev/null || exit 0
    write_program
    if build_elf "$tmp/prog.elf" -O1; then
        objcopy -O ihex "$tmp/prog.elf" "$FOLDER/gcc.ihex"
        objcopy -O srec "$tmp/prog.elf" "$FOLDER/gcc.srec"
        objcopy -O srec --srec-forceS3 "$tmp/prog.elf" "$FOLDER/gcc-s3.srec"
    fi
    ;;
tavro_file)
    # The writer of the loader's tests makes a small executable; the fuzz build folder has it.
    seeds="$BUILD_DIR/fuzz-bin/tavro_file_seeds"
    if cmake --build "$BUILD_DIR" --target tavro_file_seeds >/dev/null; then
        "$seeds" "$FOLDER"
    fi
    ;;
esac
