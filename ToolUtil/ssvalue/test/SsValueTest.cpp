// The value class: forwarding to the left operand's type, status accumulation, comparisons of
// mixed types, texts with prefixes, the operations by code and the constant-folding report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SsTestSupport.h"
#include "ToolUtil/ssvalue/SsConstFolding.h"
#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"

namespace {

// Joins the two low words into one signed number. Narrow negative values come out right because
// ToValue extends the sign into word 1: -5 in 16 bits gives 0xFFFFFFFB and 0xFFFFFFFF. For wider
// types only the low 64 bits are seen.
std::int64_t Read(const SsValue& v) {
    SsWord lo = 0, hi = 0;
    v.ToValue(&lo, 0);
    v.ToValue(&hi, 1);
    return std::int64_t((std::uint64_t(hi) << 32) | lo);
}

}  // namespace

TEST(SsValue, ZeroOfEveryTypeHasNoStatus) {
    const SsIntegralType i8(8, true), u128(128, false);
    const SsFloatType single(32, 8), dbl(64, 11);
    for (const SsAbstractType* type : std::initializer_list<const SsAbstractType*>{&i8, &u128, &single, &dbl}) {
        const SsValue zero(type);
        EXPECT_EQ(zero.Status(), 0u);
        EXPECT_TRUE(zero.IsZero());
        EXPECT_TRUE(!zero);
        EXPECT_FALSE(zero.IsNonZero());
        EXPECT_TRUE(zero.IsNonNegative());
        // The value refers to the caller's type object instead of copying it, so the type must
        // live at least as long as the value.
        EXPECT_EQ(zero.Type(), type);
    }
}

// An As query returns the object itself when it is of that kind and null otherwise, so a null test
// is enough to tell the kinds apart.
TEST(SsValue, KindQueries) {
    const SsIntegralType i16(16, true);
    const SsFloatType single(32, 8);
    EXPECT_EQ(i16.AsIntegralType(), &i16);
    EXPECT_EQ(i16.AsIntegralBase(), &i16);
    EXPECT_EQ(i16.AsFloat(), nullptr);
    EXPECT_FALSE(i16.IsPointer());
    EXPECT_EQ(single.AsFloat(), &single);
    EXPECT_EQ(single.AsIntegralBase(), nullptr);
    EXPECT_EQ(single.AsPlainPointer(), nullptr);
    EXPECT_EQ(single.AsSegmentedPointer(), nullptr);
    EXPECT_EQ(single.AsProxy(), nullptr);
    EXPECT_FALSE(single.IsPointer());
    EXPECT_TRUE(single.IsSigned());
    EXPECT_EQ(single.BitCount(), 32);
}

TEST(SsValue, FlagsAccumulateOnTheLeftOperand) {
    const SsIntegralType i8(8, true);
    const SsValue overflowed = SsValue(&i8, 127) + SsValue(&i8, 1);
    ASSERT_EQ(overflowed.Status(), SsStatus::Overflow);
    // The quotient starts from the left operand with its status, so the Overflow from 127 + 1
    // stays and DivideByZero is added to it.
    const SsValue divided = overflowed / SsValue(&i8, 0);
    EXPECT_EQ(divided.Status(), SsStatus::Overflow | SsStatus::DivideByZero);
    EXPECT_EQ((SsValue(&i8, 1) + overflowed).Status(), 0u);  // the right operand's flags stay there

    // Assignments keep the status; the constructors clear it.
    SsValue v = overflowed;
    v.AssignInt(3);
    EXPECT_EQ(Read(v), 3);
    EXPECT_EQ(v.Status(), SsStatus::Overflow);
    v.SetStatus(SsStatus::Inexact);
    EXPECT_EQ(v.Status(), SsStatus::Overflow | SsStatus::Inexact);
    // Setting a flag keeps only the low byte of the old status.
    v.Data()[SsStatusWord] |= 0x100;
    v.SetStatus(SsStatus::Invalid);
    EXPECT_EQ(v.Status(), SsStatus::Overflow | SsStatus::Inexact | SsStatus::Invalid);
}

TEST(SsValue, ConversionsChooseTheirDirection) {
    const SsIntegralType i8(8, true), i32(32, true);
    const SsFloatType single(32, 8);
    const SsValue big(&i32, 300);
    // 300 is 0x12C, and the low byte 0x2C is 44.
    EXPECT_EQ(Read(big.CastTo(&i8)), 44);
    SsValue small(&i8, 1);
    // Converted takes only the type from small and returns a new value, which is why small still
    // reads 1; CastAssign below does the same conversion in place.
    EXPECT_EQ(Read(small.Converted(big)), 44);
    EXPECT_EQ(Read(small), 1);
    small.CastAssign(big);
    EXPECT_EQ(Read(small), 44);
    // Integers converted into a floating type and back.
    const SsValue f = SsValue(&i32, -7).CastTo(&single);
    char text[40];
    f.ToDecimalString(text, 40);
    EXPECT_STREQ(text, "-7.0");
    EXPECT_EQ(Read(f.CastTo(&i32)), -7);
    // A floating value converted into an integer by the integer's CastAssign.
    SsValue target(&i8);
    target.CastAssign(SsValue(&single, "-3.75"));
    // The fraction is cut off towards zero; rounding down would give -4.
    EXPECT_EQ(Read(target), -3);
}

TEST(SsValue, MixedTypeComparisonReportsAndUsesTheLeftType) {
    const SsIntegralType i8(8, true), u8(8, false);
    // The left type decides, so the order is that of -1 and 1 as signed bytes. Read as unsigned,
    // -1 would be 255 and the four order comparisons would turn round.
    const SsValue a(&i8, -1), b(&u8, 1);
    struct Case { const char* op; bool result; bool expected; };
    // Both captures must start before the table, because its initializer runs the six comparisons
    // and they report at once.
    ReportCapture reports;
    testing::internal::CaptureStdout();
    const Case cases[] = {
        {"==", a == b, false}, {"!=", a != b, true}, {"<", a < b, true},
        {"<=", a <= b, true},  {">", a > b, false},  {">=", a >= b, false},
    };
    const std::string printed = testing::internal::GetCapturedStdout();
    std::string expectedPrinted;
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.op;
        // The texts follow each other in table order with no newline between them, so the expected
        // output is one unbroken string.
        expectedPrinted += std::string("Const_Folding - Internal error Unequal types for operator ") + c.op;
    }
    EXPECT_EQ(printed, expectedPrinted);
    ASSERT_EQ(reports.Texts().size(), 6u);
    // The error handler gets the heading alone; the detail with the operator goes only to standard
    // output.
    for (const std::string& text : reports.Texts()) EXPECT_EQ(text, "Const_Folding - Internal error ");
}

TEST(SsValue, ConstantFoldingReportHeadings) {
    struct Case { int kind; const char* text; const char* heading; };
    // A null text prints just the heading, as kind 2 shows, and kind 9, which has no heading of
    // its own, falls back to a general one.
    const Case cases[] = {
        {1, "detail", "Const_Folding - Internal error "}, {2, nullptr, "Const_Folding - Operand error "},
        {3, "x", "Const_Folding - Operation error "},     {4, "y", "Const_Folding - Function error "},
        {9, "z", "Const_Folding - Error error "},
    };
    for (const Case& c : cases) {
        ReportCapture reports;
        testing::internal::CaptureStdout();
        ConstFoldingError(c.kind, c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.heading) + (c.text ? c.text : ""));
        ASSERT_EQ(reports.Texts().size(), 1u);
        EXPECT_EQ(reports.Texts()[0], c.heading);
    }
    ReportCapture reports;
    testing::internal::CaptureStdout();
    // Kind 0 is silent: nothing is printed and the handler is not called.
    ConstFoldingError(0, "nothing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(reports.Texts().empty());
}

TEST(SsValue, PrefixOnlyWhenItFits) {
    const SsIntegralType u32(32, false), i32(32, true);
    char text[40];
    struct Case { const SsAbstractType* type; std::int32_t value; const char* format; const char* text; };
    // The digits follow the case of the format letter but the prefix stays "0x". Octal gets a
    // single "0", decimal gets nothing, and zero in hexadecimal still has its prefix.
    const Case cases[] = {
        {&u32, 255, "x", "0xff"}, {&u32, 255, "X", "0xFF"}, {&u32, 5, "b", "0b101"},
        {&u32, 8, "o", "010"},    {&i32, -5, "d", "-5"},    {&u32, 0, "x", "0x0"},
    };
    for (const Case& c : cases) {
        SsValue(c.type, c.value).ToString(text, 40, c.format, true);
        EXPECT_STREQ(text, c.text) << c.format;
    }
    // 28 hexadecimal digits fit a buffer of 30 (terminator included) but "0x" does not.
    const SsIntegralType u112(112, false);
    SsValue wide(&u112);
    wide.SetMax();
    char narrow[30];
    // When space is short the prefix gives way and the digits stay complete.
    wide.ToString(narrow, 30, "x", true);
    EXPECT_STREQ(narrow, "ffffffffffffffffffffffffffff");
    // 31 is the smallest size that keeps the prefix: 28 digits, 2 characters of prefix and the
    // terminator.
    wide.ToString(text, 31, "x", true);
    EXPECT_STREQ(text, "0xffffffffffffffffffffffffffff");
}

TEST(SsValue, OperationsByCode) {
    const SsIntegralType i16(16, true);
    const SsFloatType single(32, 8);
    const SsValue seven(&i16, 7), two(&i16, 2);
    // Indexed by operation code, so the order matters. With 7 and 2 the results fit add, subtract,
    // multiply, divide, remainder, shift left, shift right, and, or, exclusive or; code 10 leaves
    // the right operand's 2.
    const std::int64_t expected[] = {9, 5, 14, 3, 1, 28, 1, 2, 7, 5, 2};
    for (int code = 0; code <= 10; ++code) {
        SsValue v = seven;
        v.BinaryOperation(code, two);
        EXPECT_EQ(Read(v), expected[code]) << "binary " << code;
    }
    SsValue u(&i16, 5);
    u.UnaryOperation(0);
    EXPECT_EQ(Read(u), -5);
    u.UnaryOperation(4);
    EXPECT_EQ(Read(u), 5);
    // Code 1 flips all bits, and in two's complement ~5 is -6.
    u.UnaryOperation(1);
    EXPECT_EQ(Read(u), -6);
    SsValue f(&single, "-2.5");
    // Code 2 takes -2.5 to the whole number -3.0, and code 3 then leaves that value alone because
    // it has no fraction.
    f.UnaryOperation(2);
    char text[40];
    f.ToDecimalString(text, 40);
    EXPECT_STREQ(text, "-3.0");
    f.UnaryOperation(3);
    f.ToDecimalString(text, 40);
    EXPECT_STREQ(text, "-3.0");

    ReportCapture reports;
    testing::internal::CaptureStdout();
    // 5 and 11 are the first codes past the ones used above. An unknown code is reported as an
    // operation error and leaves the value as it was, so u still reads -6.
    u.UnaryOperation(5);
    u.BinaryOperation(11, two);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Const_Folding - Operation error unary_opConst_Folding - Operation error binary_op");
    EXPECT_EQ(Read(u), -6);
    EXPECT_EQ(reports.Texts().size(), 2u);
}

TEST(SsValue, SignedSixtyFourBitAssignment) {
    const SsIntegralType i64(64, true), i16(16, true);
    const SsFloatType dbl(64, 11);
    // Both ends of the range are included because they need all 64 bits, with the sign in the
    // upper word.
    for (const std::int64_t n : {std::int64_t(0), std::int64_t(-1), std::int64_t(12345), INT64_MIN, INT64_MAX}) {
        SsValue v(&i64);
        v.AssignSigned64(n);
        EXPECT_EQ(Read(v), n);
        EXPECT_EQ(v.Status(), 0u) << n;
    }
    SsValue small(&i16);
    // The target's own type takes the number in, so one call serves integers and floating types
    // alike. -300 fits 16 bits and -3 is exact in a double.
    small.AssignSigned64(-300);
    EXPECT_EQ(Read(small), -300);
    SsValue f(&dbl);
    f.AssignSigned64(-3);
    char text[40];
    f.ToDecimalString(text, 40);
    EXPECT_STREQ(text, "-3.0");
}

TEST(SsValue, TheAbstractTypeDefaults) {
    // A minimal type that provides only what is abstract shows the defaults of the rest.
    class Bare : public SsAbstractType {
    public:
        void FromString(SsWord* v, const char*) const override { v[0] = 0; }
        void FromInt64(SsWord* v, SsWord low, SsWord) const override { v[0] = low; }
        void FromInt(SsWord* v, std::int32_t value) const override { v[0] = SsWord(value); }
        void FromUnsigned(SsWord* v, std::uint32_t value) const override { v[0] = value; }
        void FromBytes(SsWord* v, const std::uint8_t* b) const override { v[0] = b[0]; }
        // Word 1 is reported as zero, so Read sees word 0 alone for this type.
        void ToValue(const SsWord* v, SsWord* out, unsigned i) const override { *out = i ? 0 : v[0]; }
        void ToString(const SsWord*, char* buffer, std::uint16_t, const char*) const override {
            std::strcpy(buffer, "bare");
        }
        void ToBytes(const SsWord* v, std::uint8_t* out) const override { out[0] = std::uint8_t(v[0]); }
        bool IsZero(const SsWord* v) const override { return v[0] == 0; }
        bool IsNegative(const SsWord*) const override { return false; }
        bool Equal(const SsWord* a, const SsWord* b) const override { return a[0] == b[0]; }
        bool Less(const SsWord* a, const SsWord* b) const override { return a[0] < b[0]; }
        void SetMin(SsWord* v) const override { v[0] = 0; }
        void SetMax(SsWord* v) const override { v[0] = ~SsWord(0); }
        void Increment(SsWord* v) const override { ++v[0]; }
        void Decrement(SsWord* v) const override { --v[0]; }
        std::uint8_t BitCount() const override { return 32; }
        bool IsSigned() const override { return false; }
    };
    const Bare bare;
    const SsValue three(&bare, 3), five(&bare, 5);
    ReportCapture reports;
    // The result starts as a copy of the left operand, and the default addition leaves it at 3.
    // Negation behaves the same way, and neither reports: the only report counted below comes from
    // the product.
    EXPECT_EQ(Read(three + five), 3);  // does nothing
    EXPECT_EQ(Read(three.Negate()), 3);
    EXPECT_EQ(Read(three * five), 3);  // reports
    ASSERT_EQ(reports.Texts().size(), 1u);
    EXPECT_EQ(reports.Texts()[0], "MulAssign");
    const SsValue difference = three - five;
    // Without an override a difference keeps the left operand's type, whereas a pointer type can
    // name a separate difference type.
    EXPECT_EQ(difference.Type(), &bare);
    // Bare supplies only Equal and Less, yet the remaining comparisons, TotalLess and IdenticalTo
    // included, answer without any further override.
    EXPECT_TRUE(three < five);
    EXPECT_TRUE(three <= five);
    EXPECT_FALSE(three > five);
    EXPECT_TRUE(five >= three);
    EXPECT_TRUE(three != five);
    EXPECT_TRUE(three.TotalLess(five));
    EXPECT_FALSE(three.IdenticalTo(five));
    // By default a type has no NaN and no infinity, and its values count as normal, so an
    // integer-like type need not override these queries.
    EXPECT_FALSE(three.IsNaN());
    EXPECT_FALSE(three.IsInfinity());
    EXPECT_TRUE(bare.IsNormal(three.Data()));
    EXPECT_FALSE(bare.IsPointer());
}
