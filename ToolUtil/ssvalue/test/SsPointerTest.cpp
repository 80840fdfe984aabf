/*
 * Checks arithmetic, differences, printing and conversion of the plain and segmented pointer types
 * directly on word arrays, without the SsValue wrapper. Of fills a zeroed Value through the type
 * under test, the operation changes its words in place, and the test then looks at word 0, the
 * status word or the text from Text. Operations that a pointer refuses show up through
 * ReportCapture, which must be alive before the refused call.
 */
#include <gtest/gtest.h>

#include <string>

#include "SsTestSupport.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsSegmentedPointerType.h"

namespace {

// The pointer types take the address of one of these as their difference type, and the tests
// compare that address, so these objects must outlive the pointer types.
const SsIntegralType s8(8, true), s16(16, true);

struct Value {
    SsWord w[SsPayloadWords] = {};
};

Value Of(const SsAbstractType& type, std::int32_t n) {
    Value v;
    type.FromInt(v.w, n);
    return v;
}

std::string Text(const SsAbstractType& type, const Value& v, const char* format) {
    char buffer[64] = {};
    type.ToString(v.w, buffer, sizeof buffer, format);
    return buffer;
}

TEST(SsPlainPointer, MovesAsASignedNumberOfItsWidth) {
    const SsPlainPointerType p8(8, &s8, false);
    struct Case { std::int32_t start, step; bool subtract; std::int32_t result; bool overflow; };
    // The byte moves like a signed number: 0x7F + 1 goes from 127 to -128 and overflows, while
    // 0xFF + 1 is -1 + 1 and does not.
    const Case cases[] = {
        {0x7F, 1, false, 0x80, true},
        {0xFF, 1, false, 0x00, false},
        {0x00, 1, true, 0xFF, false},
        {0x10, -3, false, 0x0D, false},
    };
    for (const Case& c : cases) {
        Value v = Of(p8, c.start);
        const Value step = Of(s8, c.step);
        if (c.subtract)
            p8.SubAssign(v.w, step.w, &s8);
        else
            p8.AddAssign(v.w, step.w, &s8);
        EXPECT_EQ(v.w[0], static_cast<SsWord>(c.result)) << c.start;
        EXPECT_EQ((v.w[SsStatusWord] & SsStatus::Overflow) != 0, c.overflow) << c.start;
    }
}

TEST(SsPlainPointer, DifferencesAndMisuse) {
    const SsPlainPointerType p8(8, &s8, false);
    Value v = Of(p8, 0x10);
    const Value w = Of(p8, 0x20);
    // The difference replaces v, 0x10 - 0x20 = -16, and the returned type is the one its words
    // must be read with from then on.
    EXPECT_EQ(p8.Difference(v.w, w.w, &p8), &s8);
    EXPECT_TRUE(s8.IsNegative(v.w));
    EXPECT_EQ(Text(s8, v, "d"), "-16");

    ReportCapture capture;
    Value p = Of(p8, 5);
    const Value wide = Of(s16, 1);
    // The step is s16 while the pointer's difference type is s8, so the addition is refused. The
    // product and the pointer subtrahend below are refused too, and p still holds 5 after all
    // three.
    p8.AddAssign(p.w, wide.w, &s16);
    p8.MulAssign(p.w, wide.w, &s16);
    Value other = Of(p8, 1);
    p8.SubAssign(p.w, other.w, &p8);
    ASSERT_EQ(capture.Texts().size(), 3u);
    EXPECT_EQ(capture.Texts()[0], "plainpointer integral add");
    EXPECT_EQ(capture.Texts()[1], "Plain pointer MulAssign");
    EXPECT_EQ(capture.Texts()[2], "plainpointer subassign plainpointer");
    EXPECT_EQ(p.w[0], 5u);
}

TEST(SsPlainPointer, PrintsHexadecimalForDAndDecimalForCapitalD) {
    const SsPlainPointerType p16(16, &s16, false);
    const Value v = Of(p16, 0xAB12);
    EXPECT_EQ(Text(p16, v, "d"), "AB12");
    EXPECT_EQ(Text(p16, v, "D"), "43794");
    EXPECT_TRUE(p16.IsPointer());
    EXPECT_EQ(p16.AsSegmentedPointer(), nullptr);
}

TEST(SsPlainPointer, ConvertsToAndFromIntegers) {
    const SsPlainPointerType p8(8, &s8, false);
    Value v;
    const Value minusOne = Of(s16, -1);
    p8.CastAssign(v.w, minusOne.w, &s16);
    EXPECT_EQ(v.w[0], 0xFFu);
    Value asInt;
    // Widening fills with zeros, so the byte 0xFF becomes 255 here, although pointer arithmetic
    // treats the same byte as -1.
    s16.CastAssign(asInt.w, v.w, &p8);
    EXPECT_EQ(Text(s16, asInt, "D"), "255");
}

TEST(SsSegmentedPointer, OnlyTheOffsetMoves) {
    const SsSegmentedPointerType paged(16, &s8, 8, false);
    Value v = Of(paged, 0x05FF);
    const Value one = Of(s8, 1);
    // Only the low 8 bits count up: the offset 0xFF wraps to 0x00 and the carry does not reach
    // segment 0x05, so the result is not 0x0600.
    paged.AddAssign(v.w, one.w, &s8);
    EXPECT_EQ(v.w[0], 0x0500u);
    Value a = Of(paged, 0x0310), b = Of(paged, 0x0720);
    // The segments 0x03 and 0x07 play no part: 0x10 - 0x20 = -16.
    EXPECT_EQ(paged.Difference(a.w, b.w, &paged), &s8);
    EXPECT_EQ(Text(s8, a, "d"), "-16");
    ReportCapture capture;
    paged.ShlAssign(a.w, one.w, &s8);
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], "Segmented pointer ShlAssign");
}

TEST(SsSegmentedPointer, CastsDropTheSegmentWhenNarrower) {
    const SsSegmentedPointerType generic(24, &s16, 16, false);
    const SsPlainPointerType p8(8, &s8, false);
    const Value v = Of(generic, 0x021234);
    Value narrow;
    // CastTo is called on the source type and CastAssign on the target type; both take the
    // destination first. The way back cannot restore the lost bits, so segment and upper offset
    // byte become zero.
    generic.CastTo(narrow.w, &p8, v.w);
    EXPECT_EQ(narrow.w[0], 0x34u);
    Value back;
    generic.CastAssign(back.w, narrow.w, &p8);
    EXPECT_EQ(back.w[0], 0x34u);
}

}  // namespace
