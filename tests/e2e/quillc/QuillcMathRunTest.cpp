// The kit's math.h functions, compiled with the kit for each data model, called by a program
// compiled at the lowest and the highest level for a sam8 and a sam8xri core with both data models
// and run in the simulator, over a table of arguments for each: ordinary values, the edges of the
// reductions (multiples of pi/2 small and huge, the breakpoints of atan, exp's overflow and
// underflow, the results that become denormals), zeros of both signs, infinities, NaNs and the
// domain errors. The program prints each result's bits beside the units in the last place it may
// differ by from what the host's float functions (sinf, floorf ...) give: none for the exact
// functions (floor, ceil, fabs, modf, frexp, ldexp, fmod, sqrt), 1 to 4 for the others. NaNs print
// as FFFFFFFFh whatever their bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// Both compilers build this one source. The kit's build calls math.h; the host's build renames
// each function to its float version, and also makes `double` a float, so that `&w` fits modff,
// and `long` an int, so that the unions lay 32 bits over a float. Arguments are tabled as bit
// patterns, so both builds start from identical values. The reader takes the output in pairs of
// lines, so each result needs its allowance printed first: show() does that, and an exponent from
// frexp goes out as number(0) and number(e). One number too many or too few would shift every
// later pair.
const char kProgram[] = R"(#ifdef __QUILLC__
#include <math.h>
#else
#undef long
float sinf(float), cosf(float), tanf(float), atanf(float), atan2f(float, float), asinf(float), acosf(float),
    expf(float), logf(float), log10f(float), powf(float, float), sqrtf(float), floorf(float), ceilf(float),
    fabsf(float), fmodf(float, float), modff(float, float *), frexpf(float, int *), ldexpf(float, int);
#define long int
#define sin sinf
#define cos cosf
#define tan tanf
#define atan atanf
#define atan2 atan2f
#define asin asinf
#define acos acosf
#define exp expf
#define log logf
#define log10 log10f
#define pow powf
#define sqrt sqrtf
#define floor floorf
#define ceil ceilf
#define fabs fabsf
#define fmod fmodf
#define modf modff
#define frexp frexpf
#define ldexp ldexpf
#define HUGE_VAL (1.0f / 0.0f)
#define double float
#endif
float frombits(long b) { union { float f; long l; } u; u.l = b; return u.f; }
long bits(float f) { union { float f; long l; } u; u.f = f; return u.l; }
/* A result and the units in the last place it may differ by from the host's. */
void show(int ulps, float f) { number(ulps); if (f != f) number(-1L); else number(bits(f)); }
#define INF 0x7F800000L
#define NINF 0xFF800000L
#define NAN_ 0x7FC00000L
#define NZERO 0x80000000L
const long trig[] = {0, NZERO, 0x3727C5ACL, 0x3F000000L, 0x3F800000L, 0xBF800000L, 0x3F490FDBL, 0x3FC90FDBL,
    0x40000000L, 0x40490FDBL, 0xC0490FDBL, 0x41200000L, 0x42C80000L, 0xC47A2000L, 0x45BB8000L, 0x45DAC000L,
    0x47C35000L, 0x501502F9L, 0x7F7FFFFFL, 0x4B800000L, INF, NINF, NAN_};
const long atans[] = {0, NZERO, 0x3727C5ACL, 0x3E99999AL, 0x3F000000L, 0x3F333333L, 0x3F800000L, 0xBF800000L,
    0x3F99999AL, 0x40000000L, 0x40200000L, 0x41200000L, 0xD0153A9CL, INF, NINF, NAN_};
const long pairs[][2] = {{0, 0x3F800000L}, {NZERO, 0x3F800000L}, {0, 0xBF800000L}, {NZERO, 0xBF800000L},
    {0x3F800000L, 0}, {0xBF800000L, NZERO}, {0x3F800000L, 0x3F800000L}, {0x3F800000L, 0xBF800000L},
    {0xBF800000L, 0xBF800000L}, {INF, INF}, {INF, NINF}, {NINF, INF}, {0x3F800000L, INF}, {0x3F800000L, NINF},
    {0xBF800000L, NINF}, {INF, 0x3F800000L}, {0x40400000L, 0x40800000L}, {0xC0200000L, 0x3C23D70AL},
    {0x0DA24260L, 0x7149F2CAL}, {0x7149F2CAL, 0x0DA24260L}, {NAN_, 0x3F800000L}, {0x3F800000L, NAN_}};
const long unit[] = {0xBF800000L, 0xBF7FBE77L, 0xBF000000L, NZERO, 0, 0x3DCCCCCDL, 0x3F000000L, 0x3F3504F3L,
    0x3F7D70A4L, 0x3F800000L, 0x3F800347L, 0x40000000L, NAN_};
const long exps[] = {0, NZERO, 0x322BCC77L, 0x3F800000L, 0xBF800000L, 0x3F000000L, 0x41200000L, 0xC1200000L,
    0x42B00000L, 0x42B17200L, 0x42B20000L, 0xC2AE0000L, 0xC2B00000L, 0xC2D00000L, 0xC3480000L, INF, NINF, NAN_};
const long logs[] = {0x3F800000L, 0x40000000L, 0x3F000000L, 0x41200000L, 0x447A0000L, 0x0DA24260L, 0x7F7FFFFFL,
    0x00800000L, 0, NZERO, 0xBF800000L, INF, NINF, NAN_, 0x3F7FBE77L, 0x3F8020C5L, 0x3FB504F3L};
const long pows[][2] = {{0x40000000L, 0x41200000L}, {0x40000000L, 0xC0000000L}, {0x40000000L, 0x3F000000L},
    {0x41200000L, 0xC0400000L}, {0xC0000000L, 0x40400000L}, {0xC0000000L, 0x40000000L}, {0xC0000000L, 0x3F000000L},
    {0, 0xBF800000L}, {NZERO, 0xBF800000L}, {NZERO, 0x40400000L}, {0, 0x40000000L}, {0x3F800000L, NAN_},
    {NAN_, 0}, {0x3F000000L, INF}, {0x3F000000L, NINF}, {0xBF800000L, INF}, {0x40000000L, INF},
    {INF, 0xC0000000L}, {NINF, 0x40400000L}, {NINF, 0xC0400000L}, {0x3FC00000L, 0x43480000L},
    {0x40400000L, 0x3EAAAAABL}, {0x40F00000L, 0xC2200000L}, {0x40000000L, 0x43000000L},
    {0x40000000L, 0xC2FC0000L}, {0x3FB2A2E1L, 0xC358EB7BL}, {0x3F7FFFFFL, 0x4F000000L}, {NAN_, 0x3F800000L}};
const long roots[] = {0, NZERO, 0x3F800000L, 0x40000000L, 0x3E800000L, 0x0DA24260L, 0x7F7FFFFFL, 0xBF800000L,
    INF, NAN_, 0x4CEB79A3L, 0x00800000L};
const long rounds[] = {0, NZERO, 0x3F000000L, 0xBF000000L, 0x3FC00000L, 0xBFC00000L, 0x40000000L, 0xC0000000L,
    0x4AFFFFFFL, 0xCAFFFFFFL, 0x501502F9L, INF, NAN_, 0x3F7FFFFFL, 0xBF7FFFFFL, 0x00000100L, 0x80000100L};
const long mods[][2] = {{0x40B00000L, 0x40000000L}, {0xC0B00000L, 0x40000000L}, {0x40B00000L, 0xC0000000L},
    {0x3F800000L, 0}, {INF, 0x3F800000L}, {0x3F800000L, INF}, {0, 0x3F800000L}, {NZERO, 0x3F800000L},
    {0x501502F9L, 0x40400000L}, {0x7F7FFFFFL, 0x3F8CCCCDL}, {0x3DCCCCCDL, 0x0DA24260L}, {0x40E00000L, 0x40E00000L},
    {NAN_, 0x3F800000L}};
const long scales[][2] = {{0x3F800000L, 10}, {0x3F800000L, -126}, {0x3F800000L, -127}, {0x3F800000L, -149},
    {0x3F800000L, -150}, {0x3FC00000L, -149}, {0x40400000L, 127}, {0xC0400000L, 127}, {0x3F800000L, 30000},
    {0x3F800000L, -30000}, {INF, -5}, {NAN_, 1}, {0, 5}, {0x00000100L, 3}, {0xBFFFFFFFL, -130}};
#define COUNT(a) (sizeof a / sizeof a[0])
/* Out of the register file: the address of a local is no default pointer. */
int e;
double w;
float f;
int main(void) {
    int i;
    for (i = 0; i < COUNT(trig); ++i) {
        float x = frombits(trig[i]);
        show(2, sin(x)); show(2, cos(x)); show(3, tan(x));
    }
    for (i = 0; i < COUNT(atans); ++i) show(2, atan(frombits(atans[i])));
    for (i = 0; i < COUNT(pairs); ++i) show(2, atan2(frombits(pairs[i][0]), frombits(pairs[i][1])));
    for (i = 0; i < COUNT(unit); ++i) { show(2, asin(frombits(unit[i]))); show(2, acos(frombits(unit[i]))); }
    for (i = 0; i < COUNT(exps); ++i) show(1, exp(frombits(exps[i])));
    for (i = 0; i < COUNT(logs); ++i) { show(1, log(frombits(logs[i]))); show(3, log10(frombits(logs[i]))); }
    for (i = 0; i < COUNT(pows); ++i) show(4, pow(frombits(pows[i][0]), frombits(pows[i][1])));
    for (i = 0; i < COUNT(roots); ++i) show(0, sqrt(frombits(roots[i])));
    for (i = 0; i < COUNT(rounds); ++i) {
        float x = frombits(rounds[i]);
        show(0, floor(x)); show(0, ceil(x)); show(0, fabs(x));
        show(0, modf(x, &w)); show(0, w);
        show(0, frexp(x, &e)); number(0); number(e);
    }
    for (i = 0; i < COUNT(mods); ++i) show(0, fmod(frombits(mods[i][0]), frombits(mods[i][1])));
    for (i = 0; i < COUNT(scales); ++i) show(0, ldexp(frombits(scales[i][0]), (int)scales[i][1]));
    show(0, HUGE_VAL); show(0, -HUGE_VAL);
    /* The float functions are the double ones. */
    show(0, fabsf(-2.5f)); show(0, floorf(-2.5f)); show(0, ceilf(-2.5f)); show(0, fmodf(7.5f, 2.0f));
    show(0, modff(-2.5f, &f)); show(0, f); show(0, frexpf(48.0f, &e)); number(0); number(e);
    show(0, ldexpf(3.0f, 5)); show(0, sqrtf(2.0f)); show(2, sinf(-0.5f)); show(2, cosf(-0.5f));
    show(3, tanf(-0.5f)); show(2, atanf(-0.5f)); show(2, atan2f(-0.5f, -2.0f)); show(2, asinf(-0.5f));
    show(2, acosf(-0.5f)); show(1, expf(-0.5f)); show(1, logf(0.5f)); show(3, log10f(0.5f));
    show(4, powf(0.5f, -2.5f));
    return 0;
}
)";

// One run of the whole program; the level is the digit passed after `-z`.
struct MathCase {
    int level;
    RunCore core;
    // Two letters that together pick the library to link; the second alone is also the compiler's
    // data model. The code model passed is `s` in every case.
    const char* models;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of MathCase;
// without it a failing case would be shown as raw bytes.
void PrintTo(const MathCase& c, std::ostream* out) { *out << "-z" << c.level << " " << c.core.core << " " << c.models; }

// A line of the number printer as the 32 bits it shows.
std::uint32_t Bits(const std::string& line) {
    // The printer writes the lowest bit first, so character k is bit k: "01" gives 2 and "101"
    // gives 5. Characters other than '1' count as zeros, and an empty line gives 0.
    std::uint32_t v = 0;
    // The bound of 32 keeps the shift below within the width of the type, however long the line
    // is.
    for (std::size_t k = 0; k < line.size() && k < 32; ++k)
        if (line[k] == '1') v |= std::uint32_t{1} << k;
    return v;
}

// Singles' bits in an order where neighbours differ by 1, -0 and +0 being neighbours too.
std::int64_t Ordered(std::uint32_t v) {
    // Positive values keep their bits, and negative ones run downwards from -1: +0 gives 0, -0
    // gives -1 and 80000001h gives -2. The extra -1 keeps the two zeros apart, so a zero of the
    // wrong sign is off by 1 and fails where the allowance is 0. The 64-bit result lets two values
    // of opposite sign be subtracted without overflow.
    return (v & 0x80000000u) ? -std::int64_t(v & 0x7FFFFFFFu) - 1 : std::int64_t(v);
}

class QuillcMathRun : public ::testing::TestWithParam<MathCase> {};

// The host's output is the reference, so it is made first; then the same p.c is compiled, its
// assembler file checked against its object, linked and simulated. Each step uses files of the one
// before, hence the ASSERTs on the exit codes between them.
TEST_P(QuillcMathRun, EveryResultIsWithinItsUnitsInTheLastPlaceOfTheHostsFloatFunction) {
    const MathCase& c = GetParam();
    QuillcSandbox box;
    // The number printer goes in front because the program calls number() without declaring it. It
    // therefore also stands before the program's own `#define long int`, which is why the host's
    // command line below defines `long` as well. There `-fno-builtin` keeps gcc from replacing the
    // math calls with results of its own.
    box.Write("p.c", NumberPrinter() + kProgram);
    // libm comes before the source: linked as needed it would be dropped.
    const auto host =
        HostRun(box, "p.c", {"-funsigned-char", "-Dlong=int", "-fno-builtin", "-Wl,--no-as-needed", "-lm"});
    ASSERT_EQ(host.code, 0) << host.out;
    // For "sl" the compiler gets `--data_model=l`, and on the core sam8 the library linked is
    // clsam8sl.r18. The two must agree, as the library was built for one data model.
    const std::string models = c.models;
    // The tables are too large for the register file, where the small data model puts constants.
    const auto compiled =
        box.Tool("quillc", {"-z" + std::to_string(c.level), std::string("--core=") + c.core.core, "--code_model=s",
                            "--data_model=" + models.substr(1, 1), "--place_constants_in_rom", "-I",
                            e2e::DistDir() + "/sam8/inc", "p.c", "--silent", "-o", "p.r18", "-la", "p.s18"});
    ASSERT_EQ(compiled.code, 0) << compiled.out;
    ExpectReassemblesToTheObjectsCode(box, "p.s18", "p.r18", c.core.core);
    const auto target =
        LinkAndRun(box, "p.r18", c.core.core, "cl" + std::string(c.core.core) + models + ".r18", "50000000");
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    EXPECT_EQ(target.run.code, 0) << target.run.err;
    // A run that reports a limit in its error output fails here, even if its exit code is 0.
    EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
    const std::vector<std::string> expected = Lines(host.out), got = Lines(target.run.out);
    // Equal sizes make every index into `got` below valid.
    ASSERT_EQ(got.size(), expected.size()) << target.run.out;
    // Guards against a program that prints little or nothing in both builds, which would leave the
    // loop below with nothing to compare.
    ASSERT_GT(expected.size(), 700u);
    // Pairs of lines: the allowance, then the result.
    for (std::size_t k = 0; k + 1 < expected.size(); k += 2) {
        // Both builds print the same constant allowances, so a difference here means the outputs
        // are out of step or the printing itself is broken; the pairs after it would mean nothing,
        // so the test stops.
        ASSERT_EQ(got[k], expected[k]) << "line " << k + 1;
        const std::int64_t ulps = Bits(expected[k]);
        const std::uint32_t want = Bits(expected[k + 1]), have = Bits(got[k + 1]);
        // show() prints every NaN as all ones, a pattern that is itself a NaN, so no ordinary
        // result can be mistaken for one.
        const bool nan = want == 0xFFFFFFFFu || have == 0xFFFFFFFFu;
        // Two NaNs count as equal; a NaN on one side only is put 1 << 30 apart, far beyond the
        // largest allowance of 4. Infinity needs no case of its own: 7F800000h directly follows
        // the largest finite value, 7F7FFFFFh, and so is 1 away from it.
        const std::int64_t off = nan ? (want == have ? 0 : 1 << 30) : std::llabs(Ordered(want) - Ordered(have));
        EXPECT_LE(off, ulps) << "result " << k / 2 << " (line " << k + 2 << "): " << std::hex << have
                             << " against the host's " << want;
    }
}

// Each core gets four cases, two levels by two data models.
std::vector<MathCase> Cases() {
    std::vector<MathCase> cases;
    for (int level : {2, 9})
        for (const RunCore& core : kRunCores)
            for (const char* models : {"ss", "sl"}) cases.push_back({level, core, models});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcMathRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MathCase>& info) {
                             // GoogleTest requires names that are unique and made of letters,
                             // digits and underscores, so all three fields go in, as in
                             // z9_sam8_sl; a new field in MathCase that varies between cases has
                             // to be added here too.
                             return "z" + std::to_string(info.param.level) + "_" + info.param.core.core + "_" +
                                    info.param.models;
                         });

}  // namespace
