#!/usr/bin/env python3
"""Writes a large C program for the debug-information benchmark, and the queries asked of it.

    gen_source.py FUNCTIONS FOLDER

FOLDER gets unit0.c .. unit7.c (the functions, their types and global variables, spread over
eight compilation units, each including the shared types of common.h), start.c (the entry
point), and queries.txt: one "line NAME" per
function and one "address NAME" per global variable, in a shuffled but fixed order.
"""
import random
import sys

UNITS = 8


# Types every unit includes, as a real program's headers: the reader meets each once per unit
# and merges the copies.
COMMON_HEADER = """struct list { struct list *next; struct list *prev; int value; };
typedef struct list list_t;
struct pair { short key; const char *name; list_t *items; };
typedef int (*visit_fn)(list_t *, void *);
union any { long l; struct pair p; visit_fn f; };
"""


def unit_source(unit, functions, rng):
    out = ['#include "common.h"', f"list_t head_{unit};", f"union any any_{unit}[4];", ""]
    types = []
    # Types: per four functions a structure, a union, an enumeration and a typedef of a pointer.
    for t in range(max(1, len(functions) // 4)):
        fields = rng.randint(3, 7)
        out.append(f"enum mode_{unit}_{t} {{ M{unit}_{t}_A, M{unit}_{t}_B = {t + 2}, M{unit}_{t}_C }};")
        members = [f"    int f{k};" if k % 3 else f"    unsigned char b{k}[{k + 2}];" for k in range(fields)]
        members.append(f"    enum mode_{unit}_{t} mode;")
        members.append(f"    unsigned flags : {1 + t % 7};")
        out.append(f"struct rec_{unit}_{t} {{\n" + "\n".join(members) + f"\n    struct rec_{unit}_{t} *next;\n}};")
        out.append(f"union cell_{unit}_{t} {{ long l; short s[2]; struct rec_{unit}_{t} *r; }};")
        out.append(f"typedef struct rec_{unit}_{t} *rec_{unit}_{t}_ptr;")
        types.append(t)
    out.append("")
    # Global variables: one or two per function, of every kind of type above.
    variables = []
    for index, name in enumerate(functions):
        t = types[index % len(types)]
        kind = index % 5
        var = f"gv_{name}"
        if kind == 0:
            out.append(f"int {var} = {index};")
        elif kind == 1:
            out.append(f"struct rec_{unit}_{t} {var};")
        elif kind == 2:
            out.append(f"union cell_{unit}_{t} {var}[{2 + index % 6}];")
        elif kind == 3:
            out.append(f"rec_{unit}_{t}_ptr {var};")
        else:
            out.append(f"const short {var}[4] = {{{index}, 2, 3, 4}};")
        variables.append(var)
        if index % 3 == 0:
            table = f"tab_{name}"
            out.append(f"unsigned char {table}[{8 + index % 32}];")
            variables.append(table)
    out.append("")
    # Functions: loops, conditions, locals in nested blocks, calls to the previous function.
    for index, name in enumerate(functions):
        t = types[index % len(types)]
        out.append(f"int {name}(int a, struct rec_{unit}_{t} *p)")
        out.append("{")
        out.append("    int i, s = a;")
        out.append(f"    for (i = 0; i < a && i < {4 + index % 9}; ++i) {{")
        out.append(f"        int t = p ? p->f1 * i : i;")
        out.append("        s += t;")
        out.append("    }")
        out.append(f"    if (s > {100 + index}) {{")
        out.append("        short low = (short)s;")
        out.append("        s -= low / 2;")
        out.append("    }")
        if index > 0:
            out.append(f"    s += {functions[index - 1]}(a - 1, 0);")
        out.append("    return s;")
        out.append("}")
        out.append("")
    return "\n".join(out) + "\n", variables


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit():
        sys.stderr.write(__doc__)
        sys.exit(2)
    count, folder = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(2026)
    names = [f"fn_{i % UNITS}_{i // UNITS}" for i in range(count)]
    queries = []
    for unit in range(UNITS):
        functions = [n for n in names if n.startswith(f"fn_{unit}_")]
        if not functions:
            continue
        text, variables = unit_source(unit, functions, rng)
        with open(f"{folder}/unit{unit}.c", "w") as f:
            f.write(text)
        variables += [f"head_{unit}", f"any_{unit}"]
        queries += [f"line {n}" for n in functions] + [f"address {v}" for v in variables]
    with open(f"{folder}/common.h", "w") as f:
        f.write(COMMON_HEADER)
    with open(f"{folder}/start.c", "w") as f:
        f.write("void _start(void)\n{\n    for (;;)\n        ;\n}\n")
    rng.shuffle(queries)
    with open(f"{folder}/queries.txt", "w") as f:
        f.write("\n".join(queries) + "\n")


if __name__ == "__main__":
    main()
