/*
 * Checks the schema tables: record names, the layout lists that describe record fields, and the
 * running checksum. Expected layouts are flat number lists, and Kinds brings a table entry into
 * that form by letting SkipLayout find its end. The layout comparisons therefore rest on
 * SkipLayout, which has its own test with hand-made lists.
 */
#include "debugger/kernel/objformat/TvRecordSchema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace TvRecordSchema;

// The checksum computed the slow way, bit by bit with the input bits in the order they enter the
// register, written independently of the table-driven step under test.
std::uint16_t BitwiseCrc(const std::string& text) {
    // Bits enter lowest first while the register shifts left. For the byte 0x01, bit 0 turns 0
    // into 0x8005; bit 1 then shifts out a set top bit, giving 0x000A ^ 0x8005 = 0x800F.
    std::uint32_t reg = 0;
    for (unsigned char byte : text) {
        for (int bit = 0; bit < 8; ++bit) {
            const std::uint32_t in = (byte >> bit) & 1u;
            const std::uint32_t top = (reg >> 15) & 1u;
            reg = (reg << 1) & 0xFFFF;
            if (top ^ in) reg ^= 0x8005;
        }
    }
    return static_cast<std::uint16_t>(reg);
}

std::uint16_t SchemaCrc(const std::string& text) {
    std::uint16_t reg = 0;
    for (unsigned char byte : text) reg = ChecksumUpdate(reg, byte);
    return reg;
}

// The result includes the closing 1. A layout that SkipLayout refuses gives an empty vector, which
// cannot equal an expected list, as each of those ends in 1.
std::vector<int> Kinds(const std::uint8_t* layout) {
    const std::uint8_t* end = SkipLayout(layout);
    return end ? std::vector<int>(layout, end) : std::vector<int>{};
}

TEST(TvRecordSchema, ChecksumMatchesKnownValuesAndABitwiseCrc) {
    EXPECT_EQ(SchemaCrc("123456789"), 0xBCDD);
    EXPECT_EQ(SchemaCrc("abc"), 0x1CE9);
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The explicit length 3 and the 256 byte values cover input above 0x7F, where a signed char
    // would turn negative.
    for (const std::string& text : {std::string(), std::string("123456789"), std::string("\x80\x01\xff", 3), all, all + all})
        EXPECT_EQ(SchemaCrc(text), BitwiseCrc(text)) << text.size();
    // A running register carries on across calls like one long input.
    EXPECT_EQ(ChecksumUpdate(SchemaCrc("12345678"), '9'), 0xBCDD);
}

TEST(TvRecordSchema, IndexIsConsistentAndNamesTags) {
    ASSERT_TRUE(BuildSchemaIndex());
    int named = 0;
    for (int tag = 0; tag < 256; ++tag) named += NameOf(tag) != nullptr;
    EXPECT_EQ(named, kRecordCount);

    struct Case { int tag; const char* name; };
    const Case cases[] = {{0, "t_beg_lib"}, {63, "t_end"}, {70, "t_file"}, {74, "t_type"}, {116, "t_abs_block"},
                          {190, "t_grp"}, {206, "t_symbol_def2"}, {209, "t_umacro_def"}, {212, "t_call_frame_info"},
                          {217, "t_resource_tuple"}, {223, "t_beg_basemap"}};
    for (const Case& c : cases) {
        ASSERT_NE(NameOf(c.tag), nullptr) << c.tag;
        EXPECT_STREQ(NameOf(c.tag), c.name);
    }
    // -1 and 256 lie just outside the range counted above; 64 and 69 are the ends of the gap
    // between the named tags 63 and 70.
    for (int tag : {-1, 64, 69, 85, 117, 183, 218, 221, 224, 255, 256}) EXPECT_EQ(NameOf(tag), nullptr) << tag;
}

TEST(TvRecordSchema, LayoutsOfSampleTags) {
    struct Case { int tag; std::vector<int> kinds; };
    // Kinds 19 to 23 are each followed by two nested lists, and a 1 closes the list it stands in.
    // In tag 70, the opening 20 owns {19, 1, 3, 1, 1} and {20, 1, 3, 1, 1}, and the last 1 ends
    // the whole layout.
    const Case cases[] = {
        {0, {12, 12, 12, 12, 12, 12, 19, 1, 3, 1, 1}},
        {10, {1}},
        {70, {20, 19, 1, 3, 1, 1, 20, 1, 3, 1, 1, 1}},
        {74, {16, 18, 1}},
        {166, {8, 16, 10, 19, 1, 3, 1, 16, 20, 1, 17, 10, 8, 17, 10, 1, 8, 1}},
        {181, {9, 9, 21, 1, 9, 9, 21, 1, 9, 9, 1, 1, 1}},
        {192, {10, 20, 1, 8, 10, 19, 1, 3, 1, 23, 1, 10, 10, 1, 1, 1}},
        {209, {11, 22, 1, 3, 1, 1}},
        {223, {12, 12, 12, 12, 12, 12, 12, 19, 1, 3, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Kinds(LayoutOf(c.tag)), c.kinds) << c.tag;
    // Every layout of the schema is well formed.
    for (int tag = 0; tag < 256; ++tag) {
        // Unnamed tags must be left out, because SkipLayout returns null for their default layout.
        if (NameOf(tag)) {
            EXPECT_NE(SkipLayout(LayoutOf(tag)), nullptr) << tag;
        }
    }
}

TEST(TvRecordSchema, UnknownTagsGetTheDefaultLayout) {
    // One tag below the range, one in a gap and one above it: LayoutOf still has to return a list
    // that can be read, not null.
    for (int tag : {-5, 64, 300}) {
        const std::uint8_t* layout = LayoutOf(tag);
        EXPECT_EQ(layout[0], TvFieldKind::NoLayout);
        EXPECT_EQ(layout[1], TvFieldKind::End);
        EXPECT_EQ(SkipLayout(layout), nullptr);
    }
    EXPECT_EQ(SubLayoutOf(74, 22)[0], TvFieldKind::NoLayout);
    EXPECT_EQ(SubLayoutOf(70, 1)[0], TvFieldKind::NoLayout);  // no sub-tag table
    EXPECT_EQ(SubLayoutOf(205, 256)[0], TvFieldKind::NoLayout);
    EXPECT_EQ(SubNameOf(74, 22), nullptr);
    EXPECT_EQ(SubNameOf(206, 1), nullptr);
}

TEST(TvRecordSchema, SubTags) {
    int typeSubTags = 0, scopedSubTags = 0;
    for (int sub = 0; sub < 256; ++sub) {
        if (SubNameOf(74, sub)) {
            ++typeSubTags;
            EXPECT_NE(SkipLayout(SubLayoutOf(74, sub)), nullptr) << sub;
        }
        if (SubNameOf(205, sub)) {
            ++scopedSubTags;
            EXPECT_NE(SkipLayout(SubLayoutOf(205, sub)), nullptr) << sub;
        }
    }
    EXPECT_EQ(typeSubTags, kTypeSubTagCount);
    EXPECT_EQ(scopedSubTags, kScopedNameSubTagCount);
    EXPECT_STREQ(TypeSubTagName(15), "Sub_tag_POINTER");
    EXPECT_STREQ(TypeSubTagName(53), "Sub_tag_REFERENCE");
    EXPECT_STREQ(SubNameOf(205, 7), "Scoped_TEMPLATE_PARAMETER_LIST");
    EXPECT_EQ(Kinds(SubLayoutOf(74, 17)), (std::vector<int>{19, 1, 3, 1, 10, 20, 1, 10, 19, 1, 3, 1, 16, 1, 1}));
    EXPECT_EQ(Kinds(SubLayoutOf(205, 6)), (std::vector<int>{10, 10, 21, 1, 16, 1, 21, 1, 10, 10, 1, 1}));
}

TEST(TvRecordSchema, SkipLayoutRefusesMalformedLists) {
    const std::uint8_t good[] = {19, 1, 3, 1, 8, 1, 99};
    // The 19 takes {1} and {3, 1}, then 8 and the closing 1 follow, so the end is index 6 and the
    // 99 lies outside the list.
    EXPECT_EQ(SkipLayout(good), good + 6);
    const std::uint8_t unknownKind[] = {8, 24, 1};
    const std::uint8_t zeroKind[] = {0, 1};
    const std::uint8_t badNested[] = {20, 1, 2, 1, 1};
    EXPECT_EQ(SkipLayout(unknownKind), nullptr);
    EXPECT_EQ(SkipLayout(zeroKind), nullptr);
    // The 2 stands inside the second nested list of the 20, so a refusal there has to reach the
    // outermost call.
    EXPECT_EQ(SkipLayout(badNested), nullptr);
    EXPECT_EQ(SkipLayout(nullptr), nullptr);
    // Nesting far deeper than any layout is refused rather than followed.
    std::vector<std::uint8_t> deep(200, 19);
    // No 1 closes any of these lists, so without a depth limit below 200 the walk would run past
    // the end of the vector.
    EXPECT_EQ(SkipLayout(deep.data()), nullptr);
}

}  // namespace
