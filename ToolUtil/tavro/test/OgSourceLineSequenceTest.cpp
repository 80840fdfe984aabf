/*
 * Checks that builder events give the expected rows, that queries read them correctly and that a
 * walk rebuilds the same table. Each test feeds enter, leave and change events for small files
 * whose line counts fix the entry numbers. Queries are then made at row borders, where a miscount
 * by one would show. Several tests also replay the table into a second sequence and compare the
 * two.
 */
#include <gtest/gtest.h>

#include "ToolUtil/tavro/OgSourceLineSequence.h"

namespace {

// The line count matters most here, since the builder uses it to place the row that follows the
// end of the file.
GeRcPtr<DiFile> File(const char* name, std::int32_t lines) { return GeRcPtr<DiFile>(new DiFile(name, 0, lines)); }

// Holds a plain pointer for comparison only, so the test's own counted pointers must keep the
// files alive.
struct Rows {
    std::uint32_t start;
    const DiFile* file;
    std::int32_t line, column;
    std::uint16_t depth;
};

void ExpectRows(const OgSourceLineSequence& sequence, const std::vector<Rows>& expected) {
    // Stops the helper on a size mismatch, before the loop could index past the shorter table.
    ASSERT_EQ(sequence.Rows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& row = sequence.Rows()[i];
        EXPECT_EQ(row.start, expected[i].start) << i;
        EXPECT_EQ(row.file.Get(), expected[i].file) << i;
        EXPECT_EQ(row.line, expected[i].line) << i;
        EXPECT_EQ(row.column, expected[i].column) << i;
        EXPECT_EQ(row.depth, expected[i].depth) << i;
    }
}

TEST(OgSourceLineSequence, IncludeStructure) {
    const auto primary = File("main.s", 10), header = File("defs.inc", 5);
    OgSourceLineSequence sequence;
    EXPECT_TRUE(sequence.HasNoSource(1));
    {
        OgSourceLineSequence::Builder builder(sequence);
        builder.EnterFile(0, 0, primary);
        builder.EnterFile(3, 0, header);
        builder.LeaveFile();
        builder.LeaveFile();
        builder.LeaveFile();  // only the root frame is left: nothing happens
    }
    ExpectRows(sequence, {{1, primary.Get(), 1, 0, 1}, {4, header.Get(), 1, 0, 2}, {9, primary.Get(), 4, 0, 1},
                          {16, nullptr, 1, 0, 0}});
    EXPECT_EQ(sequence.Line(3), 3u);
    EXPECT_EQ(sequence.File(4), header.Get());
    // The last entry of the header: 1 + (8 - 4) = 5.
    EXPECT_EQ(sequence.Line(8), 5u);
    EXPECT_EQ(sequence.Depth(8), 2u);
    EXPECT_EQ(sequence.Line(9), 4u);
    EXPECT_EQ(sequence.NextRowStart(5), 9u);
    EXPECT_TRUE(sequence.HasNoSource(16));
    EXPECT_FALSE(sequence.HasNoSource(15));
    EXPECT_FALSE(sequence.IsDashFile(1));

    // Walking the table into a builder over an empty sequence rebuilds it.
    OgSourceLineSequence copy;
    OgSourceLineSequence::Builder rebuild(copy);
    sequence.Walk(rebuild);
    ExpectRows(copy, {{1, primary.Get(), 1, 0, 1}, {4, header.Get(), 1, 0, 2}, {9, primary.Get(), 4, 0, 1},
                      {16, nullptr, 1, 0, 0}});
}

TEST(OgSourceLineSequence, ResumeColumnsAndLineDirectives) {
    const auto primary = File("-", 20), header = File("h.inc", 2), other = File("gen.c", 500);
    OgSourceLineSequence sequence;
    OgSourceLineSequence::Builder builder(sequence);
    builder.EnterFile(0, 0, primary);
    builder.EnterFile(3, 5, header);
    builder.LeaveFile();
    builder.ChangeFile(6, other, 100);
    ExpectRows(sequence, {{1, primary.Get(), 1, 0, 1}, {4, header.Get(), 1, 0, 2}, {6, primary.Get(), 3, 5, 1},
                          {10, other.Get(), 100, 0, 1}});
    EXPECT_EQ(sequence.Column(6), 5u);
    // Entry 7 is in the same row as entry 6 but one line further on, so the column no longer
    // applies.
    EXPECT_EQ(sequence.Column(7), 0u);
    EXPECT_EQ(sequence.Line(9), 6u);
    EXPECT_EQ(sequence.Line(11), 101u);
    EXPECT_TRUE(sequence.IsDashFile(2));

    OgSourceLineSequence copy;
    OgSourceLineSequence::Builder rebuild(copy);
    sequence.Walk(rebuild);
    ASSERT_EQ(copy.Rows().size(), sequence.Rows().size());
    for (std::size_t i = 0; i < copy.Rows().size(); ++i) {
        EXPECT_EQ(copy.Rows()[i].start, sequence.Rows()[i].start) << i;
        EXPECT_EQ(copy.Rows()[i].column, sequence.Rows()[i].column) << i;
        EXPECT_EQ(copy.Rows()[i].line, sequence.Rows()[i].line) << i;
    }
}

}  // namespace

namespace {

TEST(OgSourceLineSequence, EntriesOutsideTheTableHaveNoSource) {
    OgSourceLineSequence empty;
    // Zero, the first entry and the largest one all take the path for an empty table.
    for (std::uint32_t entry : {0u, 1u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(empty.HasNoSource(entry));
        EXPECT_EQ(empty.Line(entry), 0u);
        EXPECT_EQ(empty.Column(entry), 0u);
        EXPECT_EQ(empty.Depth(entry), 0u);
        EXPECT_EQ(empty.File(entry), nullptr);
        EXPECT_FALSE(empty.IsDashFile(entry));
    }
    const auto dash = File("-", 3);
    OgSourceLineSequence sequence;
    {
        OgSourceLineSequence::Builder builder(sequence);
        builder.EnterFile(0, 0, dash);
        builder.LeaveFile();
    }
    // The table starts at entry 1, so entry 0 has no row even though the table is filled.
    EXPECT_EQ(sequence.Line(0), 0u);  // before the first row
    EXPECT_TRUE(sequence.HasNoSource(0));
    EXPECT_TRUE(sequence.IsDashFile(2));
    EXPECT_EQ(sequence.Line(2), 2u);
}

TEST(OgSourceLineSequence, PositionsOfAHeaderIncludedTwice) {
    const auto primary = File("main.s", 10), header = File("defs.inc", 2);
    OgSourceLineSequence sequence;
    {
        OgSourceLineSequence::Builder builder(sequence);
        builder.EnterFile(0, 0, primary);
        builder.EnterFile(2, 0, header);
        builder.LeaveFile();
        builder.EnterFile(5, 0, header);
        builder.LeaveFile();
        builder.LeaveFile();
    }
    const auto positions = sequence.PositionsOf(header.Get(), 2, 0);
    ASSERT_EQ(positions.size(), 2u);
    for (const DiSourcePosition& position : positions) {
        EXPECT_EQ(sequence.File(position.Entry()), header.Get());
        EXPECT_EQ(sequence.Line(position.Entry()), 2u);
    }
    EXPECT_NE(positions[0].Entry(), positions[1].Entry());
    EXPECT_TRUE(sequence.PositionsOf(header.Get(), 0, 0).empty());
    EXPECT_TRUE(sequence.PositionsOf(header.Get(), 3, 0).empty());  // beyond the header's lines
    const auto copy = OgSourceLineSequence::BuildSequence(sequence);
    ASSERT_EQ(copy->Rows().size(), sequence.Rows().size());
    // Entries 1 to 15 take in every row, including the closing one at 15, where both files are
    // null.
    for (std::uint32_t entry = 1; entry < 16; ++entry) {
        EXPECT_EQ(copy->Line(entry), sequence.Line(entry)) << entry;
        EXPECT_EQ(copy->File(entry), sequence.File(entry)) << entry;
    }
}

}  // namespace
