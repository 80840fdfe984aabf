#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "assembler/AsmEngine.h"
#include "assembler/MemoryStreams.h"

// The listing queue: which statement records of a module reach the list file.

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
    a.curFile = "q.msa";
    for (const Record& r : records) {
        a.curLine = std::string(r.text) + "\n";
        a.curLineNo = r.line;
        a.curOrigin = r.origin;
        Stmt* s = a.NewStatement();
        s->kind = r.kind;
        s->notListed = r.notListed;
        if (r.origin == O_MACRO) s->call = std::make_shared<const MacroCallSite>(MacroCallSite{r.callLine, "q.msa", "", 9});
    }
    std::string listed;
    a.listFile = std::make_unique<TextOutput>([&](std::string&& text) { listed = std::move(text); }, nullptr);
    a.ListModule();
    std::string reason;
    a.listFile->Finish(OutputEnd::Keep, reason);
    a.listFile.reset();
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

}  // namespace
}  // namespace quilla
