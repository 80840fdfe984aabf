// Static data with initial values: each program is compiled at the lowest and the highest level,
// with both data models, for a sam8 and a sam8xri core, linked with the tool kit's start-up code
// (which copies the initial values into each memory) and run in the simulator; what it prints
// must be what the host's build of the same source prints, and its assembler file, reassembled
// by quilla, gives the object's code.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The memory keywords mean nothing to the host's compiler.
const char* const kHostKeywords =
    "#ifndef __QUILLC__\n"
    "#define __tiny\n"
    "#define __tinyp\n"
    "#define __near\n"
    "#define __code\n"
    "#define __no_init\n"
    "#endif\n";

struct DataProgram {
    RunProgram program;
    std::vector<std::string> options;
};

const DataProgram kPrograms[] = {
    // Every scalar size, arrays with a tail left to zero, structures with padding, addresses of
    // variables with and without an offset, an all-zero initializer, constants and a static local:
    // each starts with its value and can be written.
    {{"Globals",
      "int a = 5; long b = 0x12345678L; unsigned char c[5] = {1, 2, 250};\n"
      "short neg = -3; long lneg = -100000L; unsigned big = 65535u;\n"
      "struct S { char x; int y; long z; char w[3]; } st = {1, 2, 300000L, {7, 8}};\n"
      "struct S sts[2] = {{1, 2, 3, {4}}, {5, 6, 7, {8, 9, 10}}};\n"
      "int *pa = &a; int *py = &sts[1].y; char *pw = &sts[1].w[2];\n"
      "int zeros[4] = {0, 0, 0, 0};\n"
      "const int k = 7; const long kl[3] = {1, -2, 3};\n"
      "int counter(void) { static int n = 10; return n++; }\n"
      "int main(void) {\n"
      "    int i; long sum = 0;\n"
      "    number(a); number(b); number(c[0] + c[1] + c[2] + c[3] + c[4]); number(neg); number(lneg);\n"
      "    number(big); number(st.x); number(st.y); number(st.z); number(st.w[0] + st.w[1] + st.w[2]);\n"
      "    number(sts[0].w[0]); number(sts[1].z); number(sts[1].w[2]);\n"
      "    number(*pa); number(*py); number(*pw); number(zeros[3]);\n"
      "    sum = kl[0] + kl[1] + kl[1] + kl[2];\n"
      "    number(k); number(sum); number(counter()); number(counter());\n"
      "    a = 9; st.y = -1; number(*pa); number(st.y); number(st.x);\n"
      "    return 0;\n"
      "}\n"},
     {}},
    // The variables of each memory start with their values: the register file (copied as a block),
    // the paged memory (copied variable by variable from records), external data, and program memory,
    // which holds its constants where they are read.
    {{"Memories",
      "__tiny int t1 = 11; __tiny char t2[3] = {1, 2, 3};\n"
      "__tinyp char p1 = 13; __tinyp int p2 = -14; __tinyp long p3 = 70000L; __tinyp char p4[4] = {4, 5};\n"
      "__near long n1 = 15; __near char n2[6] = \"abcde\"; __near int n3 = 0;\n"
      "__code const int ck[3] = {16, 17, 18}; __code const long cl = 190000L;\n"
      "__no_init int raw;\n"
      "__tiny int *tp = &t1;\n"
      "int main(void) {\n"
      "    int i; long sum = 0; __code const int *q = ck;\n"
      "    raw = 3;\n"
      "    number(t1); number(t2[2]); number(p1); number(p2); number(p3); number(p4[1] + p4[3]);\n"
      "    number(n1); number(n2[4]); number(n3);\n"
      "    for (i = 0; i < 3; i++) sum += *q++;\n"
      "    number(sum); number(cl); number(raw); number(*tp);\n"
      "    p1 = 1; p2 = 2; n1 = 3; t1 = 4;\n"
      "    number(p1 + p2 + n1 + *tp);\n"
      "    return 0;\n"
      "}\n"},
     {"-e"}},
    // String literals where they are used and where they initialize: a pointer to one, arrays
    // longer than their literal (zeros after it) and one without room for the terminating zero,
    // a table of pointers, literals passed as arguments.
    {{"Strings",
      "const char *greet = \"hello\";\n"
      "char buf[8] = \"abc\"; char exact[3] = \"xyz\"; char sized[] = \"q\\\"r\";\n"
      "const char *table[3] = {\"one\", \"two\", \"three\"};\n"
      "struct Named { const char *name; char code[4]; } named = {\"n\", \"ab\"};\n"
      "int length(const char *s) { int n = 0; while (*s++) n++; return n; }\n"
      "int main(void) {\n"
      "    number(length(greet)); number(greet[1]); number(length(\"a literal\\n\")); number(\"xyz\"[1]);\n"
      "    number(buf[2] + buf[3] + buf[7]); number(exact[2]); number(sizeof sized); number(sized[1]);\n"
      "    number(length(table[2])); number(table[1][1]); number(length(named.name) + named.code[1] + named.code[3]);\n"
      "    return 0;\n"
      "}\n"},
     {}},
    // Constants and string literals in program memory: read through pointers into it.
    {{"ConstantsInRom",
      "const int k[3] = {21, 22, 23}; const long big = 123456L;\n"
      "const __code char *msg = \"in rom\";\n"
      "int length(const __code char *s) { int n = 0; while (*s++) n++; return n; }\n"
      "int main(void) {\n"
      "    const __code int *q = k;\n"
      "    number(length(msg)); number(length(\"abcdef\")); number(q[0] + q[2]); number(big);\n"
      "    return 0;\n"
      "}\n"},
     {"-e", "--place_constants_in_rom"}},
};

struct DataCase {
    RunCase run;
    std::vector<std::string> options;
};

void PrintTo(const DataCase& c, std::ostream* out) { PrintTo(c.run, out); }

std::vector<DataCase> Cases() {
    std::vector<DataCase> cases;
    for (const DataProgram& data : kPrograms)
        for (int level : {2, 9})
            for (const RunCore& core : kRunCores)
                for (const char* models : {"ss", "sl"}) cases.push_back({{data.program, level, core, models}, data.options});
    return cases;
}

class QuillcInitializedDataRun : public ::testing::TestWithParam<DataCase> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcInitializedDataRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const DataCase& c = GetParam();
    ExpectPrintsWhatTheHostPrints(box_, std::string(kHostKeywords) + c.run.program.source, c.run.level, c.run.core,
                                  c.run.models, c.options);
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcInitializedDataRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                             return RunCaseName({info.param.run, info.index});
                         });

}  // namespace
