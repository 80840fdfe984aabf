/*
 * Checks that a switch table keeps its cases in insertion order, and that an index past the last
 * case gives null or zero together with a reported check.
 */
#include <gtest/gtest.h>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

// Made-up addresses that the tests only compare: Label(2) is 0x1020. Label(0) is 0x1000, so a null
// result cannot pass for a label.
const BeLabel* Label(int n) { return reinterpret_cast<const BeLabel*>(static_cast<std::uintptr_t>(0x1000 + 16 * n)); }

TEST(CgSwitchTable, CasesInInsertionOrderAndTheirWords) {
    const SsIntegralType type(32, true);
    CgSwitchTableInsert table;
    BeSwitchTableInsert& insert = table;
    // The insertion returns a position counted from one, while the reads below index from zero.
    EXPECT_EQ(insert.InsertCase(Label(1), SsValue(&type, 7)), 1u);
    EXPECT_EQ(insert.InsertCase(Label(2), SsValue(&type, -2)), 2u);
    EXPECT_EQ(insert.InsertCase(Label(3), SsValue(&type, 7)), 3u);  // duplicates are kept
    insert.InsertDefault(Label(9));

    const BeSwitchTable& read = table;
    ASSERT_EQ(read.CaseCount(), 3u);
    EXPECT_EQ(read.CaseLabel(0), Label(1));
    EXPECT_EQ(read.CaseLabel(2), Label(3));
    EXPECT_EQ(read.DefaultLabel(), Label(9));
    EXPECT_EQ(read.CaseValueWord(0, 0), 7u);
    // -2 in 32-bit two's complement.
    EXPECT_EQ(read.CaseValueWord(1, 0), 0xFFFFFFFEu);
    EXPECT_EQ(read.CaseValue(1)->Data()[0], SsValue(&type, -2).Data()[0]);
}

TEST(CgSwitchTable, IndicesOutsideTheCasesAreChecksNotReads) {
    CheckCapture capture;
    const SsIntegralType type(16, false);
    CgSwitchTableInsert empty;
    empty.InsertDefault(Label(5));
    EXPECT_EQ(empty.CaseCount(), 0u);
    EXPECT_EQ(empty.DefaultLabel(), Label(5));

    CgSwitchTableInsert table;
    for (int i = 0; i < 300; ++i) table.InsertCase(Label(i), SsValue(&type, i));
    // Cut to 32 bits, the last two indices would become 0 and 3, which are valid cases, so the
    // range check has to see all 64 bits.
    const std::uint64_t outside[] = {300, 1000, std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 3};
    for (std::uint64_t index : outside) {
        CheckCapture::Texts().clear();
        EXPECT_EQ(table.CaseLabel(index), nullptr) << index;
        EXPECT_EQ(table.CaseValue(index), nullptr) << index;
        EXPECT_EQ(table.CaseValueWord(index, 0), 0u) << index;
        // One report for each of the three reads; the list is cleared every round.
        EXPECT_EQ(CheckCapture::Texts().size(), 3u) << index;
        EXPECT_TRUE(CheckCapture::Saw("index out of range"));
    }

    CheckCapture::Texts().clear();
    table.InsertDefault(Label(1));
    table.InsertDefault(Label(2));
    EXPECT_TRUE(CheckCapture::Saw("Default label already inserted"));
    // The second default is reported, yet it replaces the first.
    EXPECT_EQ(table.DefaultLabel(), Label(2));
}

}  // namespace
