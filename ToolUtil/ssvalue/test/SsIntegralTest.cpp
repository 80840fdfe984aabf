// Integral target values against the host's fixed-width arithmetic (computed exactly in
// 128 bits and wrapped by hand), over random operands and the edges of every width.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "SsTestSupport.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"

namespace {

using I128 = __int128;
using U128 = unsigned __int128;

// Describes a type to the host helpers. The widths used with them stay at 64 bits or below, so
// sums and signed products are exact in I128.
struct Width {
    unsigned bits;
    bool isSigned;
};

const Width kWidths[] = {{8, true},  {8, false},  {16, true}, {16, false},
                         {32, true}, {32, false}, {64, true}, {64, false}};

// The host's view of a value of the width: wrapped into range.
I128 Wrap(I128 x, const Width& w) {
    // Needs bits below 128, since a shift by the full width of U128 is undefined.
    const U128 mask = (U128(1) << w.bits) - 1;
    U128 u = U128(x) & mask;
    // A set top bit means the pattern stands for itself minus 2^bits. For a signed 8-bit width,
    // 200 keeps the pattern 200 and becomes 200 - 256 = -56.
    if (w.isSigned && (u >> (w.bits - 1)) & 1) return I128(u) - I128(U128(1) << w.bits);
    return I128(u);
}

// An exact result fits if wrapping leaves it alone: 127 stays 127 in signed 8 bits, while 128
// becomes -128. The tests derive the expected Overflow from this.
bool Fits(I128 x, const Width& w) { return Wrap(x, w) == x; }

I128 MinOf(const Width& w) { return w.isSigned ? -(I128(1) << (w.bits - 1)) : 0; }
// 127 and 255 for 8 bits. Working in I128 leaves room for 2^64 - 1, the largest unsigned value
// tested.
I128 MaxOf(const Width& w) {
    return w.isSigned ? (I128(1) << (w.bits - 1)) - 1 : (I128(1) << w.bits) - 1;
}

// The value held by a target value, read through its public words (sign-extended by type).
I128 Read(const SsValue& v) {
    // Word 0 is the low 32 bits and word 1 the next 32. Higher words are not read, so this works
    // for types of up to 64 bits; the 128-bit checks compare text and status instead.
    SsWord lo = 0, hi = 0;
    v.ToValue(&lo, 0);
    v.ToValue(&hi, 1);
    const Width w{v.Type()->BitCount(), v.Type()->IsSigned()};
    // Wrapping by the type's own width and sign makes the outcome independent of what the words
    // hold above that width.
    return Wrap(I128((U128(hi) << 32) | lo), w);
}

// Sets a value through its byte image, the same way for each width. The status must stay 0, so x
// has to be in range for the type; RandomOf ensures that by wrapping.
SsValue MakeExact(const SsIntegralType* t, I128 x) {
    SsValue v(t);
    std::uint8_t bytes[16];
    const unsigned n = (t->BitCount() + 7) / 8;
    // The most significant byte comes first: for 16 bits and 0x1234, i = 0 shifts by 8 and stores
    // 0x12, then i = 1 stores 0x34.
    for (unsigned i = 0; i < n; ++i) bytes[i] = std::uint8_t(U128(x) >> (8 * (n - 1 - i)));
    v.AssignBytes(bytes);
    EXPECT_EQ(v.Status(), 0u);
    return v;
}

// A quarter of the draws are edges, a quarter lie in -8 to 7 and half are full-range patterns.
// Uniform 64-bit values alone would hardly ever produce a zero divisor or a limit.
I128 RandomOf(std::mt19937_64& rng, const Width& w) {
    switch (rng() % 4) {
        case 0: {  // an edge
            // The list is shared by signed and unsigned widths; wrapping turns -1 into the largest
            // value of an unsigned type, such as 255 for 8 bits.
            const I128 edges[] = {0, 1, -1, MinOf(w), MaxOf(w), MinOf(w) + 1, MaxOf(w) - 1, 2};
            return Wrap(edges[rng() % 8], w);
        }
        case 1: return Wrap(I128(rng() % 16) - 8, w);
        default: return Wrap(I128(std::int64_t(rng())), w);
    }
}

std::string Name(const Width& w) {
    return (w.isSigned ? "i" : "u") + std::to_string(w.bits);
}

}  // namespace

TEST(SsIntegralType, ArithmeticMatchesHostFixedWidthArithmetic) {
    // A fixed seed repeats the same operands on each run, so a reported failure can be reproduced.
    std::mt19937_64 rng(20261216);
    for (const Width& w : kWidths) {
        SsIntegralType type(w.bits, w.isSigned);
        for (int i = 0; i < 3000; ++i) {
            const I128 a = RandomOf(rng, w), b = RandomOf(rng, w);
            const SsValue va = MakeExact(&type, a), vb = MakeExact(&type, b);
            // Only a label: unsigned 64-bit operands from 2^63 up appear as negative numbers in
            // it.
            const std::string where = Name(w) + " a=" + std::to_string(std::int64_t(a)) +
                                      " b=" + std::to_string(std::int64_t(b));
            struct Expect { const char* op; SsValue got; I128 exact; };
            // Sums and differences of 64-bit operands need at most 65 bits, so the host side is
            // exact before it is wrapped.
            const Expect sums[] = {{"+", va + vb, a + b}, {"-", va - vb, a - b}};
            for (const Expect& e : sums) {
                EXPECT_EQ(Read(e.got), Wrap(e.exact, w)) << where << e.op;
                // Overflow is expected for unsigned types too: 0 - 1 in 8 bits reads 255 and
                // carries the flag.
                EXPECT_EQ(e.got.Status(), Fits(e.exact, w) ? 0u : SsStatus::Overflow) << where << e.op;
            }
            // Products of 64-bit magnitudes need the unsigned 128-bit range.
            const SsValue product = va * vb;
            bool productFits;
            I128 productWrapped;
            if (w.isSigned) {
                // The largest signed magnitude is 2^63 times 2^63 = 2^126, which I128 holds.
                productWrapped = Wrap(a * b, w);
                productFits = Fits(a * b, w);
            } else {
                // (2^64 - 1) squared exceeds 2^127, so the signed type would overflow here; the
                // unsigned one holds it.
                const U128 p = U128(a) * U128(b);
                productWrapped = Wrap(I128(p), w);
                productFits = p <= U128(MaxOf(w));  // 64-bit factors cannot wrap 128 bits
            }
            EXPECT_EQ(Read(product), productWrapped) << where << "*";
            EXPECT_EQ(product.Status(), productFits ? 0u : SsStatus::Overflow) << where << "*";

            const SsValue quotient = va / vb, remainder = va % vb;
            if (b == 0) {
                // Division by zero returns the dividend with the flag set. For the remainder only
                // the status is checked. The branch also keeps the host from dividing by zero
                // itself.
                EXPECT_EQ(Read(quotient), a) << where;
                EXPECT_EQ(quotient.Status(), SsStatus::DivideByZero) << where;
                EXPECT_EQ(remainder.Status(), SsStatus::DivideByZero) << where;
            } else {
                // C truncates toward zero; the most negative value / -1 wraps silently.
                EXPECT_EQ(Read(quotient), Wrap(a / b, w)) << where << "/";
                EXPECT_EQ(Read(remainder), Wrap(a % b, w)) << where << "%";
                // Joining the two statuses checks with one comparison that neither operation set a
                // flag.
                EXPECT_EQ(quotient.Status() | remainder.Status(), 0u) << where;
            }
            // I128 holds negative operands in two's complement, so the low bits of the host result
            // are the target's bits and wrapping picks them out.
            EXPECT_EQ(Read(va & vb), Wrap(a & b, w)) << where;
            EXPECT_EQ(Read(va | vb), Wrap(a | b, w)) << where;
            EXPECT_EQ(Read(va ^ vb), Wrap(a ^ b, w)) << where;
            EXPECT_EQ(Read(va.Complement()), Wrap(~a, w)) << where;
            const SsValue negated = va.Negate();
            EXPECT_EQ(Read(negated), Wrap(-a, w)) << where;
            // For a signed type only the most negative value overflows; for an unsigned type any
            // value but 0 does.
            EXPECT_EQ(negated.Status(), Fits(-a, w) ? 0u : SsStatus::Overflow) << where;

            EXPECT_EQ(va == vb, a == b) << where;
            EXPECT_EQ(va != vb, a != b) << where;
            // The host compares the exact values, so the order must follow the type's sign:
            // pattern 0xFF is below 1 in signed 8 bits and above it in unsigned.
            EXPECT_EQ(va < vb, a < b) << where;
            EXPECT_EQ(va <= vb, a <= b) << where;
            EXPECT_EQ(va > vb, a > b) << where;
            EXPECT_EQ(va >= vb, a >= b) << where;
            EXPECT_EQ(va.IsNegative(), a < 0) << where;
        }
    }
}

TEST(SsIntegralType, ShiftsMatchHostShifts) {
    std::mt19937_64 rng(7);
    // The count has a type of its own, since a shift does not need both operands to match.
    SsIntegralType countType(32, false);
    for (const Width& w : kWidths) {
        SsIntegralType type(w.bits, w.isSigned);
        for (int i = 0; i < 2000; ++i) {
            const I128 a = RandomOf(rng, w);
            // Most counts run from 0 to the width plus 1, which covers the step at the full width;
            // one in seven goes up to 399 to test counts far outside it.
            const unsigned count = i % 7 == 0 ? unsigned(rng() % 400) : unsigned(rng() % (w.bits + 2));
            const SsValue va = MakeExact(&type, a);
            const SsValue vc(&countType, std::int32_t(count));
            const std::string where = Name(w) + " " + std::to_string(std::int64_t(a)) + " by " +
                                      std::to_string(count);
            const SsValue left = va << vc, right = va >> vc;
            // Exact product a * 2^count in 128 bits (count < width keeps it in range).
            const I128 exact = count < w.bits ? a * (I128(1) << count) : 0;
            // Shifting zero fits for any count. A nonzero value shifted by the width or more has
            // lost its bits and must report Overflow, although the result is a plain 0.
            const bool fits = a == 0 || (count < w.bits && Fits(exact, w));
            EXPECT_EQ(Read(left), count < w.bits ? Wrap(exact, w) : 0) << where;
            EXPECT_EQ(left.Status(), fits ? 0u : SsStatus::Overflow) << where;
            // A right shift copies the sign: a negative value ends at -1 and others at 0 once the
            // count reaches the width. The host shift is used only below that.
            const I128 shifted = count >= w.bits ? (a < 0 ? -1 : 0) : (a >> count);
            EXPECT_EQ(Read(right), shifted) << where;
            // Bits lost on the right are not an overflow, so no flag is expected.
            EXPECT_EQ(right.Status(), 0u) << where;
        }
    }
}

TEST(SsIntegralType, ConversionsWrapByTheSourceSignedness) {
    std::mt19937_64 rng(11);
    for (const Width& from : kWidths) {
        SsIntegralType source(from.bits, from.isSigned);
        for (const Width& to : kWidths) {
            SsIntegralType target(to.bits, to.isSigned);
            for (int i = 0; i < 200; ++i) {
                const I128 a = RandomOf(rng, from);
                const SsValue converted = MakeExact(&source, a).CastTo(&target);
                // The value a already reflects the source's sign, so only the target's wrap
                // remains. A signed 8-bit -1 becomes 65535 in unsigned 16 bits, while an unsigned
                // 255 stays 255.
                EXPECT_EQ(Read(converted), Wrap(a, to)) << Name(from) << "->" << Name(to);
                // A cast that changes the value, such as 255 to signed 8 bits, still sets no flag,
                // unlike arithmetic that leaves the range.
                EXPECT_EQ(converted.Status(), 0u);
            }
        }
    }
}

TEST(SsIntegralType, TextMatchesHostPrintf) {
    std::mt19937_64 rng(5);
    for (const Width& w : kWidths) {
        SsIntegralType type(w.bits, w.isSigned);
        for (int i = 0; i < 500; ++i) {
            const I128 a = RandomOf(rng, w);
            const SsValue v = MakeExact(&type, a);
            // Hexadecimal, octal and binary show the bits of the width without a sign, so -1 in 8
            // bits is ff. The mask removes the sign copies I128 holds above the width.
            const std::uint64_t pattern = std::uint64_t(U128(a) & ((U128(1) << w.bits) - 1));
            char expected[80], got[80];
            if (w.isSigned) std::snprintf(expected, sizeof expected, "%" PRId64, std::int64_t(a));
            else std::snprintf(expected, sizeof expected, "%" PRIu64, pattern);
            v.ToString(got, 80, "d", false);
            EXPECT_STREQ(got, expected);
            std::snprintf(expected, sizeof expected, "%" PRIx64, pattern);
            v.ToString(got, 80, "x", false);
            EXPECT_STREQ(got, expected);
            std::snprintf(expected, sizeof expected, "0X%" PRIX64, pattern);
            v.ToString(got, 80, "X", true);
            // printf's "X" form also raises the prefix to 0X, while the target keeps 0x and raises
            // only the digits. Its first two characters are replaced for that reason.
            EXPECT_STREQ(got, ("0x" + std::string(expected + 2)).c_str());
            std::snprintf(expected, sizeof expected, "%" PRIo64, pattern);
            v.ToString(got, 80, "o", false);
            EXPECT_STREQ(got, expected);
            std::string binary;
            // Takes bits from the lowest up and puts them in front. The empty() test lets the loop
            // run once for zero, giving "0" instead of an empty string.
            for (std::uint64_t p = pattern; p != 0 || binary.empty(); p >>= 1)
                binary.insert(binary.begin(), char('0' + (p & 1)));
            v.ToString(got, 80, "b", false);
            EXPECT_EQ(got, binary);

            // Reading the decimal text back gives the value.
            char decimal[80];
            v.ToString(decimal, 80, "d", false);
            // Decimal text carries the sign and stays in range, so parsing it must restore the
            // value without Overflow, at the limits of the type as well.
            const SsValue parsed(&type, decimal);
            EXPECT_EQ(Read(parsed), a) << decimal;
            EXPECT_EQ(parsed.Status(), 0u) << decimal;
        }
    }
}

TEST(SsIntegralType, EdgeCases) {
    SsIntegralType i8(8, true), u8(8, false), i16(16, true), u16(16, false), i64(64, true),
        u32(32, false);
    struct Case {
        const char* what;
        SsValue got;
        std::int64_t value;
        SsWord status;
    };
    // Parsing stops quietly at the first character that does not belong: "12abc" is 12, and "0B1"
    // is 0 because only a lower-case b marks binary. A leading 0 means octal, so "017" is 15. Text
    // is judged as a number, so "0x80" overflows signed 8 bits even though its bits fit. The
    // two-word constructor takes its words as unsigned, hence Overflow for 2^64 - 1 in i64, while
    // the int constructor wraps -1 into u8 silently.
    const Case cases[] = {
        {"127 + 1", SsValue(&i8, 127) + SsValue(&i8, 1), -128, SsStatus::Overflow},
        {"-128 / -1", SsValue(&i8, -128) / SsValue(&i8, -1), -128, 0},
        {"-7 % 2", SsValue(&i8, -7) % SsValue(&i8, 2), -1, 0},
        {"-7 / 2", SsValue(&i8, -7) / SsValue(&i8, 2), -3, 0},
        {"u8 0 - 1", SsValue(&u8, 0) - SsValue(&u8, 1), 255, SsStatus::Overflow},
        {"u8 -(1)", SsValue(&u8, 1).Negate(), 255, SsStatus::Overflow},
        {"5 / 0", SsValue(&i8, 5) / SsValue(&i8, 0), 5, SsStatus::DivideByZero},
        {"i16 -16 >> 3", SsValue(&i16, -16) >> SsValue(&i16, 3), -2, 0},
        {"u16 0x8000 >> 3", SsValue(&u16, 0x8000) >> SsValue(&u16, 3), 0x1000, 0},
        {"u8 0x80 << 1", SsValue(&u8, 0x80) << SsValue(&u8, 1), 0, SsStatus::Overflow},
        {"u8 0x80 << 0", SsValue(&u8, 0x80) << SsValue(&u8, 0), 0x80, 0},
        // Bits shifted beyond the 160-bit working number are still an overflow.
        {"u8 0x80 << 155", SsValue(&u8, 0x80) << SsValue(&u32, 155), 0, SsStatus::Overflow},
        {"0B1", SsValue(&i16, "0B1"), 0, 0},
        {"12abc", SsValue(&i16, "12abc"), 12, 0},
        {"0x7fff", SsValue(&i16, "0x7fff"), 0x7fff, 0},
        {"0b101", SsValue(&i16, "0b101"), 5, 0},
        {"017", SsValue(&i16, "017"), 15, 0},
        {"-0x10", SsValue(&i16, "-0x10"), -16, 0},
        {"255 into i8", SsValue(&i8, "255"), -1, SsStatus::Overflow},
        {"0x80 into i8", SsValue(&i8, "0x80"), -128, SsStatus::Overflow},
        {"2^200 into i16", SsValue(&i16, "1606938044258990275541962092341162602522202993782792835301376"), 0,
         SsStatus::Overflow},
        {"FromInt64 -1 into i64", SsValue(&i64, 0xFFFFFFFFu, 0xFFFFFFFFu), -1, SsStatus::Overflow},
        {"i16 -1 to u8", SsValue(&i16, -1).CastTo(&u8), 255, 0},
        {"u8 255 to i16", SsValue(&u8, 255).CastTo(&i16), 255, 0},
        {"FromInt -1 into u8", SsValue(&u8, -1), 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.got), c.value) << c.what;
        EXPECT_EQ(c.got.Status(), c.status) << c.what;
    }

    SsValue big(&i64);
    // The signed 64-bit assignment takes the most negative value without a flag, unlike the
    // two-word constructor in the table, which reads its words as an unsigned number.
    big.AssignSigned64(INT64_MIN);
    EXPECT_EQ(Read(big), I128(INT64_MIN));
    EXPECT_EQ(big.Status(), 0u);

    char text[40];
    // One value in two views: its 8-bit pattern in hexadecimal and its signed number in decimal.
    SsValue(&i8, -1).ToString(text, 40, "x", false);
    EXPECT_STREQ(text, "ff");
    SsValue(&i8, -1).ToString(text, 40, "d", false);
    EXPECT_STREQ(text, "-1");
}

TEST(SsIntegralType, ByteImagesAndSignExtension) {
    SsIntegralType i16(16, true), u8(8, false), i12(12, true), u128(128, false), i128(128, true);
    // Byte images are big-endian, so 0x12 is the high byte both on the way in and on the way out.
    const std::uint8_t bytes[] = {0x12, 0x34};
    SsValue v(&i16);
    v.AssignBytes(bytes);
    EXPECT_EQ(Read(v), 0x1234);
    std::uint8_t out[16];
    v.ToBytes(out);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x34);

    // A 12-bit type reads two bytes; bits above the width are dropped with Overflow.
    const std::uint8_t wide[] = {0xFF, 0xFF};
    SsValue twelve(&i12);
    // 0xFFFF loses its top four bits and leaves 0xFFF, which is -1 in 12 bits.
    twelve.AssignBytes(wide);
    EXPECT_EQ(Read(twelve), -1);
    EXPECT_EQ(twelve.Status(), SsStatus::Overflow);
    // The same -1 with the four spare bits clear raises no flag. Spare bits are expected to be
    // zero, not copies of the sign.
    const std::uint8_t fits[] = {0x0F, 0xFF};
    SsValue twelveFits(&i12);
    twelveFits.AssignBytes(fits);
    EXPECT_EQ(Read(twelveFits), -1);
    EXPECT_EQ(twelveFits.Status(), 0u);

    // The argument is the number of low bits that hold the value: with 8, the top bit of 0xF0 is
    // copied upward to give 0xFFF0, or -16, while 0x70 has that bit clear and stays. On the next
    // lines, 0 changes nothing and 129 changes nothing but is reported.
    EXPECT_EQ(Read(SsValue(&i16, 0x00F0).SignExtend(8)), -16);
    EXPECT_EQ(Read(SsValue(&i16, 0x0070).SignExtend(8)), 0x70);
    EXPECT_EQ(Read(SsValue(&i16, 0x1234).SignExtend(0)), 0x1234);
    {
        ReportCapture reports;
        EXPECT_EQ(Read(SsValue(&i16, 5).SignExtend(129)), 5);
        ASSERT_EQ(reports.Texts().size(), 1u);
        EXPECT_EQ(reports.Texts()[0], "integral SignExtend funny bit");
    }

    // 128-bit limits: the largest unsigned value times 2 overflows; squares near 2^64 do not.
    SsValue max(&u128);
    max.SetMax();
    char text[60];
    max.ToString(text, 60, "d", false);
    EXPECT_STREQ(text, "340282366920938463463374607431768211455");
    EXPECT_EQ((max * SsValue(&u128, 2)).Status(), SsStatus::Overflow);
    const SsValue twoTo64(&u128, "18446744073709551616");
    const SsValue below(&u128, "18446744073709551615");
    // The result sits just below the 128-bit limit, so a multiplication that judged overflow from
    // the operand sizes alone would flag it wrongly.
    const SsValue square = twoTo64 * below;  // 2^128 - 2^64 fits
    EXPECT_EQ(square.Status(), 0u);
    square.ToString(text, 60, "x", false);
    EXPECT_STREQ(text, "ffffffffffffffff0000000000000000");
    SsValue min(&i128);
    min.SetMin();
    min.ToString(text, 60, "d", false);
    EXPECT_STREQ(text, "-170141183460469231731687303715884105728");
    // Dividing the minimum by -1 and negating it have the same exact result, 2^127, which does not
    // fit. Division wraps it silently, while Negate sets Overflow.
    EXPECT_EQ((min / SsValue(&i128, -1)).Status(), 0u);
    EXPECT_EQ(min.Negate().Status(), SsStatus::Overflow);
    EXPECT_EQ((min - SsValue(&i128, 1)).Status(), SsStatus::Overflow);
}

TEST(SsIntegralType, MisuseIsReportedAndLeavesTheValue) {
    SsIntegralType i8(8, true), u8(8, false), i16(16, true);
    // Must exist before the table below, because the operations run and report while the table is
    // being initialised.
    ReportCapture reports;
    struct Case { const char* text; SsValue got; };
    // The operands differ in sign, or in width for the multiplication; either is a mismatch. The
    // initialisers run in order, so the reports line up with the rows by index.
    const Case cases[] = {
        {"integral add", SsValue(&i8, 3) + SsValue(&u8, 1)},
        {"integral mul", SsValue(&i8, 3) * SsValue(&i16, 1)},
        {"integral div", SsValue(&i8, 3) / SsValue(&u8, 1)},
        {"integral rem", SsValue(&i8, 3) % SsValue(&u8, 1)},
        {"integral and", SsValue(&i8, 3) & SsValue(&u8, 1)},
        {"integral or", SsValue(&i8, 3) | SsValue(&u8, 1)},
        {"integral xor", SsValue(&i8, 3) ^ SsValue(&u8, 1)},
    };
    ASSERT_EQ(reports.Texts().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(reports.Texts()[i], cases[i].text);
        // A refused operation returns the left operand, 3, and not a result computed from mixed
        // types.
        EXPECT_EQ(Read(cases[i].got), 3);
    }
    // Shifts take a count of any integral type.
    EXPECT_EQ(Read(SsValue(&i8, 3) << SsValue(&i16, 2)), 12);
    // The count has not grown, so the shift with a 16-bit count reported nothing.
    EXPECT_EQ(reports.Texts().size(), std::size(cases));

    char text[40] = "unchanged";
    // Four refused calls on one buffer: a size of 29 for decimal, a size of 255 for hexadecimal,
    // an unknown letter and a format of two letters. None of them may write to it.
    SsValue(&i8, 1).ToString(text, 29, "d", false);
    SsValue(&i8, 1).ToString(text, 255, "x", false);
    SsValue(&i8, 1).ToString(text, 40, "q", false);
    SsValue(&i8, 1).ToString(text, 40, "xx", false);
    EXPECT_STREQ(text, "unchanged");
    const std::vector<std::string> expected = {"integral ToDecimalString", "integer ToHexString",
                                               "integral ToString", "integral ToString"};
    // The capture still holds the reports of the mismatched operations, so only the last four are
    // compared.
    EXPECT_EQ(std::vector<std::string>(reports.Texts().end() - 4, reports.Texts().end()), expected);
}

TEST(SsIntegralType, DigitsThatDoNotFitGiveError) {
    SsIntegralType u64(64, false);
    // Both words full give 2^64 - 1, the longest text a 64-bit value can have in binary and octal.
    SsValue v(&u64, 0xFFFFFFFFu, 0xFFFFFFFFu);
    char text[40];
    v.ToString(text, 40, "b", false);  // 64 binary digits, at most 38 allowed
    // Here the arguments are acceptable and only the digits are too many, so the buffer is
    // overwritten with "Error", unlike the refused calls, which leave it alone.
    EXPECT_STREQ(text, "Error");
    // 64 bits make 21 groups of three and one bit left over, hence a leading 1 and 21 sevens.
    v.ToString(text, 30, "o", false);  // 22 octal digits fit in 28
    EXPECT_STREQ(text, "1777777777777777777777");
}
