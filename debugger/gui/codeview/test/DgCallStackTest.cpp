// The Call Stack window over the simulated program stopped in the innermost of three calls: its
// frames and arguments are what a probixbat macro prints there, each caller's return address
// follows a call instruction, choosing a frame makes it current, and a breakpoint toggled at a
// frame shows on its row.
#include <QMenu>
#include <regex>

#include "debugger/gui/codeview/DgCallStackMfcView.h"
#include "debugger/gui/codeview/DgCallStackRows.h"
#include "debugger/gui/codeview/test/CodeWindowTesting.h"
#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "debugger/kit/DbProcFunctions.h"

namespace {

constexpr const char* kCalls = "int total;\n"                    // 1
                               "int leaf(int a, int b)\n"        // 2
                               "{\n"                             // 3
                               "  total = a * b;\n"              // 4
                               "  return total + 1;\n"           // 5
                               "}\n"                             // 6
                               "int mid(int x)\n"                // 7
                               "{\n"                             // 8
                               "  return leaf(x, x + 5) + x;\n"  // 9
                               "}\n"                             // 10
                               "int main(void)\n"                // 11
                               "{\n"                             // 12
                               "  return mid(7);\n"              // 13
                               "}\n";                            // 14

class CallStack : public CodeWindowSession {};

// The call instruction that ends at `end`, looked for in the four bytes before it.
std::string CallBefore(const DcLocation& end) {
    for (std::uint64_t back = 4; back >= 1; --back) {
        if (back > end.GetAddress()) continue;
        const DkLocationRecord at{end.Record().zone, end.Record().filler, end.GetAddress() - back};
        DkLocationRecord next{};
        DbDisassemblyLayout layout;
        char text[256] = {};
        if (DkKernelTable()->DisassembleRange(&at, nullptr, &layout, text, sizeof text, &next) == 0 &&
            next.address == end.GetAddress() && std::string(text).find("CALL") != std::string::npos)
            return text;
    }
    return std::string();
}

}  // namespace

TEST_F(CallStack, FramesAndArgumentsAreWhatAMacroPrints) {
    ASSERT_NO_FATAL_FAILURE(Build("calls", kCalls));
    const std::string printed =
        Probixbat("show() { __message \"leaf \", a, \", \", b; __message \"total \", total; }\n"
                  "execUserSetup() { __setCodeBreak(\"{calls.c}.4.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(printed, match, std::regex("leaf (-?\\d+), (-?\\d+)"))) << printed;
    const std::string macroArguments = match[1].str() + ", " + match[2].str();
    EXPECT_EQ(macroArguments, "7, 12");

    ASSERT_NO_FATAL_FAILURE(StartAt("{calls.c}.4.3"));
    const std::vector<DgCallStackRow> rows = DgCallStackRows::Fill();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].kind, DgCallStackRow::kPendingCall);
    // The statement `total = a * b` calls the library's multiplication, which has no C symbol.
    EXPECT_EQ(rows[1].functionText, "leaf");
    EXPECT_EQ(rows[1].argumentsText, macroArguments);
    EXPECT_EQ(DgCallStackRows::Text(rows[1], true, false), "leaf ( " + macroArguments + " )");
    EXPECT_EQ(DgCallStackRows::Text(rows[1], false, false), "leaf");
    EXPECT_EQ(DgCallStackRows::OverlayExtra(rows[1]), " leaf(  ) ");
    EXPECT_EQ(rows[2].functionText, "mid");
    EXPECT_EQ(rows[3].functionText, "main");
    EXPECT_EQ(rows[3].argumentsText, "");
    EXPECT_TRUE(rows[3].hasFunction);
    // The start-up code that called main has labels but no debug information.
    for (std::size_t i = 4; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].hasFunction);
        EXPECT_EQ(rows[i].functionText.front(), '[') << rows[i].functionText;
        EXPECT_TRUE(std::regex_match(rows[i].functionText, std::regex(R"(\[\S+ \+ 0x[0-9a-f]+\]|\[PC = .*\])")))
            << rows[i].functionText;
    }
    // Every caller's location is a return address: a call instruction ends there.
    const DgContextHandler& handler = DgContextHandler::Instance();
    for (unsigned frame = 1; frame < 3; ++frame) {
        DcLocation at;
        ASSERT_EQ(handler.Frame(frame).GetLocation(at), 0);
        EXPECT_NE(CallBefore(at), "") << frame;
    }
}

TEST_F(CallStack, TheMiddleFramesArgumentIsWhatAMacroPrintsThere) {
    ASSERT_NO_FATAL_FAILURE(Build("calls", kCalls));
    const std::string printed =
        Probixbat("show() { __message \"mid \", x; }\n"
                  "execUserSetup() { __setCodeBreak(\"{calls.c}.9.3\", 0, \"\", \"TRUE\", \"show()\"); }\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(printed, match, std::regex("mid (-?\\d+)"))) << printed;
    ASSERT_NO_FATAL_FAILURE(StartAt("{calls.c}.9.3"));
    const std::vector<DgCallStackRow> rows = DgCallStackRows::Fill();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].functionText, "mid");
    EXPECT_EQ(rows[1].argumentsText, match[1].str());
    EXPECT_EQ(rows[2].functionText, "main");
}

TEST_F(CallStack, TheWindowChoosesFramesAndTogglesBreakpoints) {
    ASSERT_NO_FATAL_FAILURE(Build("calls", kCalls));
    ASSERT_NO_FATAL_FAILURE(StartAt("{calls.c}.4.3"));
    DgCallStackMfcView view;
    EXPECT_EQ(DgCallStackMfcView::Instance(), &view);
    view.resize(360, 200);
    view.show();
    view.OnInitialUpdate();
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(&view), "DG_WND_CALLSTACK");
    }
    ASSERT_GE(view.count(), 4);
    EXPECT_EQ(view.CurrentFrame(), 0);
    const int withArguments = view.WidestRow();
    view.OnCommand(DgCallStackMfcView::kShowArguments);
    EXPECT_FALSE(view.ShowArguments());
    EXPECT_LE(view.WidestRow(), withArguments);
    view.OnCommand(DgCallStackMfcView::kShowArguments);

    // Nothing or the pending-call row selected: the frame commands are off.
    int frame = -1;
    EXPECT_FALSE(view.SelectedFrameIndex(frame));
    EXPECT_FALSE(view.IsCommandEnabled(DgCallStackMfcView::kGoToFrame));
    EXPECT_TRUE(view.IsCommandEnabled(DgCallStackMfcView::kToggleEnabled));
    view.setCurrentRow(0);
    EXPECT_FALSE(view.SelectedFrameIndex(frame));

    // Go to the caller's frame: it becomes the kernel's current context.
    view.setCurrentRow(2);
    ASSERT_TRUE(view.SelectedFrameIndex(frame));
    EXPECT_EQ(frame, 1);
    EXPECT_TRUE(view.OnCommand(DgCallStackMfcView::kGoToFrame));
    EXPECT_EQ(DgContextHandler::Instance().CurrentIndex(), 1u);
    ASSERT_TRUE(Until([&] { return view.CurrentFrame() == 1; }))
        << DgContextHandler::Instance().CurrentIndex() << " " << DgContextHandler::Instance().PreviousIndex();
    EXPECT_TRUE(DkContext::GetCurrentContext().GetFunction().GetName() == "mid");

    // A breakpoint toggled at the frame shows on its row, and goes with the next toggle.
    view.OnCommand(DgCallStackMfcView::kToggleBreakpoint);
    ASSERT_TRUE(Until([&] { return view.Rows().size() > 2 && view.Rows()[2].hasBreakpoints; }));
    EXPECT_EQ(DgBreakQueries::OfKind(DgBreakQueries::kCodeType).size(), 1u);
    EXPECT_EQ(view.Rows()[2].categories.size(), 1u);
    std::unique_ptr<QMenu> menu(view.BuildContextMenu());
    int categoryItems = 0;
    for (QAction* action : menu->actions())
        if (action->data().toUInt() >= DgCallStackMfcView::kToggleCategory &&
            action->data().toUInt() <= DgCallStackMfcView::kLastCategoryCommand)
            ++categoryItems;
    EXPECT_EQ(categoryItems, static_cast<int>(DgBreakQueries::CategoriesOfType(DgBreakQueries::kCodeType).size()));
    Screen(view, "call-stack.png");
    view.setCurrentRow(2);
    view.OnCommand(DgCallStackMfcView::kToggleBreakpoint);
    ASSERT_TRUE(Until([&] { return view.Rows().size() > 2 && !view.Rows()[2].hasBreakpoints; }));

    // Run to the selected frame's location: the target stops at mid's return address.
    DcLocation back;
    ASSERT_EQ(DgContextHandler::Instance().Frame(1).GetLocation(back), 0);
    view.setCurrentRow(2);
    ASSERT_EQ(view.OnRunToCursor(), 0);
    ASSERT_TRUE(Until([] { return !DkIsTargetExecuting(); }));
    DcLocation pc;
    ASSERT_EQ(DkContext::GetStopContext().GetLocation(pc), 0);
    EXPECT_EQ(pc, back);
    EXPECT_TRUE(
        Until([&] { return view.isEnabled() && view.Rows().size() >= 3 && view.Rows()[1].functionText == "mid"; }));
}
