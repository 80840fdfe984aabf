// The breakpoint enumerator the editor reads the driver's marks through, and the flow
// controller's refusals outside a session, without a kernel.
#include <gtest/gtest.h>

#include "debugger/gui/session/DgBreakpointIcons.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/windows/test/QtTestApp.h"

namespace {

IEnumBreakpoints* Enumerator(IfUnknown* unknown) {
    return static_cast<IEnumBreakpoints*>(unknown->QueryInterface(DgEnumBreakpointsIID()));
}

std::uint32_t ValueOf(IfUnknown* element) {
    auto* breakpoint = static_cast<IBreakpoint*>(element->QueryInterface(DgBreakpointIID()));
    const std::uint32_t value = breakpoint->GetValue();
    breakpoint->Release();
    element->Release();
    return value;
}

TEST(DgEnumBreakpoints, NextSkipResetAndCloneWalkTheMarksInOrder) {
    const std::string longName(300, 'x');
    auto* marks = new DgEnumBreakpoints(
        {{"/a.c", {3, 1}, {3, 9}, 11}, {longName, {5, 1}, {5, 1}, 12}, {"/b.c", {7, 2}, {8, 4}, 13}});
    EXPECT_EQ(marks->QueryInterface(DgSrcDriverIID()), nullptr);

    IfUnknown* got[3] = {};
    std::uint32_t fetched = 99;
    EXPECT_EQ(marks->Next(0, got, &fetched), 0u);  // nothing asked, nothing fetched
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(marks->Next(1, got, &fetched), 0u);
    ASSERT_EQ(fetched, 1u);
    auto* first = static_cast<IBreakpoint*>(got[0]->QueryInterface(DgBreakpointIID()));
    EdIfPos start, end;
    char file[IBreakpoint::kFileSize];
    EXPECT_TRUE(first->GetPositions(&start, &end));
    EXPECT_EQ(std::make_pair(start.line, end.column), std::make_pair(3, 9));
    EXPECT_TRUE(first->GetFile(file));
    EXPECT_STREQ(file, "/a.c");
    first->Release();
    got[0]->Release();

    // A clone starts at the first element, whatever the source's cursor.
    IfUnknown* unknown = nullptr;
    EXPECT_EQ(marks->Clone(&unknown), 0u);
    IEnumBreakpoints* clone = Enumerator(unknown);
    unknown->Release();

    // Past the end: the ones there are, and 1.
    EXPECT_EQ(marks->Next(3, got, &fetched), 1u);
    ASSERT_EQ(fetched, 2u);
    auto* second = static_cast<IBreakpoint*>(got[0]->QueryInterface(DgBreakpointIID()));
    EXPECT_TRUE(second->GetFile(file));
    EXPECT_EQ(std::string(file, IBreakpoint::kFileSize), longName.substr(0, IBreakpoint::kFileSize));  // no terminator
    second->Release();
    EXPECT_EQ(ValueOf(got[0]), 12u);
    EXPECT_EQ(ValueOf(got[1]), 13u);

    EXPECT_EQ(clone->Next(1, got, nullptr), 0u);
    EXPECT_EQ(ValueOf(got[0]), 11u);
    EXPECT_EQ(clone->Skip(10), 0u);  // stops at the end
    EXPECT_EQ(clone->Next(1, got, &fetched), 1u);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(clone->Reset(), 0u);
    EXPECT_EQ(clone->Next(1, got, nullptr), 0u);
    EXPECT_EQ(ValueOf(got[0]), 11u);
    // The elements live on with the clone after the source is gone.
    marks->Release();
    EXPECT_EQ(clone->Skip(1), 0u);
    EXPECT_EQ(clone->Next(1, got, nullptr), 0u);
    EXPECT_EQ(ValueOf(got[0]), 13u);
    clone->Release();
}

TEST(DgFlowController, OutsideASessionEveryCommandIsDisabledAndAStepBeeps) {
    QtTestApp::App();
    DgFlowController& flow = DgFlowController::Instance();
    ASSERT_FALSE(flow.IsSessionActive());
    for (std::uint32_t id :
         {DgFlowController::kGo, DgFlowController::kStop, DgFlowController::kStepInto, DgFlowController::kStepOver,
          DgFlowController::kStepOut, DgFlowController::kReset, DgFlowController::kRunToCursor,
          DgFlowController::kSetNextStatement, DgFlowController::kAutostep}) {
        bool enabled = true;
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(id, enabled)) << id;
        EXPECT_FALSE(enabled) << id;
    }
    // The second Set Next Statement is never greyed, and refuses with a beep when not ready.
    bool enabled = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(DgFlowController::kSetNextStatementAlways, enabled));
    EXPECT_TRUE(enabled);
    const int beeps = DgWarningBeepCount();
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kSetNextStatementAlways));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kGo));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kStepOver));
    EXPECT_EQ(DgWarningBeepCount(), beeps + 3);
    EXPECT_FALSE(flow.IsExecuting());
}

}  // namespace
