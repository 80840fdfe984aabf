// Programs reduced from faults that gcc's execute torture set showed, each run in the simulator at
// -z2 and -z9 on the sam8 and the reduced core sam8xri: what each prints must be what the host's
// build of the same source prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // A row of an array that is a structure's member, and a row of an array of arrays, reached
    // through the pointer to its row type: the address of a row lies in the register file as
    // the array does, and its index is the register file's (a row's pointer had the default
    // pointer's size and its index kept int's, which no instruction takes).
    {"RowsOfArrays",
     "struct S { int f; long x[3][2]; } s[2];\n"
     "long m[3][2];\n"
     "long sum(long *row) { return row[0] + row[1]; }\n"
     "long rowOf(int i, int j) { return sum(s[i].x[j]); }\n"
     "long (*rowPointer(int i))[2] { return &m[i]; }\n"
     "int main(void) {\n"
     "    int i, j;\n"
     "    long (*r)[2];\n"
     "    for (i = 0; i < 2; i++)\n"
     "        for (j = 0; j < 3; j++) { s[i].x[j][0] = i * 100 + j; s[i].x[j][1] = 0x10000L * (j + 1); }\n"
     "    for (j = 0; j < 3; j++) { m[j][0] = j + 7; m[j][1] = -j; }\n"
     "    number(rowOf(0, 0)); number(rowOf(1, 2)); number(sum(s[1].x[0])); number(sum(s[0].x[1]));\n"
     "    r = rowPointer(2); number((*r)[0]); number(sum(*r)); number(sum(m[1]));\n"
     "    return 0;\n"
     "}\n"},
    // A copy of a variable argument list goes on from where the original stood, and each is
    // walked on its own (stdarg.h had no va_copy: a call of an undefined function).
    {"CopiedArgumentLists",
     "#include <stdarg.h>\n"
     "long walk(int n, va_list ap) { long s = 0; while (n-- > 0) s = s * 3 + va_arg(ap, long); return s; }\n"
     "long twice(int n, ...) {\n"
     "    va_list ap, again, rest; long first, s;\n"
     "    va_start(ap, n);\n"
     "    first = va_arg(ap, long);\n"
     "    va_copy(again, ap);\n"
     "    __va_copy(rest, ap);\n"
     "    s = walk(n - 1, ap) - walk(n - 1, again) + first + walk(n - 2, rest);\n"
     "    va_end(rest); va_end(again); va_end(ap);\n"
     "    return s;\n"
     "}\n"
     "int main(void) {\n"
     "    number(twice(4, 0x10000L, 2L, -3L, 0x7000L));\n"
     "    number(twice(2, 5L, 0x12345678L));\n"
     "    return 0;\n"
     "}\n"},
    // A function of the program named fabs that is not the floating one (int, called before its
    // definition and so without a prototype) is an ordinary function: taken for the floating
    // intrinsic, its call ended the compilation with an internal error ("Illegal state").
    {"OwnFabs", "int twice(int x) { return fabs(x) * 2; }\n"
                "int fabs(int x) { return x < 0 ? -x : x; }\n"
                "int main(void) { number(twice(-7)); number(fabs(5)); number(fabs(-300)); return 0; }\n"},
};

class QuillcReducedProgramRun : public QuillcProgramRun {};

TEST_P(QuillcReducedProgramRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcReducedProgramRun, ::testing::ValuesIn(RunCases(kPrograms, {2, 9})),
                         RunCaseName);

// Programs whose fault showed at every level, from the unoptimized one up.
const std::vector<RunProgram> kEveryLevelPrograms = {
    // Compound assignments of bytes in the register file, of constants and of values, their
    // results used or not (the memory operation took the right operand for a constant node and
    // added or subtracted a register's bits as an immediate: g_5 -= 5 subtracted 248).
    {"ByteCompoundAssignments",
     "unsigned char g, g_5, h; signed char s;\n"
     "void down(void) { for (g_5 = 9; g_5 >= 4; g_5 -= 5) ; }\n"
     "unsigned char add(unsigned char x) { g += x; return g; }\n"
     "unsigned char subtract(unsigned char x) { return h -= x; }\n"
     "int main(void) {\n"
     "    down(); number(g_5);\n"
     "    g = 3; number(add(200)); number(add(100)); number(g);\n"
     "    h = 7; number(subtract(g)); h -= 1; number(h); h += 1; number(h);\n"
     "    s = -5; s += g; number(s); s -= 100; number(s);\n"
     "    h |= 0x30; number(h); h ^= g; number(h); h &= 0x7e; number(h); g += h; number(g);\n"
     "    return 0;\n"
     "}\n"},
};

INSTANTIATE_TEST_SUITE_P(EveryLevel, QuillcReducedProgramRun,
                         ::testing::ValuesIn(RunCases(kEveryLevelPrograms, {0, 9})), RunCaseName);

// A function of the runtime library linked without the other functions of its module: atan of
// the small models' library (compiled at -z9) ended its helper by running into a shared tail
// that only atan2's helper also jumped to, and the linker left that tail out with atan2, so
// that atan ran into whatever code came next and never returned.
TEST(QuillcLibraryFunctionRun, AFunctionRunsWithoutTheRestOfItsModule) {
    for (const RunCore& core : kRunCores) {
        SCOPED_TRACE(core.core);
        QuillcSandbox box;
        box.Write("p.c", "double atan(double);\nint putchar(int);\nvolatile double z = 0.5, zero = 0.0;\n"
                         "int main(void) {\n"
                         "    double r = atan(z);\n"
                         "    putchar(r > 0.4636 && r < 0.4637 ? 'y' : 'n'); putchar(atan(zero) == 0.0 ? 'y' : 'n');\n"
                         "    putchar('\\n');\n"
                         "    return 0;\n"
                         "}\n");
        const auto compiled =
            box.Tool("quillc", {"-z2", std::string("--core=") + core.core, "p.c", "--silent", "-o", "p.r18"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        const auto target = LinkAndRun(box, "p.r18", core.core, core.library);
        ASSERT_EQ(target.link.code, 0) << target.link.out;
        EXPECT_EQ(target.run.code, 0) << target.run.err;
        EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
        EXPECT_EQ(target.run.out, "yy\n");
    }
}

// Programs whose arrays only the large data model holds.
const std::vector<RunProgram> kLargeDataPrograms = {
    // Steps of pointers into the default memory across 256-byte boundaries: increments and
    // decrements, their values used or not, of pointers to bytes, words, longs and structures,
    // held in registers and in memory (the step of a default pointer was a byte, added to the
    // address's low byte without carry: 260 increments moved it by 4).
    {"PointerStepsAcrossPages", "char a[700]; int w[300]; long l[140]; struct S { char c[3]; } s[200]; char *gp;\n"
                                "int main(void) {\n"
                                "    char *p = a, *q = a; int *pw = w; long *pl = l; struct S *ps = s; int i;\n"
                                "    unsigned char c = 200; signed char m = -100;\n"
                                "    for (i = 0; i < 260; ++i) ++p;\n"
                                "    number(p - a);\n"
                                "    for (i = 0; i < 260; ++i) q = p++;\n"
                                "    number(p - a); number(q - a);\n"
                                "    for (i = 0; i < 130; ++i) q = ++p;\n"
                                "    number(p - a); number(q - a);\n"
                                "    for (i = 0; i < 600; ++i) q = p--;\n"
                                "    number(p - a); number(q - a);\n"
                                "    for (i = 0; i < 50; ++i) --p;\n"
                                "    number(p - a);\n"
                                "    for (i = 0; i < 200; ++i) pw++;\n"
                                "    for (i = 0; i < 100; ++i) ++pl;\n"
                                "    for (i = 0; i < 150; ++i) ps++;\n"
                                "    number(pw - w); number(pl - l); number(ps - s);\n"
                                "    p = a; p += c; p += c; number(p - a); p += m; number(p - a);\n"
                                "    gp = a + 250; for (i = 0; i < 10; ++i) gp++; number(gp - a);\n"
                                "    for (i = 0; i < 10; ++i) --gp; number(gp - a);\n"
                                "    p = a + 255; *p++ = 7; *p++ = 8; number(p - a); number(a[255]); number(a[256]);\n"
                                "    return 0;\n"
                                "}\n"},
};

INSTANTIATE_TEST_SUITE_P(LargeData, QuillcReducedProgramRun,
                         ::testing::ValuesIn(RunCases(kLargeDataPrograms, {2, 9}, {"sl"})), RunCaseName);

}  // namespace

namespace {

// Wide string literals and character constants: each character a value of wchar_t's two bytes
// (an escape kept only its low byte), pieces joined, literals in data and in code. With
// --enable_multibytes the source's UTF-8 sequences are single characters, as the host's
// compiler reads them; without it each byte is a character, as the host reads a Latin-1 source.
const char kWideCharacters[] =
    "typedef unsigned short wc;\n"
    "wc x[] = L\"\xc3\x84\xe2\x82\xac"
    "ab\" L\"\\x1234\" \"z\";\n"
    "wc *p = L\"\\xfedc\\n\";\n"
    "wc y = L'\\x4321';\n"
    "#ifdef MULTIBYTE\n"
    "wc z = L'\xc3\x84';\n"
    "#else\n"
    "wc z = L'\xc3';\n"
    "#endif\n"
    "int main(void) {\n"
    "    wc *q = L\"\\x7f00x\"; unsigned i;\n"
    "    for (i = 0; i < sizeof x / sizeof x[0]; ++i) number(x[i]);\n"
    "    number(p[0]); number(p[1]); number(p[2]); number(q[0]); number(q[1]); number(y); number(z);\n"
    "    return 0;\n"
    "}\n";

class QuillcWideCharacterRun : public ::testing::TestWithParam<int> {};

TEST_P(QuillcWideCharacterRun, WideLiteralsHoldWholeCharacters) {
    for (const RunCore& core : kRunCores) {
        SCOPED_TRACE(core.core);
        QuillcSandbox box;
        ::ExpectPrintsWhatTheHostPrints(box, kWideCharacters, GetParam(), core, "ss",
                                        {"--enable_multibytes", "-DMULTIBYTE"}, {"-fshort-wchar", "-DMULTIBYTE"});
        ::ExpectPrintsWhatTheHostPrints(box, kWideCharacters, GetParam(), core, "ss", {},
                                        {"-fshort-wchar", "-finput-charset=ISO-8859-1"});
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, QuillcWideCharacterRun, ::testing::Values(2, 9));

}  // namespace
