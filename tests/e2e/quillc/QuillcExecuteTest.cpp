// Programs run in the simulator whose results hang on how the compiler translates a construct as
// a whole: the front end's trees, the optimizer's, the built-ins the tool kit's headers use.
// Each is compiled at the lowest and the highest level for a sam8 and a sam8xri core, linked with
// the tool kit's start-up code and runtime library and run under probixbat; what it prints must be
// what the host's build of the same source prints (long mapped to the host's 32-bit int, the
// oracle; the host's own headers where the source includes one).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // Variable argument lists: the variable part travels on the stack and va_start finds it
    // whatever register the named parameters took; ints, longs, promoted chars and pointers,
    // a list handed to another function, a list walked twice, and two named parameters.
    {"VariableArguments",
     "#include <stdarg.h>\n"
     "long sum(char n, ...) {\n"
     "    va_list ap; long s = 0;\n"
     "    va_start(ap, n);\n"
     "    while (n--) s += va_arg(ap, long);\n"
     "    va_end(ap);\n"
     "    return s;\n"
     "}\n"
     "int pick(va_list ap, int k) { int v = 0; while (k-- >= 0) v = va_arg(ap, int); return v; }\n"
     "int nth(int k, ...) { va_list ap; int v; va_start(ap, k); v = pick(ap, k); va_end(ap); return v; }\n"
     "short mixed(long base, char count, ...) {\n"
     "    va_list ap; short s = (short)base; char *p;\n"
     "    va_start(ap, count);\n"
     "    while (count--) {\n"
     "        s = s + s + s + (char)va_arg(ap, int);\n"
     "        p = va_arg(ap, char *);\n"
     "        s -= *p;\n"
     "    }\n"
     "    va_end(ap);\n"
     "    return s;\n"
     "}\n"
     "long twice(int n, ...) {\n"
     "    va_list ap; long s = 0; int i;\n"
     "    va_start(ap, n);\n"
     "    for (i = 0; i < n; i++) s += va_arg(ap, int);\n"
     "    va_end(ap);\n"
     "    va_start(ap, n);\n"
     "    for (i = 0; i < n; i++) s = s + s - va_arg(ap, int);\n"
     "    va_end(ap);\n"
     "    return s;\n"
     "}\n"
     "int main(void) {\n"
     "    char a = 'a', z = 'z'; char c = -3;\n"
     "    number(sum(0)); number(sum(3, 1L, 0x10000L, 0x1000000L)); number(sum(2, -1L, 0x7fffffffL));\n"
     "    number(nth(0, 11, 22, 33)); number(nth(2, 11, 22, 33)); number(nth(1, -5, 300));\n"
     "    number(mixed(0x12340005L, 2, c, &a, 100, &z)); number(mixed(7L, 0));\n"
     "    number(twice(3, 5, -6, 7));\n"
     "    return 0;\n"
     "}\n"},
    // A post-increment or post-decrement whose old value is tested, returned or passed to a
    // call: the variable is stepped whichever way the test goes, before the function returns,
    // and before a callee that reads it is called.
    {"PostfixOperatorsInTestsReturnsAndCalls",
     "int g; int seen;\n"
     "void peek(int x) { seen = g + x + x; }\n"
     "int countdown(int n) { int x = 0; while (n--) x++; return x + n + n; }\n"
     "int through(int *p) { int x = 0; while ((*p)--) x++; return x; }\n"
     "int once(int n) { int x = 0; if (n--) x++; return x + n + n; }\n"
     "int flag(int n) { int x; x = (n-- == 0); return x + n + n; }\n"
     "int bump(int *p) { return (*p)++; }\n"
     "int walk(void) {\n"
     "    int a = 10, b = 20, i, x = 0; int *pa = &a;\n"
     "    for (i = 0; i < 10; i++) {\n"
     "        if (pa == &a) pa = &b; else pa = &a;\n"
     "        while ((*pa)--) { x++; if (*pa < 3) break; else pa = &b; }\n"
     "        x++; pa = &b;\n"
     "    }\n"
     "    return a + b + b + x;\n"
     "}\n"
     "int main(void) {\n"
     "    int v = 4;\n"
     "    number(countdown(3)); number(countdown(0)); number(through(&v)); number(v);\n"
     "    number(once(0)); number(once(5)); number(flag(0)); number(flag(2));\n"
     "    v = 7; number(bump(&v)); number(v);\n"
     "    g = 5; peek(g--); number(seen); number(g); peek(g++); number(seen); number(g);\n"
     "    number(walk());\n"
     "    return 0;\n"
     "}\n"},
    // Orderings compared in the type the conversions give, though a conversion that changes no
    // bits leaves the operand its own type: signed after a cast of an unsigned value, unsigned
    // after a cast of a signed one, against a constant 0 and against a variable.
    {"OrderingsInTheConvertedType",
     "int neg(unsigned short n) { if ((short)n >= 0) return 0; return 1; }\n"
     "int sneg(unsigned short n) { return (short)n < 0; }\n"
     "int both(short x, short y) { return (x <= y) && ((unsigned short)x >= (unsigned short)y); }\n"
     "int lneg(unsigned long a) { return (long)a < 0; }\n"
     "int lpos(unsigned long a) { if ((long)a >= 0) return 1; return 0; }\n"
     "int ubelow(short a, short b) { return (unsigned short)a < (unsigned short)b; }\n"
     "int lubelow(long a, long b) { return (unsigned long)a < (unsigned long)b; }\n"
     "int sbelow(unsigned short a, unsigned short b) { return (short)a < (short)b; }\n"
     "int main(void) {\n"
     "    number(neg(0xffff)); number(neg(5)); number(sneg(0x8000)); number(sneg(0x7fff));\n"
     "    number(both(-1, 0)); number(both(3, 3)); number(both(2, 5));\n"
     "    number(lneg(0x80000000UL)); number(lneg(1)); number(lpos(0xffffffffUL)); number(lpos(7));\n"
     "    number(ubelow(-1, 1)); number(ubelow(1, -1)); number(lubelow(-1L, 1L)); number(lubelow(1L, -1L));\n"
     "    number(sbelow(0xffff, 1)); number(sbelow(1, 0xffff));\n"
     "    return 0;\n"
     "}\n"},
    // No variable lies at address 0: the address of each is unequal to a null pointer, however
    // the linker orders them.
    {"VariablesAreNeverAtTheNullAddress",
     "static int i; int j; char c; static char d; long l;\n"
     "int nonnull(void *p) { return p != (void *)0; }\n"
     "int distance(char *p, char *q) { return p - q; }\n"
     "int main(void) {\n"
     "    int *p = &i;\n"
     "    number(nonnull(&i)); number(nonnull(&j)); number(nonnull(&c)); number(nonnull(&d)); number(nonnull(&l));\n"
     "    number(p != 0); number(&c == 0); number(distance(0, &d) != 0);\n"
     "    return 0;\n"
     "}\n"},
    // Elements of volatile arrays, in a system bank and in plain memory: written, read twice in
    // one expression, updated in place, and (in plain memory) through a pointer and by a
    // computed index. Each access reads or writes its element once; none copies the whole array
    // first.
    {"VolatileArrayElements",
     "#ifdef __QUILLC__\n"
     "#pragma language=extended\n"
     "__bank0 __no_init volatile unsigned char regs[4] @ 0xE0;\n"
     "#else\n"
     "volatile unsigned char regs[4];\n"
     "#endif\n"
     "volatile unsigned char counts[3];\n"
     "void set(unsigned char x) { regs[2] = x; regs[3] = x + 1; }\n"
     "int twice(void) { return regs[2] + regs[2] + regs[3]; }\n"
     "void step(int k) { counts[k]++; counts[k] += 10; }\n"
     "int through(volatile unsigned char *p) { return p[1] + p[1] - *p; }\n"
     "int main(void) {\n"
     "    int k;\n"
     "    set(0x41); number(regs[2]); number(regs[3]); number(twice());\n"
     "    regs[0] = 7; regs[0] |= 0x30; regs[1] = regs[0] ^ 0xFF; number(regs[0]); number(regs[1]);\n"
     "    for (k = 0; k < 3; k++) { counts[k] = k + 100; step(k); step(k); }\n"
     "    number(counts[0]); number(counts[1]); number(counts[2]); number(through(counts + 1));\n"
     "    return 0;\n"
     "}\n"},
    // Register-file addresses are unsigned: an 8-bit pointer widened to a signed integer keeps
    // its value (0x90 stays 144, never -112), as the host keeps its pointers' values.
    {"RegisterFileAddressesAsIntegers",
     "#ifdef __CODE_MODEL__\n"
     "#pragma language=extended\n"
     "#define TINY __tiny\n"
     "#else\n"
     "#define TINY\n"
     "#endif\n"
     "unsigned char at[3];\n"
     "TINY char *p;\n"
     "long widen(TINY char *q) { return (long)q + (int)q; }\n"
     "int main(void) {\n"
     "    int k;\n"
     "    at[0] = 0x90; at[1] = 0x7F; at[2] = 0xFF;\n"
     "    for (k = 0; k < 3; k++) {\n"
     "        p = (TINY char *)at[k];\n"
     "        number((int)p); number((long)p); number(widen(p)); number((int)p < 0);\n"
     "    }\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcExecute : public QuillcProgramRun {};

TEST_P(QuillcExecute, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcExecute, ::testing::ValuesIn(RunCases(kPrograms, {2, 9})), RunCaseName);

}  // namespace
