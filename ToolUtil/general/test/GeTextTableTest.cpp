/*
 * Checks the table layout by printing small tables to a string and comparing the whole text, so
 * widths, rules, alignment and trimmed line ends are tested together. Each table starts from a
 * header row, gets further rows through Rows() and goes through the Print helper, whose defaults
 * are the narrowest layout.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/general/GeTextTable.h"

namespace {

using Cell = GeTextTable::Cell;

std::string Print(const GeTextTable& table, int gap = 1, int blankLines = 0, int indent = 0) {
    std::ostringstream stream;
    table.Print(stream, gap, blankLines, indent);
    return stream.str();
}

TEST(GeTextTable, ListFileLayout) {
    // As the list file prints it: gap 1, no blank lines, indent 5.
    GeTextTable table({Cell("Segment part"), Cell("Size")});
    table.Rows().push_back({Cell("CODE"), Cell("1234", GeTextTable::kRight)});
    table.Rows().push_back({Cell("DATA_Z"), Cell("5", GeTextTable::kRight)});
    // The header makes the first column 12 wide. DATA_Z is followed by six blanks of fill, one of
    // gap and three that push 5 to the right of its four columns.
    EXPECT_EQ(Print(table, 1, 0, 5),
              "     Segment part Size\n"
              "     ------------ ----\n"
              "     CODE         1234\n"
              "     DATA_Z          5\n");
}

TEST(GeTextTable, RulesFollowTheHeaderTextAndItsAlignment) {
    GeTextTable table({Cell("Name"), Cell("Bytes", GeTextTable::kRight)});
    table.Rows().push_back({Cell("VERYLONGSEG"), Cell("100000", GeTextTable::kRight)});
    // The first column grows to 11 for VERYLONGSEG, but the rule keeps the four dashes of Name.
    // The rule under Bytes moves right with its header.
    EXPECT_EQ(Print(table),
              "Name         Bytes\n"
              "----         -----\n"
              "VERYLONGSEG 100000\n");
}

TEST(GeTextTable, MultiLineCellsBlankLinesAndGaps) {
    GeTextTable table({Cell("A"), Cell("B")});
    table.Rows().push_back({Cell("a1\na2\n"), Cell("x", GeTextTable::kLeft, GeTextTable::kBottom)});
    EXPECT_EQ(Cell("a1\na2\n").Height(), 2);
    EXPECT_EQ(Cell("").Height(), 0);
    // x is bottom-aligned in a row of two lines; every line is followed by one blank line.
    EXPECT_EQ(Print(table, 0, 1, 2),
              "  A  B\n\n"
              "  -  -\n\n"
              "  a1\n\n"
              "  a2 x\n\n");
}

TEST(GeTextTable, ColumnSpansWidenTheirLastColumn) {
    GeTextTable table({Cell("A"), Cell("B")});
    // Nine characters over columns of 1 and 1 with a gap of 1 are 6 short. Left alignment gives
    // all 6 to the last column, which becomes 7 wide.
    Cell wide("wide-text");
    wide.columnSpan = 2;
    table.Rows().push_back({wide});
    table.Rows().push_back({Cell("1"), Cell("2", GeTextTable::kRight)});
    EXPECT_EQ(Print(table),
              "A B\n"
              "- -\n"
              "wide-text\n"
              "1       2\n");
}

TEST(GeTextTable, CentredSpansSpreadTheShortfall) {
    GeTextTable table({Cell("A"), Cell("B")});
    Cell wide("centred-span", GeTextTable::kCentre);  // 12 wide over 1 + 1 + 1: 9 short, 4 and 5
    wide.columnSpan = 2;
    table.Rows().push_back({wide});
    table.Rows().push_back({Cell("l"), Cell("r", GeTextTable::kRight)});
    // The columns become 1 + 4 = 5 and 1 + 5 = 6 wide, which with the gap makes 12.
    EXPECT_EQ(Print(table),
              "A     B\n"
              "-     -\n"
              "centred-span\n"
              "l          r\n");
}

TEST(GeTextTable, RowSpansHoldTheirSlot) {
    GeTextTable table({Cell("H1"), Cell("H2")});
    // Three lines over two rows of one line each are one short. Top alignment adds it to the last
    // row, so c gets a line below y.
    Cell tall("a\nb\nc");
    tall.rowSpan = 2;
    table.Rows().push_back({tall, Cell("x")});
    table.Rows().push_back({Cell("y")});  // slot 0 is held: y goes to the second column
    EXPECT_EQ(Print(table),
              "H1 H2\n"
              "-- --\n"
              "a  x\n"
              "b  y\n"
              "c\n");
}

std::vector<std::string> reported;
void Record(const char* text) { reported.emplace_back(text); }

TEST(GeTextTable, UnknownAlignmentIsAnInternalError) {
    GeTextTable table({Cell("H")});
    // The 7 is the horizontal alignment. It is checked once as the cell is laid out, hence one
    // report, and the cell then prints left-aligned.
    table.Rows().push_back({Cell("x", 7)});
    reported.clear();
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&Record);
    const std::string text = Print(table);
    // Put back before the checks, so that Record sees only what Print reports.
    GeSetInternalErrorHandler(previous);
    EXPECT_EQ(reported, std::vector<std::string>{"GeTextTable - unknown alignment"});
    EXPECT_EQ(text, "H\n-\nx\n");
}

}  // namespace
