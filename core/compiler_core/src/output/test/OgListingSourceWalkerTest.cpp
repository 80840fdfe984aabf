#include <gtest/gtest.h>

#include <sstream>

#include "ToolUtil/console/MsMessage.h"
#include "core/compiler_core/src/output/OgListingSourceWalker.h"
#include "core/compiler_core/src/output/OgMessageHandler.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"

namespace {

// Six entries: lines 1 and 2 of the source, lines 1 and 2 of an included file, lines 3 and 4
// of the source.
class WithInclude final : public OneFileSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry <= 2 ? entry : entry <= 4 ? entry - 2 : entry - 2; }
    // Depth 2 marks entries 3 and 4 as included; a walker told not to list included files passes
    // over them.
    std::uint32_t Depth(std::uint32_t entry) const override { return entry == 3 || entry == 4 ? 2 : 1; }
    bool HasNoSource(std::uint32_t entry) const override { return entry > 6; }
};

// Keeps nothing between calls and writes to the stream it is given, so one writer can serve
// several walkers.
class Writer final : public OgListingFilter {
public:
    void WriteSourceLine(std::ostream& stream, const std::string& text, const DiFile*, std::uint32_t line) override {
        stream << line << ':' << text << '\n';
    }
    void WriteMarkerLine(std::ostream& stream, const std::string& marker) override { stream << '[' << marker << "]\n"; }
};

// Names the form and the column of each diagnostic.
class Forms final : public OgDiagnosticWriter {
public:
    // Used for the first diagnostic after a listed line, where the line itself already shows the
    // place.
    void UnderLine(const MsMessage& message, std::ostream& stream) const override {
        stream << "under " << message.Range().End().Column() << '\n';
    }
    void WithPosition(const MsMessage& message, std::ostream& stream) const override {
        // Prints entry and column, since here the reader cannot tell the place from the line
        // above.
        stream << "own " << message.Range().End().Entry() << ':' << message.Range().End().Column() << '\n';
    }
};

TEST(OgListingSourceWalker, ListsForwardUpToAndIncludingTheLineOfEachPosition) {
    WithInclude lines;
    const auto at = [&](std::uint32_t entry) { return DiSourcePosition(entry, 0, &lines); };
    const auto text = [](const DiSourcePosition& p) { return "e" + std::to_string(p.Entry()); };
    struct Case {
        bool included;
        std::vector<std::uint32_t> targets;
        const char* listed;
    };
    const Case cases[] = {
        {false, {1}, "1:e1\n"},
        {false, {2, 1, 5}, "1:e1\n2:e2\n3:e5\n"},  // a target behind lists nothing; the include is passed over
        {true, {4}, "1:e1\n2:e2\n1:e3\n2:e4\n"},
        {false, {0}, ""},                          // no position
        {true, {5, 100}, "1:e1\n2:e2\n1:e3\n2:e4\n3:e5\n4:e6\n"},  // past the end: stops there
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Writer writer;
        OgListingSourceWalker walker(out, writer, c.included, at(1), text);
        // Target 0 stands for a default position, which belongs to no sequence.
        for (std::uint32_t target : c.targets) walker.ListTo(target == 0 ? DiSourcePosition() : at(target));
        EXPECT_EQ(out.str(), c.listed);
    }
    std::ostringstream out;
    Writer writer;
    OgListingSourceWalker walker(out, writer, false, at(1), text);
    walker.ListTo(at(2));
    walker.ListAll();
    EXPECT_EQ(out.str(), "1:e1\n2:e2\n3:e5\n4:e6\n");
}

// Entries with columns: the columns are the diagnostics', the sequence starts text in column 0.
class ColumnSequence final : public OneFileSequence {
public:
    std::uint32_t Depth(std::uint32_t entry) const override { return entry == 3 ? 2 : 1; }
    bool HasNoSource(std::uint32_t entry) const override { return entry > 4; }
};

class OgListingSourceWalkerDiagnostics : public OutputTest {
protected:
    // Start and end of the range are the same position, so it does not matter here which of them
    // the walker reads.
    void Warn(std::uint32_t entry, std::uint32_t column) {
        const DiSourcePosition at(entry, column, &lines_);
        MsConsole::Instance().Report(MsConsole::Level::Warning, MsMessageId("Og", 9), DiSourceRange(at, at), "w",
                                     nullptr);
    }
    // A member, so it outlives the handler, the messages and the walkers made in a test body.
    ColumnSequence lines_;
};

TEST_F(OgListingSourceWalkerDiagnostics, EachFollowsItsLineTheFirstWithAMarkerTheRestWithTheirPositions) {
    OgMessageHandler handler(MsConsole::Instance());
    Warn(2, 4);
    // Reported after column 4 but sorted before it, so this one gets the marker and column 4 is
    // written with its own position.
    Warn(2, 3);
    Warn(3, 2);  // a line of an included file, not listed
    Warn(4, 0);  // no column: no marker
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Og", 9), DiSourceRange(), "none", nullptr);
    // Sorting comes before the walk, which only moves forward; the expected text below is in
    // sorted order.
    handler.SortByPosition();
    const auto text = [](const DiSourcePosition& p) { return p.Entry() == 2 ? std::string("\tab") : std::string("x"); };
    std::ostringstream out;
    Writer writer;
    Forms forms;
    OgListingSourceWalker walker(out, writer, false, DiSourcePosition(1, 0, &lines_), text, &handler, &forms);
    walker.ListTo(DiSourcePosition(2, 0, &lines_));
    // The diagnostic without a position goes with the first line listed.
    EXPECT_EQ(out.str(), "1:x\nown 0:0\n2:\tab\n[\t ^]\nunder 3\nown 2:4\n");
    walker.ListAll();
    EXPECT_EQ(out.str(), "1:x\nown 0:0\n2:\tab\n[\t ^]\nunder 3\nown 2:4\nown 3:2\n4:x\nunder 0\n");
    // Without a writer of diagnostics none is written.
    std::ostringstream plain;
    // The handler still holds its messages; the null writer alone keeps them out.
    OgListingSourceWalker quiet(plain, writer, false, DiSourcePosition(1, 0, &lines_), text, &handler, nullptr);
    quiet.ListAll();
    EXPECT_EQ(plain.str(), "1:x\n2:\tab\n4:x\n");
}

// Columns count from 1. Characters before the caret become blanks except tabs, which are copied so
// that the caret lines up at any tab width. Column 5 of the two-character text lies past its end
// and is reached with 4 blanks.
TEST(OgListingSourceWalker, TheMarkerKeepsTheLinesTabsBeforeTheCaret) {
    EXPECT_EQ(OgListingSourceWalker::MarkerText("abc", 1), "^");
    EXPECT_EQ(OgListingSourceWalker::MarkerText("\t\tx = y;", 4), "\t\t ^");
    EXPECT_EQ(OgListingSourceWalker::MarkerText("ab", 5), "    ^");
}

}  // namespace
