// Switch statements in every form the compiler chooses among — the compare chain, the jump
// table over one, two and four bytes, the table of case values searched at run time — over
// selectors of every width, signed and unsigned, with and without a default, falling through and
// nested, and a jump table over all 256 values of a byte. Each program is compiled at the lowest
// and the highest level for a sam8 and a sam8xri core with both data models, linked with the tool
// kit, run in the simulator, and prints what the host's build of it prints; the assembler file
// reassembles to the object's code, tables included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// A checksum over every selector of a range, so that one wrong entry of a table shows: the sum
// rotated left by one, plus the value.
#define CHECKSUM                                                                                                       \
    "unsigned long mix(unsigned long sum, long v) {\n"                                                                 \
    "    return sum + sum + (sum >= 0x80000000ul ? 1 : 0) + (unsigned long)v;\n"                                       \
    "}\n"

// Cases 0 to 255, each its own label, as a byte's jump table over all 256 values needs them.
#define ALL_CASES                                                                                                      \
    "#define A(n, f) case n: return f(n);\n"                                                                           \
    "#define B(n, f) A(n, f) A(n + 1, f) A(n + 2, f) A(n + 3, f)\n"                                                    \
    "#define C(n, f) B(n, f) B(n + 4, f) B(n + 8, f) B(n + 12, f)\n"                                                   \
    "#define D(n, f) C(n, f) C(n + 16, f) C(n + 32, f) C(n + 48, f)\n"                                                 \
    "#define ALL(f) D(0, f) D(64, f) D(128, f) D(192, f)\n"                                                            \
    "#define SCRAMBLE(n) (((n) ^ 0x5A) + 3)\n"

const std::vector<RunProgram> kPrograms = {
    // Byte selectors: a dense range with a hole and shared labels (one-byte jump table, lowest
    // case not 0), a signed range around 0 without a default, scattered signed values (the table
    // of values), three cases (the compare chain), all 256 values, falling through, nested.
    {"ByteSelectors", CHECKSUM ALL_CASES
     "unsigned char dense(unsigned char c) {\n"
     "    switch (c) {\n"
     "    case 10: return 1; case 11: return 7; case 12: return 3; case 13: case 14: return 9;\n"
     "    case 16: return 5; case 17: return 2; case 18: return 8; case 19: return 6;\n"
     "    default: return 0;\n"
     "    }\n"
     "}\n"
     "int signedRange(signed char c) {\n"
     "    switch (c) {\n"
     "    case -4: return 40; case -3: return 30; case -2: return 20; case -1: return 10;\n"
     "    case 0: return 0; case 1: return 11; case 2: return 21; case 3: return 31; case 4: return 41;\n"
     "    case 5: return 51; case 6: return 61;\n"
     "    }\n"
     "    return -1;\n"
     "}\n"
     "int scattered(signed char c) {\n"
     "    switch (c) {\n"
     "    case -128: return 1; case -77: return 2; case -40: return 3; case -3: return 4;\n"
     "    case 0: return 5; case 5: return 6; case 17: return 7; case 33: return 8; case 60: return 9;\n"
     "    case 64: return 10; case 90: return 11; case 101: return 12; case 126: return 13;\n"
     "    case 127: return 14;\n"
     "    default: return 15;\n"
     "    }\n"
     "}\n"
     "int scatteredUnsigned(unsigned char c) {\n"
     "    switch (c) {\n"
     "    case 1: return 1; case 200: return 2; case 17: return 3; case 255: return 4; case 128: return 5;\n"
     "    case 99: return 6; case 3: return 7; case 180: return 8; case 240: return 9; case 64: return 10;\n"
     "    case 77: return 11; case 150: return 12; case 33: return 13; case 0: return 14;\n"
     "    }\n"
     "    return 0;\n"
     "}\n"
     "int few(unsigned char c) {\n"
     "    switch (c) { case 3: return 30; case 5: return 50; case 6: return 60; default: return -6; }\n"
     "}\n"
     "unsigned char all(unsigned char c) {\n"
     "    switch (c) { ALL(SCRAMBLE) }\n"
     "    return 0;\n"
     "}\n"
     "int fall(unsigned char c) {\n"
     "    int r = 0;\n"
     "    switch (c) {\n"
     "    case 1: r += 1;\n"
     "    case 2: r += 2;\n"
     "    case 3: r += 4; break;\n"
     "    case 4: r += 8;\n"
     "    default: r += 16;\n"
     "    case 9: r += 32;\n"
     "    }\n"
     "    return r;\n"
     "}\n"
     // The selector's variable keeps its value for the code after the switch.
     "int reuse(unsigned char c) {\n"
     "    int r;\n"
     "    switch (c) { case 3: r = c + 1; break; case 5: case 6: r = c + 2; break; case 9: r = c; break; default: r = "
     "1; }\n"
     "    return r + c;\n"
     "}\n"
     "int reuseDense(unsigned char c) {\n"
     "    switch (c) { case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: return c; }\n"
     "    return c + c;\n"
     "}\n"
     "int nested(unsigned char a, unsigned char b) {\n"
     "    switch (a) {\n"
     "    case 0:\n"
     "        switch (b) { case 0: return 1; case 1: return 2; default: return 3; }\n"
     "    case 1:\n"
     "        switch (b) { case 5: return 4; case 6: return 5; case 7: return 6; case 8: return 7; }\n"
     "        return 8;\n"
     "    case 2: case 3: case 4:\n"
     "        switch (b) { case 2: break; case 200: return 9; default: return 10; }\n"
     "        return 11;\n"
     "    default: return 12;\n"
     "    }\n"
     "}\n"
     "int main(void) {\n"
     "    unsigned long s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0, s8 = 0, s9 = 0;\n"
     "    static const unsigned char inner[13] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 199, 200, 201, 255};\n"
     "    int i, j;\n"
     "    for (i = 0; i < 256; ++i) {\n"
     "        s1 = mix(s1, dense((unsigned char)i));\n"
     "        s2 = mix(s2, signedRange((signed char)i));\n"
     "        s3 = mix(s3, scattered((signed char)i));\n"
     "        s4 = mix(s4, scatteredUnsigned((unsigned char)i));\n"
     "        s5 = mix(s5, few((unsigned char)i));\n"
     "        s6 = mix(s6, all((unsigned char)i));\n"
     "        s7 = mix(s7, fall((unsigned char)i));\n"
     "        s9 = mix(s9, reuse((unsigned char)i) + reuseDense((unsigned char)i));\n"
     "    }\n"
     "    for (i = 0; i < 6; ++i)\n"
     "        for (j = 0; j < 13; ++j) s8 = mix(s8, nested((unsigned char)i, inner[j]));\n"
     "    number(s1); number(s2); number(s3); number(s4); number(s5); number(s6); number(s7); number(s8); number(s9);\n"
     "    number(all(0)); number(all(255)); number(dense(15)); number(signedRange(-5));\n"
     "    return 0;\n"
     "}\n"},
    // Two- and four-byte selectors: signed and unsigned jump tables (one of them over 256
    // entries, reached by index 0x00FF), chains of scattered values, a long range without a
    // default, a long dense table far from 0.
    {"WideSelectors", CHECKSUM ALL_CASES
     "int signedInt(int v) {\n"
     "    switch (v) {\n"
     "    case -5: return 1; case -4: return 2; case -2: return 3; case -1: case 0: case 1: return 4;\n"
     "    case 2: return 5; case 3: return 6; case 5: return 7; case 6: return 8; case 7: return 9;\n"
     "    case 8: return 10; case 10: return 11;\n"
     "    default: return 0;\n"
     "    }\n"
     "}\n"
     "unsigned unsignedInt(unsigned v) {\n"
     "    switch (v) { ALL(SCRAMBLE) default: return 1000; }\n"
     "}\n"
     "int sparseInt(unsigned v) {\n"
     "    switch (v) { case 1: return 1; case 1000: return 2; case 40000u: return 3; case 65535u: return 4; }\n"
     "    return 0;\n"
     "}\n"
     "long denseLong(long v) {\n"
     "    switch (v) {\n"
     "    case 100000L: return 1; case 100001L: return 2; case 100002L: return 3; case 100003L: return 4;\n"
     "    case 100004L: return 5; case 100005L: case 100006L: return 6; case 100008L: return 8;\n"
     "    case 100009L: return 9; case 100010L: return 10; case 100011L: return 11;\n"
     "    default: return -1;\n"
     "    }\n"
     "}\n"
     "long signedLong(long v) {\n"
     "    long r = 100;\n"
     "    switch (v) {\n"
     "    case -3: r = 1; break; case -2: r = 2; break; case -1: r = 3; break; case 0: r = 4; break;\n"
     "    case 1: r = 5; break; case 2: r = 6; break; case 3: r = 7; break; case 4: r = 8; break;\n"
     "    case 5: r = 9; break; case 6: r = 10; break; case 7: r = 11;\n"
     "    }\n"
     "    return r;\n"
     "}\n"
     "int sparseLong(unsigned long v) {\n"
     "    switch (v) {\n"
     "    case 0: return 1; case 7: return 2; case 0x12345678ul: return 3; case 0xFFFFFFFFul: return 4;\n"
     "    case 0x10000ul: return 5;\n"
     "    default: return 6;\n"
     "    }\n"
     "}\n"
     "long reuseLong(long v) {\n"
     "    switch (v) { case 100: return v; case 70000L: return v + 1; case -3: return v + 2; }\n"
     "    return v + v;\n"
     "}\n"
     "int main(void) {\n"
     "    unsigned long s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;\n"
     "    int i;\n"
     "    for (i = -300; i < 300; ++i) {\n"
     "        s1 = mix(s1, signedInt(i));\n"
     "        s2 = mix(s2, unsignedInt((unsigned)(i + 300)));\n"
     "    }\n"
     "    for (i = -20; i < 20; ++i) {\n"
     "        s4 = mix(s4, denseLong(100000L + i));\n"
     "        s5 = mix(s5, signedLong(i));\n"
     "        s5 = mix(s5, signedLong(-65536L + i));\n"
     "        s7 = mix(s7, reuseLong(i + 97) + reuseLong(69990L + i));\n"
     "    }\n"
     "    number(unsignedInt(0x00FF)); number(unsignedInt(0x0100)); number(unsignedInt(65535u));\n"
     "    number(sparseInt(1)); number(sparseInt(1000)); number(sparseInt(40000u)); number(sparseInt(65535u));\n"
     "    number(sparseInt(2)); number(sparseInt(0));\n"
     "    s3 = mix(s3, sparseLong(0)); s3 = mix(s3, sparseLong(7)); s3 = mix(s3, sparseLong(0x12345678ul));\n"
     "    s3 = mix(s3, sparseLong(0xFFFFFFFFul)); s3 = mix(s3, sparseLong(0x10000ul));\n"
     "    s3 = mix(s3, sparseLong(0x12345679ul)); s3 = mix(s3, sparseLong(0x00010007ul));\n"
     "    s6 = mix(s6, denseLong(0)); s6 = mix(s6, denseLong(100000L + 65536L));\n"
     "    s6 = mix(s6, denseLong(-100000L)); s6 = mix(s6, signedLong(0x7FFFFFFFL));\n"
     "    number(s1); number(s2); number(s3); number(s4); number(s5); number(s6); number(s7);\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcSwitchRun : public QuillcProgramRun {};

TEST_P(QuillcSwitchRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const RunCase& c = GetParam();
    ::ExpectPrintsWhatTheHostPrints(box_, c.program.source, c.level, c.core, c.models, {});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcSwitchRun, ::testing::ValuesIn(RunCases(kPrograms, {2, 9}, {"ss", "sl"})),
                         RunCaseName);

}  // namespace
