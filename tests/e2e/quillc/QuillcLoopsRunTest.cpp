// The loop optimizer in programs run in the simulator: each program, compiled at -z2, -z9 and
// -s9 on the sam8 and the reduced core sam8xri with both data models, prints what the host's
// build of it prints; the assembler files of -z9 and -s9 show the loops' rewrites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// Loops whose counts the optimizer knows, does not know, or must not trust: the edges of each
// comparison, steps up and down, counters of one and two bytes, wrapping values, loops left
// early, loops whose variable is read after them, nested loops, and counts known only at run
// time (bounds that let the loop run no round, one, or as many as the types allow).
const RunProgram kCountedLoops = {
    "CountedLoops",
    "int a[20]; unsigned char hits; int g;\n"
    "void h(void) { unsigned char i; for (i = 0; i < 100; i++) hits++; }\n"
    "int up(int k) { int s = 0, i; for (i = 0; i < 10; i++) s += k; return s; }\n"
    "int down(int k) { int s = 1000, i; for (i = 10; i > 0; i--) s -= k; return s; }\n"
    "unsigned short wrap(void) { unsigned short s = 7; unsigned char i; for (i = 0; i < 5; i++) s += 0xFFFFu; return "
    "s; }\n"
    "int incl(int k) { int s = 0, i; for (i = 3; i <= 9; i += 2) s += k; return s + i; }\n"
    "int never(int k) { int s = 5, i; for (i = 4; i < 4; i++) s += k; return s; }\n"
    "int big(void) { int s = 0, i; for (i = 0; i < 300; i++) g++; for (i = 0; i < 1000; i += 3) s++; return s; }\n"
    "int ne(void) { int s = 0, i; for (i = 0; i != 12; i += 3) s += i; return s; }\n"
    "int charup(void) { int s = 0; unsigned char c; for (c = 250; c != 0; c++) s++; return s; }\n"
    "int schar(void) { int s = 0; signed char c; for (c = -100; c < 100; c += 7) s += c; return s; }\n"
    "int after(void) { int i, s = 0; for (i = 0; i < 7; i++) s += 2; return s * 100 + i; }\n"
    "int early(int stop) { int i, s = 0; for (i = 0; i < 50; i++) { if (i == stop) break; s += 3; } return s; }\n"
    "int nested(int x, int y) { int i, j, s = 0; for (i = 0; i < 4; i++) for (j = 0; j < 5; j++) s += x * y + i; "
    "return s; }\n"
    "void fill(int x, int y) { int i; for (i = 0; i < 20; i++) a[i] = x * y + i; }\n"
    "int dowhile(int k) { int s = 0, i = 0; do { s += k; i++; } while (i < 6); return s; }\n"
    "int runtime(int n) { int s = 0, i; for (i = 0; i < n; i++) s += i; return s; }\n"
    "int rbyte(unsigned char n) { int s = 0; unsigned char i; for (i = 0; i < n; i++) s += 2; return s; }\n"
    "int rdown(int k) { int s = 0, i; for (i = k; i > 0; i--) s += i; return s; }\n"
    "int rincl(unsigned char n) { int s = 0, i; for (i = 3; i <= n; i++) s++; return s; }\n"
    "int rspan(int a, int b) { int s = 0, i; for (i = a; i < b; i++) s += 1; return s; }\n"
    "int rknown(unsigned char n) { int s = 0; unsigned char i; if (n < 1) return -1; for (i = 0; i < n; i++) s += i; "
    "return s; }\n"
    "int main(void) {\n"
    "    h(); number(hits); number(up(7)); number(down(3)); number(wrap()); number(incl(5)); number(never(9));\n"
    "    number(big()); number(g); number(ne()); number(charup()); number(schar()); number(after());\n"
    "    number(early(4)); number(early(60)); number(nested(3, 4)); fill(2, 5); number(a[0]); number(a[19]);\n"
    "    number(dowhile(4)); number(runtime(0)); number(runtime(9));\n"
    "    number(rbyte(0)); number(rbyte(1)); number(rbyte(255)); number(rdown(0)); number(rdown(-5));\n"
    "    number(rdown(20)); number(rincl(2)); number(rincl(3)); number(rincl(255)); number(rspan(-300, -290));\n"
    "    number(rspan(5, -5)); number(rspan(-32768, -32700)); number(rknown(0)); number(rknown(200));\n"
    "    return 0;\n"
    "}\n"};

// Loops the optimizer splits at an inner test of their variable (every comparison, steps up
// and down, the split at the first and at the last round, tests it cannot split), and element
// addresses it steps instead of computing them, also in loops without a count (a sort's inner
// loop that leaves on two tests, a string's length and a search), each with its own sum printed.
const RunProgram kLoopTransforms = {
    "LoopTransforms", "int g, h; long b[12]; int a[40]; unsigned char c[20];\n"
                      "void lt(void) { unsigned char i; for (i = 0; i < 100; i++) { if (i < 10) g++; else h += 2; } }\n"
                      "void ge(void) { int i; for (i = 40; i > 0; i -= 2) { if (i >= 25) g += i; else h++; } }\n"
                      "void eqf(void) { unsigned char i; for (i = 0; i < 50; i++) { if (i == 0) g += 5; else h++; } }\n"
                      "void eql(void) { int i; for (i = 3; i < 30; i += 3) { if (i == 27) g += 7; else h += i; } }\n"
                      "void nef(void) { int i; for (i = 0; i != 21; i += 3) { if (i != 0) g += i; else h += 9; } }\n"
                      "void late(void) { int i; for (i = 0; i < 20; i++) { h += i; if (i < 12) g++; } }\n"
                      "void after(void) { int i; for (i = 0; i < 20; i++) { if (i < 7) g += 2; } g += i; }\n"
                      "void twice(void) { int i; for (i = 0; i < 30; i++) { if (i < 5) g++; if (i < 20) h++; } }\n"
                      "void fill(long k) { int i; for (i = 0; i < 12; i++) b[i] = k + i; }\n"
                      "void pairs(void) { int i; for (i = 0; i < 38; i += 2) { a[i] = i; a[i + 1] = a[i] * 3; } }\n"
                      "void down(void) { int i; for (i = 19; i >= 0; i--) c[i] = (unsigned char)(i * 7); }\n"
                      "void smooth(void) { int i; for (i = 1; i < 39; i++) a[i] = a[i - 1] + a[i + 1] - 5; }\n"
                      "void isort(int *p, int n) { int i, j, v; for (i = 1; i < n; i++) { v = p[i]; "
                      "for (j = i - 1; j >= 0 && p[j] > v; j--) p[j + 1] = p[j]; p[j + 1] = v; } }\n"
                      "int len(const char *s) { int i; for (i = 0; s[i] != 0; i++) ; return i; }\n"
                      "int find(const char *t, const char *w) { int i, j; for (i = 0; t[i] != 0; i++) { "
                      "for (j = 0; w[j] != 0 && t[i + j] == w[j]; j++) ; if (w[j] == 0) return i; } return -1; }\n"
                      "int main(void) {\n"
                      "    int i; long s = 0;\n"
                      "    lt(); number(g); number(h); ge(); number(g); number(h); eqf(); number(g); number(h);\n"
                      "    eql(); number(g); number(h); nef(); number(g); number(h); late(); number(g); number(h);\n"
                      "    after(); number(g); twice(); number(g); number(h);\n"
                      "    fill(100000); pairs(); down(); smooth();\n"
                      "    for (i = 0; i < 12; i++) a[i] = (i * 37) % 11 - 5;\n"
                      "    isort(a, 12); number(a[0]); number(a[5]); number(a[11]); isort(a, 0); isort(a, 1);\n"
                      "    number(len(\"\")); number(len(\"loops\")); number(find(\"abcabd\", \"abd\"));\n"
                      "    number(find(\"abc\", \"x\")); number(find(\"ab\", \"\"));\n"
                      "    for (i = 0; i < 12; i++) s += b[i];\n"
                      "    for (i = 0; i < 40; i++) s += a[i];\n"
                      "    for (i = 0; i < 20; i++) s += c[i];\n"
                      "    number((int)(s >> 15)); number((int)(s & 0x7FFF));\n"
                      "    return 0;\n"
                      "}\n"};

// Loops that copy whole arrays element by element, which become the target's block move, and
// copies that must stay loops: a part of an array, a counter read after the loop, a fill, and
// arrays of different sizes.
const RunProgram kLoopIdioms = {"LoopIdioms",
                                "char ca[10], cb[10]; int ia[20], ib[20]; long la[6], lb[6]; int g;\n"
                                "void chars(void) { int i; for (i = 0; i < 10; i++) ca[i] = cb[i]; }\n"
                                "void ints(void) { unsigned char i; for (i = 0; i < 20; i++) ia[i] = ib[i]; }\n"
                                "void longs(void) { int i = 0; do { la[i] = lb[i]; i++; } while (i < 6); }\n"
                                "void part(void) { int i; for (i = 0; i < 9; i++) cb[i] = ca[i + 1]; }\n"
                                "int kept(void) { int i; for (i = 0; i < 10; i++) ca[i] = cb[i]; return i; }\n"
                                "void zero(void) { int i; for (i = 0; i < 20; i++) ia[i] = 0; }\n"
                                "int main(void) {\n"
                                "    int i; long s = 0;\n"
                                "    for (i = 0; i < 10; i++) cb[i] = (char)(i * 3 + 1);\n"
                                "    for (i = 0; i < 20; i++) ib[i] = i * 1000 - 7;\n"
                                "    for (i = 0; i < 6; i++) lb[i] = 100000L * i + i;\n"
                                "    chars(); ints(); longs();\n"
                                "    for (i = 0; i < 10; i++) s += ca[i] * (i + 1);\n"
                                "    for (i = 0; i < 20; i++) s += ia[i];\n"
                                "    for (i = 0; i < 6; i++) s += la[i] >> 3;\n"
                                "    number((int)(s >> 15)); number((int)(s & 0x7FFF));\n"
                                "    part(); number(cb[0] + cb[8] * 10 + cb[9] * 100); number(kept());\n"
                                "    zero(); number(ia[0] + ia[19]);\n"
                                "    return 0;\n"
                                "}\n"};

struct LoopCase {
    const RunProgram* program;
    const char* option;
    RunCore core;
    const char* models;
};

void PrintTo(const LoopCase& c, std::ostream* out) {
    *out << c.program->name << " at " << c.option << " on " << c.core.core << " with models " << c.models;
}

std::vector<LoopCase> Cases() {
    std::vector<LoopCase> cases;
    for (const RunProgram* program : {&kCountedLoops, &kLoopTransforms, &kLoopIdioms})
        for (const char* option : {"-z2", "-z9", "-s9"})
            for (const RunCore& core : kRunCores)
                for (const char* models : {"ss", "sl"}) cases.push_back({program, option, core, models});
    return cases;
}

class QuillcLoopsRun : public ::testing::TestWithParam<LoopCase> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcLoopsRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const LoopCase& c = GetParam();
    const std::string option = c.option;
    if (option[1] == 'z')
        ExpectPrintsWhatTheHostPrints(box_, c.program->source, option[2] - '0', c.core, c.models);
    else
        ExpectPrintsWhatTheHostPrints(box_, c.program->source, 0, c.core, c.models, {option});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcLoopsRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.program->name) + "_" + (info.param.option + 1) + "_" +
                                    info.param.core.core + "_" + info.param.models;
                         });

// The assembler file of a unit compiled at `option`.
std::string Assembler(const QuillcSandbox& box, const std::string& source, const std::string& option) {
    box.Write("u.c", source);
    const auto compiled = box.Tool("quillc", {option, "u.c", "--silent", "-o", "u.r18", "-la", "u.s18"});
    EXPECT_EQ(compiled.code, 0) << compiled.out;
    return box.Read("u.s18");
}

// The lines of the assembler file from the function's label up to its return.
std::string Function(const std::string& assembler, const std::string& name) {
    const std::size_t start = assembler.find("\n" + name + ":");
    if (start == std::string::npos) return "<no " + name + ">\n" + assembler;
    const std::size_t end = assembler.find("RET", start);
    return assembler.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(QuillcLoops, AnInvariantProductLeavesTheLoop) {
    QuillcSandbox box;
    const std::string source = "int a[20];\n"
                               "void f(int x, int y) { int i; for (i = 0; i < 20; i++) a[i] = x * y; }\n";
    // The multiplication is a call of the library: before the loop, it is made once.
    const std::string fast = Function(Assembler(box, source, "-s9"), "f");
    const std::size_t product = fast.find("?S_MUL");
    const std::size_t loop = fast.find("\n??f");
    ASSERT_NE(product, std::string::npos) << fast;
    ASSERT_NE(loop, std::string::npos) << fast;
    EXPECT_LT(product, loop) << fast;
    EXPECT_EQ(Count(fast, "?S_MUL"), 1) << fast;
    // Without the loop optimizer the product stays in the loop.
    const std::string low = Function(Assembler(box, source, "-z2"), "f");
    EXPECT_GT(low.find("?S_MUL"), low.find("\n??f")) << low;
}

TEST(QuillcLoops, AnAccumulationLoopBecomesOneMultiplication) {
    QuillcSandbox box;
    const std::string source = "int g(int k) { int s = 0, i; for (i = 0; i < 10; i++) s += k; return s; }\n";
    const std::string high = Function(Assembler(box, source, "-z9"), "g");
    // No loop is left: no label to jump back to, one product of k and 10.
    EXPECT_EQ(high.find("\n??g"), std::string::npos) << high;
    EXPECT_EQ(Count(high, "?S_MUL"), 1) << high;
    EXPECT_NE(high.find("#10"), std::string::npos) << high;
    const std::string low = Function(Assembler(box, source, "-z2"), "g");
    EXPECT_NE(low.find("\n??g"), std::string::npos) << low;
}

TEST(QuillcLoops, AnEightBitCountedLoopCountsDown) {
    QuillcSandbox box;
    const std::string source = "unsigned char hits;\n"
                               "void h(void) { unsigned char i; for (i = 0; i < 100; i++) hits++; }\n";
    for (const char* option : {"-z9", "-s9"}) {
        const std::string high = Function(Assembler(box, source, option), "h");
        // The counter starts at the count, goes down by one and is tested once, behind the body.
        EXPECT_NE(high.find("#100"), std::string::npos) << option << "\n" << high;
        EXPECT_EQ(high.find("#99"), std::string::npos) << option << "\n" << high;
        EXPECT_NE(high.find("DEC "), std::string::npos) << option << "\n" << high;
        EXPECT_EQ(Count(high, "JR "), 1) << option << "\n" << high;
        EXPECT_NE(high.find("JR        NZ,??h"), std::string::npos) << option << "\n" << high;
    }
}

TEST(QuillcLoops, AnElementsAddressIsSteppedByTheElementsSizeInsteadOfMultiplied) {
    QuillcSandbox box;
    const std::string source = "struct s { int a, b, c; } v[20];\n"
                               "void f(int k) { int i; for (i = 0; i < 20; i++) v[i].b = k; }\n";
    // For size the index is multiplied by the element's 6 bytes in every round; for speed a
    // pointer steps by 6 and the loop holds no multiplication.
    const std::string small = Function(Assembler(box, source, "-z9"), "f");
    EXPECT_NE(small.find("MULT"), std::string::npos) << small;
    const std::string fast = Function(Assembler(box, source, "-s9"), "f");
    EXPECT_EQ(fast.find("MULT"), std::string::npos) << fast;
    EXPECT_NE(fast.find(",#6\n"), std::string::npos) << fast;
}

TEST(QuillcLoops, ALoopCopyingAWholeArrayIsTheTargetsBlockMove) {
    QuillcSandbox box;
    const std::string source = "int a[20], b[20];\n"
                               "void f(void) { int i; for (i = 0; i < 20; i++) a[i] = b[i]; }\n"
                               "void part(void) { int i; for (i = 0; i < 19; i++) a[i] = b[i]; }\n";
    for (const char* option : {"-z9", "-s9"}) {
        // The 40 bytes move at once, by the runtime's move between two arrays of the register file.
        // f ends in the jump to the routine: its code reaches up to the next segment.
        std::string whole = Function(Assembler(box, source, option), "f");
        whole = whole.substr(0, whole.find("RSEG"));
        EXPECT_NE(whole.find("?NS_MOVE_T2T_L07"), std::string::npos) << option << "\n" << whole;
        EXPECT_NE(whole.find(",#40\n"), std::string::npos) << option << "\n" << whole;
        EXPECT_EQ(whole.find("JR "), std::string::npos) << option << "\n" << whole;
        // A part of an array stays a loop.
        const std::string part = Function(Assembler(box, source, option), "part");
        EXPECT_EQ(part.find("?NS_MOVE"), std::string::npos) << option << "\n" << part;
        EXPECT_NE(part.find("JR "), std::string::npos) << option << "\n" << part;
    }
    // Below the high levels the loop stays.
    EXPECT_EQ(Function(Assembler(box, source, "-z3"), "f").find("?NS_MOVE"), std::string::npos);
}

}  // namespace
