/*
 * Checks the table of segments the target creates and the lookups built on it. SetUp fills a fresh
 * registry before each test; TaCreatedSegments and TaSegmentFor take no registry, so they depend
 * on that call having run. The tests cover creation order, the attributes stored per segment, the
 * mapping from a memory and kind number to a segment, and the names of the initialisation tables.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/compiler_core/src/backend/SegmentRegistry.h"
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

namespace {

class TaSegmentsTest : public testing::Test {
protected:
    void SetUp() override { TaCreateSegments(registry_); }

    // A null segment becomes a readable name, so a failed lookup shows up as a mismatch in the row
    // instead of a crash.
    std::string NameFor(std::uint32_t memory, std::uint32_t kind) {
        SegmentRegistry::Segment* segment = TaSegmentFor(memory, kind);
        return segment != nullptr ? segment->name : "(none)";
    }

    SegmentRegistry registry_;
};

TEST_F(TaSegmentsTest, EveryMemoryHasItsSegmentsInCreationOrder) {
    const auto& created = TaCreatedSegments();
    ASSERT_EQ(created.size(), 194u);
    EXPECT_EQ(registry_.Count(), 194u);
    std::set<std::string> names;
    for (const auto* segment : created) names.insert(segment->name);
    // The list size alone would not reveal a duplicate, since a name created twice still counts
    // twice there; the set counts it once.
    EXPECT_EQ(names.size(), 194u) << "a segment was created twice";

    // From index 14 on, each memory takes five places in the order I, ID, Z, A, N. Numbered pages
    // alternate between TINYP and TINY2P, so TINY2Pn starts at 49 + 10 * (n - 1): page 15 starts
    // at 189, which puts its ID at 190 and its N at 193, the last of the 194.
    const struct {
        std::size_t index;
        const char* name;
    } order[] = {
        {0, "CODE"},      {1, "INTVEC"},    {2, "CALLT_C"},   {3, "SWITCHTAB"},  {4, "CSTACK"},
        {5, "CSTACK2"},   {6, "CSTACKN"},   {7, "CONST_C"},   {8, "CONST_A"},    {9, "NEAR_I"},
        {10, "NEAR_ID"},  {11, "NEAR_Z"},   {12, "NEAR_A"},   {13, "NEAR_N"},    {14, "BANK0_I"},
        {19, "BANK1_I"},  {24, "TINY_I"},   {29, "TINY2_I"},  {34, "TINYP_I"},   {39, "TINY2P_I"},
        {44, "TINYP1_I"}, {49, "TINY2P1_I"}, {54, "TINYP2_I"}, {190, "TINY2P15_ID"}, {193, "TINY2P15_N"},
    };
    for (const auto& c : order) EXPECT_EQ(created[c.index]->name, c.name) << c.index;
}

TEST_F(TaSegmentsTest, SegmentAttributesByRow) {
    const struct {
        const char* name;
        std::uint16_t first;
        std::intptr_t type, third, fourth;
    } rows[] = {
        {"CODE", 1, 1, 0, 0},       {"INTVEC", 1, 1, 0, 1},     {"CALLT_C", 1, 1, 2, 0},
        {"SWITCHTAB", 2, 1, 2, 1},  {"CSTACK", 1, 14, 0, 0},    {"CSTACK2", 1, 14, 0, 0},
        {"CSTACKN", 1, 13, 0, 0},   {"CONST_C", 1, 1, 2, 0},    {"CONST_A", 1, 1, 2, 0},
        {"NEAR_I", 1, 13, 0, 0},    {"NEAR_Z", 1, 13, 0, 0},    {"NEAR_A", 1, 13, 0, 0},
        {"NEAR_N", 1, 13, 2, 0},    {"NEAR_ID", 1, 1, 0, 0},    {"BANK0_I", 1, 3, 0, 0},
        {"BANK1_Z", 1, 3, 0, 0},    {"BANK1_A", 1, 3, 0, 0},    {"BANK0_N", 1, 3, 2, 0},
        {"BANK1_ID", 1, 1, 0, 0},   {"TINY_I", 1, 14, 0, 0},    {"TINY2_A", 1, 14, 0, 0},
        {"TINY_N", 1, 14, 2, 0},    {"TINY2_ID", 1, 1, 0, 0},   {"TINYP_I", 1, 14, 2, 0},
        {"TINY2P_Z", 1, 14, 2, 0},  {"TINYP_N", 1, 14, 2, 0},   {"TINY2P_A", 1, 14, 0, 0},
        {"TINYP_ID", 1, 1, 0, 0},   {"TINYP1_I", 1, 14, 0, 0},  {"TINY2P15_Z", 1, 14, 0, 0},
        {"TINYP7_A", 1, 14, 0, 0},  {"TINY2P9_N", 1, 14, 2, 0}, {"TINYP15_ID", 1, 1, 0, 0},
    };
    for (const auto& r : rows) {
        // The 99s match no expected value. An existing segment must come back with the attributes
        // it was created with, so a 99 in a comparison means the arguments were used. A name
        // missing from the registry would be added, which the count after the loop catches.
        SegmentRegistry::Segment* s = registry_.GetSegment(r.name, 99, 99, 99, 99);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->first, r.first) << r.name;
        EXPECT_EQ(s->type, r.type) << r.name;
        EXPECT_EQ(s->third, r.third) << r.name;
        EXPECT_EQ(s->fourth, r.fourth) << r.name;
    }
    EXPECT_EQ(registry_.Count(), 194u) << "a row named a segment that was not created";
}

TEST_F(TaSegmentsTest, SegmentOfMemoryAndPlacement) {
    // Kinds 1 to 5 stand for I, ID, N, Z and A, which is not the creation order. Numbered pages
    // interleave from memory 6, with TINYPn at 4 + 2n and TINY2Pn at 5 + 2n, so memory 20 is
    // TINYP8. Pairs without a segment of their own, such as kind 6 or memory 200, fall back to
    // NEAR_A.
    const struct {
        std::uint32_t memory, kind;
        const char* segment;
    } cases[] = {
        {0, 0, "CODE"},       {0, 3, "CODE"},        {2, 0, "NEAR_A"},      {2, 1, "TINY_I"},
        {2, 2, "TINY_ID"},    {3, 3, "TINY2_N"},     {4, 4, "TINYP_Z"},     {5, 5, "TINY2P_A"},
        {6, 1, "TINYP1_I"},   {7, 1, "TINY2P1_I"},   {34, 3, "TINYP15_N"},  {35, 4, "TINY2P15_Z"},
        {20, 2, "TINYP8_ID"}, {36, 1, "BANK0_I"},    {37, 5, "BANK1_A"},    {37, 6, "NEAR_A"},
        {38, 0, "NEAR_A"},    {38, 1, "NEAR_I"},     {38, 2, "NEAR_ID"},    {38, 3, "NEAR_N"},
        {38, 4, "NEAR_Z"},    {38, 5, "NEAR_A"},     {39, 1, "CONST_C"},    {39, 0, "CONST_C"},
        {39, 5, "CONST_A"},   {40, 1, "NEAR_A"},     {1, 1, "NEAR_A"},      {41, 0, "CSTACK"},
        {42, 3, "CSTACK2"},   {43, 0, "CSTACKN"},    {44, 0, "INTVEC"},     {45, 0, "CALLT_C"},
        {46, 2, "SWITCHTAB"}, {47, 1, "NEAR_A"},     {200, 0, "NEAR_A"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameFor(c.memory, c.kind), c.segment) << c.memory << "/" << c.kind;
}

TEST_F(TaSegmentsTest, InitialisationTables) {
    // In these rows only kinds 1 and 4 have a table, and only for memories 2 to 5 and 38. Memories
    // 4 and 5 share the TINYP tables, while the numbered page 6 and bank memory 36 have none.
    const struct {
        std::uint32_t memory, kind;
        const char* table;  // null: none
    } cases[] = {
        {2, 1, "__INIT_TINY_I"},  {2, 4, "__INIT_TINY_Z"},  {3, 1, "__INIT_TINY2_I"}, {3, 4, "__INIT_TINY2_Z"},
        {4, 1, "__INIT_TINYP_I"}, {5, 1, "__INIT_TINYP_I"}, {5, 4, "__INIT_TINYP_Z"}, {38, 1, "__INIT_NEAR_I"},
        {38, 4, "__INIT_NEAR_Z"}, {6, 1, nullptr},          {2, 3, nullptr},          {38, 2, nullptr},
        {36, 1, nullptr},         {39, 1, nullptr},         {0, 4, nullptr},          {38, 5, nullptr},
    };
    for (const auto& c : cases) {
        const auto name = TaInitTableName(c.memory, c.kind);
        if (c.table == nullptr)
            EXPECT_FALSE(name.has_value()) << c.memory << "/" << c.kind << ": " << name.value_or("");
        else
            EXPECT_EQ(name.value_or("(none)"), c.table) << c.memory << "/" << c.kind;
    }
}

}  // namespace
