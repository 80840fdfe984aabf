// Programs whose results hang on the width the selected instructions work at: each is compiled
// at the lowest and the highest level for a sam8 and a sam8xri core (whose instruction set lacks
// LDW, INCW, SWAP and the bank switches), linked with the tool kit's start-up code and runtime
// library of the core and run in the simulator; what it prints must be what the host's build of
// the same source prints (long mapped to the host's 32-bit int, the oracle), and its assembler
// file, reassembled by quilla, gives the object's code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

namespace {

struct Program {
    const char* name;
    const char* source;  // after kPrelude; main calls check() and ends the line with putchar(10)
};

// One character per check: '.' when the result is the wanted one, 'X' when not. Names that are
// condition codes of the assembler (eq, lt, ...) are avoided on purpose: they are another matter.
const char* const kPrelude =
    "int putchar(int c);\n"
    "void check(int got, int want) { putchar(got == want ? 46 : 88); }\n";

const Program kPrograms[] = {
    // Operands that differ only in the upper word, compared for (in)equality, tested for zero
    // and masked as conditions, in jumps and as values.
    {"LongEquality",
     "int same(long a, long b) { if (a == b) return 1; return 0; }\n"
     "int differ(long a, long b) { if (a != b) return 1; return 0; }\n"
     "int sameValue(long a, long b) { return a == b; }\n"
     "int differValue(long a, long b) { return a != b; }\n"
     "int truth(long a) { if (a) return 1; return 0; }\n"
     "int falsity(long a) { if (!a) return 1; return 0; }\n"
     "int masked(long a, long b) { if (a & b) return 1; return 0; }\n"
     "int isHigh(long a) { if (a == 0x10000L) return 1; return 0; }\n"
     "int notMixed(long a) { if (a != 0x12340005L) return 1; return 0; }\n"
     "int unsignedSame(unsigned long a, unsigned long b) { return a == b ? 7 : 9; }\n"
     "int main(void) {\n"
     "    check(same(0x10005L, 5L), 0); check(same(0x10005L, 0x10005L), 1); check(same(-1L, 0xffffL), 0);\n"
     "    check(same(0x80000000L, 0L), 0);\n"
     "    check(differ(0x10005L, 5L), 1); check(differ(7L, 7L), 0); check(differ(0x7fff0000L, 0x7ffe0000L), 1);\n"
     "    check(sameValue(0x20000L, 0L), 0); check(sameValue(3L, 3L), 1);\n"
     "    check(differValue(0x20000L, 0L), 1); check(differValue(-3L, -3L), 0);\n"
     "    check(truth(0x10000L), 1); check(truth(0L), 0); check(truth(0x80000000L), 1);\n"
     "    check(falsity(0x10000L), 0); check(falsity(0L), 1);\n"
     "    check(masked(0x30000L, 0x10000L), 1); check(masked(0x30000L, 0x40000L), 0);\n"
     "    check(masked(0x30001L, 1L), 1); check(masked(0xffff0000L, 0xffffL), 0);\n"
     "    check(isHigh(0L), 0); check(isHigh(0x10000L), 1); check(isHigh(0x20000L), 0);\n"
     "    check(notMixed(5L), 1); check(notMixed(0x12340005L), 0); check(notMixed(0x12350005L), 1);\n"
     "    check(unsignedSame(0x10000UL, 0UL), 9); check(unsignedSame(0xfffffffeUL, 0xfffffffeUL), 7);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // Signed and unsigned ordering of longs whose order the upper word decides.
    {"LongOrder",
     "int below(long a, long b) { if (a < b) return 1; return 0; }\n"
     "int above(long a, long b) { if (a > b) return 1; return 0; }\n"
     "int atMost(long a, long b) { if (a <= b) return 1; return 0; }\n"
     "int atLeast(long a, long b) { if (a >= b) return 1; return 0; }\n"
     "int ubelow(unsigned long a, unsigned long b) { if (a < b) return 1; return 0; }\n"
     "int uabove(unsigned long a, unsigned long b) { if (a > b) return 1; return 0; }\n"
     "int uatMost(unsigned long a, unsigned long b) { if (a <= b) return 1; return 0; }\n"
     "int uatLeast(unsigned long a, unsigned long b) { if (a >= b) return 1; return 0; }\n"
     "int main(void) {\n"
     "    check(below(0x10000L, 5L), 0); check(below(5L, 0x10000L), 1); check(below(-0x10000L, 5L), 1);\n"
     "    check(below(-1L, 0L), 1); check(below(0x7fffffffL, -0x7fffffffL), 0);\n"
     "    check(above(0x10000L, 5L), 1); check(above(-0x10000L, -0x20000L), 1); check(above(-0x20000L, 1L), 0);\n"
     "    check(atMost(0x10000L, 0x10000L), 1); check(atMost(0x20000L, 0x10000L), 0); check(atMost(-0x20000L, 0x10000L), 1);\n"
     "    check(atLeast(-0x20000L, -0x10000L), 0); check(atLeast(0x7fff0000L, -0x7fff0000L), 1);\n"
     "    check(ubelow(0xffff0000UL, 5UL), 0); check(ubelow(5UL, 0x10000UL), 1); check(ubelow(0x10000UL, 0x10000UL), 0);\n"
     "    check(uabove(0x80000000UL, 0x7fffffffUL), 1); check(uabove(0x1ffffUL, 0x20000UL), 0);\n"
     "    check(uatMost(0x10001UL, 0x10000UL), 0); check(uatMost(0xffffUL, 0x10000UL), 1);\n"
     "    check(uatLeast(0x10000UL, 0xffffUL), 1); check(uatLeast(0xfffeffffUL, 0xffff0000UL), 0);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // The same questions of shorts, whose upper byte decides.
    {"ShortEquality",
     "int same(short a, short b) { if (a == b) return 1; return 0; }\n"
     "int truth(short a) { if (a) return 1; return 0; }\n"
     "int masked(unsigned short a, unsigned short b) { if (a & b) return 1; return 0; }\n"
     "int below(short a, short b) { return a < b; }\n"
     "int ubelow(unsigned short a, unsigned short b) { return a < b; }\n"
     "int main(void) {\n"
     "    check(same(5, 5), 1); check(same(0x105, 5), 0); check(truth(0x100), 1); check(truth(0), 0);\n"
     "    check(masked(0x300, 0x100), 1); check(masked(0x300, 0xff), 0);\n"
     "    check(below(-0x100, 1), 1); check(ubelow(0xff00u, 1), 0);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // A one-byte address into the frame plus a two-byte offset: the sum is formed in a pair
    // whose low byte is the address, and the access goes through that byte register.
    {"FrameAddressPlusAWordOffset",
     "char at(char c, int k) { return (&c)[k]; }\n"
     "int whole(int a) { return (&a)[-1 + 1]; }\n"
     "char element(int k) { char a[3]; a[0] = 5; a[1] = 6; a[2] = 7; return *(a + k) + (&a[1])[k - 1]; }\n"
     "int main(void) {\n"
     "    check(at(65, 0), 65); check(at(100, 0), 100); check(whole(1234), 1234); check(whole(-2), -2);\n"
     "    check(element(0), 10); check(element(1), 12); check(element(2), 14);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // Registers of the system banks, declared at their register-file addresses: written,
    // updated in place and read back.
    {"BankRegisters",
     "#ifdef __QUILLC__\n"
     "#pragma language=extended\n"
     "__bank0 __no_init volatile unsigned char low @ 0xE0;\n"
     "__bank1 __no_init volatile unsigned char high @ 0xE8;\n"
     "#else\n"
     "volatile unsigned char low, high;\n"
     "#endif\n"
     "void set(unsigned char a, unsigned char b) { low = a; high = b; }\n"
     "int sum(void) { return low + high; }\n"
     "int main(void) {\n"
     "    set(0x5A, 0x21); check(low, 0x5A); check(high, 0x21); check(sum(), 0x7B);\n"
     "    low |= 0x81; high &= 0x0F; check(low, 0xDB); check(high, 0x01); low ^= 0xFF; check(low, 0x24);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // Offsets from a pointer into external data that need the 16-bit displacement: below -128
    // and beyond 255.
    {"FarDisplacements",
     "#ifdef __QUILLC__\n"
     "#pragma language=extended\n"
     "#define NEAR __near\n"
     "#else\n"
     "#define NEAR\n"
     "#endif\n"
     "NEAR unsigned char buffer[300];\n"
     "int below(NEAR unsigned char *p) { return p[-200] + p[-129]; }\n"
     "int beyond(NEAR unsigned char *p) { return p[280]; }\n"
     "int main(void) {\n"
     "    buffer[50] = 7; buffer[121] = 5; buffer[290] = 9;\n"
     "    check(below(buffer + 250), 12); check(beyond(buffer + 10), 9);\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
    // A seventh int parameter arrives in R2 and R3, which a function must give back as it found
    // them: saved where the function writes them, left alone where it never reads them. The
    // callers keep values across the calls.
    {"SeventhParameter",
     "int ignore(int a, int b, int c, int d, int e, int f, int g) { return a - b + c - d + e - f; }\n"
     "int read(int a, int b, int c, int d, int e, int f, int g) { return a + g; }\n"
     "int write(int a, int b, int c, int d, int e, int f, int g) { g += a; g ^= f; return g - b; }\n"
     "int deep(int a, int b, int c, int d, int e, int f, int g) {\n"
     "    if (g == 0) return a;\n"
     "    return deep(b, c, d, e, f, a, g - 1) + ignore(g, g, g, g, g, a, 9) + write(g, 1, 2, 3, 4, 5, a);\n"
     "}\n"
     "void bits(unsigned v) { int i; for (i = 0; i < 16; i++) { putchar(v & 1 ? 49 : 48); v = v >> 1; } }\n"
     "int main(void) {\n"
     "    int k = 3, m = -7, n = 1000, p = 41, q = -300, r = 77, s = 5, t = 12;\n"
     "    int x = ignore(k, m, n, p, q, r, s);\n"
     "    int y = read(k, m, n, p, q, r, t) + write(t, s, r, q, p, n, m);\n"
     "    check(x, 3 + 7 + 1000 - 41 - 300 - 77); check(y, 3 + 12 + ((-7 + 12) ^ 1000) - 5);\n"
     "    check(k + m + n + p + q + r + s + t, 3 - 7 + 1000 + 41 - 300 + 77 + 5 + 12);\n"
     "    check(deep(1, 2, 3, 4, 5, 6, 0), 1); check(write(k, m, n, p, q, r, s) + t, ((5 + 3) ^ 77) + 7 + 12);\n"
     "    bits(deep(1, 2, 3, 4, 5, 6, 4)); bits(deep(-9, 200, 3, -4, 5, 6, 6));\n"
     "    putchar(10);\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcSelectionRun : public ::testing::TestWithParam<Program> {
protected:
    // What the program prints when compiled by quillc with `level` for `core` and run in the
    // simulator; its assembler file must reassemble to the object's code.
    std::string RunOnTarget(const std::string& level, const std::string& core, const std::string& library) {
        const auto compiled =
            box_.Tool("quillc", {level, "--core", core, "p.c", "--silent", "-o", "p.r18", "-la", "p.s18"});
        EXPECT_EQ(compiled.code, 0) << compiled.out;
        if (compiled.code != 0) return {};
        ExpectReassemblesToTheObjectsCode(box_, "p.s18", "p.r18", core);
        const auto target = LinkAndRun(box_, "p.r18", core, library);
        EXPECT_EQ(target.link.code, 0) << target.link.out;
        if (target.link.code != 0) return {};
        EXPECT_EQ(target.run.code, 0) << target.run.err;
        EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
        return target.run.out;
    }

    QuillcSandbox box_;
};

TEST_P(QuillcSelectionRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    box_.Write("p.c", std::string(kPrelude) + GetParam().source);
    const auto expected = HostRun(box_, "p.c", {"-Dlong=int"});
    ASSERT_EQ(expected.code, 0) << expected.out;
    // The oracle itself passes every check.
    ASSERT_EQ(expected.out.find('X'), std::string::npos) << expected.out;
    for (const auto& [core, library] : kRunCores) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(core) + " " + level);
            EXPECT_EQ(RunOnTarget(level, core, library), expected.out);
        }
    }
}

// With a 16-bit int, a short compared with an unsigned short (an int with an unsigned int, a
// long with an unsigned long) is compared unsigned, whichever side the unsigned operand is on.
// The host's int is wider, so the expected line is written here.
TEST_F(QuillcSelectionRun, ASignedOperandComparedWithAnUnsignedOneOfItsSizeIsComparedUnsigned) {
    box_.Write("p.c", std::string(kPrelude) +
                          "int below(short a, unsigned short b) { return a < b; }\n"
                          "int atLeast(short a, unsigned short b) { return a >= b; }\n"
                          "int belowLong(long a, unsigned long b) { if (a < b) return 1; return 0; }\n"
                          "int belowSigned(short a, short b) { return a < b; }\n"
                          "int main(void) {\n"
                          "    short ssi = 126; unsigned short usi = 65280;\n"
                          "    check(!(ssi < usi), 0); check(below(126, 65280u), 1); check(below(-1, 1), 0);\n"
                          "    check(atLeast(-1, 1), 1); check(belowLong(-1L, 1UL), 0);\n"
                          "    check(belowLong(5L, 0x80000000UL), 1); check(belowSigned(-1, 1), 1);\n"
                          "    putchar(10);\n"
                          "    return 0;\n"
                          "}\n");
    for (const auto& [core, library] : kRunCores) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(core) + " " + level);
            EXPECT_EQ(RunOnTarget(level, core, library), ".......\n");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcSelectionRun, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
