/*
 * Checks how source positions normalise, order, move and print, and how ranges compare and print,
 * against a small hand-written table of entries. Each test gets a fresh fixture whose sequence
 * answers from a vector of rows, and positions refer to it by pointer and entry number. One test
 * swaps the internal error handler for a recorder and puts the old one back.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/general/DiSourceRange.h"

namespace {

// A sequence given entry by entry: entry i is rows[i].
class TableSequence : public DiSourceLineSequence {
public:
    struct Row {
        // Not owned: the fixture's GeRcPtr members keep the files alive. Null is what makes an
        // entry count as having no source.
        DiFile* file;
        std::uint32_t line;
        std::uint32_t column;
        std::uint32_t depth;
    };
    explicit TableSequence(std::vector<Row> rows) : rows_(std::move(rows)) {}

    std::uint32_t Line(std::uint32_t e) const override { return At(e).line; }
    std::uint32_t Column(std::uint32_t e) const override { return At(e).column; }
    bool HasNoSource(std::uint32_t e) const override { return At(e).file == nullptr; }
    // The null test comes first because entries without source have no file to ask for a name.
    bool IsDashFile(std::uint32_t e) const override { return At(e).file && At(e).file->Name() == "-"; }
    std::uint32_t Depth(std::uint32_t e) const override { return At(e).depth; }
    DiFile* File(std::uint32_t e) const override { return At(e).file; }
    // Pretends that a row start lies two entries on, whatever the entry: from 2 it gives 4, which
    // the NextRow check below relies on.
    std::uint32_t NextRowStart(std::uint32_t e) const override { return e + 2; }
    void Walk(Builder&) const override {}

private:
    const Row& At(std::uint32_t e) const {
        // An entry past the end reads as one without source, so entry 7 of the fixture's seven
        // rows gives zeros and a null file instead of an access out of range.
        static const Row none{nullptr, 0, 0, 0};
        return e < rows_.size() ? rows_[e] : none;
    }
    std::vector<Row> rows_;
};

std::string Text(const auto& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Record gets nothing but the text, so it collects into this file-level list; a test has to clear
// it before use.
std::vector<std::string> reported;
void Record(const char* text) { reported.emplace_back(text); }

struct SourcePositionTest : ::testing::Test {
    // Both files must stay declared ahead of sequence, whose initialiser calls Get() on them;
    // members are initialised in declaration order.
    GeRcPtr<DiFile> main = new DiFile("main.c");
    GeRcPtr<DiFile> util = new DiFile("util.h");
    // Entries: 1..3 main.c lines 10..12, 4 util.h line 7 (included, row starts at column 4),
    // 5 main.c line 13, 6 end of source.
    TableSequence sequence{{{nullptr, 0, 0, 0},
                            {main.Get(), 10, 0, 1},
                            {main.Get(), 11, 0, 1},
                            {main.Get(), 12, 0, 1},
                            {util.Get(), 7, 4, 2},
                            {main.Get(), 13, 0, 1},
                            {nullptr, 0, 0, 0}}};
};

TEST_F(SourcePositionTest, NormalisesColumnsAndMarkers) {
    EXPECT_EQ(DiSourcePosition(4, 2, &sequence).Column(), 4u);  // raised to the row's start
    EXPECT_EQ(DiSourcePosition(4, 0, &sequence).Column(), 0u);  // the whole entry stays 0
    EXPECT_EQ(DiSourcePosition(4, 6, &sequence).Column(), 6u);
    // Entries 0 and 0xFFFFFFFF are markers, not places in the table, so the sequence passed along
    // with them is dropped. That is why a position built at entry 0 equals None.
    EXPECT_EQ(DiSourcePosition(0, 0, &sequence).Sequence(), nullptr);
    EXPECT_EQ(DiSourcePosition(0xFFFFFFFF, 0, &sequence).Sequence(), nullptr);
    EXPECT_EQ(DiSourcePosition(0, 0, &sequence), DiSourcePosition::None());
    EXPECT_EQ(DiSourcePosition::None().Previous(), DiSourcePosition::None());
    EXPECT_EQ(DiSourcePosition(1, 5, &sequence).Previous(), DiSourcePosition::None());
    // Next and NextRow go to column 0 of the new entry whatever the old column was. MovedRight
    // stays in the entry and adds to the column, 5 + 3 = 8, but leaves None as it is.
    EXPECT_EQ(DiSourcePosition(2, 5, &sequence).Next(), DiSourcePosition(3, 0, &sequence));
    EXPECT_EQ(DiSourcePosition(2, 5, &sequence).NextRow(), DiSourcePosition(4, 0, &sequence));
    EXPECT_EQ(DiSourcePosition(2, 5, &sequence).MovedRight(3), DiSourcePosition(2, 8, &sequence));
    EXPECT_EQ(DiSourcePosition::None().MovedRight(3), DiSourcePosition::None());
    // Without a sequence every question has the neutral answer.
    const DiSourcePosition loose(7, 3, nullptr);
    EXPECT_EQ(loose.Line(), 0u);
    EXPECT_EQ(loose.File(), nullptr);
    EXPECT_EQ(loose.Depth(), 0u);
    EXPECT_FALSE(loose.HasNoSource());
}

TEST_F(SourcePositionTest, OrdersMarkersFirstAndLast) {
    const DiSourcePosition none, end = DiSourcePosition::End();
    // The entry decides before the column: b at column 7 still comes before c at column 1, because
    // entry 2 precedes entry 3. The column counts only within one entry, as for a and b.
    const DiSourcePosition a(2, 1, &sequence), b(2, 7, &sequence), c(3, 1, &sequence);
    EXPECT_TRUE(none < end);
    EXPECT_FALSE(end < end);
    EXPECT_FALSE(none < none);
    EXPECT_FALSE(a < none);
    EXPECT_TRUE(none < a);
    EXPECT_TRUE(a < end);
    EXPECT_FALSE(end < a);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(c < a);
}

TEST_F(SourcePositionTest, ComparingTwoSequencesIsAnInternalError) {
    TableSequence other{{{nullptr, 0, 0, 0}, {main.Get(), 1, 0, 1}}};
    reported.clear();
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&Record);
    (void)(DiSourcePosition(1, 1, &sequence) < DiSourcePosition(1, 1, &other));
    // Restored before the assertions, since a failing ASSERT returns from the test at once and
    // would leave Record installed for later tests. ASSERT guards the size because reported[0] is
    // read next.
    GeSetInternalErrorHandler(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Comparison of source positions from different source line sequences.");
}

TEST_F(SourcePositionTest, PrintsPositions) {
    EXPECT_EQ(Text(DiSourcePosition()), "sNone");
    EXPECT_EQ(Text(DiSourcePosition::End()), "sEnd");
    // Entry 6 has no file, so words replace the numbers. Entry 3 in main.c prints line and column
    // alone, while entry 4 in util.h gets its file name in front.
    EXPECT_EQ(Text(DiSourcePosition(6, 0, &sequence)), "at end of source");
    EXPECT_EQ(Text(DiSourcePosition(3, 0, &sequence)), "12:0");
    EXPECT_EQ(Text(DiSourcePosition(4, 5, &sequence)), "util.h\\7:5");
}

TEST_F(SourcePositionTest, PrintsRanges) {
    struct Case {
        std::uint32_t startEntry, startColumn, endEntry, endColumn;
        const char* text;
    };
    const Case cases[] = {
        {3, 5, 3, 9, "[12:5-9]"},                 // same entry: the end's column alone
        {1, 3, 3, 7, "[10:3-12:7]"},              // same file: line and column
        {4, 5, 5, 2, "[util.h\\7:5-13:2]"},       // another file: the end in full
        {3, 1, 4, 6, "[12:1-util.h\\7:6]"},
    };
    for (const Case& c : cases) {
        const DiSourceRange range(DiSourcePosition(c.startEntry, c.startColumn, &sequence),
                                  DiSourcePosition(c.endEntry, c.endColumn, &sequence));
        EXPECT_EQ(Text(range), c.text);
    }
    EXPECT_EQ(Text(DiSourceRange()), "[]");
}

TEST_F(SourcePositionTest, RangesTakeASequenceAndCompare) {
    const DiSourcePosition a(2, 1, &sequence), b(3, 4, &sequence), c(5, 1, &sequence);
    EXPECT_EQ(DiSourceRange(DiSourcePosition(), b).Sequence(), &sequence);  // from the end
    EXPECT_TRUE(DiSourceRange().IsNone());
    EXPECT_EQ(DiSourceRange(a, b), DiSourceRange(a, b));
    EXPECT_FALSE(DiSourceRange(a, b) == DiSourceRange(a, c));
    const DiSourceRange range(a, b);
    // Both ends belong to the range. It ends at entry 3, so it lies before c at entry 5. The range
    // from a to c, entries 2 to 5, overlaps b at entry 3 and so does not precede it.
    EXPECT_TRUE(range.Contains(a));
    EXPECT_TRUE(range.Contains(b));
    EXPECT_FALSE(range.Contains(c));
    EXPECT_TRUE(range.Before(DiSourceRange(c, c)));
    EXPECT_FALSE(DiSourceRange(a, c).Precedes(DiSourceRange(b, b)));
}

}  // namespace
