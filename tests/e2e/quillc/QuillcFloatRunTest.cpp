// Floating point compiled at the lowest and the highest level, for a sam8 and a sam8xri core, with
// the small and the large data model, linked with the tool kit and run in the simulator: what each
// program prints must be what the host's build of it prints. The host computes in IEEE single as
// the target does (float variables in SSE registers, double made float), and the programs print
// the bits of each result, so no float formatter takes part; zeros have IEEE's signs, NaNs print
// as FFFFFFFFh whatever their bits (the runtime has its own NaN). No operand or result is a
// denormal, which the runtime counts as zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The helpers every program shares: a float's bits from a long and back, and the printer.
const std::string kFloatHelpers = "float frombits(long b) { union { float f; long l; } u; u.l = b; return u.f; }\n"
                                  "long bits(float f) { union { float f; long l; } u; u.f = f; return u.l; }\n"
                                  "void show(float f) { if (f != f) number(-1L); else number(bits(f)); }\n";

const std::vector<RunProgram> kPrograms = {
    // The four operations and negation over a table of operands: ordinary values, ties of the
    // rounding, the range's edges and beyond them (overflow to infinity, underflow to a signed
    // zero), zeros of both signs, infinities and NaNs.
    {"Arithmetic", "const long operands[][2] = {\n"
                   "    {0x3F800000L, 0x40000000L}, {0x3FC00000L, 0xBF400000L}, {0x3DCCCCCDL, 0x3E4CCCCDL},\n"
                   "    {0x4B800000L, 0x3F800000L}, {0x4B800001L, 0x3F800000L}, {0x4B7FFFFFL, 0x3F000000L},\n"
                   "    {0x7F7FFFFFL, 0x7F7FFFFFL}, {0x00800000L, 0x00800000L},\n"
                   "    {0xC0490FDBL, 0x402DF854L}, {0x7F800000L, 0x7F800000L},\n"
                   "    {0xFF800000L, 0x7F800000L}, {0x7FC00000L, 0x3F800000L}, {0x3F800000L, 0x00000000L},\n"
                   "    {0x80000000L, 0x00000000L}, {0x42F6E979L, 0xC2F6E979L}, {0x3F800000L, 0x3F7FFFFFL},\n"
                   "    {0x4E6E6B28L, 0x2F800000L}, {0x01000000L, 0x00800000L}, {0x00000000L, 0x80000000L},\n"
                   "    {0x80000000L, 0x80000000L}, {0x80800000L, 0x00800000L},\n"
                   "};\n"
                   "int main(void) {\n"
                   "    const long (*p)[2];\n"
                   "    for (p = operands; p != operands + sizeof operands / sizeof operands[0]; ++p) {\n"
                   "        float a = frombits((*p)[0]), b = frombits((*p)[1]);\n"
                   "        float s = a + b, d = a - b, p = a * b, q = a / b;\n"
                   "        show(s); show(d); show(p); show(q); show(-a);\n"
                   "        a += b; show(a); a -= b; show(a); a *= b; show(a); a /= b; show(a);\n"
                   "    }\n"
                   "    return 0;\n"
                   "}\n"},
    // Every relation, as a value and as a branch, plain and negated, over a table of pairs that
    // holds equal values, zeros of both signs, infinities and NaNs (unordered: every relation but
    // != is false, every negation but !(==) true).
    {"Comparisons",
     "const long pairs[][2] = {\n"
     "    {0x3F800000L, 0x40000000L}, {0x40000000L, 0x3F800000L}, {0x3F800000L, 0x3F800000L},\n"
     "    {0x00000000L, 0x80000000L}, {0xBF800000L, 0x3F800000L}, {0xBF800000L, 0xC0000000L},\n"
     "    {0x7F800000L, 0x7F7FFFFFL}, {0xFF800000L, 0xFF7FFFFFL}, {0x7FC00000L, 0x3F800000L},\n"
     "    {0x3F800000L, 0x7FC00000L}, {0x7FC00000L, 0x7FC00000L}, {0xFFC00001L, 0x00000000L},\n"
     "    {0x00800000L, 0x80800000L}, {0x3F800001L, 0x3F800000L},\n"
     "};\n"
     "long relations(float a, float b) {\n"
     "    long r = 0;\n"
     "    if (a < b) r |= 1; if (a <= b) r |= 2; if (a > b) r |= 4; if (a >= b) r |= 8;\n"
     "    if (a == b) r |= 16; if (a != b) r |= 32;\n"
     "    if (!(a < b)) r |= 64; if (!(a <= b)) r |= 128; if (!(a > b)) r |= 256; if (!(a >= b)) r |= 512;\n"
     "    if (!(a == b)) r |= 1024; if (!(a != b)) r |= 2048;\n"
     "    return r;\n"
     "}\n"
     "long values(float a, float b) {\n"
     "    int lt = a < b, le = a <= b, gt = a > b, ge = a >= b, eq = a == b, ne = a != b;\n"
     "    int nlt = !(a < b), nge = !(a >= b);\n"
     "    int both = a < b && b == b, either = a >= b || a != a, truth = a ? 1 : 0;\n"
     "    return lt + (le ? 2 : 0) + (gt ? 4 : 0) + (ge ? 8 : 0) + (eq ? 16 : 0) + (ne ? 32 : 0) + (nlt ? 64 : 0) +\n"
     "           (nge ? 128 : 0) + (both ? 256 : 0) + (either ? 512 : 0) + (truth ? 1024 : 0);\n"
     "}\n"
     "int main(void) {\n"
     "    const long (*p)[2];\n"
     "    for (p = pairs; p != pairs + sizeof pairs / sizeof pairs[0]; ++p) {\n"
     "        float a = frombits((*p)[0]), b = frombits((*p)[1]);\n"
     "        number(relations(a, b)); number(values(a, b));\n"
     "        number(a < 1.0f); number(2.5f >= a); number(a == -0.0f);\n"
     "    }\n"
     "    return 0;\n"
     "}\n"},
    // Conversions between float and every integer type both ways, at the edges of each type's
    // range and at the roundings of large integers (ties to even). Short stands for int, which has
    // the target's 16 bits only there.
    {"Conversions", "const long integers[] = {0L, 1L, -1L, 127L, -128L, 255L, 32767L, -32768L, 65535L, 16777216L,\n"
                    "    16777217L, 16777219L, -16777217L, 0x7FFFFFFFL, (long)0x80000000L, 0x7FFFFF80L, 0x7FFFFFBFL,\n"
                    "    (long)0xFFFFFF7FL, (long)0xFFFFFF80L, 123456789L};\n"
                    "const long floats[] = {0x00000000L, 0x3F7FFFFFL, 0xBF7FFFFFL, 0x3FC00000L, 0xC0200000L,\n"
                    "    0x42FE0000L, 0xC3000000L, 0x437F8000L, 0x46FFFE00L, 0xC7000000L, 0x477FFF00L, 0x4B000001L,\n"
                    "    0x4EFFFFFFL, 0xCF000000L, 0x4F7FFFFFL, 0x4F000000L, 0x3F800000L, 0x4CBEBC20L};\n"
                    "int main(void) {\n"
                    "    const long *p;\n"
                    "    for (p = integers; p != integers + sizeof integers / sizeof integers[0]; ++p) {\n"
                    "        long v = *p;\n"
                    "        show((float)v); show((float)(unsigned long)v);\n"
                    "        show((float)(short)v); show((float)(unsigned short)v);\n"
                    "        show((float)(signed char)v); show((float)(unsigned char)v);\n"
                    "    }\n"
                    "    for (p = floats; p != floats + sizeof floats / sizeof floats[0]; ++p) {\n"
                    "        float f = frombits(*p);\n"
                    "        if (f >= -2147483648.0f && f < 2147483648.0f) number((long)f);\n"
                    "        if (f > -1.0f && f < 4294967296.0f) number((long)(unsigned long)f);\n"
                    "        if (f > -32769.0f && f < 32768.0f) number((short)f);\n"
                    "        if (f > -1.0f && f < 65536.0f) number((unsigned short)f);\n"
                    "        if (f > -129.0f && f < 128.0f) number((signed char)f);\n"
                    "        if (f > -1.0f && f < 256.0f) number((unsigned char)f);\n"
                    "    }\n"
                    "    return 0;\n"
                    "}\n"},
    // Float arguments and results of functions (in registers and beyond them, through a pointer
    // and recursively), float and double globals with initial values, constants in the code, and
    // constant expressions the compiler folds beside the same operations done at run time.
    {"FunctionsAndConstants",
     "float g = 1.5f, h = -0.1f, cell = 0.5f;\n"
     "double dg = 2.25, third = 1.0 / 3.0;\n"
     "const float table[] = {3.0f, -7.5e-3f, 1e30f, 1.17549435e-38f, 3.40282347e38f};\n"
     "float folded = 2.0f * 3.5f + 1.0f / 3.0f - 1e-7f;\n"
     "float one = 1.0f, three = 3.0f, tenth = 0.1f;\n"
     "float mix(float a, int n, float b, char c) { return a * n + b - c; }\n"
     "float many(float a, float b, float c, float d, float e) { return a - b + c - d + e; }\n"
     "float through(float (*f)(float, float, float, float, float), float x) { return f(x, 1, 2, 3, 4); }\n"
     "float power(float x, int n) { return n == 0 ? 1.0f : x * power(x, n - 1); }\n"
     "float halve(float *p) { *p = *p / 2; return *p; }\n"
     "int main(void) {\n"
     "    const float *t;\n"
     "    show(g); show(h); show(dg); show(third); show(folded);\n"
     "    for (t = table; t != table + sizeof table / sizeof table[0]; ++t) show(*t);\n"
     "    show(mix(g, 3, h, 'A')); show(many(1.25f, g, h, 1e3f, -2.0f)); show(through(many, 10.0f));\n"
     "    show(power(1.1f, 10)); show(power(-2.0f, 9)); show(power(-1e30f, 2));\n"
     "    show(halve(&cell)); show(cell);\n"
     "    show(2.0f * 3.5f + 1.0f / 3.0f - 1e-7f);\n"
     "    show(2.0f * (three + 0.5f) + one / three - 1e-7f);\n"
     "    show(one / three); show(1.0f / 3.0f); show(tenth * 3.0f); show(0.1f * 3.0f);\n"
     "    show((float)123456789L); show((long)1e9f); show((unsigned short)40000.7f);\n"
     "    show(1e38f * 10.0f); show(-1e38f * 10.0f);\n"
     "    g += 0.25f; h = g * h; show(g); show(h);\n"
     "    return 0;\n"
     "}\n"},
};

class QuillcFloatRun : public QuillcProgramRun {};

TEST_P(QuillcFloatRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const RunCase& c = GetParam();
    ::ExpectPrintsWhatTheHostPrints(box_, kFloatHelpers + c.program.source, c.level, c.core, c.models, {},
                                    {"-Ddouble=float", "-msse2", "-mfpmath=sse", "-ffloat-store",
                                     "-fexcess-precision=standard"});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcFloatRun, ::testing::ValuesIn(RunCases(kPrograms, {2, 9}, {"ss", "sl"})),
                         RunCaseName);

}  // namespace
