// Parameters as the code generator receives them: unused ones (whose copy at the entry is dead
// and goes), ones written before they are read, many that fill the registers and go on on the
// stack, and ones whose address is taken (which stay in memory). Each program is compiled at
// three levels for a sam8 and a sam8xri core, linked with the tool kit and run in the
// simulator; what it prints must be what the host's build of the same source prints (long
// mapped to the host's 32-bit int, the oracle).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // Unused parameters among used ones, in registers and on the stack, of every size; a
    // parameter written before it is read; one read on a single branch only; unused ones around
    // a call, whose used neighbours must survive it.
    {"UnusedParameters",
     "int lastOnly(int a, int b, int c, int d, int e, int f, int g, int h) { return h; }\n"
     "int firstOnly(long a, char b, int c, long d, char e, int f, long g, int h) { return (int)a; }\n"
     "char middle(char a, char b, char c, char d, char e, char f, char g, char h, char i, char j, char k,\n"
     "            char l, char m, char n) { return g - m; }\n"
     "long mixed(long a, int unused1, long b, char unused2, long c) { return a - b + c; }\n"
     "int written(int a, int b, int c) { b = 40; a = b + c; return a + b; }\n"
     "int oneBranch(int a, int b, int c) { if (a > 0) return b; return c; }\n"
     "int twice(int x) { return x + x; }\n"
     "int aroundCall(int a, int unused, int b, long alsoUnused, int c) { return twice(a) + b - c; }\n"
     "void nothing(int a, long b, char c, int d, int e, int f, int g, int h, int i) { }\n"
     "int main(void) {\n"
     "    number(lastOnly(1, 2, 3, 4, 5, 6, 7, 8));\n"
     "    number(firstOnly(-300L, 1, 2, 3L, 4, 5, 6L, 7));\n"
     "    number(middle(1, 2, 3, 4, 5, 6, 70, 8, 9, 10, 11, 12, 13, 14));\n"
     "    number(mixed(0x12345L, 1, 0x10001L, 2, -5L));\n"
     "    number(written(1, 2, 3)); number(written(-100, 200, -300));\n"
     "    number(oneBranch(1, 10, 20)); number(oneBranch(-1, 10, 20));\n"
     "    number(aroundCall(100, 1, 20, 2L, 3));\n"
     "    nothing(1, 2L, 3, 4, 5, 6, 7, 8, 9); number(9);\n"
     "    return 0;\n"
     "}\n"},
    // More parameters than the registers hold, of mixed sizes, all used, some in an order that
    // differs from their arrival; twenty ints of which only every third is read.
    {"ManyParametersRegisterAndStack",
     "long sum11(int a, long b, char c, int d, long e, char f, int g, long h, char i, int j, char k) {\n"
     "    return k + j - i + h - g + f - e + d - c + b - a;\n"
     "}\n"
     "int every3(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int b0, int b1,\n"
     "           int b2, int b3, int b4, int b5, int b6, int b7, int b8, int b9) {\n"
     "    return a0 - a3 + a6 - a9 + b2 - b5 + b8;\n"
     "}\n"
     "int weighted(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j) {\n"
     "    int s = 0;\n"
     "    while (a > 0) { s = s + b + b + b - j; a--; }\n"
     "    return s + c + d - e + f - g + h - i;\n"
     "}\n"
     "int main(void) {\n"
     "    number(sum11(1, 0x10000L, 3, 400, -5L, 6, 7000, 0x7FFFFL, 9, -10, 12));\n"
     "    number(every3(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20));\n"
     "    number(weighted(3, 5, 7, 9, 11, 13, 15, 17, 19, 2)); number(weighted(0, 5, 7, 9, 11, 13, 15, 17, 19, 2));\n"
     "    return 0;\n"
     "}\n"},
    // Parameters whose address is taken: changed through the pointer and then read, handed to
    // another function that changes them, taken but never read, beside unused ones.
    {"AddressTakenParameters",
     "void bump(int *p, int by) { *p = *p + by; }\n"
     "void bumpLong(long *p) { *p = *p + 0x10000L; }\n"
     "int through(int a, int b) { int *p = &b; *p = *p + a; return b; }\n"
     "long handed(int unused, int a, long l, char c) { bump(&a, c); bumpLong(&l); return a + l; }\n"
     "int takenOnly(int a, int b, int c) { int *p = &a; return b - c; }\n"
     "char byteTaken(char a, char b) { char *p = &a; *p = *p + b; return a; }\n"
     "long many(int a, int b, int c, int d, int e, int f, int g, long h, int i) {\n"
     "    bump(&i, a); bumpLong(&h); return h + i + g;\n"
     "}\n"
     "int main(void) {\n"
     "    number(through(5, 7)); number(handed(9, 100, 0x20000L, 3));\n"
     "    number(takenOnly(1, 50, 8)); number(byteTaken(20, 22));\n"
     "    number(many(1, 2, 3, 4, 5, 6, 7, 0x30000L, 90));\n"
     "    return 0;\n"
     "}\n"},
};

// The instruction lines of `function` in an assembler file, from its label to its return.
std::vector<std::string> CodeOf(const std::string& listing, const std::string& function) {
    std::vector<std::string> code;
    bool in = false;
    for (const std::string& line : Lines(listing)) {
        if (line == function + ":") {
            in = true;
            continue;
        }
        if (!in || line.find_first_not_of(" \t") == std::string::npos) continue;
        code.push_back(line);
        if (line.find("RET") != std::string::npos) break;
    }
    return code;
}

// Parameters the body never reads cost nothing: no copy at the entry, no register kept for it.
// A function with unused parameters gets the code of the same function without them.
TEST(QuillcParameters, UnusedParametersAddNoCode) {
    const std::string source =
        "int with(char a, int b, long c, int d) { return 5; }\n"
        "int without(void) { return 5; }\n";
    for (const char* level : {"-z0", "-z2", "-z9"}) {
        for (const RunCore& core : kRunCores) {
            QuillcSandbox box;
            box.Write("p.c", source);
            const QuillcResult r =
                box.Run({level, std::string("--core=") + core.core, "-la", "p.s18", "-o", "p.r18", "p.c"});
            ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
            const std::string listing = box.Read("p.s18");
            const std::vector<std::string> without = CodeOf(listing, "without");
            ASSERT_FALSE(without.empty()) << listing;
            EXPECT_EQ(CodeOf(listing, "with"), without) << level << " " << core.core << "\n" << listing;
        }
    }
}

class QuillcParametersRun : public QuillcProgramRun {};

TEST_P(QuillcParametersRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcParametersRun, ::testing::ValuesIn(RunCases(kPrograms, {0, 2, 9})), RunCaseName);

}  // namespace
