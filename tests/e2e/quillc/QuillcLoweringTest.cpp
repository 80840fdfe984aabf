#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

// C constructs whose trees the lowering must shape so that instruction selection derives them:
// each program is compiled at the lowest and the highest level, linked with the tool kit and run
// in the simulator, and prints what the host's gcc build of the same source prints.
namespace {

// Prints the 16 bits of a value through putchar, the lowest first.
const char* const kPrint =
    "int putchar(int c);\n"
    "void showbit(short v, short b) { if (v & b) putchar(49); else putchar(48); }\n"
    "void number(short v) {\n"
    "    short b = 1, k;\n"
    "    for (k = 0; k < 16; k++) { showbit(v, b); b = b + b; }\n"
    "    putchar(10);\n"
    "}\n";

struct Program {
    const char* name;
    const char* source;   // after the print functions
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program kPrograms[] = {
    {"local_arrays",
     "short sum(short *p, short n) { short s = 0; while (n-- > 0) s = s + *p++; return s; }\n"
     "short arrays(short k) {\n"
     "    short a[5]; char c[6]; short i; short *p = a;\n"
     "    for (i = 0; i < 5; i++) *p++ = i + k;\n"
     "    for (i = 0; i < 6; i++) c[i] = i + 1;\n"
     "    c[2] = c[0] + c[k];\n"
     "    a[4] = a[0] - 100;\n"
     "    return sum(a, 5) + a[1] - c[2] + c[5];\n"
     "}\n"
     "int main(void) { number(arrays(1)); number(arrays(3)); return 0; }\n"},
    // Addresses of parameters, of locals and of members, used directly and passed to calls.
    {"addresses",
     "struct pair { short a; char b; short c; };\n"
     "struct pair g;\n"
     "void bump(short *p) { *p = *p + 1; }\n"
     "short viaparam(short v, char w) {\n"
     "    short *q = &v; char *r = &w;\n"
     "    bump(&v); *q = *q + 10; *r = *r + 2;\n"
     "    return v + w;\n"
     "}\n"
     "short members(short k) {\n"
     "    struct pair s; char *cp; struct pair *ps = &s;\n"
     "    s.a = k; s.b = 3; s.c = 100;\n"
     "    bump(&s.c); cp = &s.b; *cp = *cp + 1;\n"
     "    ps->a = ps->a + ps->b;\n"
     "    g.a = s.a + s.c; g.c = s.b; bump(&g.c);\n"
     "    return g.a + g.c;\n"
     "}\n"
     "int main(void) { number(viaparam(5, 40)); number(members(7)); number(g.a); return 0; }\n"},
    // Pointers to locals passed where no parameter is declared: a call without prototype and a
    // function declared implicitly.
    {"unprototyped",
     "short total();\n"
     "short viaold(short k) {\n"
     "    short a[3]; char c[2];\n"
     "    a[0] = k; a[1] = 20; a[2] = 300; c[0] = 4; c[1] = 5;\n"
     "    return total(a, 3) + bytes(c, &k);\n"
     "}\n"
     "short total(short *p, int n) { short s = 0; while (n-- > 0) s = s + *p++; return s; }\n"
     "int bytes(char *c, short *k) { return c[0] - c[1] + *k; }\n"
     "int main(void) { number(viaold(1)); number(viaold(-7)); return 0; }\n"},
    // Loops and chains whose optimized trees once derived no goal.
    {"patterns",
     "short quotient(unsigned short v, unsigned short p) { short c = 0; while (v >= p) { v -= p; c++; } return c; }\n"
     "short doubled(short n) { short b = 1; while (n-- > 0) b = b + b; return b; }\n"
     "short step(short v, short k) { return v - k + 3; }\n"
     "short chain(short v) { v = step(v, 1); v = step(v, 20); v = step(v, 300); return v; }\n"
     "short flags(short x) { short n = 0; if (x & 4) n += 3; if (x & 8) n += 5; if (x & 0x100) n += 64; return n; }\n"
     "int main(void) {\n"
     "    number(quotient(1000, 7)); number(quotient(5, 9)); number(doubled(9)); number(chain(1000));\n"
     "    number(flags(12)); number(flags(0x104)); number(flags(3));\n"
     "    return 0;\n"
     "}\n"},
    // Subscripts wider than the one-byte addresses of arrays in the register file: int indexes
    // of local and global arrays and of an array member, and a difference of member addresses.
    {"byte_addressed_arrays",
     "struct foo { char a[3]; char b; char c; };\n"
     "struct foo bs; char y[3]; short k; short x;\n"
     "short subscripts(short i) {\n"
     "    char c[6]; short j;\n"
     "    for (j = 0; j < 6; j++) c[j] = j + j + j;\n"
     "    c[i] = 1; y[i] = 2; bs.a[i] = 3;\n"
     "    bs.a[k] = bs.a[i] + y[k] + c[k + 1];\n"
     "    return c[i] + bs.a[1] + bs.a[2] + bs.a[2];\n"
     "}\n"
     "short distance(void) {\n"
     "    bs.a[1] = ((x ? &bs.b : &bs.c) - (char *)&bs) - 2;\n"
     "    return bs.a[1];\n"
     "}\n"
     "int main(void) {\n"
     "    k = 2; number(subscripts(1)); number(subscripts(2)); number(distance()); x = 1; number(distance());\n"
     "    return 0;\n"
     "}\n"},
    // Calls through a pointer written as `(*p)(...)`, `(**p)(...)` and `p(...)`, from variables,
    // parameters, an array and a member.
    {"function_pointers",
     "short twice(short v) { return v + v; }\n"
     "short less(short v) { return v - 7; }\n"
     "short (*gp)(short);\n"
     "struct ops { short (*op)(short); short k; };\n"
     "short apply(short (*f)(short), short v) { return (*f)(v) + (**f)(1) + f(2); }\n"
     "short pick(short n, short v) {\n"
     "    short (*table[2])(short); struct ops s;\n"
     "    table[0] = twice; table[1] = &less; s.op = n ? table[1] : table[0]; s.k = v;\n"
     "    gp = s.op;\n"
     "    return (*table[1])(v) + (*s.op)(s.k) + (*gp)(3);\n"
     "}\n"
     "int main(void) { number(apply(twice, 5)); number(apply(less, 100)); number(pick(0, 9)); number(pick(1, 9)); return 0; }\n"},
    // `*p` of a `void *` reads nothing; only the effects of computing the address remain.
    {"void_reads",
     "short calls; char cell;\n"
     "void *next(void) { calls = calls + 1; return &cell; }\n"
     "short reads(void *pv, const void *pcv, volatile void *pvv, short i) {\n"
     "    *pv; i ? *pv : *pv; *pv, *pv;\n"
     "    *pcv; i ? *pcv : *pcv;\n"
     "    *pvv; i ? *pvv : *pvv; *pvv, *pvv;\n"
     "    *next(); i ? *next() : *pv; (void)*next();\n"
     "    return calls;\n"
     "}\n"
     "int main(void) { number(reads(&cell, &cell, &cell, 1)); number(reads(&cell, &cell, &cell, 0)); return 0; }\n"},
};

class QuillcLowering : public ::testing::TestWithParam<std::tuple<Program, const char*>> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcLowering, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const auto& [program, level] = GetParam();
    box_.Write("p.c", std::string(kPrint) + program.source);
    const auto expected = HostRun(box_, "p.c", {"-funsigned-char"});
    ASSERT_EQ(expected.code, 0) << expected.out;

    const auto compiled = box_.Tool("quillc", {level, "p.c", "--silent", "-la", "p.s18"});
    ASSERT_EQ(compiled.code, 0) << compiled.out;
    ExpectReassemblesToTheObjectsCode(box_, "p.s18", "p.r18", "sam8");
    const auto target = LinkAndRun(box_, "p.r18");
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    EXPECT_EQ(target.run.code, 0) << target.run.err;
    EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
    EXPECT_EQ(target.run.out, expected.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcLowering,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::Values("-z2", "-z9")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::string(std::get<1>(info.param)) == "-z2" ? "_z2" : "_z9");
                         });

}  // namespace
