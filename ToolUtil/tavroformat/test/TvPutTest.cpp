#include <gtest/gtest.h>

#include <functional>

#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/test/TvTestSupport.h"

namespace {

TvBuffer Put(const std::function<void(TvBuffer&)>& put) {
    TvBuffer buffer;
    put(buffer);
    return buffer;
}

TEST(TvPut, FixedWidthNumbersAreBigEndian) {
    EXPECT_EQ(Put([](TvBuffer& b) { TvPut16(0x1234, b); }), Bytes({0x12, 0x34}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPut32(0x12345678, b); }), Bytes({0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPut16(65535, b); }), Bytes({0xFF, 0xFF}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutNumber(300, 0, b); }), Bytes({0x01, 0x2C}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutNumber(300, 1, b); }), Bytes({0xAC, 0x02}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutNumber32(300, 0, b); }), Bytes({0x00, 0x00, 0x01, 0x2C}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutNumber32(300, 1, b); }), Bytes({0xAC, 0x02}));
}

TEST(TvPut, Leb128) {
    struct Case { std::uint64_t value; std::vector<std::uint8_t> bytes; };
    const Case unsignedCases[] = {
        {0, Bytes({0x00})}, {127, Bytes({0x7F})}, {128, Bytes({0x80, 0x01})},
        {0xFFFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (const Case& c : unsignedCases)
        EXPECT_EQ(Put([&](TvBuffer& b) { TvPutULeb(c.value, b); }), c.bytes) << c.value;

    struct SignedCase { std::int64_t value; std::vector<std::uint8_t> bytes; };
    const SignedCase signedCases[] = {
        {63, Bytes({0x3F})}, {64, Bytes({0xC0, 0x00})}, {-1, Bytes({0x7F})}, {-64, Bytes({0x40})},
        {-65, Bytes({0xBF, 0x7F})}, {INT32_MIN, Bytes({0x80, 0x80, 0x80, 0x80, 0x78})},
    };
    for (const SignedCase& c : signedCases)
        EXPECT_EQ(Put([&](TvBuffer& b) { TvPutSLeb(c.value, b); }), c.bytes) << c.value;
}

TEST(TvPut, StringsAndBits) {
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutString8("abc", b); }), Bytes({0x03, 0x61, 0x62, 0x63}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutString16("ab", b); }), Bytes({0x00, 0x02, 0x61, 0x62}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutStringLeb("a", b); }), Bytes({0x01, 0x61}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutBitVector({1, 0, 1}, b); }), Bytes({0x01, 0xA0}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutBitVector(std::vector<std::uint8_t>(9, 1), b); }),
              Bytes({0x02, 0xFF, 0x80}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutBitVector({}, b); }), Bytes({0x00}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutBits({}, b); }), Bytes({}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutBitVectorLeb(std::vector<std::uint8_t>(9, 1), b); }),
              Bytes({0x02, 0xFF, 0x80}));
}

TEST(TvPut, DateInLocalTime) {
    std::tm fields{};
    fields.tm_mday = 5;
    fields.tm_mon = 2;
    fields.tm_year = 107;
    fields.tm_hour = 12;
    fields.tm_isdst = -1;
    const std::time_t time = std::mktime(&fields);
    EXPECT_EQ(Put([&](TvBuffer& b) { TvPutDate(time, b); }), Bytes({0x05, 0x03, 0x6B}));
    EXPECT_EQ(Put([&](TvBuffer& b) { TvPutDateTime(time, b); }), Bytes({0, 0, 12, 0x05, 0x03, 0x6B}));
}

TEST(TvPut, KindBytesAndRegisterLocations) {
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutKindByte(3, b); }), Bytes({0x02}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutKindByte(16, b); }), Bytes({0x06}));
    // kind 1, number 3, second 200
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutRegisterLocation(3 * 8 + 1, 200, b); }), Bytes({0x01, 0x03, 0xC8, 0x01}));
    EXPECT_EQ(Put([](TvBuffer& b) { TvPutSourceRange(DiSourcePosition(5, 2, nullptr), DiSourcePosition(9, 130, nullptr), b); }),
              Bytes({0x05, 0x02, 0x04, 0x82, 0x01}));
}

TEST(TvPut, ValuesBeyondTheFieldAreInternalErrorsAndAppendNothing) {
    TvThrowingChecks checks;
    struct Case { std::function<void(TvBuffer&)> put; const char* text; };
    const Case cases[] = {
        {[](TvBuffer& b) { TvPutByte(256, b); }, "Object format limit exceeded (value 256 > 255)"},
        {[](TvBuffer& b) { TvPut16(65536, b); }, "Object format limit exceeded (value 65536 > 65535)"},
        {[](TvBuffer& b) { TvPutString8(std::string(256, 'x'), b); }, "Object format limit exceeded (value 256 > 255)"},
        {[](TvBuffer& b) { TvPutBitVector(std::vector<std::uint8_t>(2041, 1), b); },
         "Object format limit exceeded (value 256 > 255)"},
        {[](TvBuffer& b) { TvPutKindByte(17, b); }, "Object format limit exceeded (value 4294967295 > 255)"},
        {[](TvBuffer& b) { TvPutRegisterLocation(4, 0, b); }, "Object format limit exceeded (value 4294967292 > 3)"},
    };
    for (const Case& c : cases) {
        TvBuffer buffer;
        try {
            c.put(buffer);
            ADD_FAILURE() << "no internal error for " << c.text;
        } catch (const TvInternalError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_TRUE(buffer.empty()) << c.text;
    }
}

TEST(OgSegmentConstants, NamesCodesAndAddressSpaces) {
    EXPECT_STREQ(OgSegmentConstants::AsmName(0), "UNTYPED");
    EXPECT_STREQ(OgSegmentConstants::AsmName(14), "IDATA");
    EXPECT_STREQ(OgSegmentConstants::AsmName(15), "BIT");
    EXPECT_STREQ(OgSegmentConstants::AsmName(16), "REGISTER");
    // The permutation is one to one: every code decodes back to its type.
    for (std::int32_t type = 0; type < OgSegmentConstants::kTypeCount; ++type)
        EXPECT_EQ(OgSegmentConstants::TypeOfKindCode(static_cast<std::uint8_t>(OgSegmentConstants::KindCode(type))), type);
    EXPECT_EQ(OgSegmentConstants::KindCode(2), 7);
    EXPECT_EQ(OgSegmentConstants::KindCode(17), -1);
    EXPECT_EQ(OgSegmentConstants::TypeOfKindCode(200), 0);
    // Address spaces: the type whose code equals the low byte of the segment-type number.
    EXPECT_EQ(address_space_of_segment_type(2), 3);        // code 2 is DATA
    EXPECT_EQ(address_space_of_segment_type(0x100 + 6), 16);  // only the low byte counts
    EXPECT_EQ(address_space_of_segment_type(99), 0);

    TvThrowingChecks checks;
    for (std::int32_t bad : {17, -1}) {
        try {
            OgSegmentConstants::AsmName(bad);
            ADD_FAILURE();
        } catch (const TvInternalError& error) {
            EXPECT_EQ(std::string(error.what()), "OgSegmentConstants::AsmName - Unknown segment type: " + std::to_string(bad));
        }
    }
}

}  // namespace
