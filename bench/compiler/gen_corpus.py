#!/usr/bin/env python3
"""Writes the C90 corpus of the compiler benchmark: at least LINES lines (default 20000) in
blocks of small functions of the kind real programs for small controllers hold.

Each block draws, from its own number, a set of routines out of a library of shapes — greatest
common divisor by subtraction, clamping, saturating addition, counting and testing bits,
integer square roots by odd numbers, running sums, checksums, classifying characters, a little
state machine, Fibonacci numbers, swapping and ordering through pointers, recursion, 32-bit
sums and masks — each with its own 8-, 16- or 32-bit, signed or unsigned types, constants,
operators and comparisons, and an entry point that calls them with register and stack
arguments and pointers to its locals. The whole language adds shapes with multiplication,
division, remainder and shifts, switch statements dense and sparse, floating point, initialized
tables and strings, structures copied and passed, and bit fields.

With --integer it keeps to the integer subset the first code generator compiled (no
multiplication, division, shifts, switch statements, arrays, structures, floating point or
global data; a 32-bit value is not kept across a call). The same LINES give the same file: the
choices come from a generator of the script's own, seeded by the block number.
    gen_corpus.py [--integer] [LINES [OUTPUT]]      OUTPUT default corpus.c
"""
import sys

UNSIGNED = ["unsigned char", "unsigned int", "unsigned short"]
SIGNED = ["signed char", "int", "short"]
NARROW = UNSIGNED + SIGNED
WIDE = ["long", "unsigned long"]
LOGIC = ["&", "|", "^"]
ADDITIVE = ["+", "-"]


class Numbers:
    """A linear congruential generator, so that the corpus does not depend on Python's."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def below(self, limit):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 8) % limit

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent


def constant(r, ctype):
    """A constant that fits the type."""
    if "char" in ctype:
        return str(r.below(100) + 1)
    if "long" in ctype:
        return f"{r.below(3000000) + 70000}L"
    return str(r.below(9000) + 1)


def gcd(r, name):
    t = r.pick(UNSIGNED)
    return t, 2, f"""
static {t} {name}({t} a, {t} b)
{{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    while (a != b) {{
        if (a > b)
            a = a - b;
        else
            b = b - a;
    }}
    return a;
}}
"""


def clamp(r, name):
    t = r.pick(NARROW)
    lo, hi = sorted([int(constant(r, t)), int(constant(r, t))])
    return t, 1, f"""
static {t} {name}({t} v)
{{
    if (v < {lo})
        return {lo};
    else if (v > {hi})
        return {hi + 1};
    return v;
}}
"""


def saturate(r, name):
    t = r.pick(UNSIGNED)
    top = {"unsigned char": "255", "unsigned int": "65535U", "unsigned short": "65535U"}[t]
    return t, 2, f"""
static {t} {name}({t} a, {t} b)
{{
    {t} s = ({t})(a + b);
    if (s < a || s < b)
        s = {top};
    return s;
}}
"""


def bits(r, name):
    t = r.pick(UNSIGNED)
    c = r.pick(["unsigned char", "int"])
    parity = r.chance(50)
    step = "n = n ^ 1;" if parity else "n++;"
    return t, 1, f"""
static {c} {name}({t} v)
{{
    {c} n = 0;
    while (v != 0) {{
        v = v & ({t})(v - 1);
        {step}
    }}
    return n;
}}
"""


def power(r, name):
    t = r.pick(UNSIGNED)
    return t, 1, f"""
static int {name}({t} v)
{{
    if (v == 0)
        return 0;
    return (v & ({t})(v - 1)) == 0;
}}
"""


def root(r, name):
    t = r.pick(["unsigned int", "unsigned short", "int"])
    return t, 1, f"""
static {t} {name}({t} v)
{{
    {t} odd = 1;
    {t} n = 0;
    while (v >= odd) {{
        v = v - odd;
        odd = odd + 2;
        n++;
    }}
    return n;
}}
"""


def running(r, name):
    t = r.pick(NARROW)
    op = r.pick(ADDITIVE + LOGIC)
    k = constant(r, "char")
    step = r.below(4) + 1
    cmp = r.pick(["<", "!="])
    return t, 2, f"""
static {t} {name}({t} first, {t} count)
{{
    {t} total = {k};
    {t} i;
    for (i = first; i {cmp} count; i = i + {step}) {{
        total = total {op} i;
        if (total > {constant(r, t)})
            total = total - {k};
    }}
    return total;
}}
"""


def checksum(r, name):
    t = r.pick(["unsigned char", "unsigned int"])
    k1 = constant(r, "char")
    k2 = constant(r, t)
    return t, 2, f"""
static {t} {name}({t} seed, unsigned char length)
{{
    {t} h = seed;
    unsigned char c = {k1};
    while (length > 0) {{
        h = ({t})((h ^ c) + {k2});
        c = (unsigned char)(c + h + 1);
        if (c & 1)
            h = ~h;
        length--;
    }}
    return h;
}}
"""


def classify(r, name):
    return "unsigned char", 1, f"""
static int {name}(unsigned char c)
{{
    if (c >= '0' && c <= '9')
        return {r.below(4) + 1};
    if (c >= 'a' && c <= 'z')
        return {r.below(4) + 5};
    if (c >= 'A' && c <= 'Z')
        return {r.below(4) + 9};
    if (c == ' ' || c == '\\t' || c == '\\n')
        return 0;
    return -1;
}}
"""


def machine(r, name):
    t = r.pick(["unsigned char", "int"])
    a, b, c = (constant(r, "char") for _ in range(3))
    return t, 2, f"""
static {t} {name}({t} state, {t} input)
{{
    {t} steps = 0;
    do {{
        if (state == 0) {{
            state = input & {a} ? 1 : 2;
        }} else if (state == 1) {{
            input = input ^ {b};
            state = 3;
        }} else if (state == 2) {{
            input = input + {c};
            state = 3;
        }} else {{
            state = 0;
            input = input - 1;
        }}
        steps++;
    }} while (input != 0 && steps < {r.below(40) + 5});
    return steps {r.pick(LOGIC)} input;
}}
"""


def fibonacci(r, name):
    t = r.pick(["unsigned int", "unsigned short", "unsigned char"])
    return t, 1, f"""
static {t} {name}(unsigned char n)
{{
    {t} a = 0;
    {t} b = 1;
    while (n > 0) {{
        {t} next = a + b;
        a = b;
        b = next;
        n--;
    }}
    return a;
}}
"""


def order(r, name):
    t = r.pick(NARROW)
    return t, 2, f"""
static void {name}_swap({t} *a, {t} *b)
{{
    {t} keep = *a;
    *a = *b;
    *b = keep;
}}

static {t} {name}({t} x, {t} y)
{{
    {t} lo = x;
    {t} hi = y;
    if (lo > hi)
        {name}_swap(&lo, &hi);
    return ({t})(hi - lo);
}}
"""


def bump(r, name):
    t = r.pick(NARROW)
    k = constant(r, "char")
    return t, 2, f"""
static void {name}_add({t} *p, {t} by)
{{
    *p = *p + by;
    if (*p > {k})
        *p = ({t})(*p ^ {k});
}}

static {t} {name}({t} x, {t} y)
{{
    {t} v = x;
    {name}_add(&v, y);
    {name}_add(&v, {k});
    return v;
}}
"""


def recursion(r, name):
    t = r.pick(["unsigned int", "unsigned char"])
    return t, 1, f"""
static {t} {name}({t} k)
{{
    if (k == 0)
        return 0;
    return (k & {r.below(7) + 1}) + {name}(k - 1);
}}
"""


def wide_sum(r, name):
    w = r.pick(WIDE)
    t = r.pick(NARROW)
    return "int", 2, f"""
static {w} {name}_acc({w} a, int d, {t} e)
{{
    {w} s = a + {constant(r, w)};
    while (d > 0) {{
        s = s {r.pick(LOGIC)} ({w})e;
        d = d - 1;
    }}
    if (s == 0 || s != {constant(r, w)})
        s = ~s;
    return s | {constant(r, w)};
}}

static int {name}(int x, int y)
{{
    return (int)({name}_acc(({w})x, x & {r.below(7) + 1}, ({t})y) {r.pick(LOGIC)} {constant(r, w)});
}}
"""


def wide_steps(r, name):
    w = r.pick(WIDE)
    return "int", 2, f"""
static {w} {name}_run({w} a, int f)
{{
    {w} s = a {r.pick(ADDITIVE)} {constant(r, w)};
    do {{
        s = s + f;
        f = f - {r.below(5) + 1};
    }} while (f > 0);
    return s & ~{constant(r, w)};
}}

static int {name}(int x, int y)
{{
    return (int){name}_run(({w})y, x & {r.below(30) + 1});
}}
"""


def wide_args(r, name):
    t = r.pick(NARROW)
    return "int", 2, f"""
static long {name}_mix(int a, {t} b, long d, int f)
{{
    long s = d + {constant(r, 'long')};
    s = s + (f ^ a);
    if (a > 0 && (b & {constant(r, 'char')}))
        s = s ^ {constant(r, 'long')};
    return s;
}}

static int {name}(int x, int y)
{{
    return (int){name}_mix(x, ({t})y, (long)x, {constant(r, 'int')});
}}
"""


def many_args(r, name):
    t = r.pick(["int", "unsigned int", "short", "unsigned short"])
    u = r.pick(NARROW)
    return "int", 2, f"""
static int {name}_sum(int a, {t} b, int c, {u} d, int e, unsigned char f, int g)
{{
    int s = (a {r.pick(ADDITIVE)} c) {r.pick(LOGIC)} (e - g);
    if (b > d)
        s = s - f;
    else if (f & {constant(r, 'char')})
        s = s + {constant(r, 'char')};
    return s;
}}

static int {name}(int x, int y)
{{
    return {name}_sum(x, y, x ^ y, x, y, x, {constant(r, 'int')});
}}
"""


def arithmetic(r, name):
    t = r.pick(NARROW + WIDE)
    k = constant(r, "char")
    shift = r.below(7) + 1
    return t, 2, f"""
static {t} {name}({t} a, {t} b)
{{
    {t} q = ({t})(a * {k} + b);
    if (b != 0)
        q = ({t})(q / b + q % b);
    return ({t})((q << {shift}) ^ (a >> {shift}) ^ (q >> (b & 3)));
}}
"""


def dispatch(r, name):
    t = r.pick(["unsigned char", "int", "unsigned int"])
    dense = r.chance(50)
    values = list(range(8)) if dense else sorted({r.below(900) for _ in range(7)})
    cases = "".join(f"    case {v}:\n        n = n {r.pick(ADDITIVE + LOGIC)} {constant(r, 'char')};\n"
                    f"{'        break;' if r.chance(70) else ''}\n" for v in values)
    return t, 2, f"""
static int {name}({t} op, {t} n)
{{
    switch (op) {{
{cases}    default:
        n = ({t})~n;
        break;
    }}
    return (int)n;
}}
"""


def floating(r, name):
    k1 = r.below(900) + 1
    k2 = r.below(90) + 2
    return "int", 2, f"""
static int {name}(int a, int b)
{{
    float x = (float)a / {k2}.5f;
    float y = (float)b * 0.{k1}f;
    if (x < y)
        x = x + y * 2.0f;
    else
        x = x - y;
    return (int)(x * {k2}.0f);
}}
"""


def table(r, name):
    t = r.pick(["unsigned char", "unsigned int", "int"])
    items = ", ".join(constant(r, "char") for _ in range(12))
    word = "".join(r.pick("abcdefghijklmnop") for _ in range(r.below(12) + 4))
    return "unsigned char", 1, f"""
static const {t} {name}_data[12] = {{ {items} }};
static const char {name}_text[] = "{word}";

static int {name}(unsigned char i)
{{
    const char *p = {name}_text;
    int sum = {name}_data[i % 12];
    while (*p != 0)
        sum = sum + *p++;
    return sum;
}}
"""


def record(r, name):
    t = r.pick(NARROW)
    return t, 2, f"""
struct {name}_pair {{
    {t} lo;
    {t} hi;
    unsigned char tag;
}};

static struct {name}_pair {name}_store;

static {t} {name}_span(struct {name}_pair p)
{{
    return ({t})(p.hi - p.lo + p.tag);
}}

static {t} {name}({t} x, {t} y)
{{
    struct {name}_pair p;
    p.lo = x < y ? x : y;
    p.hi = x < y ? y : x;
    p.tag = {constant(r, 'char')};
    {name}_store = p;
    return {name}_span({name}_store);
}}
"""


def fields(r, name):
    width = r.below(5) + 2
    return "unsigned int", 1, f"""
struct {name}_flags {{
    unsigned int mode : {width};
    unsigned int ready : 1;
    int level : {width + 1};
}};

static int {name}(unsigned int v)
{{
    struct {name}_flags f;
    f.mode = v;
    f.ready = v >> 3;
    f.level = -(int)(v & 7);
    return f.mode + f.ready * 10 + f.level;
}}
"""


SHAPES = [gcd, clamp, saturate, bits, power, root, running, checksum, classify, machine, fibonacci,
          order, bump, recursion, wide_sum, wide_steps, wide_args, many_args]
WHOLE_SHAPES = SHAPES + [arithmetic, dispatch, floating, table, record, fields]


def block(n, shapes):
    r = Numbers(n)
    calls = []
    text = []
    for k in range(r.below(5) + 6):
        name = f"r{k}_{n}"
        ptype, count, body = r.pick(shapes)(r, name)
        text.append(body)
        calls.append((name, ptype, count))
    lines = [f"\nint entry_{n}(int x, int y)", "{", f"    int local = x {r.pick(ADDITIVE)} {r.below(1000)};"]
    for name, ptype, count in calls:
        args = ", ".join(f"({ptype}){r.pick(['x', 'y', 'local'])}" for _ in range(count))
        lines.append(f"    local = local {r.pick(ADDITIVE + LOGIC)} {name}({args});")
    lines += [
        f"    if (local < 0 || (local != y && x >= {r.below(9) + 1}))",
        "        local = local - x;",
        "    else if (!(local <= x))",
        "        local = ~local;",
        "    return local;",
        "}",
    ]
    return "".join(text) + "\n".join(lines) + "\n"


def main():
    args = sys.argv[1:]
    shapes = WHOLE_SHAPES
    if args and args[0] == "--integer":
        shapes = SHAPES
        args = args[1:]
    lines = int(args[0]) if args else 20000
    out = args[1] if len(args) > 1 else "corpus.c"
    text = []
    count = 0
    n = 0
    while count < lines:
        b = block(n, shapes)
        text.append(b)
        count += b.count("\n")
        n += 1
    with open(out, "w") as f:
        f.write("".join(text))


main()
