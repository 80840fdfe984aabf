#!/usr/bin/env python3
"""Writes a C90 unit of at least LINES lines for the front-end benchmark: typedefs, structs,
enumerations, tables with initializers and functions with loops, switches, pointer and
structure accesses and constant expressions, each block with names of its own."""
import sys


def block(n):
    return f"""
typedef struct rec{n} {{ int key; long total; unsigned char flags; struct rec{n} *next; }} rec{n}_t;
enum state{n} {{ IDLE{n}, RUN{n} = 4, STOP{n} }};
static const int table{n}[8] = {{ 1, 2, 3, 4, 5, 6, 7, {n} % 100 }};
static int counter{n};

static long walk{n}(rec{n}_t *r, int limit)
{{
    long sum = 0;
    int i;
    for (i = 0; r != 0 && i < limit; i++, r = r->next) {{
        if ((r->flags & 0x0F) == (STOP{n} & 0x0F))
            continue;
        sum += (long)r->key * table{n}[i & 7];
        r->total = sum >> 1;
    }}
    return sum;
}}

int step{n}(int x, enum state{n} s)
{{
    int y = x;
    switch (s) {{
    case IDLE{n}: y = (y << 2) ^ (sizeof(rec{n}_t) + 3); break;
    case RUN{n}: y = y ? y * 3 - 1 : -1; break;
    default: y = counter{n}++;
    }}
    while (y > 1000)
        y /= 7;
    return y + (int)walk{n}((rec{n}_t *)0, 3);
}}
"""


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 120000
    out = sys.argv[2] if len(sys.argv) > 2 else "unit.c"
    text = []
    count = 0
    n = 0
    while count < lines:
        b = block(n)
        text.append(b)
        count += b.count("\n")
        n += 1
    text.append("int main(void) { return step0(1, RUN0); }\n")
    with open(out, "w") as f:
        f.write("".join(text))


main()
