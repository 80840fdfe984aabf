// Calls at run time: programs whose results hang on the calling convention (which argument
// travels in which register and which on the stack, results of every size), on frames and on
// recursion. Each is compiled at the lowest and the highest level for both cores, linked with
// the tool kit's start-up code and runtime library and run in the simulator; what it prints must
// be what the host's build of the same source prints (long mapped to the host's 32-bit int, the
// oracle).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

namespace {

// Function names that are condition codes of the assembler (c, pl, ...) are avoided: they are
// another matter.
const std::vector<RunProgram> kPrograms = {
    // Char, short, long and pointer arguments in every order: which register each takes depends on
    // what the earlier ones took.
    {"ArgumentOrders",
     "short csl(char a, short b, long c) { return a - b + (short)c; }\n"
     "long lsc(long c, short b, char a) { return c - b + a; }\n"
     "long scl(short b, char a, long c) { return (a ^ b) + c; }\n"
     "long slc(short b, long c, char a) { return c - b - a; }\n"
     "long cls(char a, long c, short b) { return c + a - b; }\n"
     "long lcs(long c, char a, short b) { return (c ^ b) + a; }\n"
     "long ll(long a, long b) { return a - b; }\n"
     "char cc(char a, char b) { return a - b; }\n"
     "signed char sc(signed char a, signed char b) { return a - b; }\n"
     "short pch(char *p, char c) { return *p + c; }\n"
     "short cp(char c, short *p) { return *p - c; }\n"
     "long lp(long a, long *p) { return *p - a; }\n"
     "long plo(long *p, long a) { return *p + a; }\n"
     "short ps(short *p, short *q, char *r) { return *p - *q + *r; }\n"
     "int main(void) {\n"
     "    char x = 40; short y = 1000; short z = -7; long w = 0x12345678L;\n"
     "    number(csl(5, 300, 70000L)); number(lsc(0x7fff0000L, 300, 5)); number(scl(0x0ff0, 0x3c, 123456L));\n"
     "    number(slc(-2, -100000L, 200)); number(cls(255, 0x10000L, 1)); number(lcs(-1L, 1, 0x7ff));\n"
     "    number(ll(100000L, -1L)); number(cc(200, 7)); number(sc(-100, 27));\n"
     "    number(pch(&x, 3)); number(cp(9, &y)); number(lp(8L, &w)); number(plo(&w, 0x10000000L)); number(ps(&y, &z, &x));\n"
     "    return 0;\n"
     "}\n"},
    // More arguments than registers: twelve bytes fill R15 to R4, the thirteenth and fourteenth go
    // on the stack; six words fill RR14 to RR4; the third long goes on the stack.
    {"ManyArguments",
     "short c12(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l) {\n"
     "    return a + (b ^ 2) - c + (d ^ 8) + e - f + g + h - i + j + k - l;\n"
     "}\n"
     "short c14(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n) {\n"
     "    return a - b + c - d + e - f + g - h + i - j + k - l + m + n + n;\n"
     "}\n"
     "char c14last(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n) { return n; }\n"
     "short s6(short a, short b, short c, short d, short e, short f) { return a - b + c - d + e - f + f + f; }\n"
     "long l3(long a, long b, long c) { return a - b + c; }\n"
     "long l3last(long a, long b, long c) { return c; }\n"
     "int main(void) {\n"
     "    number(c12(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));\n"
     "    number(c14(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 130, 99)); number(c14last(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 77));\n"
     "    number(s6(1000, 2, 300, 4, 5000, 6));\n"
     "    number(l3(100000L, 2L, 0x7ff00000L)); number(l3last(1L, 2L, 0x12345678L));\n"
     "    return 0;\n"
     "}\n"},
    // Results of every size, narrowed and widened on the way out, and a pointer result.
    {"Results",
     "char ch(short v) { return v; }\n"
     "unsigned char uc(short v) { return v; }\n"
     "signed char sc(short v) { return v; }\n"
     "short s(long v) { return v; }\n"
     "unsigned short us(long v) { return v; }\n"
     "long l(short v) { return v; }\n"
     "long ul(unsigned short v) { return v; }\n"
     "long big(void) { return 0x89abcdefL; }\n"
     "short *ptr(short *p) { return p; }\n"
     "void put(long *p, long v) { *p = v; }\n"
     "int main(void) {\n"
     "    short k = 5; long out = 0;\n"
     "    number(ch(0x1ff)); number(uc(0x2fe)); number(sc(0x180)); number(s(0x12348765L)); number(us(0x1ffffL));\n"
     "    number(l(-2)); number(ul(65535u)); number(big()); number(*ptr(&k)); put(&out, -0x10001L); number(out);\n"
     "    number(ch(300) + sc(200)); number(big() - l(-1));\n"
     "    return 0;\n"
     "}\n"},
    // Calls inside argument lists: the registers of one call's arguments are loaded while another
    // call is made.
    {"CallsInArguments",
     "short add(short a, short b) { return a + b; }\n"
     "long addl(long a, long b) { return a + b; }\n"
     "char inc(char a) { return a + 1; }\n"
     "short three(short a, char b, long c) { return a - b + (short)c; }\n"
     "int main(void) {\n"
     "    number(add(add(1, 2), add(add(3, 4), 5)));\n"
     "    number(addl(addl(0x10000L, 1L), addl(2L, addl(0x20000L, 3L))));\n"
     "    number(three(add(100, 1), inc(inc(7)), addl(0x10000L, 9L)));\n"
     "    number(add(inc(1), three(add(2, 3), inc(4), addl(5L, 6L))));\n"
     "    return 0;\n"
     "}\n"},
    // Recursion: direct, mutual, with stack arguments and through a pointer to the caller's local.
    {"Recursion",
     "short fib(short n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "long sum(long n) { if (n == 0) return 0; return n + sum(n - 1); }\n"
     "short odd(short n);\n"
     "short even(short n) { if (n == 0) return 1; return odd(n - 1); }\n"
     "short odd(short n) { if (n == 0) return 0; return even(n - 1); }\n"
     "short deep(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n) {\n"
     "    if (n == 0) return a + m;\n"
     "    return deep(a + 1, b, c, d, e, f, g, h, i, j, k, l, m + 2, n - 1);\n"
     "}\n"
     "void walk(short *p, short n) { if (n > 0) { *p = *p + n; walk(p, n - 1); } }\n"
     "int main(void) {\n"
     "    short t = 0;\n"
     "    number(fib(10)); number(sum(8L)); number(even(21)); number(odd(21)); number(deep(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 5));\n"
     "    walk(&t, 9); number(t);\n"
     "    return 0;\n"
     "}\n"},
    // A frame of many locals whose addresses go to the callees.
    {"Frames",
     "void set(short *p, short v) { *p = v; }\n"
     "void setl(long *p, long v) { *p = v; }\n"
     "void setc(char *p, char v) { *p = v; }\n"
     "long keep(short a, short b, short c) {\n"
     "    short x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12;\n"
     "    long y1, y2, y3, y4;\n"
     "    char z1, z2, z3;\n"
     "    set(&x1, a); set(&x2, b); set(&x3, c); set(&x4, 4); set(&x5, 5); set(&x6, 6);\n"
     "    set(&x7, 7); set(&x8, 8); set(&x9, 9); set(&x10, 10); set(&x11, 11); set(&x12, 12);\n"
     "    setl(&y1, 0x10000L); setl(&y2, 0x20000L); setl(&y3, -3L); setl(&y4, 0x7fffffffL);\n"
     "    setc(&z1, 1); setc(&z2, 200); setc(&z3, 3);\n"
     "    return x1 - x2 + x3 + x4 + x5 + x6 + x7 + x8 + x9 + x10 + x11 + x12 + y1 + y2 + y4 + z1 + z2 + z3 + y3;\n"
     "}\n"
     "int main(void) { number(keep(1000, 2, 30)); return 0; }\n"},
    // More parameters than the registers their body can keep: the seventh word arrives in RR2,
    // longs and shorts crowd the quads, a long parameter meets many live locals; the parameters
    // that do not fit are kept in the frame.
    {"SpilledParameters",
     "void twice(short *p) { *p = *p + *p; }\n"
     "short s7(short a, short b, short c, short d, short e, short f, short g) { return a - b + c - d + e - f + g + g; }\n"
     "short s8(short a, short b, short c, short d, short e, short f, short g, short h) { return h - g + a; }\n"
     "long mix(char a, long b, short c, char d, long e, short f, char g) { return a + b - c + d - e + f - g; }\n"
     "long tail(long a, long b, short c, char d, long e) { return e - d; }\n"
     "short sl(short a, long b, long c, long d, short e) { return e + (short)d; }\n"
     "long live(long a) {\n"
     "    short s1 = 1, s2 = 2, s3 = 3, s4 = 4, s5 = 5, s6 = 6, s7 = 7, s8 = 8, s9 = 9, s10 = 10;\n"
     "    long t = a;\n"
     "    twice(&s10);\n"
     "    t = t + s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9 + s10;\n"
     "    return t;\n"
     "}\n"
     "int main(void) {\n"
     "    number(s7(1, 2, 3, 4, 5, 6, 7000)); number(s8(1, 2, 3, 4, 5, 6, 7, 8000));\n"
     "    number(mix(1, 0x70000L, 3, 4, 5L, 600, 7)); number(tail(1L, 2L, 3, 4, 0x40000L));\n"
     "    number(sl(1, 2L, 3L, 0x55555L, 7)); number(live(0x10000L));\n"
     "    return 0;\n"
     "}\n"},
    // A callee that hands its parameters' addresses on: byte, word and long parameters, one of
    // them written through the address and then changed again, and a recursion that passes the
    // address of its own local down.
    {"ParameterAddresses",
     "void twice(short *p) { *p = *p + *p; }\n"
     "void bump(char *p) { *p = *p + 1; }\n"
     "void neg(long *p) { *p = -*p; }\n"
     "short addr(short a) { twice(&a); return a + 1; }\n"
     "char addrc(char a, char b) { bump(&b); bump(&a); return a - b; }\n"
     "long addrl(short s, long a) { neg(&a); a = a + s; return a; }\n"
     "short down(short a, short *y) { short x = a + 10; if (a == 0) return *y; return down(a - 1, &x); }\n"
     "int main(void) {\n"
     "    number(addr(1234)); number(addrc(10, 20)); number(addrl(5, 0x12345L)); number(down(4, 0));\n"
     "    return 0;\n"
     "}\n"},
    // Calls in the right operand of `||` and `&&`, of a condition and of a value: each call is
    // made before its result is tested, and only when the left operand leaves it to decide.
    {"CallsInLogicalOperands",
     "short calls;\n"
     "short one(short v) { calls = calls + 1; return v; }\n"
     "long wide(long v) { calls = calls + 16; return v; }\n"
     "short either(short x) { if (x == 0 || one(x - 1)) return 1; return 0; }\n"
     "short both(short x) { if (x != 0 && one(x - 1)) return 1; return 0; }\n"
     "short three(short x, short y) { if (one(x) || (y != 0 && one(y - 1)) || one(7)) return x + 5; return y; }\n"
     "short longs(long x, long y) { if (wide(x) != 2 || wide(y) != 5) return 1; return 0; }\n"
     "short value(short x) { return x == 3 || one(x); }\n"
     "int main(void) {\n"
     "    number(either(0)); number(either(1)); number(either(2)); number(both(0)); number(both(1)); number(both(2));\n"
     "    number(three(0, 0)); number(three(0, 1)); number(three(0, 2)); number(three(4, 0));\n"
     "    number(longs(2L, 5L)); number(longs(2L, 0x50005L)); number(longs(0x20002L, 5L));\n"
     "    number(value(3)); number(value(0)); number(value(9)); number(calls);\n"
     "    return 0;\n"
     "}\n"},
    // Parameters that fill every argument register and are all read: fifteen bytes take R15 to R4
    // and R1 with the thirteenth and fourteenth on the stack, six words and three bytes or two
    // longs, two words and three bytes do the same, so no byte register is left for a frame
    // address when a parameter's copy goes to the frame; nine words, five longs and a mix of
    // sizes pass the registers too. The second function of each pair calls the first with its
    // parameters reversed, keeping them all live across the call.
    {"FullArgumentRegisters",
     "short c15(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n, char o) {\n"
     "    return a + b - c + d + e - f + g + h - i + j + k - l + m + n - o + o + o;\n"
     "}\n"
     "short c15r(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n, char o) {\n"
     "    return c15(o, n, m, l, k, j, i, h, g, f, e, d, c, b, a) - a + o + (m ^ n);\n"
     "}\n"
     "short c16(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n, char o, char p) {\n"
     "    return a - b + c - d + e - f + g - h + i - j + k - l + m - n + o - p + p + p;\n"
     "}\n"
     "short s9(short a, short b, short c, short d, short e, short f, short g, short h, short i) {\n"
     "    return a - b + c - d + e - f + g - h + i + i;\n"
     "}\n"
     "short s9r(short a, short b, short c, short d, short e, short f, short g, short h, short i) {\n"
     "    return s9(i, h, g, f, e, d, c, b, a) - a + (i ^ h);\n"
     "}\n"
     "long l5(long a, long b, long c, long d, long e) { return a - b + c - d + e + e; }\n"
     "long l5r(long a, long b, long c, long d, long e) { return l5(e, d, c, b, a) - a + (e ^ d); }\n"
     "long mixed(char a, short b, long c, char d, short e, long f, char g, short h, long i, char j, short k) {\n"
     "    return a - b + c - d + e - f + g - h + i - j + k + k;\n"
     "}\n"
     "long mixedr(char a, short b, long c, char d, short e, long f, char g, short h, long i, char j, short k) {\n"
     "    return mixed(j, k, i, g, h, f, d, e, c, a, b) - c + (i ^ f) + a + j;\n"
     "}\n"
     "short s6c3(short a, short b, short c, short d, short e, short f, char g, char h, char i) {\n"
     "    return a - b + c - d + e - f + g - h + i + i;\n"
     "}\n"
     "short s6c3r(short a, short b, short c, short d, short e, short f, char g, char h, char i) {\n"
     "    return s6c3(f, e, d, c, b, a, i, h, g) + a - i;\n"
     "}\n"
     "long l2s2c3(long a, long b, short c, short d, char e, char f, char g) { return a - b + c - d + e - f + g + g; }\n"
     "long l2s2c3r(long a, long b, short c, short d, char e, char f, char g) {\n"
     "    return l2s2c3(b, a, d, c, g, f, e) - a + g;\n"
     "}\n"
     "int main(void) {\n"
     "    number(c15(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 200));\n"
     "    number(c15r(21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 250));\n"
     "    number(c16(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 160));\n"
     "    number(s9(1000, 2, 300, 4, 5000, 6, 700, 8, 9000)); number(s9r(1, 20, 300, 4000, -5, -60, -700, -8000, 9));\n"
     "    number(l5(0x10000L, 2L, 0x300000L, 4L, 0x5000005L)); number(l5r(-1L, 0x20000L, 3L, 0x4000000L, 5L));\n"
     "    number(mixed(1, 2000, 0x30000L, 4, 500, 0x600000L, 7, 8000, -9L, 10, 1100));\n"
     "    number(mixedr(11, -12, 0x130000L, 14, 15, 0x16000000L, 17, 18, 19L, 200, 21));\n"
     "    number(s6c3r(1, 20, 300, 4000, 5, 6, 7, 8, 9)); number(l2s2c3r(0x10000L, 2L, 3, 400, 5, 6, 7));\n"
     "    return 0;\n"
     "}\n"},
    // Structures of one member with its size and alignment travel and come back as the member
    // does: in the member's registers, with no hidden result pointer (a char, a word, a long, a
    // pointer, a structure of such a structure, among scalars and fourteen of them).
    {"OneMemberStructures",
     "struct C { char x; };\n"
     "struct I { short x; };\n"
     "struct L { long x; };\n"
     "struct P { short *p; };\n"
     "struct N { struct C c; };\n"
     "typedef struct I Word;\n"
     "char getc1(struct C c) { return c.x + 1; }\n"
     "short geti(Word i) { return i.x - 3; }\n"
     "long getl(struct L l) { return l.x + 0x10001L; }\n"
     "short getp(struct P p) { return *p.p + 1; }\n"
     "struct C mkc(char v) { struct C r; r.x = v + 2; return r; }\n"
     "Word mki(short v) { Word r; r.x = v - 5; return r; }\n"
     "struct L mkl(long v) { struct L r; r.x = v + 7; return r; }\n"
     "struct P mkp(short *q) { struct P r; r.p = q; return r; }\n"
     "struct N mkn(char v) { struct N n; n.c.x = v; return n; }\n"
     "char getn(struct N n) { return n.c.x; }\n"
     "long mix(char a, struct I b, struct L c, struct C d, short e) { return a + b.x + c.x + d.x + e; }\n"
     "struct L twice(struct L l) { l.x = l.x + l.x; return l; }\n"
     "short sum14(struct C a, struct C b, struct C c, struct C d, struct C e, struct C f, struct C g, struct C h, struct C i, struct C j, struct C k, struct C l, struct C m, struct C n) {\n"
     "    return a.x + b.x - c.x + d.x + e.x + f.x + g.x + h.x + i.x + j.x + k.x + l.x + m.x - n.x;\n"
     "}\n"
     "int main(void) {\n"
     "    short k = 40; struct C c, cs[14]; Word i; struct L l; struct P p; int t;\n"
     "    c = mkc(5); i = mki(1000); l = mkl(0x12340000L); p = mkp(&k);\n"
     "    number(getc1(c)); number(geti(i)); number(getl(l)); number(getp(p));\n"
     "    number(getn(mkn(9))); number(mix(1, i, l, c, 7)); number(twice(twice(l)).x);\n"
     "    number(mkc(250).x); number(geti(mki(3)));\n"
     "    for (t = 0; t < 14; t++) cs[t].x = t + 1;\n"
     "    number(sum14(cs[0], cs[1], cs[2], cs[3], cs[4], cs[5], cs[6], cs[7], cs[8], cs[9], cs[10], cs[11], cs[12], cs[13]));\n"
     "    return 0;\n"
     "}\n"},
    // Variable argument lists after named parameters that do not all fit the registers: longs,
    // words and bytes leave some on the stack before the variable part, and va_start starts
    // after them.
    {"VariableArgumentsAfterStackParameters",
     "#include <stdarg.h>\n"
     "long sum(long a, long b, long c, int n, ...) {\n"
     "    va_list ap; long s = a - b + c; int k;\n"
     "    va_start(ap, n);\n"
     "    for (k = 0; k < n; k++) s = s + va_arg(ap, int);\n"
     "    va_end(ap);\n"
     "    return s;\n"
     "}\n"
     "long mix(long a, short b, long c, char d, long e, ...) {\n"
     "    va_list ap; long v;\n"
     "    va_start(ap, e);\n"
     "    v = va_arg(ap, long);\n"
     "    v = v - va_arg(ap, int);\n"
     "    v = v + va_arg(ap, long);\n"
     "    va_end(ap);\n"
     "    return v + a - b + c - d + e;\n"
     "}\n"
     "int s8(short a, short b, short c, short d, short e, short f, short g, short h, ...) {\n"
     "    va_list ap; int v; va_start(ap, h); v = va_arg(ap, int); v = v + va_arg(ap, int) + g - h; va_end(ap); return v + a;\n"
     "}\n"
     "int main(void) {\n"
     "    number(sum(0x10000L, 2L, 0x300000L, 3, 100, -20, 3000));\n"
     "    number(mix(0x10000L, 2, 0x300000L, 4, 0x5000000L, 0x60000L, 7, -8L));\n"
     "    number(s8(1, 2, 3, 4, 5, 6, 700, 8000, 90, 10));\n"
     "    return 0;\n"
     "}\n"},
    {"VariableArgumentsAfterFifteenBytes",
     "#include <stdarg.h>\n"
     "int p15(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l, char m, char n, char o, ...) {\n"
     "    va_list ap; int v;\n"
     "    va_start(ap, o);\n"
     "    v = va_arg(ap, int);\n"
     "    v = v - va_arg(ap, int);\n"
     "    va_end(ap);\n"
     "    return v + a + m - n + o;\n"
     "}\n"
     "int main(void) {\n"
     "    number(p15(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1000, 7));\n"
     "    return 0;\n"
     "}\n"},
    // Definitions without prototype (K&R style), called before and after them: the calls reach
    // the functions through the memory their declarations were given.
    {"OldStyleDefinitions",
     "short early(void) { short v = 3; return sum(1, &v, 0x20000L); }\n"
     "int sum(a, p, l) short a; short *p; long l; { return a + *p + (short)(l - 0x20000L); }\n"
     "long twice(l) long l; { return l + l; }\n"
     "int main(void) {\n"
     "    short w = 40;\n"
     "    number(early()); number(sum(5, &w, 0x20007L)); number(twice(0x12345L));\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcCalls : public QuillcProgramRun {};

TEST_P(QuillcCalls, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcCalls, ::testing::ValuesIn(RunCases(kPrograms, {2, 9})), RunCaseName);

}  // namespace
