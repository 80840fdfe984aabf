#!/usr/bin/env python3
"""Writes a C source tree for the preprocessor benchmark: a main file of at least a given
number of lines, heavy in macro use, with nested includes.

    gen_source.py LINES FOLDER

FOLDER receives main.c and inc/. Every block of 16 lines of main.c defines an object-like
macro, a function whose body uses layered function-like macros (token pasting, stringizing,
macros as arguments of macros), an #if/#elif/#else on macro arithmetic, and undefines the
macro again. Every 64 blocks an unguarded header is included (read again each time); every
256 blocks a guarded module header opens a chain of three nested includes, each of which
re-includes the guarded common header. Only C90 is used, so any C preprocessor accepts it."""
import os
import sys

BLOCK_LINES = 16

COMMON = """\
#ifndef BENCH_COMMON_H
#define BENCH_COMMON_H
#define CAT(a, b) a##b
#define XCAT(a, b) CAT(a, b)
#define STR(x) #x
#define XSTR(x) STR(x)
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#define SQ(x) ((x) * (x))
#define CLAMP(x, lo, hi) MIN(MAX(x, lo), hi)
#define ADD3(a, b, c) ((a) + (b) + (c))
#define POLY(x) ADD3(SQ(x), MAX(x, 1), CLAMP(x, 0, 255))
#define SWAP_HALVES(v) ((((v) & 0xFF) << 8) | (((v) >> 8) & 0xFF))
#define TRACE(name, v) log_value(XSTR(name), __LINE__, (v))
#define FEATURE_1 1
#define FEATURE_4 1
#define FEATURE_6 1
extern int log_value(const char *name, int line, int value);
#endif
"""

PIECE = """\
/* included again at every use: no guard */
#undef PIECE_COUNT
#define PIECE_COUNT (__LINE__ + CLAMP(PIECE_BASE, 0, 9))
static const int XCAT(piece_, __LINE__) = PIECE_COUNT;
"""


def block(i):
    return [
        f"/* block {i}: a function built from layered macros */",
        f"#define V{i} {i % 1000}",
        f"static int XCAT(f, {i})(int x)",
        "{",
        f"    int t = POLY(x) + CLAMP(V{i}, 0, 100);",
        f"#if V{i} % 3 == 0",
        f"    t += SQ(t) - MAX(t, V{i});",
        f"#elif defined(FEATURE_{i % 8})",
        f"    t -= MIN(ADD3(x, t, V{i}), 7);",
        "#else",
        "    t ^= SWAP_HALVES(t);",
        "#endif",
        f"    TRACE(XCAT(f, {i}), t);",
        f"    return t + (int)sizeof(XSTR(V{i}));",
        "}",
        f"#undef V{i}",
    ]


def module_files(k):
    """The three nested headers of module k, by name relative to inc/."""
    return {
        f"mod{k}.h": [
            f"#ifndef MOD{k}_H", f"#define MOD{k}_H", "#include <common.h>",
            f"#include <mod{k}/types.h>",
            f"#define MOD{k}_SIZE MAX(MOD{k}_COUNT, 4)",
            f"extern int XCAT(mod{k}_, init)(int);", "#endif",
        ],
        f"mod{k}/types.h": [
            "#include <common.h>", f"#include <mod{k}/defs.h>",
            f"typedef struct {{ int a[MOD{k}_COUNT]; }} XCAT(mod{k}_, t);",
        ],
        f"mod{k}/defs.h": [
            "#include <common.h>", f"#define MOD{k}_COUNT CLAMP({k} + 1, 2, 64)",
            f"#define MOD{k}_NAME XSTR(XCAT(module_, {k}))",
        ],
    }


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.exit(__doc__)
    lines_wanted, folder = int(sys.argv[1]), sys.argv[2]
    inc = os.path.join(folder, "inc")
    os.makedirs(inc, exist_ok=True)
    with open(os.path.join(inc, "common.h"), "w") as f:
        f.write(COMMON)
    with open(os.path.join(inc, "piece.h"), "w") as f:
        f.write(PIECE)

    out = ["#include <common.h>", "#define PIECE_BASE 3"]
    i = 0
    while len(out) < lines_wanted:
        if i % 256 == 0:
            k = i // 256
            for name, text in module_files(k).items():
                path = os.path.join(inc, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write("\n".join(text) + "\n")
            out.append(f"#include <mod{k}.h>")
            out.append(f"static XCAT(mod{k}_, t) XCAT(mod{k}_, v);")
        if i % 64 == 0:
            out.append("#include <piece.h>")
        out.extend(block(i))
        i += 1
    with open(os.path.join(folder, "main.c"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
