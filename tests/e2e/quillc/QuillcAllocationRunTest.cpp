// Programs that crowd the register allocator: values that outlive a branch, a loop or a call,
// more live parameters than registers of their class, operands split around the evaluation of
// another operand and reloaded after it. Each is compiled at the lowest and the highest level for
// a sam8 and a sam8xri core, linked with the tool kit's start-up code and runtime library and run
// in the simulator; what it prints must be what the host's build of the same source prints (long
// mapped to the host's 32-bit int, the oracle).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // A long that one branch changes and the other keeps, beside other values that the branch
    // leaves alone; a long kept across two calls that take and return longs; two loops over a
    // long, one counting down an int, the other stepping an int parameter.
    {"LongsAcrossBranchesCallsAndLoops",
     "long w(long a, long b, int d) { long s = a; if (d) s = s - b; return s; }\n"
     "long f(long a, long b, long c, int d) { long s = a + b - c; long m = 7; if (d) m = m + 1; return s + m; }\n"
     "long g(long v, int x, int y) { return v + x - y; }\n"
     "int h(int x, int y) { long l = g(5L, x, y); return (int)l - (int)g(7L, 5, x); }\n"
     "long across(long a, long b) { long x = g(a, 1, 2); long y = g(b, 3, 4); return x - y + a + b; }\n"
     "long t(long s, int d, int e, int f) {\n"
     "    while (d > 0) { s = s ^ (long)e; d--; }\n"
     "    do { s = s + f; f -= 3; } while (f > 0);\n"
     "    return s;\n"
     "}\n"
     "long many(long a, long b, long c, long d) {\n"
     "    long e = a + b, f = b - c, g = c ^ d, h = d + a;\n"
     "    return (e - f) + (g ^ h) + a + b + c + d + e + f + g + h;\n"
     "}\n"
     "int main(void) {\n"
     "    number(w(100000L, 7L, 1)); number(w(100000L, 7L, 0));\n"
     "    number(f(0x10000L, 5L, 3L, 1)); number(f(1L, 2L, 3L, 0));\n"
     "    number(h(3, 9)); number(h(-5, 1000)); number(across(0x10000L, 5L));\n"
     "    number(t(0x12345L, 3, 0x55, 10)); number(t(-1L, 0, 1, 1));\n"
     "    number(many(1L, 0x10000L, 0x123456L, -7L));\n"
     "    return 0;\n"
     "}\n"},
    // Parameters that fill the register classes: seven and nine ints used on both sides of a
    // branch and after it, a call whose char parameter is given an int among seven arguments,
    // thirteen chars (twelve in registers, one on the stack), longs among chars and ints.
    {"CrowdedParameters",
     "int s7(int a, int b, int c, int d, int e, int f, int g) {\n"
     "    int s = a + c; if (b > d) s = s | e; else s = s - g; return s + d + f;\n"
     "}\n"
     "int k7(int a, char b, int c, int d, int e, int f, int g) { return a - b + c - d + e - f + g; }\n"
     "int m7(int a, int b, int c) { return k7(a, c, b, a, c, 3, 4); }\n"
     "int ints9(int a, int b, int c, int d, int e, int f, int g, int h, int i) {\n"
     "    int s = a + b; if (c > d) s = s + e; else s = s - f;\n"
     "    while (g > 0) { s = s + h; g--; }\n"
     "    return s + i + a + c;\n"
     "}\n"
     "char bytes13(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l,\n"
     "             char m) { return a - b + c - d + e - f + g - h + i - j + k - l + m + a; }\n"
     "long mixed(char a, long b, int c, char d, long e, int f) {\n"
     "    long s = b; if (a > d) s = s + e; else s = s - e; return s + c + f + a + d + b;\n"
     "}\n"
     "int main(void) {\n"
     "    number(s7(1, 2, 3, 4, 5, 6, 7)); number(s7(1, 9, 3, 4, 5, 6, 7));\n"
     "    number(m7(300, 1000, 17)); number(m7(-1, 5, 200));\n"
     "    number(ints9(1, 2, 3, 4, 5, 6, 3, 8, 9)); number(ints9(1, 2, 5, 4, 5, 6, 0, 8, 9));\n"
     "    number(bytes13(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));\n"
     "    number(mixed(1, 0x12345L, 300, 2, 0x10001L, -5)); number(mixed(9, 0x12345L, 300, 2, 0x10001L, -5));\n"
     "    return 0;\n"
     "}\n"},
    // Fifteen char parameters fill every byte register (twelve in R15 to R4, two on the stack, the
    // fifteenth in R1); those that the body never reads are copied at the entry all the same, and
    // those copies must not keep their registers.
    {"FifteenCharParametersMostlyUnused",
     "char last15(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l,\n"
     "            char m, char n, char o) { return o; }\n"
     "int ends15(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l,\n"
     "           char m, char n, char o) { return a - n + o; }\n"
     "int few15(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k, char l,\n"
     "          char m, char n, char o) { return (b ^ m) + (g - o) + l; }\n"
     "int main(void) {\n"
     "    number(last15(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));\n"
     "    number(ends15(100, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));\n"
     "    number(few15(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 150));\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcAllocationRun : public QuillcProgramRun {};

TEST_P(QuillcAllocationRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcAllocationRun, ::testing::ValuesIn(RunCases(kPrograms, {2, 9})), RunCaseName);

}  // namespace
