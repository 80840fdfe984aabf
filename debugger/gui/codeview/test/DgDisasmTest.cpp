// The Disassembly view model and window over the real kernel, processor descriptor and
// simulator: scrolled over a program quilla assembled, every instruction shows the address and
// bytes of quilla's list file and the mnemonic it assembled, after the program's labels; in mixed mode each source line of a C
// program stands before its code; the window marks the program counter and the breakpoints.
#include <QMenu>
#include <QMimeData>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "debugger/gui/codeview/DgDisasmAbstractView.h"
#include "debugger/gui/codeview/DgDisasmMfcView.h"
#include "debugger/gui/codeview/SourceMap.h"
#include "debugger/gui/codeview/test/CodeWindowTesting.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/session/test/DgHelpTopics.h"

namespace {

// Checks the disassembly model and its window against facts obtained another way: the assembler's
// list file, the C source read from disk, and the kernel's own statements and stop location. Each
// test builds a program, starts a session stopped at main, and only then creates the model or
// view, which reads the loaded program. Line contents are compared directly after a move, while
// effects that arrive as kernel notifications are awaited with Until. The expected addresses and
// indexes follow from the order of the instructions in this program, so a change to it moves them.
constexpr const char* kMix = "        NAME    mix\n"
                             "        PUBLIC  main\n"
                             "        ASEG\n"
                             "        ORG     2000H\n"
                             "main:   LD      R8,#12H\n"
                             "        LD      R9,#34H\n"
                             "loop:   LDC     R15,@RR8\n"
                             "        CP      R15,#0\n"
                             "        JR      Z,done\n"
                             "        ADD     R14,R15\n"
                             "        INCW    RR8\n"
                             "        PUSH    R14\n"
                             "        POP     R13\n"
                             "        CALL    sub\n"
                             "        DJNZ    R12,loop\n"
                             "done:   LD      R15,#3\n"
                             "        SRP     #0C0H\n"
                             "        JP      done\n"
                             "sub:    SWAP    R14\n"
                             "        AND     R14,#0FH\n"
                             "        OR      R13,R14\n"
                             "        RET\n"
                             "        END\n";

constexpr const char* kLoops = "int total;\n"
                               "int add(int a, int b)\n"
                               "{\n"
                               "  return a +\n"
                               "         b;\n"
                               "}\n"
                               "int main(void)\n"
                               "{\n"
                               "  int i;\n"
                               "  for (i = 0; i < 3; ++i)\n"
                               "    total = add(total, i);\n"
                               "  return total;\n"
                               "}\n";

// One instruction as the list file has it, its bytes as hexadecimal digits without spaces.
struct Listed {
    std::uint64_t address;
    std::string bytes;
    std::string mnemonic;
};

// One instruction as the view shows it, with the spaces between the bytes taken out so that it
// compares directly with Listed.
struct Shown {
    std::uint64_t address = 0;
    std::string bytes, mnemonic;
};

// An instruction line of the disassembly: the address, the bytes and the mnemonic.
bool ParseInstruction(const std::string& text, Shown& shown) {
    std::smatch match;
    // Hexadecimal digits, then byte pairs with at most one space between them, then a word that
    // starts with a capital letter. Label lines such as "loop:" do not match, and `shown` is then
    // left unchanged.
    if (!std::regex_search(text, match, std::regex(R"(^\s*([0-9A-F]+)\s+((?:[0-9A-F]{2} ?)+)\s+([A-Z][A-Z0-9]*))")))
        return false;
    shown.address = std::stoull(match[1].str(), nullptr, 16);
    shown.bytes = std::regex_replace(match[2].str(), std::regex(" "), "");
    shown.mnemonic = match[3].str();
    return true;
}

class Disassembly : public CodeWindowSession {
protected:
    // Assembles, links and sets `program_`, so it has to run before StartAt. The code is in an
    // absolute segment at 2000H, so the addresses in the list file are also those of the linked
    // program and can be compared without relocation.
    void BuildMix() {
        box_.Write("mix.msa", kMix);
        const std::string kit = e2e::DistDir() + "/sam8/";
        auto r = e2e::Run(
            {.argv = {e2e::ToolPath("quilla"), "mix.msa", "-r", "-L"}, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "mix.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "mix.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        program_ = box_.Path("mix.d18");
        std::ifstream list(box_.Path("mix.lst"));
        // Takes the address, the bytes and the mnemonic, and skips a label in between. Rows
        // without address and bytes, such as those of directives that make no code, do not match.
        const std::regex row(R"(^\s+\d+\s+([0-9A-F]{4}) ([0-9A-F]+)\s+(?:\w+:)?\s*([A-Z]+))");
        for (std::string line; std::getline(list, line);) {
            std::smatch match;
            if (std::regex_search(line, match, row))
                listed_.push_back({std::stoull(match[1].str(), nullptr, 16), match[2].str(), match[3].str()});
        }
        // The program has 18 instructions. A list file that no longer matched the pattern would
        // fail here instead of leaving the later comparison with nothing to compare.
        ASSERT_EQ(listed_.size(), 18u);
    }
    // In address order, so an index is an instruction's place in the program: 2 is at loop, 11 at
    // done and 14 at sub.
    std::vector<Listed> listed_;
};

}  // namespace

TEST_F(Disassembly, ScrolledOverTheCodeItShowsQuillasListing) {
    ASSERT_NO_FATAL_FAILURE(BuildMix());
    ASSERT_NO_FATAL_FAILURE(StartAt("main"));
    DgDisasmAbstractView model;
    model.SetMixedMode(false);
    // Six lines are far fewer than the program needs, so the code can be seen only by scrolling.
    model.SetLineCounts(6, 6);
    const std::vector<DcLocation> main = DkUle::FromText("main", false).GetLocations(true);
    ASSERT_FALSE(main.empty());
    model.GoTo(main.front(), true, true);
    std::vector<Shown> shown;
    std::map<std::uint64_t, std::string> labels;
    std::vector<std::string> texts;
    // Ends once the last instruction, RET at 0x2026, has been seen; the limit of 20 pages stops a
    // view that no longer advances.
    for (int page = 0; page < 20 && (shown.empty() || shown.back().address < 0x2026); ++page) {
        for (const DgDisasmBuffer::Line& line : model.Lines().Lines()) {
            Shown instruction;
            // Scrolling five of six lines leaves an overlap, so an instruction already seen comes
            // up again. Taking only higher addresses keeps each one once and in order.
            if (ParseInstruction(line.text, instruction) &&
                (shown.empty() || instruction.address > shown.back().address)) {
                shown.push_back(instruction);
                texts.push_back(line.text);
            }
            // The label line carries the location of the instruction below it, which is what ties
            // the name to an address.
            if (!line.text.empty() && line.text.back() == ':')
                labels[line.location.GetAddress()] = line.text.substr(0, line.text.size() - 1);
        }
        ASSERT_TRUE(model.Scroll(1, 5));
    }
    // Must be an ASSERT, because the checks below index `shown` and `texts` up to the length of
    // the list.
    ASSERT_GE(shown.size(), listed_.size());
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        EXPECT_EQ(shown[i].address, listed_[i].address) << i;
        EXPECT_EQ(shown[i].bytes, listed_[i].bytes) << std::hex << listed_[i].address;
        EXPECT_EQ(shown[i].mnemonic, listed_[i].mnemonic) << std::hex << listed_[i].address;
    }
    // The program's labels stand on lines of their own before their instructions, and code
    // addresses that have a label are shown by its name.
    EXPECT_EQ(labels[0x2000], "main");
    EXPECT_EQ(labels[listed_[2].address], "loop");
    EXPECT_EQ(labels[listed_[11].address], "done");
    EXPECT_EQ(labels[listed_[14].address], "sub");
    // `texts` runs parallel to `shown`: 4 is the JR, 9 the CALL and 13 the JP.
    EXPECT_NE(texts[4].find("Z, done"), std::string::npos) << texts[4];
    EXPECT_NE(texts[9].find("CALL"), std::string::npos) << texts[9];
    EXPECT_NE(texts[9].find("sub"), std::string::npos) << texts[9];
    EXPECT_NE(texts[13].find("done"), std::string::npos) << texts[13];
    // Back up to the start.
    while (model.Scroll(0, 5)) {
        if (model.Lines().Lines().front().location.GetAddress() <= 0x2000) break;
    }
    EXPECT_LE(model.Lines().Lines().front().location.GetAddress(), 0x2000u);
    // The thumb at the start and at the end; a scroll bar without range shows the zone's start.
    const DkZone zone = model.Zone();
    model.ScrollToFraction(0, 100);
    EXPECT_EQ(model.Lines().Lines().front().location.GetAddress(), zone.GetStart());
    // A total of 0 must count as the start whatever the position is, and must not be divided by.
    model.ScrollToFraction(7, 0);
    EXPECT_EQ(model.Lines().Lines().front().location.GetAddress(), zone.GetStart());
    model.ScrollToFraction(100, 100);
    EXPECT_LE(model.Lines().Lines().size(), 6u);
    // The last address becomes the first line, so the page may hold fewer lines than the window
    // has room for.
    EXPECT_EQ(model.Lines().Lines().front().location.GetAddress(), zone.GetEnd());
}

TEST_F(Disassembly, MixedModePutsEachSourceLineBeforeItsCode) {
    ASSERT_NO_FATAL_FAILURE(Build("loops", kLoops));
    ASSERT_NO_FATAL_FAILURE(StartAt("main"));
    std::vector<std::string> file;
    {
        std::ifstream in(box_.Path("loops.c"));
        for (std::string line; std::getline(in, line);) file.push_back(line);
    }
    DgDisasmAbstractView model;
    model.SetMixedMode(true);
    // Large enough to take in several statements at once, so this test needs no scrolling.
    model.SetLineCounts(60, 60);
    const std::vector<DcLocation> add = DkUle::FromText("add", false).GetLocations(true);
    ASSERT_FALSE(add.empty());
    model.GoTo(add.front(), false, true);
    const std::vector<DgDisasmBuffer::Line>& lines = model.Lines().Lines();
    int sourceLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].source) continue;
        ++sourceLines;
        // The block's statement: its lines, the first of them this one or an earlier one.
        std::vector<DkStatement> statements;
        ASSERT_EQ(DkStatement::ListAtLocation(lines[i].location, statements), 0);
        ASSERT_FALSE(statements.empty());
        DkSourceRange range;
        ASSERT_TRUE(statements.front().GetSourceRange(range));
        // Goes back over the source lines of the same location to the statement's first one; the
        // distance from there is the offset into its source range. For the second line of add's
        // return that is 4 + 1 = 5.
        std::size_t first = i;
        while (first > 0 && lines[first - 1].source && lines[first - 1].location == lines[i].location) --first;
        const std::uint32_t number = range.GetStart().GetLine() + static_cast<std::uint32_t>(i - first);
        ASSERT_LE(number, file.size());
        EXPECT_EQ(lines[i].text, file[number - 1]) << number;
        // The code of the statement follows its source lines.
        std::size_t code = i + 1;
        while (code < lines.size() && lines[code].source) ++code;
        // The page may end between a statement's source lines and its code, and then there is
        // nothing to compare.
        if (code < lines.size()) {
            EXPECT_EQ(lines[code].location, lines[i].location) << lines[i].text;
        }
    }
    // Keeps the loop above from passing because the page held hardly any source lines.
    EXPECT_GE(sourceLines, 4);
    // A source file that cannot be read: its place is named once, then dashes.
    std::filesystem::rename(box_.Path("loops.c"), box_.Path("gone.c"));
    // Makes the source map forget the files it has read. Without this the lines cached before the
    // renaming would still be shown.
    DgFireDebugEvent(7);
    EXPECT_EQ(SourceMap::Instance().CachedFiles(), 0u);
    // Mixed mode is already on; setting it again is what makes the model fetch its lines anew.
    model.SetMixedMode(true);
    bool named = false;
    for (const DgDisasmBuffer::Line& line : model.Lines().Lines()) {
        if (!line.source) continue;
        if (line.text.rfind("File: ", 0) == 0) {
            named = true;
        } else {
            EXPECT_EQ(line.text, "---");
        }
    }
    EXPECT_TRUE(named);
}

TEST_F(Disassembly, TheWindowMarksThePcAndBreakpoints) {
    ASSERT_NO_FATAL_FAILURE(BuildMix());
    ASSERT_NO_FATAL_FAILURE(StartAt("main"));
    DgDisasmMfcView view;
    EXPECT_EQ(DgDisasmMfcView::Instance(), &view);
    view.resize(520, 300);
    view.show();
    view.OnInitialUpdate();
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&view), "DG_WND_DISASM");
    }
    view.Model().SetMixedMode(false);
    view.Model().GoToPc();
    const std::vector<DgDisasmBuffer::Line>& lines = view.Model().Lines().Lines();
    // The cast turns a negative cursor line into a huge number, so this guards the indexing below
    // against both ends.
    ASSERT_LT(static_cast<std::size_t>(view.CursorLine()), lines.size());
    EXPECT_EQ(lines[view.CursorLine()].location.GetAddress(), 0x2000u);
    EXPECT_TRUE(lines[view.CursorLine()].marks & DgDisasmBuffer::kCurrent);

    // A breakpoint toggled at the cursor line marks it once the kernel tells of the change.
    view.SetCursorLine(view.CursorLine() + 2);
    // Remembered as an address, because the lines may be rebuilt while the test waits and an index
    // could then mean another line.
    const std::uint64_t at = lines[view.CursorLine()].location.GetAddress();
    view.OnCommand(DgDisasmMfcView::kToggleBreakpoint);
    // The toggle does not mark the line by itself, so the lines are read afresh after each round
    // of events, for a minute at most.
    ASSERT_TRUE(Until([&] {
        for (const DgDisasmBuffer::Line& line : view.Model().Lines().Lines())
            if (line.location.GetAddress() == at && (line.marks & DgDisasmBuffer::kEnabledBreakpoint)) return true;
        return false;
    }));
    EXPECT_EQ(DgBreakQueries::OfKind(DgBreakQueries::kCodeType).size(), 1u);
    Screen(view, "disassembly.png");

    // Copy: every line ends with CR LF.
    view.setFocus();
    const std::string copied = view.CopyText();
    EXPECT_NE(copied.find("\r\n"), std::string::npos);
    // As many line ends as lines: the copy takes in the whole page, and the last line is ended
    // too.
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), static_cast<long>(lines.size()));

    // Go to an expression; one without a code location beeps and keeps the view.
    EXPECT_TRUE(view.GoToText(" sub "));
    // The spaces around the name are ignored; sub is the fifteenth instruction, at 0x201F.
    EXPECT_EQ(view.Model().Lines().Lines()[view.CursorLine()].location.GetAddress(), 0x201Fu);
    // The beep count runs on across calls, so only the difference from this value means anything.
    const int beeps = DgWarningBeepCount();
    EXPECT_FALSE(view.GoToText("no_such_label"));
    EXPECT_EQ(DgWarningBeepCount(), beeps + 1);
    for (int i = 0; i < 25; ++i) view.GoToText(i % 2 ? "main" : "sub");
    // Going to the same text again moves it to the front instead of adding it, and neither the
    // spaced " sub " nor the failed label has an entry of its own. The last round, i = 24, is
    // even, which puts "sub" first.
    EXPECT_EQ(DgDisasmMfcView::History().size(), 2u);
    EXPECT_EQ(DgDisasmMfcView::History().front(), "sub");

    // Text dropped on the view goes there too; a drop without text is refused.
    QMimeData dropped;
    dropped.setText("main");
    EXPECT_TRUE(view.DropText(dropped));
    EXPECT_EQ(view.Model().Lines().Lines()[view.CursorLine()].location.GetAddress(), 0x2000u);
    EXPECT_EQ(DgDisasmMfcView::History().front(), "main");
    dropped.setText("no_such_label");
    // True says that the drop held text, not that the text led anywhere; the failed lookup shows
    // in the second beep.
    EXPECT_TRUE(view.DropText(dropped));
    EXPECT_EQ(DgWarningBeepCount(), beeps + 2);
    EXPECT_FALSE(view.DropText(QMimeData()));

    // Run to the cursor line: the target stops there.
    for (DkUserBreakpointHandle* breakpoint : DgBreakQueries::OfKind(DgBreakQueries::kCodeType))
        DgBreakQueries::Delete(breakpoint);
    view.Model().GoToPc();
    // Four lines on lies past the line where the breakpoint was toggled, two lines on, which is
    // why the breakpoints are deleted first. No jump comes before it, so the target is bound to
    // reach it.
    view.SetCursorLine(view.CursorLine() + 4);
    // A copy, because the view's lines may change once the target runs and stops.
    const DcLocation target = view.Model().Lines().Lines()[view.CursorLine()].location;
    ASSERT_EQ(view.OnRunToCursor(), 0);
    // OnRunToCursor returning 0 does not mean that the run is over, so the stop is awaited before
    // the location is read.
    ASSERT_TRUE(Until([] { return !DkIsTargetExecuting(); }));
    DcLocation pc;
    ASSERT_EQ(DkContext::GetStopContext().GetLocation(pc), 0);
    EXPECT_EQ(pc, target);
}
