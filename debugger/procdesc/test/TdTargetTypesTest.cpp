// The SAM8 target value types: which object each code gets, the operation classes, the
// memory-attribute table and pointer encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debugger/procdesc/TdProcessor.h"
#include "debugger/procdesc/TdTargetTypes.h"

namespace {

// Each row pairs a type code with the width, signedness and floatness its type must report. Code
// 99 is expected to have the same shape as code 4: 16 bits, signed, not a float.
TEST(TdTargetTypes, BasicTypesAndTheCycleCounters) {
    struct Case {
        std::int32_t code;
        unsigned bits;
        bool isSigned;
        bool isFloat;
    };
    const Case cases[] = {{1, 8, true, false},   {3, 8, false, false},  {4, 16, true, false}, {7, 16, false, false},
                          {8, 32, true, false},  {9, 32, false, false}, {10, 64, true, false}, {11, 64, false, false},
                          {12, 32, true, true},  {14, 32, true, true},  {16, 8, false, false}, {99, 16, true, false}};
    for (const Case& c : cases) {
        const SsAbstractType* t = TdBasicType(c.code);
        // The streamed code names the failing row, since EXPECT lets the loop run on.
        EXPECT_EQ(t->BitCount(), c.bits) << c.code;
        EXPECT_EQ(t->IsSigned(), c.isSigned) << c.code;
        EXPECT_EQ(t->AsFloat() != nullptr, c.isFloat) << c.code;
    }
    // A cycle count beyond 32 bits survives a round trip through its type.
    SsWord v[SsPayloadWords] = {};
    // The value is 0x123489abcdef, given as low word 0x89abcdef and high word 0x1234. Only the
    // high word is checked, because that is the half a 32-bit type would lose.
    TdBasicType(11)->FromInt64(v, 0x89abcdef, 0x1234);
    SsWord high = 0;
    TdBasicType(11)->ToValue(v, &high, 1);
    EXPECT_EQ(high, 0x1234u);
    EXPECT_NE(TdBasicType(4), TdBasicType(6));  // same shape, different types
}

TEST(TdTargetTypes, PointerTypesAndAttributes) {
    // These compare addresses, so codes 36 and 37 must share one type object, as must 0, 39 and
    // 41.
    EXPECT_EQ(TdPointerType(37), TdPointerType(36));
    EXPECT_EQ(TdPointerType(39), TdPointerType(0));
    EXPECT_EQ(TdPointerType(41), TdPointerType(39));
    EXPECT_NE(TdPointerType(38), TdPointerType(39));  // near and code pointers are distinct
    EXPECT_EQ(TdPointerType(40)->BitCount(), 24);
    EXPECT_TRUE(TdPointerType(5)->AsSegmentedPointer());

    const DbMemoryAttribute* rows = TdMemoryAttributes();
    int n = 0;
    while (rows[n].name) ++n;
    // The table ends at a row with a null name. With 41 named rows, index 40 below is the last
    // one.
    EXPECT_EQ(n, 41);
    EXPECT_STREQ(rows[4].name, "__tinyp1");
    EXPECT_EQ(rows[4].code, 6);
    EXPECT_STREQ(rows[5].name, "__tiny2p1");
    EXPECT_EQ(rows[33].code, 35);
    EXPECT_STREQ(rows[40].name, "__generic");
    EXPECT_EQ(rows[40].sizeClass, 3);
}

TEST(TdTargetTypes, OperationClasses) {
    EXPECT_EQ(TdConversionClass(0, 6, 12), 12);
    EXPECT_EQ(TdConversionClass(5, 3, 13), 23);
    EXPECT_EQ(TdConversionClass(5, 8, 3), 8);
    EXPECT_EQ(TdConversionClass(7, 11, 14), 11);
    EXPECT_EQ(TdConversionClass(0, 7, 3), 7);
    // This call and the next differ only in the first argument, 0 against 10, which alone moves
    // the result from 6 to 23.
    EXPECT_EQ(TdConversionClass(0, 3, 3), 6);
    EXPECT_EQ(TdConversionClass(10, 3, 3), 23);
    EXPECT_EQ(TdSizeClass(0, 15), 6);
    EXPECT_EQ(TdSizeClass(1, 12), 23);
    EXPECT_EQ(TdSizeClass(8, 14), 14);
}

TEST(TdTargetTypes, PointersEncodeAndDecodeLocations) {
    std::uint8_t bytes[4] = {};
    // The bank number goes in the first byte and the address in the second, so 0xE0 in bank 1
    // becomes 01 E0.
    ASSERT_EQ(TdMakePointerValue(TdPointerType(36), DkLocationRecord{TdProcessor::kBank1, 0, 0xE0}, bytes, 4), 0);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0xE0);
    DkLocationRecord l;
    ASSERT_EQ(TdPointerValueToLocation(TdPointerType(36), bytes, l), 0);
    EXPECT_EQ(l.zone, TdProcessor::kBank1);
    EXPECT_EQ(l.address, 0xE0u);

    ASSERT_EQ(TdMakePointerValue(TdPointerType(40), DkLocationRecord{TdProcessor::kXram, 0, 0x1234}, bytes, 4), 0);
    // A 24-bit pointer is a zone byte followed by the address, high byte first.
    EXPECT_EQ(std::memcmp(bytes, "\x01\x12\x34", 3), 0);
    ASSERT_EQ(TdPointerValueToLocation(TdPointerType(40), bytes, l), 0);
    EXPECT_EQ(l.zone, TdProcessor::kXram);
    EXPECT_EQ(l.address, 0x1234u);
    // Only the zone byte changes; 7 must decode to the code zone.
    bytes[0] = 7;
    ASSERT_EQ(TdPointerValueToLocation(TdPointerType(40), bytes, l), 0);
    EXPECT_EQ(l.zone, TdProcessor::kCode);

    EXPECT_EQ(TdMakePointerValue(TdPointerType(38), DkLocationRecord{TdProcessor::kRegisters, 0, 1}, bytes, 4), 0xffff);
    // Type 40 needs three bytes, so a two-byte buffer must be refused.
    EXPECT_EQ(TdMakePointerValue(TdPointerType(40), DkLocationRecord{TdProcessor::kCode, 0, 1}, bytes, 2), 0xffff);
}

}  // namespace
