// The software floating point against the host's IEEE double and single arithmetic, which
// rounds to nearest with ties to even as the records do. The records know no infinities, NaNs
// or denormals: results beyond the range become the overflow record (a signed zero) and results
// below it zero, each with a warning.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/compiler_core/src/target/softfloat/SoftFloatG03.h"

namespace {

// Filled by OnError and shared by the whole file. The fixture empties it before a test and
// requires it to be empty afterwards, so a test that provokes an error has to check it and clear
// the list itself.
std::vector<std::string> errors;
std::vector<int> warnings;

void OnError(const char* routine, const char* message, std::int32_t, std::int32_t) {
    errors.push_back(std::string(routine) + ": " + message);
}
void OnWarning(std::int32_t code) { warnings.push_back(code); }
// Each block is a vector of its own, so when the outer vector grows it moves the inner ones and
// their data stays where it was. Pointers handed out earlier therefore remain valid until the
// program ends, and nobody has to free a record.
void* Memory(std::size_t bytes) {
    static std::vector<std::vector<unsigned char>> blocks;
    blocks.emplace_back(bytes);
    return blocks.back().data();
}

// Builds a record from the bits of a double, independently of the routines under test. The double
// must be zero or a normal number, because the leading 1 is set without looking at the exponent.
// Either zero gives the all-zero record, so the sign of -0.0 is dropped.
float_G03 FromDouble(double d) {
    float_G03 x{};
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    if (d == 0) return x;
    x.sign = static_cast<std::uint8_t>(bits >> 63);
    x.exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    // The 52 fraction bits move up by two, which leaves the guard and round bits 0, and the
    // explicit 1 goes to bit 54, just below the overflow bit. So 1.0 gets exponent 1023 and first
    // mantissa byte 0x40, and 1.5 gets 0x60.
    std::uint64_t m = (std::uint64_t{1} << 54) | ((bits & ((std::uint64_t{1} << 52) - 1)) << 2);
    for (int k = 6; k >= 0; --k, m >>= 8) x.mantissa[k] = static_cast<std::uint8_t>(m);
    return x;
}

// Packs with the module's own IEEE routines, so comparisons made through this function test the
// packing as well as the arithmetic.
double ToDouble(const float_G03& x) {
    const std::uint64_t bits = static_cast<std::uint64_t>(get_ieee_high_G03(&x)) << 32 | get_ieee_low_G03(&x);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

std::uint64_t Bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

class SoftFloat : public testing::Test {
protected:
    // Warnings are off after the installation and have to be enabled here. The warning budget is
    // not set here, so a test that changes it must put it back.
    void SetUp() override {
        ASSERT_TRUE(init_floats_G03(&Memory, &OnError, &OnWarning));
        enable_float_warnings_G03(true);
        errors.clear();
        warnings.clear();
    }
    // The streamed front() is evaluated only when the expectation fails, that is when the list has
    // an element.
    void TearDown() override { EXPECT_TRUE(errors.empty()) << errors.front(); }

    // The operation on records against the host's: the same bits for a normal result; for a
    // result beyond the range the overflow record and a warning; below it zero.
    void Check(char op, double a, double b) {
        const float_G03 x = FromDouble(a), y = FromDouble(b);
        float_G03 r{};
        double expected = 0;
        switch (op) {
            case '+': add_floats_G03(&x, &y, &r); expected = a + b; break;
            case '-': subtract_floats_G03(&x, &y, &r); expected = a - b; break;
            case '*': mul_floats_G03(&x, &y, &r); expected = a * b; break;
            default: div_floats_G03(&x, &y, &r); expected = a / b; break;
        }
        // Names the operands in hexadecimal floating point, which shows their exact bits, in any
        // failure below.
        SCOPED_TRACE(testing::Message() << std::hexfloat << a << " " << op << " " << b << " = " << expected);
        if (std::isinf(expected) || std::isnan(expected)) {
            EXPECT_TRUE(is_zero_G03(&r));
            EXPECT_FALSE(warnings.empty());
        } else if (expected != 0 && std::fabs(expected) <= DBL_MIN) {
            // Without denormals an exact result below the smallest normal number becomes zero,
            // where the host may round it up to that number.
            if (!is_zero_G03(&r)) EXPECT_EQ(Bits(ToDouble(r)), Bits(expected)) << std::hexfloat << ToDouble(r);
        } else if (expected == 0) {
            // The host's zero may carry a minus sign, as 0.0 * -1.0 does, or come from underflow,
            // as DBL_MIN / -DBL_MAX does. The record has to be plus zero in these cases too, so
            // the host's bits are not compared.
            EXPECT_TRUE(is_zero_G03(&r));
            EXPECT_EQ(r.sign, 0);
        } else {
            EXPECT_EQ(Bits(ToDouble(r)), Bits(expected)) << std::hexfloat << ToDouble(r);
        }
        // The overflow branch asks only whether there is a warning, so one left over from this
        // call would satisfy the next.
        warnings.clear();
    }
};

// The fractions of DBL_EPSILON test rounding when added to 1.0: a half is a tie and stays at 1.0,
// 0.75 goes up to 1 + DBL_EPSILON, 0.375 goes back to 1.0, and 1.5 is a tie that goes to the even
// 1 + 2 * DBL_EPSILON. The values next to DBL_MAX and DBL_MIN drive results out of the range at
// both ends.
const double kEdges[] = {0.0,
                         1.0,
                         -1.0,
                         0.5,
                         3.0,
                         1.0 / 3,
                         -2.0 / 3,
                         1.0 + DBL_EPSILON,
                         1.0 - DBL_EPSILON / 2,
                         DBL_EPSILON / 2,
                         DBL_EPSILON / 2 * 1.5,
                         DBL_EPSILON / 4 * 1.5,
                         1.5 * DBL_EPSILON,
                         DBL_MAX,
                         -DBL_MAX,
                         DBL_MIN,
                         DBL_MIN * 3,
                         1e300,
                         1e-300,
                         123456789.0,
                         -0.1};

TEST_F(SoftFloat, EdgeOperandsGiveTheHostsResults) {
    // Runs each ordered pair, a value with itself included, through the four operations. Division
    // by zero is left to the warning test, which expects a different warning code for it.
    for (char op : {'+', '-', '*', '/'})
        for (double a : kEdges)
            for (double b : kEdges)
                if (!(op == '/' && b == 0)) Check(op, a, b);
}

// Random operands with a fixed seed: nearby exponents for cancellation, distant ones up to and
// beyond the mantissa's width for the sticky bits, and the whole range for products.
TEST_F(SoftFloat, RandomOperandsGiveTheHostsResults) {
    std::mt19937_64 random(20261217);
    // Assembles a double from a random sign, a random fraction and the given power of two. The
    // exponent must lie between -1022 and 1023 for the result to be a normal number; the ranges
    // below stay well inside that.
    auto make = [&](int exponent) {
        const std::uint64_t fraction = random() & ((std::uint64_t{1} << 52) - 1);
        const std::uint64_t bits = (random() & 1) << 63 | static_cast<std::uint64_t>(exponent + 1023) << 52 | fraction;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    };
    // A distance of 40 still overlaps the 53-bit significand, while at 70 the second operand lies
    // wholly below the guard and round bits and can act only through the sticky byte. With
    // exponents within 500 of zero, products and quotients stay normal, so their bits are compared
    // with the host's.
    std::uniform_int_distribution<int> near(-3, 3), far(40, 70), wide(-500, 500);
    for (int k = 0; k < 4000; ++k) {
        const int e = wide(random);
        const double a = make(e);
        Check('+', a, make(e + near(random)));
        Check('-', a, make(e - far(random)));
        Check('+', a, make(e - far(random)));
        Check('*', a, make(wide(random)));
        Check('/', a, make(wide(random)));
    }
}

TEST_F(SoftFloat, OverflowUnderflowAndDivisionByZeroWarn) {
    struct Case {
        char op;
        double a, b;
        int warning;
    };
    // Overflow and underflow share code 1 and division by zero has code 2. The whole list is
    // compared below, so a second warning from one operation would also fail.
    const Case cases[] = {{'*', DBL_MAX, 2.0, 1}, {'*', DBL_MIN, DBL_MIN, 1}, {'/', 1.0, 0.0, 2}, {'/', DBL_MIN, 1e300, 1},
                          {'+', DBL_MAX, DBL_MAX, 1}};
    for (const Case& c : cases) {
        const float_G03 x = FromDouble(c.a), y = FromDouble(c.b);
        float_G03 r{};
        if (c.op == '*') mul_floats_G03(&x, &y, &r);
        if (c.op == '/') div_floats_G03(&x, &y, &r);
        if (c.op == '+') add_floats_G03(&x, &y, &r);
        EXPECT_TRUE(is_zero_G03(&r)) << c.op << " " << c.a;
        EXPECT_EQ(warnings, std::vector<int>{c.warning}) << c.op << " " << c.a;
        warnings.clear();
    }
    // Without the enabling flag, or with the budget spent, nothing is said.
    enable_float_warnings_G03(false);
    // Three overflowing products follow: the first while warnings are off, the second spends the
    // budget of one, the third finds it spent. One warning in all is expected.
    const float_G03 big = FromDouble(DBL_MAX);
    float_G03 r{};
    mul_floats_G03(&big, &big, &r);
    enable_float_warnings_G03(true);
    set_float_warning_budget_G03(1);
    mul_floats_G03(&big, &big, &r);
    mul_floats_G03(&big, &big, &r);
    EXPECT_EQ(warnings.size(), 1u);
    // The fixture does not reset the budget, so without this line later tests could miss the
    // warnings they expect.
    set_float_warning_budget_G03(-1);
}

TEST_F(SoftFloat, AddingANumberToItsNegationGivesPlusZero) {
    for (double d : {1.0, -3.5, 1e-300, DBL_MAX}) {
        const float_G03 x = FromDouble(d), y = FromDouble(-d);
        float_G03 r{};
        // Set beforehand so that the test fails if the addition leaves the sign of the result
        // unwritten.
        r.sign = 1;
        add_floats_G03(&x, &y, &r);
        EXPECT_TRUE(is_zero_G03(&r));
        EXPECT_EQ(r.sign, 0);
    }
}

TEST_F(SoftFloat, RoundingBreaksTiesToEven) {
    float_G03 x = FromDouble(1.0);
    x.mantissa[6] |= 2;  // guard bit: exactly half a unit
    round_G03(&x);
    EXPECT_EQ(ToDouble(x), 1.0);
    // The lowest kept bit is 4 in the last byte. For 1.0 it is 0, so the tie above went down; here
    // the byte is 0x04 and becomes 0x06 with the guard bit, and the odd last bit makes the tie go
    // up to 0x08, which is 1 + 2 * DBL_EPSILON.
    x = FromDouble(1.0 + DBL_EPSILON);
    x.mantissa[6] |= 2;
    round_G03(&x);
    EXPECT_EQ(ToDouble(x), 1.0 + 2 * DBL_EPSILON);
}

// Decimal numbers read digit by digit are exact up to 2^53.
TEST_F(SoftFloat, DigitsAccumulateIntoTheDecimalNumber) {
    float_G03 x{};
    for (int digit : {1, 2, 3}) mul_and_add_char_G03(&x, digit);
    // 123 is 1.921875 * 2^6, so the biased exponent is 1023 + 6 = 1029, or 0x405, which also leads
    // the high word below.
    EXPECT_EQ(x.exponent, 1029);
    EXPECT_EQ(get_ieee_high_G03(&x), 0x405EC000u);
    EXPECT_EQ(get_ieee_low_G03(&x), 0u);
    // 9007199254740991 is 2^53 - 1, whose 53 significant bits are all ones, so any digit step that
    // lost a bit would show.
    for (const char* text : {"0", "7", "1000000", "9007199254740991", "4294967295", "31415926535"}) {
        float_G03 y{};
        for (const char* p = text; *p; ++p) mul_and_add_char_G03(&y, *p - '0');
        EXPECT_EQ(ToDouble(y), std::strtod(text, nullptr)) << text;
    }
    float_G03 hex{};
    mul_and_add_char_G03(&hex, 15);
    EXPECT_EQ(ToDouble(hex), 15.0);
    // 15 is the largest digit, for hexadecimal constants, and 16 must be reported. The count is
    // asserted before errors[0] is read, and the list is emptied for TearDown.
    mul_and_add_char_G03(&hex, 16);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "mul_and_add_char_G03: second argument to large, must be within range [0, 16].");
    errors.clear();
}

TEST_F(SoftFloat, ComparisonsAgreeWithTheHost) {
    // The values ascend through both signs and include the neighbours of zero and of 1.0, so pairs
    // differ by sign, by exponent alone or by the last mantissa bit alone.
    const double values[] = {-DBL_MAX, -1.0, -DBL_MIN, 0.0, DBL_MIN, 1.0 / 3, 1.0, 1.0 + DBL_EPSILON, DBL_MAX};
    for (double a : values)
        for (double b : values) {
            const float_G03 x = FromDouble(a), y = FromDouble(b);
            // The order is that of the operation codes 0 to 5, since op indexes this array.
            const bool expected[] = {a < b, a > b, a <= b, a >= b, a == b, a != b};
            for (int op = 0; op < 6; ++op)
                EXPECT_EQ(relational_floats_G03(&x, &y, op), expected[op] ? 1 : 0) << a << " op " << op << " " << b;
            warnings.clear();
        }
    const float_G03 one = FromDouble(1.0);
    // 6 is the first code without a relation; it answers 0 and reports one error.
    EXPECT_EQ(relational_floats_G03(&one, &one, 6), 0);
    ASSERT_EQ(errors.size(), 1u);
    errors.clear();
}

TEST_F(SoftFloat, IntegerConversionsBothWays) {
    // A double's 53 bits hold any 32-bit integer exactly, so the way there and back must return
    // the same value. INT32_MIN is the special one, as its magnitude does not fit a positive
    // 32-bit integer.
    const std::int32_t signedValues[] = {0, 1, -1, 3, 127, -128, 65535, 0x12345678, INT32_MAX, INT32_MIN, -0x7654321};
    for (std::int32_t v : signedValues) {
        float_G03 x{};
        long_to_float_G03(v, &x);
        EXPECT_EQ(ToDouble(x), static_cast<double>(v)) << v;
        EXPECT_EQ(float_to_long_G03(&x), v) << v;
    }
    // Values from 0x80000000 up would be negative as signed numbers, which shows whether the
    // unsigned flag is obeyed.
    const std::uint32_t unsignedValues[] = {1, 2, 3, 5, 0x7FFFFFFF, 0x80000000u, 0x80000001u, 0xFFFFFFFFu, 0xDEADBEEFu};
    for (std::uint32_t v : unsignedValues) {
        float_G03 x{};
        generic_long_to_float_G03(v, true, &x);
        EXPECT_EQ(ToDouble(x), static_cast<double>(v)) << v;
        EXPECT_EQ(float_to_unsigned_long_G03(&x), v) << v;
    }
    struct Truncation {
        double d;
        std::int32_t asLong;
        std::uint32_t asUnsigned;
    };
    // Conversion cuts toward zero, so -7.9 gives -7, and clamps beyond the range: 1e10 gives the
    // largest value of either type. 2147483648.0 is one too large for the signed type but fits the
    // unsigned one.
    const Truncation truncations[] = {{2147483648.0, INT32_MAX, 0x80000000u}, {-2147483648.0, INT32_MIN, 0},
                                      {1e10, INT32_MAX, 0xFFFFFFFFu},        {0.99, 0, 0},
                                      {-7.9, -7, 0},                         {4294967295.75, INT32_MAX, 0xFFFFFFFFu}};
    for (const Truncation& t : truncations) {
        const float_G03 x = FromDouble(t.d);
        EXPECT_EQ(float_to_long_G03(&x), t.asLong) << t.d;
        // Negative numbers are an error for the unsigned conversion, tested separately below, so
        // the 0 in their asUnsigned column is not used.
        if (t.d >= 0) EXPECT_EQ(float_to_unsigned_long_G03(&x), t.asUnsigned) << t.d;
    }
    const float_G03 negative = FromDouble(-1.0);
    float_to_unsigned_long_G03(&negative);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "float_to_unsigned_long_G03: float is negative");
    errors.clear();
}

std::uint32_t FloatBits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Singles round to nearest, ties to even, as the host's conversion does; beyond the range they
// are infinities with a warning, below it zero with a warning.
TEST_F(SoftFloat, SinglesAreTheHostsConversion) {
    std::mt19937_64 random(7);
    // The two values with FLT_EPSILON are ties between neighbouring singles: 1 + FLT_EPSILON / 2
    // goes down to the even 1.0, and 1 + 1.5 * FLT_EPSILON up to the even 1 + 2 * FLT_EPSILON.
    std::vector<double> values = {1.0, -1.0, 0.1, 1.0 + FLT_EPSILON / 2, 1.0 + FLT_EPSILON * 1.5, FLT_MAX, -FLT_MIN, 3e38};
    for (int k = 0; k < 2000; ++k) {
        // The exponents run from -120 to 119, inside the normal single range of -126 to 127, so
        // neither infinities nor single denormals arise and no warning is due.
        const std::uint64_t bits = (random() & 1) << 63 | static_cast<std::uint64_t>(1023 - 120 + random() % 240) << 52 |
                                   (random() & ((std::uint64_t{1} << 52) - 1));
        double d;
        std::memcpy(&d, &bits, 8);
        values.push_back(d);
    }
    for (double d : values) {
        float_G03 x = FromDouble(d);
        const float f = static_cast<float>(d);
        if (std::isinf(f)) continue;
        EXPECT_EQ(to_ieee_single_G03(&x), FloatBits(f)) << std::hexfloat << d;
        EXPECT_TRUE(warnings.empty());
    }
    struct Edge {
        double d;
        std::uint32_t bits;
    };
    // An overflow keeps its sign in the infinity, as the third case shows. FLT_MIN / 4 would be a
    // denormal single on the host, but here it becomes 0.
    const Edge edges[] = {{std::ldexp(1.0, 128), 0x7F800000u},
                          {std::ldexp(1.0, 129), 0x7F800000u},
                          {-std::ldexp(1.5, 128), 0xFF800000u},
                          {std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 0x7F800000u},  // the largest single and a half unit: a tie rounds up
                          {FLT_MIN / 4, 0}};
    for (const Edge& e : edges) {
        float_G03 x = FromDouble(e.d);
        EXPECT_EQ(to_ieee_single_G03(&x), e.bits) << std::hexfloat << e.d;
        EXPECT_EQ(warnings, std::vector<int>{1}) << std::hexfloat << e.d;
        warnings.clear();
    }
}

TEST_F(SoftFloat, PackedFormatAndMantissaWord) {
    const float_G03 one = FromDouble(1.0);
    EXPECT_EQ(to_packed32_G03(&one, true), 0x00008000u);  // exponent byte 80h first, halves exchanged
    const float_G03 minus = FromDouble(-1.5);
    // Before the exchange the word is 0x80C00000: the exponent byte 80h, then C0h, made of the
    // sign bit 80h and the first fraction bit 40h. Exchanging the halves gives 0x000080C0.
    EXPECT_EQ(to_packed32_G03(&minus, false), 0x000080C0u);
    const float_G03 zero{};
    EXPECT_EQ(to_packed32_G03(&zero, true), 0u);
    EXPECT_EQ(get_mantissa16_G03(&one), 0);
    const float_G03 third = FromDouble(1.0 / 3);
    // The result is a signed 16-bit number and negative here; without the cast it would be
    // sign-extended and differ from 0xAAAA.
    EXPECT_EQ(static_cast<std::uint16_t>(get_mantissa16_G03(&third)), 0xAAAAu);
}

TEST_F(SoftFloat, InvalidRecordsAreReported) {
    struct Case {
        // Breaks one rule of an otherwise valid record for 1.0. The lambdas capture nothing and so
        // convert to plain function pointers.
        void (*spoil)(float_G03&);
        const char* message;
    };
    const Case cases[] = {
        {[](float_G03& x) { x.mantissa[0] |= 0x80; }, "illegal overflow bit in argument."},
        {[](float_G03& x) { x.mantissa[6] |= 1; }, "illegal g and/or r bit in argument."},
        {[](float_G03& x) { x.sticky = 1; }, "illegal sticky."},
        {[](float_G03& x) { x.sign = 2; }, "illegal bit(s) in sign."},
        {[](float_G03& x) { x.exponent = 0; }, "inconsistent zero repressentation in argument."},
        {[](float_G03& x) { x.mantissa[0] = 0x20; }, "argument is not normalized."},
        {[](float_G03& x) { x.exponent = 3000; }, "double float exponent too large."},
    };
    for (const Case& c : cases) {
        float_G03 x = FromDouble(1.0);
        c.spoil(x);
        errors.clear();
        EXPECT_FALSE(check_double_G03(&x));
        // One error per record is required, so the check may not go on to report consequences of
        // the same damage.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string("check_double_G03: ") + c.message);
    }
    // A zero must have sign 0; minus zero is refused as an argument.
    float_G03 negativeZero{};
    negativeZero.sign = 1;
    errors.clear();
    EXPECT_FALSE(check_double_G03(&negativeZero));
    EXPECT_EQ(errors.size(), 1u);
    errors.clear();
}

// Stands outside the fixture because it tests the installation itself, so it clears the errors on
// its own. The error callback is given in both failing calls, and the missing one must be reported
// through it. The last installation succeeds and leaves working callbacks behind.
TEST(SoftFloatSetUp, MissingCallbacksAreRefused) {
    errors.clear();
    EXPECT_FALSE(init_floats_G03(nullptr, &OnError, &OnWarning));
    EXPECT_FALSE(init_floats_G03(&Memory, &OnError, nullptr));
    EXPECT_EQ(errors, (std::vector<std::string>{"init_floats_G03: no get_memory", "init_floats_G03: no warning"}));
    ASSERT_TRUE(init_floats_G03(&Memory, &OnError, &OnWarning));
    float_G03* zero = new_zero_G03();
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(is_zero_G03(zero));
    errors.clear();
}

}  // namespace
