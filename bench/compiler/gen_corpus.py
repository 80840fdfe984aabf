#!/usr/bin/env python3
"""Writes the integer-only C90 corpus of the compiler benchmark: at least LINES lines (default
20000) of functions on 8-, 16- and 32-bit integers with addition, subtraction and the bitwise
operators, comparisons, if, while, for and do loops, calls with register and stack arguments,
recursion, and pointers to locals and parameters. It keeps to what quillc's code generator
compiles (no multiplication, division, shifts, switch statements or initialized global data).
The same LINES give the same file: the constants come from a generator of the script's own,
seeded by the block number.
    gen_corpus.py [LINES [OUTPUT]]      OUTPUT default corpus.c
"""
import sys


class Numbers:
    """A linear congruential generator, so that the corpus does not depend on Python's."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def below(self, limit):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 8) % limit


def block(n):
    r = Numbers(n)
    k8 = r.below(0x7F) + 1
    m8 = r.below(0xFF) + 1
    k16 = r.below(2000) + 10
    cap = r.below(30000) + 100
    k32 = r.below(1000000) + 1000
    step = r.below(5) + 1
    return f"""
static unsigned char mix8_{n}(unsigned char a, unsigned char b)
{{
    unsigned char r = a ^ b;
    if (r > a)
        r = r - b;
    else
        r = (unsigned char)(r | {k8});
    return (unsigned char)(r & {m8});
}}

static void bump_{n}(int *p, int by)
{{
    *p = *p + by;
}}

static int sum16_{n}(int *p, int count)
{{
    int total = 0;
    int i;
    for (i = 0; i < count; i++) {{
        total = total + *p - i;
        if (total > {cap})
            total = total - {k16};
    }}
    return total;
}}

static long acc32_{n}(long a, long b, long c, int d, int e, int f)
{{
    long t = a + b - c;
    while (d > 0) {{
        t = t ^ (long)e;
        d = d - 1;
    }}
    do {{
        t = t + f;
        f = f - {step};
    }} while (f > 0);
    return t | {k32}L;
}}

static unsigned int down_{n}(unsigned int k)
{{
    if (k == 0)
        return 0;
    return (k & 3) + down_{n}(k - 1);
}}

int entry_{n}(int x, int y)
{{
    int local = x + {n % 1000};
    long wide;
    unsigned char small = mix8_{n}((unsigned char)x, (unsigned char)y);
    bump_{n}(&x, {k16});
    local = sum16_{n}(&local, y & 7);
    wide = acc32_{n}((long)x, (long)y, {k32}L, x & 3, y, 9);
    if (wide < 0 || (local != y && small >= 3))
        local = local - (int)wide;
    else if (!(local <= x))
        local = ~local;
    return local + (int)down_{n}((unsigned int)small & 15);
}}
"""


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    out = sys.argv[2] if len(sys.argv) > 2 else "corpus.c"
    text = []
    count = 0
    n = 0
    while count < lines:
        b = block(n)
        text.append(b)
        count += b.count("\n")
        n += 1
    with open(out, "w") as f:
        f.write("".join(text))


main()
