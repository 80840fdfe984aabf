// Floating literals and decimal text against the host's correctly rounded conversions
// (strtof/strtod in every rounding mode, printf's exact decimal expansion), over random
// literals, exact halfway cases and the edges of the formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SsFloatReference.h"
#include "SsTestSupport.h"

namespace {

// Compared as text so that a failed check prints encodings instead of decimal integers. The
// longest result, 0x and sixteen digits, fits the 24 characters.
std::string Hex(std::uint64_t x) {
    char text[24];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(x));
    return text;
}

// A decimal number as its significant digits and the decimal exponent of the first one.
struct Decimal {
    std::string digits;  // no leading or trailing zeros; empty for zero
    // Stays 0 for zero, so "0e5" and "0.00" compare equal. The sign is not kept: a Decimal is a
    // magnitude.
    long exponent = 0;
    bool operator==(const Decimal&) const = default;
};

// Reads "[-]ddd.ddd[e[+-]ddd]" as printf and the literals below write it.
Decimal ParseDecimal(const std::string& text) {
    Decimal d;
    // The sign is skipped, not recorded. Comparing magnitudes is enough for the exactness test,
    // because rounding a literal does not change its sign.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    long pointShift = 0;
    bool point = false;
    std::string all;
    for (; i < text.size() && (isdigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') { point = true; continue; }
        all += text[i];
        // Counts the digits before the point, leading zeros included; the subtraction of first
        // below takes those zeros out again.
        if (!point) ++pointShift;
    }
    // The loop stopped on the 'e', so the number starts one character later; strtol accepts the
    // "+" that printf writes. Without an exponent part the scale is 0.
    const long e = i < text.size() ? std::strtol(text.c_str() + i + 1, nullptr, 10) : 0;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return d;
    const std::size_t last = all.find_last_not_of('0');
    d.digits = all.substr(first, last - first + 1);
    // For "0.0250e3" the digits are 00250, pointShift is 1 and first is 2, so the exponent is 3 +
    // 1 - 2 - 1 = 1 and the digits are "25": 2.5 times ten to the 1, which is 25.
    d.exponent = e + pointShift - long(first) - 1;
    return d;
}

// The exact value of a host number in decimal.
template <class F>
Decimal ExactDecimal(F x) {
    // Holds a sign, one digit, the point, 1100 fraction digits and the exponent. A double needs at
    // most 767 significant digits, so nothing is rounded away.
    char text[1300];
    // Widening a float or double to long double is exact, so one format serves both types.
    std::snprintf(text, sizeof text, "%.1100Le", (long double)x);
    return ParseDecimal(text);
}

// The mode number indexes the host's rounding table here and is cast to the target's Rounding in
// MakeType, so the two orders must agree.
template <class F>
F HostParse(const std::string& text, int mode) {
    std::fesetround(kHostRounding[mode]);
    // A float is read by strtof directly. Reading it with strtod and narrowing would round twice
    // and could miss the correctly rounded result near a midpoint.
    const F r = sizeof(F) == 4 ? F(std::strtof(text.c_str(), nullptr)) : F(std::strtod(text.c_str(), nullptr));
    // The rounding mode belongs to the thread, so it is put back before any other host arithmetic
    // or printing runs.
    std::fesetround(FE_TONEAREST);
    return r;
}

// The target's value and flags of a finite decimal literal, from the host.
template <class F>
Reference LiteralReference(const std::string& text, int mode) {
    using L = std::numeric_limits<F>;
    const F r = HostParse<F>(text, mode);
    const Decimal exact = ParseDecimal(text);
    SsWord flags = 0;
    // Zero is exact in every mode. The bits still come from the host result, which keeps the sign
    // of a literal such as "-0.0".
    if (exact.digits.empty()) return {BitsFrom(r), 0};
    // The result is exact only if its full expansion has the literal's digits and exponent. 0.5
    // gives "5" with exponent -1 on both sides; 0.1 as a float expands to 1.00000001490...e-1, so
    // it is Inexact.
    if (std::isinf(r) || !(ExactDecimal(r) == exact)) flags |= SsStatus::Inexact;
    // Overflow: the exact magnitude reaches 2^(emax+1) (measured toward zero in a wider
    // type), or the result became infinite.
    std::fesetround(FE_TOWARDZERO);
    // Rounding toward zero keeps a literal slightly below the limit from being lifted onto it and
    // counted as an overflow.
    const long double wide = std::strtold(text.c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    // For float the limit is 2^128. 1e39 rounded toward zero gives the largest finite float, so
    // only the second test finds that overflow; a literal just under 2^128 that rounds up to
    // infinity is found by the first.
    if (std::isinf(r) || std::fabs(wide) >= std::ldexp(1.0L, L::max_exponent)) flags |= SsStatus::Overflow;
    // Underflow needs a result that is both inexact and tiny. Tininess is judged on the mode 0
    // result, whichever mode is tested, so the flag does not depend on the direction of rounding.
    // An exact subnormal raises nothing.
    if ((flags & SsStatus::Inexact) && std::fabs(HostParse<F>(text, 0)) < L::min()) flags |= SsStatus::Underflow;
    return {BitsFrom(r), flags};
}

template <class F>
SsFloatType MakeType(int mode) {
    // Total width, then exponent width: 32 and 8 for float, 64 and 11 for double, matching the
    // host formats so that the encodings can be compared bit for bit.
    return SsFloatType(sizeof(F) * 8, sizeof(F) == 4 ? 8 : 11, true, SsFloatType::Rounding(mode));
}

// F selects the target format and the host parser together. Encodings are compared rather than
// numbers because +0 and -0 would compare equal as numbers.
template <class F>
void CheckLiteral(const std::string& text, int mode) {
    const SsFloatType type = MakeType<F>(mode);
    const SsValue got(&type, text.c_str());
    const Reference want = LiteralReference<F>(text, mode);
    EXPECT_EQ(Hex(TargetBits<F>(got)), Hex(want.bits)) << text << " mode " << mode << " bits " << sizeof(F) * 8;
    EXPECT_EQ(got.Status(), want.flags) << text << " mode " << mode << " bits " << sizeof(F) * 8;
}

// Random literals: host numbers printed with few or many digits, exact midpoints between
// neighbours (and just above them), and the edges of the ranges.
std::vector<std::string> RandomLiterals(std::uint64_t seed, int count) {
    // The source is seeded by the caller, so the same seed yields the same literals and a failure
    // can be repeated.
    FloatSource<double> source(seed);
    std::vector<std::string> literals;
    char text[1300];
    for (int i = 0; i < count; ++i) {
        double d = source.Any();
        // Infinities and NaNs are replaced because the cases below need a finite number to print
        // or to find a neighbour for.
        if (!std::isfinite(d)) d = 1.5;
        switch (i % 6) {
            case 0:
                // 0 to 24 fraction digits: from texts far too short to identify the double to
                // texts longer than the 17 significant digits that do.
                std::snprintf(text, sizeof text, "%.*e", int(source.Next() % 25), d);
                break;
            case 1: {  // a double midpoint, exact in long double
                const double next = std::nextafter(d, std::numeric_limits<double>::infinity());
                // The largest double has no finite neighbour above it. The continue drops this
                // literal, so the list can be shorter than count.
                if (!std::isfinite(next)) continue;
                // The sum is taken in long double because the midpoint of two neighbouring doubles
                // needs one bit more than a double has.
                std::snprintf(text, sizeof text, "%.1100Le", ((long double)d + next) / 2);
                break;
            }
            case 2: {  // a float midpoint, exact in double
                const float f = float(d);
                const float next = std::nextafter(f, std::numeric_limits<float>::infinity());
                if (!std::isfinite(next)) continue;
                // A float midpoint needs 25 significant bits, well inside a double's 53, and 200
                // fraction digits write it out in full, so the literal is a true tie.
                std::snprintf(text, sizeof text, "%.200e", (double(f) + next) / 2);
                break;
            }
            case 3: {  // random digits near the ends of the ranges
                std::string digits = std::to_string(1 + source.Next() % 9) + ".";
                for (int n = int(source.Next() % 20); n > 0; --n) digits += char('0' + source.Next() % 10);
                // Powers of ten on both sides of the limits: for float the smallest subnormal
                // (about 1.4e-45), the smallest normal (1.2e-38) and the largest value (3.4e38),
                // then the same three for double (4.9e-324, 2.2e-308, 1.8e308).
                const int ends[] = {-46, -45, -39, -38, 38, 39, -325, -324, -308, -307, 308, 309};
                std::snprintf(text, sizeof text, "%se%d", digits.c_str(),
                              ends[source.Next() % std::size(ends)]);
                break;
            }
            case 4:  // plain decimal forms
                // No exponent part here: large numbers give up to 309 integer digits, and tiny
                // ones print as zeros such as "0.000", which exercises the zero path.
                std::snprintf(text, sizeof text, "%.*f", int(source.Next() % 12), d);
                break;
            default:  // digits far beyond those that matter
                std::snprintf(text, sizeof text, "%.60e", d);
                break;
        }
        std::string literal = text;
        // Midpoints read just above them must round up.
        if (i % 6 == 1 && source.Next() % 2) {
            // The extra digits must go in front of the exponent. Appended to the 1100 fraction
            // digits they raise the magnitude by far less than one unit of the result, so a parser
            // that drops late digits would see a tie and could round to the wrong neighbour.
            const std::size_t e = literal.find('e');
            literal.insert(e, "0000000001");
        }
        literals.push_back(literal);
    }
    return literals;
}

}  // namespace

TEST(SsFloatLiteral, DecimalLiteralsMatchHostInEveryRoundingMode) {
    // One list serves both formats and the four modes. A literal made as a double midpoint is also
    // a long, ordinary inexact literal for float.
    const std::vector<std::string> literals = RandomLiterals(8, 1500);
    for (int mode = 0; mode < 4; ++mode) {
        for (const std::string& literal : literals) {
            CheckLiteral<float>(literal, mode);
            CheckLiteral<double>(literal, mode);
        }
    }
}

TEST(SsFloatLiteral, HexadecimalLiteralsMatchHost) {
    FloatSource<double> source(9);
    for (int mode = 0; mode < 4; ++mode) {
        const SsFloatType single = MakeType<float>(mode), dbl = MakeType<double>(mode);
        for (int i = 0; i < 1000; ++i) {
            const double d = source.Any();
            // Only finite numbers have the hexadecimal form this test is about.
            if (!std::isfinite(d)) continue;
            char text[64];
            // "%a" writes the double exactly, so reading it back must restore the same bits with
            // no flag in any rounding mode.
            std::snprintf(text, sizeof text, "%a", d);
            const SsValue exact(&dbl, text);
            EXPECT_EQ(Hex(TargetBits<double>(exact)), Hex(BitsFrom(d))) << text;
            EXPECT_EQ(exact.Status(), 0u) << text;
            const SsValue narrowed(&single, text);
            // The same text read as a 32-bit value must equal the host's double to float
            // conversion, flags included. The volatile keeps the compiler from folding that
            // conversion ahead of time, where neither the mode nor the flags would apply.
            const Reference want = HostRun<float>(mode, [&] { volatile double x = d; return float(x); });
            EXPECT_EQ(Hex(TargetBits<float>(narrowed)), Hex(want.bits)) << text << " mode " << mode;
            EXPECT_EQ(narrowed.Status(), want.flags) << text << " mode " << mode;
        }
    }
}

TEST(SsFloatLiteral, EdgeCases) {
    // Built without a rounding argument; the halfway cases in the table show that this means
    // nearest, ties to even.
    const SsFloatType single(32, 8), dbl(64, 11);
    struct Case {
        const char* text;
        std::uint32_t bits;
        SsWord status;
    };
    const SsWord overflow = SsStatus::Overflow | SsStatus::Inexact;
    const SsWord underflow = SsStatus::Underflow | SsStatus::Inexact;
    // 16777217 is 2^24 + 1, halfway between 16777216 and 16777218, and goes down to the even
    // 0x4B800000; 16777219 goes up to 0x4B800002 for the same reason. Exponents too large for 32
    // bits must saturate, yet a zero mantissa stays zero whatever its exponent. Incomplete texts
    // such as "", ".", "0x" and "1e" are accepted without a flag, and "-" gives minus zero.
    const Case cases[] = {
        {"1e39", 0x7F800000, overflow},
        {"1e-50", 0x00000000, underflow},
        {"-1e-50", 0x80000000, underflow},
        {"0.1", 0x3DCCCCCD, SsStatus::Inexact},
        {"0.5", 0x3F000000, 0},
        {"1e99999999999", 0x7F800000, overflow},
        {"1e-99999999999", 0x00000000, underflow},
        {"-1e99999999999", 0xFF800000, overflow},
        {"0e99999999999", 0x00000000, 0},
        {"000.000e-7", 0x00000000, 0},
        {"16777217", 0x4B800000, SsStatus::Inexact},
        {"16777219", 0x4B800002, SsStatus::Inexact},
        {"1.00000005960464477539062500", 0x3F800000, SsStatus::Inexact},  // halfway: to even
        {"1.00000005960464477539062501", 0x3F800001, SsStatus::Inexact},
        {"inf", 0x7F800000, 0},
        {"Inf", 0x7F800000, 0},
        {"0.infinity", 0x7F800000, 0},
        {"-INF", 0xFF800000, 0},
        {"nan", 0x7FFFFFFF, 0},
        {"-0.NaN", 0x7FFFFFFF, 0},
        {"0x1.8p1", 0x40400000, 0},
        {"0x10", 0x41800000, 0},
        {"0x1p0", 0x3F800000, 0},
        {"0x.8", 0x3F000000, 0},
        {"0x", 0x00000000, 0},
        {"-0x0.00001p+4", 0xB7800000, 0},
        {"0x1.000001p0", 0x3F800000, SsStatus::Inexact},  // halfway: to even
        {"0x1.00000100000000000000000000000000000000001p0", 0x3F800001, SsStatus::Inexact},
        {"0x1p-150", 0x00000000, underflow},
        {"0x1.0000000001p-149", 0x00000001, underflow},
        {"0x1p99999999999", 0x7F800000, overflow},
        {"", 0x00000000, 0},
        {".", 0x00000000, 0},
        {"1e", 0x3F800000, 0},
        {"-", 0x80000000, 0},
        {"+2.5E+0", 0x40200000, 0},
    };
    for (const Case& c : cases) {
        const SsValue v(&single, c.text);
        EXPECT_EQ(Hex(TargetBits<float>(v)), Hex(c.bits)) << c.text;
        EXPECT_EQ(v.Status(), c.status) << c.text;
    }
    // Fifty integer digits convert to the nearest value.
    const char* fifty = "12345678901234567890123456789012345678901234567890";
    // The number is about 1.2e49, far more digits than 53 bits can hold, so Inexact is expected
    // beside the host's nearest value.
    const SsValue large(&dbl, fifty);
    EXPECT_EQ(Hex(TargetBits<double>(large)), Hex(BitsFrom(std::strtod(fifty, nullptr))));
    EXPECT_EQ(large.Status(), SsStatus::Inexact);
    // 70000 zeros in a literal whose scale brings it back to 1.
    const std::string longOne = "0." + std::string(70000, '0') + "1e70001";
    // The digit 1 stands at 10^-70001 and the exponent restores it. Leading zeros must not use up
    // digit storage, and the exponent must not be clamped before the two are added.
    const SsValue one(&dbl, longOne.c_str());
    EXPECT_EQ(Hex(TargetBits<double>(one)), Hex(BitsFrom(1.0)));
    EXPECT_EQ(one.Status(), 0u);
    // A literal far longer than the digits that can matter.
    const std::string longHalf = "0.5" + std::string(5000, '0') + "1";
    const SsValue half(&single, longHalf.c_str());
    EXPECT_EQ(Hex(TargetBits<float>(half)), Hex(BitsFrom(0.5f)));
    // The final 1 cannot change the rounded bits, but it makes the literal differ from 0.5. Digits
    // beyond those kept must therefore still count toward Inexact.
    EXPECT_EQ(half.Status(), SsStatus::Inexact);
}

TEST(SsFloatLiteral, SyntaxErrorsGiveNaNInvalidAndAReport) {
    const SsFloatType single(32, 8);
    struct Case { const char* text; const char* report; };
    // A suffix, a leading space, a second point or a missing mantissa spoils the whole literal.
    // Decimal reports quote the text with its sign, while the hexadecimal report for "-0x1.8p1f"
    // starts after the sign.
    const Case cases[] = {
        {"1.5f", "floating point syntax error: '1.5f'"},
        {"1.5L", "floating point syntax error: '1.5L'"},
        {"infinity", "floating point syntax error: 'infinity'"},
        {"-nanx", "floating point syntax error: '-nanx'"},
        {"e5", "floating point syntax error: 'e5'"},
        {"1.2.3", "floating point syntax error: '1.2.3'"},
        {" 1", "floating point syntax error: ' 1'"},
        {"1e+5x", "floating point syntax error: '1e+5x'"},
        {"-0x1.8p1f", "hex floating point syntax error: '0x1.8p1f'"},
        {"0x1g", "hex floating point syntax error: '0x1g'"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each literal, so the count below covers that literal alone.
        ReportCapture reports;
        const SsValue v(&single, c.text);
        EXPECT_TRUE(v.IsNaN()) << c.text;
        // This is the same pattern the literal "nan" gives. Only the Invalid status tells an error
        // from a NaN that was asked for.
        EXPECT_EQ(TargetBits<float>(v), 0x7FFFFFFFu) << c.text;
        EXPECT_EQ(v.Status(), SsStatus::Invalid) << c.text;
        // Stops the test here if no report came, since the next line indexes the first one.
        ASSERT_EQ(reports.Texts().size(), 1u) << c.text;
        EXPECT_EQ(reports.Texts()[0], c.report);
    }
}

namespace {

// The target's decimal text made from printf's correctly rounded digits.
std::string ExpectedText(double x, int digits) {
    char text[64];
    // "%.*e" prints one digit before the point, so digits - 1 after it makes the requested number
    // of significant digits.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, x);
    std::string s = text;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const std::size_t e = s.find('e');
    // Going through a number drops printf's padding: "e-01" becomes -1 and is later written as
    // "E-1".
    const long exponent = std::strtol(s.c_str() + e + 1, nullptr, 10);
    std::string mantissa = s.substr(0, e);
    while (mantissa.size() > 3 && mantissa.back() == '0') mantissa.pop_back();
    std::string result;
    // Plain form is for exponents 1 to 3 with at most three significant digits, since "1.23" is
    // four characters. 12.5 stays "12.5" and 150 becomes "150.0", but 1234 has the mantissa
    // "1.234" and is written "1.234E+3".
    if (exponent >= 1 && exponent <= 3 && mantissa.size() < 5) {
        std::string all = mantissa.substr(0, 1) + mantissa.substr(2);
        if (all.size() == 2 && all[1] == '0') all.pop_back();
        while (all.size() < std::size_t(exponent + 1)) all += '0';
        const std::string rest = all.substr(std::size_t(exponent + 1));
        // With exponent 1 the digits "125" split after two into "12" and "5". If nothing remains
        // after the point, a 0 is written so that the text still shows a fraction.
        result = all.substr(0, std::size_t(exponent + 1)) + "." + (rest.empty() ? "0" : rest);
    } else {
        result = mantissa;
        // An exponent of 0 gets no suffix, so 1.0078125 is written as it stands even though it has
        // many digits.
        if (exponent != 0) result += (exponent > 0 ? "E+" : "E-") + std::to_string(std::labs(exponent));
    }
    return negative ? "-" + result : result;
}

}  // namespace

TEST(SsFloatText, DecimalTextMatchesPrintfAndReadsBack) {
    FloatSource<double> source(10);
    const SsFloatType single(32, 8), dbl(64, 11);
    char text[40];
    for (int i = 0; i < 3000; ++i) {
        const double d = source.Any();
        // Infinities, NaN and zeros have fixed texts, which the Examples test covers.
        if (!std::isfinite(d) || d == 0) continue;
        const float f = float(d);
        const SsValue vd = TargetValue(&dbl, d);
        vd.ToDecimalString(text, 40);
        // 17 significant digits identify any double and 9 any float, which is why reading the text
        // back below must restore the exact bits.
        EXPECT_EQ(text, ExpectedText(d, 17)) << Hex(BitsFrom(d));
        const SsValue back(&dbl, text);
        EXPECT_EQ(Hex(TargetBits<double>(back)), Hex(BitsFrom(d))) << text;
        // Narrowing can turn a finite double into infinity or zero, so the float half is skipped
        // on its own after the double half has run.
        if (!std::isfinite(f) || f == 0) continue;
        const SsValue vf = TargetValue(&single, f);
        vf.ToDecimalString(text, 40);
        EXPECT_EQ(text, ExpectedText(f, 9)) << Hex(BitsFrom(f));
        const SsValue backF(&single, text);
        EXPECT_EQ(Hex(TargetBits<float>(backF)), Hex(BitsFrom(f))) << text;
    }
}

TEST(SsFloatText, Examples) {
    const SsFloatType single(32, 8), dbl(64, 11);
    struct Case { const SsFloatType* type; const char* literal; const char* text; };
    // 2^-25 is 2.98023223876953125E-8, an exact tie at 17 digits, and stays at the even 2 instead
    // of going up to 3. 2^-24 has just 17 digits and prints exactly. 0.1 shows its float error
    // because nine digits are written.
    const Case cases[] = {
        {&single, "1.5", "1.5"},         {&single, "100", "100.0"},
        {&single, "12345", "1.2345E+4"}, {&single, "0.25", "2.5E-1"},
        {&single, "-2", "-2.0"},         {&single, "150", "150.0"},
        {&single, "1234", "1.234E+3"},   {&single, "25", "25.0"},
        {&single, "12.5", "12.5"},       {&single, "1.0078125", "1.0078125"},
        {&single, "0.1", "1.00000001E-1"}, {&single, "nan", "0.NaN"},
        {&single, "inf", "0.Infinity"},  {&single, "-inf", "-0.Infinity"},
        {&single, "0", "0.0"},           {&single, "-0", "-0.0"},
        {&single, "1", "1.0"},           {&single, "3.4028234663852886e38", "3.40282347E+38"},
        {&single, "0x1p-149", "1.40129846E-45"},
        // An expansion of 18 digits ending in 5: ties to even at 17 digits.
        {&dbl, "0x1p-25", "2.9802322387695312E-8"},
        {&dbl, "0x1p-24", "5.9604644775390625E-8"},
    };
    char text[40];
    for (const Case& c : cases) {
        SsValue(c.type, c.literal).ToDecimalString(text, 40);
        EXPECT_STREQ(text, c.text) << c.literal;
    }
    // The quotient is rounded up to the nearest single, so its ninth digit is a 7 where two thirds
    // itself would give 6.66666667.
    const SsValue twoThirds = SsValue(&single, 2) / SsValue(&single, 3);
    twoThirds.ToDecimalString(text, 40);
    EXPECT_STREQ(text, "6.66666687E-1");
}

TEST(SsFloatText, EncodingInOtherBasesAndMisuse) {
    const SsFloatType single(32, 8);
    char text[64];
    // Formats other than "d" print the encoding, not the number. Leading zero bits are left out:
    // 0.5 is 0x3F000000, and its binary text below has 30 digits instead of 32.
    SsValue(&single, "1").ToString(text, 64, "x", true);
    EXPECT_STREQ(text, "0x3f800000");
    SsValue(&single, "-2").ToString(text, 64, "X", false);
    EXPECT_STREQ(text, "C0000000");
    SsValue(&single, "0.5").ToString(text, 64, "b", true);
    EXPECT_STREQ(text, "0b111111000000000000000000000000");
    SsValue(&single, "nan").ToString(text, 64, "o", false);
    EXPECT_STREQ(text, "17777777777");

    ReportCapture reports;
    strcpy(text, "unchanged");
    // A size of 29 is refused for decimal text before anything is written, so the old contents
    // must survive. The upper-case "D" is refused as well.
    SsValue(&single, "1").ToString(text, 29, "d", false);
    EXPECT_STREQ(text, "unchanged");
    SsValue(&single, "1").ToString(text, 64, "D", false);
    EXPECT_STREQ(text, "unchanged");
    const std::vector<std::string> expected = {"ToFloatString", "float ToString"};
    EXPECT_EQ(reports.Texts(), expected);
}

TEST(SsFloatText, TextThatDoesNotFitGivesInvalid) {
    // A 128-bit format needs 36 digits, more than a 30-character buffer holds.
    const SsFloatType quad(128, 15);
    ReportCapture reports;
    char text[40];
    // A size of 30 is accepted, unlike 29, so the conversion runs and fails only on the digits.
    // The buffer then receives "Invalid" instead of keeping its contents.
    SsValue(&quad, "0.1").ToString(text, 30, "d", false);
    EXPECT_STREQ(text, "Invalid");
    ASSERT_EQ(reports.Texts().size(), 1u);
    EXPECT_EQ(reports.Texts()[0], "ToFloatString");
    char wide[80];
    // The same value in a larger buffer prints in full, which shows that the size caused the
    // failure and not the 128-bit format.
    SsValue(&quad, "0.1").ToString(wide, 80, "d", false);
    EXPECT_STREQ(wide, "1.00000000000000000000000000000000005E-1");
}
