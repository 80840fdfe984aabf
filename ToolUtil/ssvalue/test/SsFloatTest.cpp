// Floating target values against the host's IEEE arithmetic in every rounding mode, over
// random operands and the edges (overflow, denormals, infinities, NaN, division by zero,
// halfway rounding), with the target's own NaN, conversion and tininess rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SsFloatReference.h"
#include "SsTestSupport.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"

namespace {

// Expected and actual encodings are compared as this text so that a failure shows them in
// hexadecimal. The longest result, "0x" and 16 digits, fits the buffer with its terminator.
std::string Hex(std::uint64_t x) {
    char text[24];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(x));
    return text;
}

// Indexed by the same mode numbers as kHostRounding and SsFloatType::Rounding; the three orders
// must agree.
const char* kModeNames[] = {"toward zero", "to nearest", "upward", "downward"};

template <class F>
SsFloatType MakeType(int mode) {
    // 8 exponent bits for the 32-bit format and 11 for the 64-bit one, as in IEEE 754. The `true`
    // keeps denormals; the flushing types further down pass false.
    return SsFloatType(sizeof(F) * 8, sizeof(F) == 4 ? 8 : 11, true, SsFloatType::Rounding(mode));
}

// Draws 2500 operand pairs for each mode and checks four operations on each pair, bits and flags.
// The source is not reseeded between modes, so each mode sees different pairs, while the fixed
// seed makes a failure repeatable.
template <class F>
void CheckArithmetic(std::uint64_t seed) {
    FloatSource<F> source(seed);
    for (int mode = 0; mode < 4; ++mode) {
        const SsFloatType type = MakeType<F>(mode);
        for (int i = 0; i < 2500; ++i) {
            // `a` is drawn first because Second may derive `b` from it, by changing low bits or
            // moving the exponent, which brings out cancellation.
            const F a = source.Any(), b = source.Second(a);
            const SsValue va = TargetValue(&type, a), vb = TargetValue(&type, b);
            struct Op { const char* name; SsValue got; Reference want; };
            // The volatile operands make the host compute at run time, under the rounding mode
            // that HostRun has just set; a folded constant would ignore the mode and raise no
            // flags.
            const Op ops[] = {
                {"+", va + vb, HostRun<F>(mode, [&] { volatile F x = a, y = b; return F(x + y); })},
                {"-", va - vb, HostRun<F>(mode, [&] { volatile F x = a, y = b; return F(x - y); })},
                {"*", va * vb, HostRun<F>(mode, [&] { volatile F x = a, y = b; return F(x * y); })},
                {"/", va / vb, HostRun<F>(mode, [&] { volatile F x = a, y = b; return F(x / y); })},
            };
            for (const Op& op : ops) {
                // A NaN operand gives the target's NaN and raises nothing.
                const bool nanOperand = std::isnan(a) || std::isnan(b);
                // Arbitrary encodings include signalling NaNs, for which the host raises Invalid,
                // so the expected flags are replaced as well as the bits.
                const std::uint64_t wantBits = nanOperand ? TargetNaN<F>() : op.want.bits;
                const SsWord wantFlags = nanOperand ? 0 : op.want.flags;
                const std::string where = Hex(BitsFrom(a)) + " " + op.name + " " + Hex(BitsFrom(b)) +
                                          ", " + kModeNames[mode];
                // Comparing encodings tells -0 from +0 and checks the exact NaN pattern, which a
                // floating comparison could not do.
                EXPECT_EQ(Hex(TargetBits<F>(op.got)), Hex(wantBits)) << where;
                EXPECT_EQ(op.got.Status(), wantFlags) << where;
            }
        }
    }
}

}  // namespace

TEST(SsFloatType, SingleArithmeticMatchesHostInEveryRoundingMode) { CheckArithmetic<float>(1); }

TEST(SsFloatType, DoubleArithmeticMatchesHostInEveryRoundingMode) { CheckArithmetic<double>(2); }

// Checks the relations against the host's, then the identity and total order, which do tell NaNs
// and signed zeros apart.
TEST(SsFloatType, ComparisonsAreFalseWithNaN) {
    FloatSource<float> source(3);
    const SsFloatType type = MakeType<float>(1);
    for (int i = 0; i < 3000; ++i) {
        const float a = source.Any(), b = source.Second(a);
        const SsValue va = TargetValue(&type, a), vb = TargetValue(&type, b);
        const bool ordered = !std::isnan(a) && !std::isnan(b);
        const std::string where = Hex(BitsFrom(a)) + " " + Hex(BitsFrom(b));
        EXPECT_EQ(va == vb, a == b) << where;
        // The host's != is true when an operand is NaN, but the target's is false, so this line
        // alone needs the `ordered` guard. The host's other relations are already false with NaN.
        EXPECT_EQ(va != vb, ordered && a != b) << where;
        EXPECT_EQ(va < vb, a < b) << where;
        EXPECT_EQ(va <= vb, a <= b) << where;
        EXPECT_EQ(va > vb, a > b) << where;
        EXPECT_EQ(va >= vb, a >= b) << where;
        // The debugger's identity and total order follow the encodings.
        const std::uint32_t ea = TargetBits<float>(va), eb = TargetBits<float>(vb);
        EXPECT_EQ(va.IdenticalTo(vb), ea == eb) << where;
        // Skips pairs the host cannot rank: NaNs, and equal numbers such as -0 and +0, which the
        // total order still separates. Both are checked by hand after the loop.
        if (ordered && a != b) {
            EXPECT_EQ(va.TotalLess(vb), a < b) << where;
        }
    }
    const SsValue nan(&type, "NAN");
    const SsValue plusZero(&type, "0"), minusZero(&type, "-0");
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan != nan);
    EXPECT_FALSE(nan < nan);
    EXPECT_TRUE(nan.IdenticalTo(nan));
    EXPECT_TRUE(plusZero == minusZero);
    EXPECT_FALSE(plusZero.IdenticalTo(minusZero));
    EXPECT_TRUE(minusZero.TotalLess(plusZero));
    EXPECT_FALSE(plusZero.TotalLess(minusZero));
    // In the total order NaN comes after the largest value that SetMax gives.
    SsValue infinity(&type);
    infinity.SetMax();
    EXPECT_TRUE(infinity.TotalLess(nan));
    EXPECT_FALSE(nan.TotalLess(infinity));
}

// Checks four directions in each mode: integer to floating, double to single, single to double,
// and double to integers of four widths, signed and unsigned.
TEST(SsFloatType, ConversionsMatchHost) {
    FloatSource<double> source(4);
    SsIntegralType i64(64, true), u64(64, false), i32(32, true), u32(32, false), i16(16, true),
        u16(16, false), i8(8, true), u8(8, false);
    const SsIntegralType* integers[] = {&i64, &u64, &i32, &u32, &i16, &u16, &i8, &u8};
    for (int mode = 0; mode < 4; ++mode) {
        const SsFloatType single = MakeType<float>(mode), dbl = MakeType<double>(mode);
        for (int i = 0; i < 1500; ++i) {
            const std::string where = std::string(kModeNames[mode]) + " case " + std::to_string(i);
            // Integers into floating types, rounded by the mode.
            const std::uint64_t pattern = source.Next() >> (source.Next() % 64);
            // The random shift spreads the patterns over all bit lengths. Odd cases are negated,
            // since a shifted pattern has its top bit clear and would otherwise give positive
            // numbers alone.
            const std::int64_t signedValue = std::int64_t(pattern) * (i % 2 ? -1 : 1);
            const SsValue asSigned(&i64, SsWord(signedValue), SsWord(std::uint64_t(signedValue) >> 32));
            const SsValue asUnsigned(&u64, SsWord(pattern), SsWord(pattern >> 32));
            // `bytes` tells the loop below which encoding to read back.
            struct Conversion { SsValue got; Reference want; int bytes; };
            const Conversion conversions[] = {
                {asSigned.CastTo(&single), HostRun<float>(mode, [&] { volatile std::int64_t x = signedValue; return float(x); }), 4},
                {asSigned.CastTo(&dbl), HostRun<double>(mode, [&] { volatile std::int64_t x = signedValue; return double(x); }), 8},
                {asUnsigned.CastTo(&single), HostRun<float>(mode, [&] { volatile std::uint64_t x = pattern; return float(x); }), 4},
                {asUnsigned.CastTo(&dbl), HostRun<double>(mode, [&] { volatile std::uint64_t x = pattern; return double(x); }), 8},
            };
            for (const Conversion& c : conversions) {
                // The width must match the target type, because TargetBits sizes its byte buffer
                // from the template argument.
                const std::uint64_t got = c.bytes == 4 ? TargetBits<float>(c.got) : TargetBits<double>(c.got);
                EXPECT_EQ(Hex(got), Hex(c.want.bits)) << where << " from " << signedValue << "/" << pattern;
                EXPECT_EQ(c.got.Status(), c.want.flags) << where;
            }

            // Double into single, rounded by the mode.
            const double d = source.Any();
            const SsValue narrowed = TargetValue(&dbl, d).CastTo(&single);
            Reference want = HostRun<float>(mode, [&] { volatile double x = d; return float(x); });
            // The target raises nothing for a NaN, even a signalling one for which the host
            // reports Invalid.
            if (std::isnan(d)) want = {TargetNaN<float>(), 0};
            EXPECT_EQ(Hex(TargetBits<float>(narrowed)), Hex(want.bits)) << where << " " << Hex(BitsFrom(d));
            EXPECT_EQ(narrowed.Status(), want.flags) << where << " " << Hex(BitsFrom(d));
            // HostRun has put the host back to nearest rounding, so `f` is the nearest single
            // whatever the target mode is. Each single is exact as a double, denormals included,
            // so the widening must leave the status at 0.
            const float f = float(d);
            const SsValue widened = TargetValue(&single, f).CastTo(&dbl);
            EXPECT_EQ(Hex(TargetBits<double>(widened)), Hex(std::isnan(f) ? TargetNaN<double>() : BitsFrom(double(f))));
            EXPECT_EQ(widened.Status(), 0u);

            // Floating into integers: truncation; NaN, infinity and out of range give 0 and
            // Invalid, never Inexact.
            const double scaled = std::ldexp(source.Any(), int(source.Next() % 70));
            for (const SsIntegralType* type : integers) {
                const SsValue got = TargetValue(&dbl, scaled).CastTo(type);
                const int width = type->BitCount();
                // The limits are long double because 2^63 - 1 and 2^64 - 1 need a 64-bit
                // significand; as doubles they would round up to the next power of two and let
                // out-of-range values through.
                const long double lowest = type->IsSigned() ? -std::ldexp(1.0L, width - 1) : 0.0L;
                const long double highest = type->IsSigned() ? std::ldexp(1.0L, width - 1) - 1
                                                             : std::ldexp(1.0L, width) - 1;
                const long double t = std::trunc((long double)scaled);
                // The range is tested after truncation: for signed 8 bits -128.9 becomes -128 and
                // is valid, while -129.0 is not. For unsigned types -0.5 becomes -0, which passes
                // `t >= 0`, so the result is 0 without Invalid.
                const bool valid = !std::isnan(scaled) && !std::isinf(scaled) && t >= lowest && t <= highest;
                SsWord lo = 0, hi = 0;
                got.ToValue(&lo, 0);
                got.ToValue(&hi, 1);
                const std::int64_t value = std::int64_t((std::uint64_t(hi) << 32) | lo);
                // The host conversion runs only for values in range, since C++ leaves the others
                // undefined. Unsigned results go through uint64_t because they may lie above the
                // largest int64_t.
                const std::int64_t expected = valid ? (type->IsSigned() ? std::int64_t(t) : std::int64_t(std::uint64_t(t))) : 0;
                // The words hold the value sign-extended (signed) or zero-extended (unsigned).
                std::int64_t normalized = expected;
                // A shift by 64 would be undefined, and a full-width value needs no mask.
                if (width < 64) {
                    const std::uint64_t mask = (std::uint64_t(1) << width) - 1;
                    normalized = type->IsSigned() ? expected : std::int64_t(std::uint64_t(expected) & mask);
                }
                EXPECT_EQ(value, normalized) << scaled << " into " << width << (type->IsSigned() ? " signed" : " unsigned");
                EXPECT_EQ(got.Status(), valid ? 0u : SsStatus::Invalid) << scaled << " into " << width;
            }
        }
    }
}

// Runs in each mode to show that floor and roof depend on the direction in their name and not on
// the type's rounding. Negate and Abs are checked with them: for a NaN both must give the positive
// target NaN, so Negate does not flip its sign.
TEST(SsFloatType, FloorAndRoofMatchHost) {
    FloatSource<float> source(6);
    for (int mode = 0; mode < 4; ++mode) {
        const SsFloatType type = MakeType<float>(mode);
        for (int i = 0; i < 3000; ++i) {
            const float a = source.Any();
            const SsValue v = TargetValue(&type, a);
            const SsValue floor = v.Floor(), roof = v.Roof();
            const std::uint32_t nan = TargetNaN<float>();
            EXPECT_EQ(Hex(TargetBits<float>(floor)), Hex(std::isnan(a) ? nan : BitsFrom(std::floor(a)))) << a;
            EXPECT_EQ(Hex(TargetBits<float>(roof)), Hex(std::isnan(a) ? nan : BitsFrom(std::ceil(a)))) << a;
            EXPECT_EQ(floor.Status() | roof.Status(), 0u) << a;
            EXPECT_EQ(Hex(TargetBits<float>(v.Negate())), Hex(std::isnan(a) ? nan : BitsFrom(-a)));
            EXPECT_EQ(Hex(TargetBits<float>(v.Abs())), Hex(std::isnan(a) ? nan : BitsFrom(std::fabs(a))));
        }
    }
}

// Worked cases with fixed encodings, independent of the host's arithmetic flags, followed by byte
// order, word order and the way flags pass through a chain.
TEST(SsFloatType, EdgeCases) {
    // Without further arguments the type keeps denormals and rounds to nearest, as the cases for a
    // third of the smallest normal and for overflow to infinity show.
    const SsFloatType single(32, 8), dbl(64, 11);
    const SsFloatType downward(32, 8, true, SsFloatType::Downward);
    const float largest = std::numeric_limits<float>::max();
    const float smallestNormal = std::numeric_limits<float>::min();
    SsIntegralType i64(64, true), i8(8, true), u8(8, false);
    // `bits` is the low word of the result, so one table serves both single and integer targets:
    // -128 in signed 8 bits reads back sign-extended as 0xFFFFFF80.
    struct Case {
        const char* what;
        SsValue got;
        std::uint32_t bits;
        SsWord status;
    };
    // 16777217 is 2^24 + 1, halfway between two singles, and goes to the even one, 2^24. The
    // smallest normal is 2^23 denormal units; a third of it is 2796202.67 units, which rounds up
    // to 0x2AAAAB. Just below the smallest normal, the exact product is 2^-126 * (1 - 2^-46): it
    // rounds up to the normal 0x00800000 but was tiny before rounding, so Underflow is still
    // expected. Halving the smallest normal is exact, so it gives a denormal with no flag.
    const Case cases[] = {
        {"1 / 0", SsValue(&single, 1) / SsValue(&single, 0), 0x7F800000, SsStatus::DivideByZero},
        {"0 / 0", SsValue(&single, 0) / SsValue(&single, 0), 0x7FFFFFFF, SsStatus::Invalid},
        {"inf + -inf", SsValue(&single, "inf") + SsValue(&single, "-inf"), 0x7FFFFFFF, SsStatus::Invalid},
        {"16777217", SsValue(&i64, 16777217).CastTo(&single), 0x4B800000, SsStatus::Inexact},
        {"max * 2", TargetValue(&single, largest) * SsValue(&single, 2), 0x7F800000,
         SsStatus::Overflow | SsStatus::Inexact},
        {"max + max", TargetValue(&single, largest) + TargetValue(&single, largest), 0x7F800000,
         SsStatus::Overflow | SsStatus::Inexact},
        {"min normal / 2", TargetValue(&single, smallestNormal) / SsValue(&single, 2), 0x00400000, 0},
        {"min normal / 3", TargetValue(&single, smallestNormal) / SsValue(&single, 3), 0x002AAAAB,
         SsStatus::Underflow | SsStatus::Inexact},
        // Tininess before rounding: a result that rounds up to the smallest normal underflows.
        {"just below min normal", TargetValue(&single, std::nextafter(smallestNormal, 0.0f)) *
                                      TargetValue(&single, 1.0f + std::numeric_limits<float>::epsilon()),
         0x00800000, SsStatus::Underflow | SsStatus::Inexact},
        {"1 - 1", SsValue(&single, 1) - SsValue(&single, 1), 0x00000000, 0},
        {"1 - 1 downward", SsValue(&downward, 1) - SsValue(&downward, 1), 0x80000000, 0},
        {"-2.5 floor", SsValue(&single, "-2.5").Floor(), 0xC0400000, 0},
        {"2.5 roof", SsValue(&single, "2.5").Roof(), 0x40400000, 0},
        {"-0.5 floor", SsValue(&single, "-0.5").Floor(), 0xBF800000, 0},
        {"-0.5 roof", SsValue(&single, "-0.5").Roof(), 0x80000000, 0},
        {"3.9 to i8", SsValue(&single, "3.9").CastTo(&i8), 3, 0},
        {"-129.0 to i8", SsValue(&single, "-129.0").CastTo(&i8), 0, SsStatus::Invalid},
        {"-128.0 to i8", SsValue(&single, "-128.0").CastTo(&i8), 0xFFFFFF80, 0},
        {"300.0 to u8", SsValue(&single, "300.0").CastTo(&u8), 0, SsStatus::Invalid},
        {"-1.0 to u8", SsValue(&single, "-1.0").CastTo(&u8), 0, SsStatus::Invalid},
        {"-0.5 to u8", SsValue(&single, "-0.5").CastTo(&u8), 0, 0},
        {"NaN to i8", SsValue(&single, "nan").CastTo(&i8), 0, SsStatus::Invalid},
        {"SetMin", [&] { SsValue v(&single); v.SetMin(); return v; }(), 0xFF800000, 0},
        // A NaN on the left stays, with its own status; on the right it is copied whole.
        {"NaN + 1", SsValue(&single, 0) / SsValue(&single, 0) + SsValue(&single, 1), 0x7FFFFFFF,
         SsStatus::Invalid},
        {"1 + NaN", SsValue(&single, 1) + SsValue(&single, "nan"), 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SsWord bits = 0;
        c.got.ToValue(&bits, 0);
        EXPECT_EQ(Hex(bits), Hex(c.bits)) << c.what;
        EXPECT_EQ(c.got.Status(), c.status) << c.what;
    }

    std::uint8_t bytes[8];
    SsValue(&dbl, 1).ToBytes(bytes);
    // 1.0 as a double is 0x3FF0000000000000 and ToBytes puts the most significant byte first.
    // ToValue counts words from the low end, so the same leading bits appear at index 1.
    const std::uint8_t one[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(bytes, bytes + 8, one));
    SsWord high = 0;
    SsValue(&dbl, 1).ToValue(&high, 1);
    EXPECT_EQ(high, 0x3FF00000u);

    // Flags accumulate along the left operand.
    const SsValue inexact = SsValue(&single, 1) / SsValue(&single, 3);
    // The left product is 0 but still carries Inexact from 1 / 3. The right side is infinity with
    // DivideByZero, and that flag must not pass into the sum. The next check swaps the roles:
    // DivideByZero stays and Inexact is lost.
    const SsValue chained = inexact * SsValue(&single, 0) + SsValue(&single, 1) / SsValue(&single, 0);
    EXPECT_EQ(chained.Status(), SsStatus::Inexact);
    EXPECT_EQ((SsValue(&single, 1) / SsValue(&single, 0) + inexact).Status(), SsStatus::DivideByZero);
}

// Increment and Decrement move by the spacing that applies in the value's own binade, which
// differs from the next representable number when stepping down from a power of two.
TEST(SsFloatType, StepsByOneUnitOfTheBinade) {
    const SsFloatType single(32, 8), flushing(32, 8, false);
    struct Case {
        const SsFloatType* type;
        float value;
        bool down;
        std::uint32_t bits;
        SsWord status;
    };
    const float largest = std::numeric_limits<float>::max();
    const float smallestNormal = std::numeric_limits<float>::min();
    // From 1.0 down the result is 1 - 2^-23, although 1 - 2^-24 is the nearest single below. Zero
    // steps to the smallest denormal, or to the smallest normal in the flushing type. Leaving the
    // largest finite value overflows to infinity, and infinity itself stays put with no flag. In
    // the flushing type the smallest normal steps down to 0 with Underflow and Inexact.
    const Case cases[] = {
        {&single, 1.0f, false, BitsFrom(1.0f + std::numeric_limits<float>::epsilon()), 0},
        {&single, 1.0f, true, BitsFrom(1.0f - std::numeric_limits<float>::epsilon()), 0},
        {&single, -1.0f, false, BitsFrom(-1.0f + std::numeric_limits<float>::epsilon()), 0},
        {&single, 0.0f, false, 0x00000001, 0},
        {&single, 0.0f, true, 0x80000001, 0},
        {&single, 2.0f - std::numeric_limits<float>::epsilon(), false, BitsFrom(2.0f), 0},
        {&single, smallestNormal, true, BitsFrom(std::nextafter(smallestNormal, 0.0f)), 0},
        {&single, largest, false, 0x7F800000, SsStatus::Overflow | SsStatus::Inexact},
        {&single, std::numeric_limits<float>::infinity(), false, 0x7F800000, 0},
        {&flushing, 0.0f, false, BitsFrom(smallestNormal), 0},
        {&flushing, 0.0f, true, BitsFrom(-smallestNormal), 0},
        {&flushing, smallestNormal, true, 0x00000000, SsStatus::Underflow | SsStatus::Inexact},
    };
    for (const Case& c : cases) {
        SsValue v = TargetValue(c.type, c.value);
        if (c.down) v.Decrement();
        else v.Increment();
        EXPECT_EQ(Hex(TargetBits<float>(v)), Hex(c.bits)) << c.value << (c.down ? " down" : " up");
        EXPECT_EQ(v.Status(), c.status) << c.value;
    }
}

// Half the smallest normal would be an exact denormal in an ordinary type; here it becomes 0 and
// sets Underflow and Inexact. The second check is the boundary: the smallest normal itself must
// survive.
TEST(SsFloatType, FlushingTypeHasNoDenormals) {
    const SsFloatType flushing(32, 8, false);
    const float smallestNormal = std::numeric_limits<float>::min();
    const SsValue half = TargetValue(&flushing, smallestNormal) / SsValue(&flushing, 2);
    EXPECT_EQ(TargetBits<float>(half), 0u);
    EXPECT_EQ(half.Status(), SsStatus::Underflow | SsStatus::Inexact);
    const SsValue same = TargetValue(&flushing, smallestNormal) * SsValue(&flushing, 1);
    EXPECT_EQ(TargetBits<float>(same), BitsFrom(smallestNormal));
    EXPECT_EQ(same.Status(), 0u);
}

TEST(SsFloatType, MisuseIsReportedAndLeavesTheValue) {
    const SsFloatType single(32, 8), dbl(64, 11);
    SsIntegralType i32(32, true);
    // Must exist before the misuse below, as it collects the report texts in the order they are
    // raised.
    ReportCapture reports;
    // The right operand must have a matching floating type: a double or an integer beside a single
    // is reported, and the left operand comes back unchanged. All three operators are expected to
    // report the same text.
    EXPECT_EQ(TargetBits<float>(SsValue(&single, 2) + SsValue(&dbl, 1)), BitsFrom(2.0f));
    EXPECT_EQ(TargetBits<float>(SsValue(&single, 2) * SsValue(&i32, 1)), BitsFrom(2.0f));
    EXPECT_EQ(TargetBits<float>(SsValue(&single, 2) / SsValue(&i32, 1)), BitsFrom(2.0f));
    SsWord word = 7;
    // A single fills one word, so index 1 is refused and `word` must still hold 7.
    SsValue(&single, 2).ToValue(&word, 1);
    EXPECT_EQ(word, 7u);
    SsValue(&single, 2).CastTo(&dbl).CastTo(&i32);  // fine: float to integer
    SsValue v(&single, 2);
    // Calls the source type's CastTo directly with a floating target, which is reported.
    // SsValue::CastTo takes the other route, through the target's CastAssign, so ordinary
    // float-to-float casts do not end up here.
    single.CastTo(v.Data(), &dbl, v.Data());
    const std::vector<std::string> expected = {"float addassign", "float addassign", "float addassign",
                                               "float ToValue", "float castto oper1"};
    EXPECT_EQ(reports.Texts(), expected);
    // Operations the floating type does not have leave the value and report nothing.
    const SsValue shifted = SsValue(&single, 2) << SsValue(&i32, 1);
    EXPECT_EQ(TargetBits<float>(shifted), BitsFrom(2.0f));
    // An unchanged count shows that the shift added no report.
    EXPECT_EQ(reports.Texts().size(), expected.size());
}

namespace {

// A 79-bit format with 15 exponent bits has the precision (64 bits) and range of the host's
// x87 extended type, which stores the leading bit explicitly in 80 bits.
using U128 = unsigned __int128;

// Reads the x87 memory layout: 8 bytes of significand, then 2 bytes of sign and exponent. Dropping
// the explicit leading bit leaves 63 fraction bits, and with the sign and 15 exponent bits above
// them that makes 79. For 1.0 the significand is just the leading bit and the upper part is
// 0x3FFF, so the result is 0x3FFF shifted left by 63.
U128 ExtendedEncoding(long double x) {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy(&significand, &x, 8);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    return (U128(signAndExponent) << 63) | (significand & ~(std::uint64_t(1) << 63));
}

long double FromExtendedEncoding(U128 e) {
    const std::uint16_t signAndExponent = std::uint16_t(e >> 63);
    std::uint64_t significand = std::uint64_t(e) & ~(std::uint64_t(1) << 63);
    // The leading bit is set again for nonzero exponents, infinity and NaN included; zero and
    // denormals have exponent 0 and must keep it clear.
    if (signAndExponent & 0x7FFF) significand |= std::uint64_t(1) << 63;
    long double x = 0;
    std::memcpy(&x, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &signAndExponent, 2);
    return x;
}

// 79 bits need 10 bytes, most significant first. The encoding is aligned to the low end, so the
// top bit of the first byte is 0.
SsValue ExtendedValue(const SsFloatType* type, long double x) {
    const U128 e = ExtendedEncoding(x);
    std::uint8_t bytes[10];
    for (int i = 0; i < 10; ++i) bytes[i] = std::uint8_t(e >> (8 * (9 - i)));
    SsValue v(type);
    v.AssignBytes(bytes);
    return v;
}

// The reverse of ExtendedValue, reading the same 10 bytes in the same order.
U128 ExtendedBits(const SsValue& v) {
    std::uint8_t bytes[10];
    v.ToBytes(bytes);
    U128 e = 0;
    for (int i = 0; i < 10; ++i) e = (e << 8) | bytes[i];
    return e;
}

// The low half is not padded to 16 digits; the colon keeps the halves apart, so equal texts still
// mean equal numbers.
std::string Hex128(U128 x) {
    return Hex(std::uint64_t(x >> 64)) + ":" + Hex(std::uint64_t(x));
}

}  // namespace

TEST(SsFloatType, ExtendedArithmeticMatchesHostLongDouble) {
    std::mt19937_64 rng(12);
    // Bits 0 to 77 set and the sign bit 78 clear: the positive NaN with all fraction bits set.
    const U128 nan = (U128(1) << 78) - 1;
    auto random = [&]() -> long double {
        const std::uint16_t exponents[] = {0, 1, 2, 0x3FFF, 0x3FFE, 0x4000, 0x7FFE, 0x7FFF};
        // Two times in three the exponent lies from 0x3FC0 to 0x403F, which is 2^-63 to 2^64
        // around the bias 0x3FFF, so that most results stay finite. Otherwise it is an edge:
        // denormal, near 1, the largest finite or the infinity and NaN exponent.
        std::uint16_t exponent = rng() % 3 ? std::uint16_t(0x3FC0 + rng() % 0x80)
                                           : exponents[rng() % std::size(exponents)];
        if (rng() % 8 == 0) exponent = std::uint16_t(rng() % 0x8000);
        // A shift of at least 1 keeps the fraction within 63 bits, so it cannot spill into the
        // exponent. Larger shifts leave short fractions, down to a single bit.
        std::uint64_t fraction = rng() >> (rng() % 3 ? 1 : 1 + rng() % 63);
        // Clears the fraction in half of these cases; otherwise nearly all would be NaN and
        // infinity would hardly appear.
        if (exponent == 0x7FFF && rng() % 2) fraction = 0;
        const U128 e = (U128(exponent | (rng() % 2 ? 0x8000 : 0)) << 63) | fraction;
        return FromExtendedEncoding(e);
    };
    for (int mode = 0; mode < 4; ++mode) {
        const SsFloatType type(79, 15, true, SsFloatType::Rounding(mode));
        for (int i = 0; i < 2500; ++i) {
            const long double a = random();
            // Even cases take `a` with its three lowest bits changed, so that differences cancel
            // almost fully and quotients lie close to 1.
            const long double b = i % 2 ? random() : FromExtendedEncoding(ExtendedEncoding(a) ^ (rng() % 8));
            const SsValue va = ExtendedValue(&type, a), vb = ExtendedValue(&type, b);
            for (int op = 0; op < 4; ++op) {
                // Called twice below, and the volatile operands force a new computation each time
                // in the rounding mode then in force.
                auto run = [&] {
                    volatile long double x = a, y = b;
                    switch (op) {
                        case 0: return (long double)(x + y);
                        case 1: return (long double)(x - y);
                        case 2: return (long double)(x * y);
                        default: return (long double)(x / y);
                    }
                };
                // Repeats the steps of HostRun, which does not fit here because BitsOf gives 64
                // bits for a long double. The flags must be read before the second run, which
                // raises its own.
                std::fesetround(kHostRounding[mode]);
                std::feclearexcept(FE_ALL_EXCEPT);
                const long double result = run();
                const int raised = std::fetestexcept(FE_ALL_EXCEPT);
                std::fesetround(FE_TOWARDZERO);
                const long double towardZero = run();
                // Restores the host default before the target arithmetic and the next operands are
                // computed.
                std::fesetround(FE_TONEAREST);
                const bool nanOperand = std::isnan(a) || std::isnan(b);
                const U128 wantBits = std::isnan(result) ? nan : ExtendedEncoding(result);
                // The result rounded toward zero serves only to decide Underflow, and a NaN result
                // passes 0 in its place.
                const SsWord wantFlags = nanOperand ? 0 : HostFlags<long double>(raised, std::isnan(result) ? 0 : towardZero);
                const SsValue got = op == 0 ? va + vb : op == 1 ? va - vb : op == 2 ? va * vb : va / vb;
                const std::string where = Hex128(ExtendedEncoding(a)) + " op" + std::to_string(op) + " " +
                                          Hex128(ExtendedEncoding(b)) + ", " + kModeNames[mode];
                EXPECT_EQ(Hex128(ExtendedBits(got)), Hex128(wantBits)) << where;
                EXPECT_EQ(got.Status(), wantFlags) << where;
            }
        }
    }
}
