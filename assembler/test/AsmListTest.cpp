#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/AsmEngine.h"
#include "assembler/MemoryStreams.h"

// The listing queue (which statement records of a module reach the list file), pages, and the
// code column read back from the object records.

namespace quilla {
namespace {

struct Record {
    int line;
    const char* text;
    int kind;
    int origin = O_SOURCE;
    int callLine = 0;
    bool notListed = false;
};

// Lists a module made of the records and returns the source text of each list line, without
// its leading blanks (the columns before it are the subject of other tests).
std::vector<std::string> Listed(const std::vector<Record>& records) {
    AsmEngine a;
    a.TargetSetup();
    a.ModuleStart();
    for (const Record& r : records) {
        a.SetCurrentLine("q.msa", r.line, std::string(r.text) + "\n", r.origin);
        Stmt* s = a.NewStatement();
        s->kind = r.kind;
        s->notListed = r.notListed;
        if (r.origin == O_MACRO) s->call = MacroCallRef::Make(MacroCallSite{r.callLine, "q.msa", "", 9});
    }
    std::string listed;
    TextOutput out([&](std::string&& text) { listed = std::move(text); }, nullptr);
    a.Lister().SetOutput(&out);
    a.Lister().Module(a.Segments().Statements());
    std::string reason;
    out.Finish(OutputEnd::Keep, reason);
    std::istringstream in(listed);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        std::string text = l.size() > 20 ? l.substr(20) : "";
        lines.push_back(text.substr(std::min(text.size(), text.find_first_not_of(' '))));
    }
    return lines;
}

TEST(AsmListQueue, OneLineReadTwiceIsListedOnce) {
    using V = std::vector<std::string>;
    // A line that ended a skipped region is recorded empty, then assembled: the statement replaces
    // the empty record, also across a record that is not listed.
    EXPECT_EQ(Listed({{3, "DB 1", S_EMPTY}, {4, "ELSE", S_EMPTY}, {4, "ELSE", S_DECL, O_SOURCE, 0, true},
                      {4, "ELSE", S_DIRECTIVE}, {5, "DB 2", S_DATA}}),
              (V{"DB 1", "ELSE", "DB 2"}));
    // A later empty record of the same line is dropped; so is a third reading.
    EXPECT_EQ(Listed({{7, "lab:    NOP", S_INSTR}, {7, "lab:    NOP", S_EMPTY}, {7, "lab:    NOP", S_EMPTY}}),
              (V{"lab:    NOP"}));
    // The same text on another line, or from another macro call, is another line.
    EXPECT_EQ(Listed({{8, "NOP", S_EMPTY}, {9, "NOP", S_INSTR}}), (V{"NOP", "NOP"}));
    EXPECT_EQ(Listed({{10, "NOP", S_EMPTY, O_MACRO, 10}, {10, "NOP", S_INSTR, O_MACRO, 11}}),
              (V{"NOP", "NOP"}));
}

// Each pass of a repeat over a one-line body is a statement of its own with its own code, so
// none of them may disappear from the listing.
TEST(AsmListQueue, ExpansionsOfOneLineAreAllListed) {
    std::vector<std::string> lines = Listed({{4, "ENDR", S_EMPTY},
                                             {4, "DB 9", S_DATA, O_REPEAT},
                                             {4, "DB 9", S_DATA, O_REPEAT},
                                             {4, "DB 9", S_DATA, O_REPEAT}});
    EXPECT_EQ(lines, (std::vector<std::string>{"ENDR", "DB 9", "DB 9", "DB 9"}));
}

class FakeHost : public AsmExprSolver::Host, public AsmLister::Host {
public:
    int SegmentReloc(int) const override { return 1; }
    const std::tm& AssemblyTime() const override { return time; }
    void ReportDateArgument() override {}
    void ReportDivisionByZero() override {}
    [[noreturn]] void ReportInternalError(const char*, const char*, long, long) override { throw std::logic_error("internal"); }
    std::tm time{};
};

// With a page length, a page header follows the page's last line (and a form feed starts every
// page after the first); paging switched off writes on without headers until it is on again.
TEST(AsmLister, PagesEndAfterTheirLastLine) {
    FakeHost host;
    AsmExprSolver solver(host);
    AsmLister lister(host, solver);
    std::string listed;
    TextOutput out([&](std::string&& text) { listed = std::move(text); }, nullptr);
    lister.SetOutput(&out);
    lister.SetSettings({"prog", false, false, false});
    lister.SetPageLength(10);
    lister.PageHeader();
    for (int i = 0; i < 8; ++i) lister.Write("line\n");
    lister.PagingOff();
    for (int i = 0; i < 20; ++i) lister.Write("free\n");
    lister.PagingOn();
    lister.Write("tail\ntail\ntail\ntail\ntail\ntail\ntail\n");
    lister.Write("tail\n");
    std::string reason;
    out.Finish(OutputEnd::Keep, reason);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = listed.find(what); at != std::string::npos; at = listed.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("- prog -"), 3u) << listed;
    EXPECT_EQ(count("\f"), 2u);
    EXPECT_EQ(count("free\n"), 20u);
    EXPECT_EQ(listed.find("  Page    1\n\n"), 68u) << listed;
    const size_t second = listed.find("\f");
    EXPECT_EQ(listed.substr(second - 5, 5), "line\n");
    EXPECT_NE(listed.find("  Page    2\n\nfree\n"), std::string::npos);
    EXPECT_NE(listed.find("free\ntail\n"), std::string::npos);
    EXPECT_NE(listed.find("tail\n\f"), std::string::npos) << listed;
}

// An object record the code column cannot read is an internal error, not a wrong listing.
TEST(AsmLister, UnknownRecordInACodeColumn) {
    FakeHost host;
    AsmExprSolver solver(host);
    AsmLister lister(host, solver);
    std::string listed;
    TextOutput out([&](std::string&& text) { listed = std::move(text); }, nullptr);
    lister.SetOutput(&out);
    Stmt s;
    s.kind = S_INSTR;
    s.listFlags = LC_ON;
    s.text = "NOP\n";
    s.rec = {tavro::t_abs_8, 0xFF, 250};
    EXPECT_THROW(lister.Module({&s}), std::logic_error);
    s.rec = {tavro::t_abs_8, 0xFF};
    lister.Module({&s});
    std::string reason;
    out.Finish(OutputEnd::Keep, reason);
    EXPECT_EQ(listed.substr(0, 18), "    0    0000 FF  ") << listed;
}

}  // namespace
}  // namespace quilla
