// The source driver and the flow controller over the real kernel, processor descriptor and
// simulator, inside the real editor, offscreen: examples/hello assembled with debug information,
// a breakpoint set by a double click in the editor's margin, Go and Step Over followed by the
// current-position mark; the kernel's categories and breakpoints through the module's references.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

#include "debugger/gui/session/DgBreakQueries.h"
#include "debugger/gui/session/DgBreakpointIcons.h"
#include "debugger/gui/session/DgContextHandler.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/session/DgSrcDriver.h"
#include "debugger/gui/session/DkUserBreakpointRef.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkContext.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/editor/EdInterfaceObjs.h"
#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdPackage.h"
#include "ide/editor/EdSplitterWnd.h"
#include "ide/editor/EdTextMark.h"
#include "ide/framework/gui/IfIdleChore.h"

namespace {

namespace fs = std::filesystem;

// Runs the GUI thread's events and idle passes until the condition holds, a minute at most.
bool Until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
        }
    }
    return true;
}

class SourceSession : public SimulatedCProgram {
protected:
    void SetUp() override {
        EdGetEditorSettings().SetDefaults();
        EdGetEditorSettings().Set(EdEditorSettings::UseCodeTemplates, 0);
        IfComponentRegistry::Register("scribepad", &EdEditorInterfaceObj::Instance());
        source_ = box_.Path("hello.msa");
        fs::copy_file(std::string(ZT_SOURCE_DIR) + "/examples/hello/hello.msa", source_);
        const std::string kit = e2e::DistDir() + "/sam8/";
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), source_, "-r"}, .dir = box_.Dir(), .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), "hello.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                               kit + "config/lnksam8.xcl", "-s", "__program_start", "-rt", "-o", "hello.d18"},
                      .dir = box_.Dir(),
                      .unset = {"ZEDOZE8"}});
        ASSERT_EQ(r.code, 0) << r.out;
        program_ = box_.Path("hello.d18");
        DgSessionLinks links;
        links.isApplicationLoaded = [this] { return loaded_; };
        links.applicationLoadedFlag = [this] { return loaded_; };
        links.openWindow = [this](const char* name, bool) { opened_.push_back(name); };
        DgSetSessionLinks(links);
        DgStartNotifyDispatch();
    }
    void TearDown() override {
        if (DgContextHandler::Exists()) DgContextHandler::Delete();
        DgFireDebugEvent(11);
        DgFireDebugEvent(12);
        DgStopNotifyDispatch();
        SimulatedCProgram::TearDown();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EdSplitterWnd*>(w)) delete w;
        DgSetSessionLinks({});
    }
    // The session as the module runs it: started, then the application loaded.
    void StartSession() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim", "-B"};
        ASSERT_EQ(DkStartSession(5, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        started_ = true;
        DgFireDebugEvent(10);
        const std::uint8_t options[4] = {1, 1, 0, 0};
        ASSERT_EQ(DkLoadApplication(program_.c_str(), options), 0);
        loaded_ = true;
        // As the session does after a load: run to main, then follow the stop's frames.
        ASSERT_NO_FATAL_FAILURE(RunTo("main"));
        DgContextHandler::Create();
        // The stop at main reaches the source driver as the first stop, which takes the session
        // to source level; a Go before that would leave the first stop to a running target.
        ASSERT_TRUE(Until([] {
            return DgFlowController::Instance().IsSessionActive() &&
                   DgFlowController::Instance().GetSteppingLevel() == DgFlowController::kSource;
        }));
    }
    EdMfcView* OpenSource() {
        IfUnknown* view = nullptr;
        EXPECT_EQ(EdEditorInterfaceObj::Instance().OpenFile(source_.c_str(), 1, &view), EdStatus::kOk);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* splitter = qobject_cast<EdSplitterWnd*>(w)) return splitter->ActiveView();
        return nullptr;
    }
    // The line (from 1) and the type of a mark.
    static std::pair<int, int> LineAndType(EdTextMark* mark) { return {mark->GetStart().line + 1, mark->GetType()}; }
    static bool Stopped() { return !DkIsTargetExecuting() && !DgFlowController::Instance().IsExecuting(); }

    std::string source_;
    bool loaded_ = false;
    std::vector<std::string> opened_;
};

TEST_F(SourceSession, AMarginDoubleClickSetsABreakpointGoStopsThereAndStepOverMovesOneLine) {
    QtTestApp::App();
    ASSERT_NO_FATAL_FAILURE(StartSession());
    DgSrcDriver* driver = DgGetSrcDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->HasEditor());
    EdMfcView* view = OpenSource();
    ASSERT_NE(view, nullptr);
    view->resize(600, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));

    // A double click in the margin on line 12 ("CALL putchar").
    const int y = (12 - 1) * view->LineHeight() + view->LineHeight() / 2;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, y));
    ASSERT_TRUE(Until([&] { return driver->BreakpointMarks().size() == 1; }));
    EdTextMark* mark = driver->BreakpointMarks().front().handle;
    ASSERT_NE(mark, nullptr);
    const std::vector<DkUserBreakpointHandle*> code = DgBreakQueries::OfKind(DgBreakQueries::kCodeType);
    ASSERT_EQ(code.size(), 1u);
    const DgBreakpointIconEntry* entry =
        DgBreakpointIconTable::Get().Find(DgBreakQueries::CategoryName(DgBreakQueries::Category(code[0])));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(LineAndType(mark), std::make_pair(12, entry->Marker(true, true)));
    EXPECT_EQ(driver->BreakpointMarks().front().id, DgBreakQueries::Id(code[0]));

    // The editor's view of the marks.
    IfUnknown* unknown = nullptr;
    auto* sourceDriver =
        static_cast<ISrcDriver*>(IfComponentRegistry::Lookup("SrcDriver")->QueryInterface(DgSrcDriverIID()));
    ASSERT_EQ(sourceDriver->EnumBreakpoints(&unknown), 0u);
    auto* marks = static_cast<IEnumBreakpoints*>(unknown->QueryInterface(DgEnumBreakpointsIID()));
    unknown->Release();
    IfUnknown* element = nullptr;
    std::uint32_t fetched = 0;
    EXPECT_EQ(marks->Next(1, &element, &fetched), 0u);
    ASSERT_EQ(fetched, 1u);
    auto* breakpoint = static_cast<IBreakpoint*>(element->QueryInterface(DgBreakpointIID()));
    EdIfPos start, end;
    char file[IBreakpoint::kFileSize] = {};
    EXPECT_TRUE(breakpoint->GetPositions(&start, &end));
    EXPECT_TRUE(breakpoint->GetFile(file));
    EXPECT_EQ(start.line, 12);
    EXPECT_EQ(std::string(file), source_);
    EXPECT_EQ(breakpoint->GetValue(), DgBreakQueries::Id(code[0]));
    breakpoint->Release();
    element->Release();
    EXPECT_EQ(marks->Next(1, &element, &fetched), 1u);
    EXPECT_EQ(fetched, 0u);
    marks->Release();

    // Go stops at the breakpoint with the current position on its line.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kGo));
    const auto stoppedAway = [&](int from) {
        return Stopped() && !driver->PositionMarks().empty() &&
               LineAndType(driver->PositionMarks().front()).first != from;
    };
    ASSERT_TRUE(Until([&] { return stoppedAway(7); }));  // from main
    EXPECT_EQ(DgFlowController::Instance().GetSteppingLevel(), DgFlowController::kSource);
    ASSERT_EQ(driver->PositionMarks().size(), 1u);
    EXPECT_EQ(LineAndType(driver->PositionMarks().front()),
              std::make_pair(12, driver->PositionMarker(DgSrcDriver::kStopOneRange)));

    // Step Over moves to the next line.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kStepOver));
    ASSERT_TRUE(Until([&] { return stoppedAway(12); }));
    EXPECT_EQ(LineAndType(driver->PositionMarks().front()).first, 13);

    // Auto-step repeats instruction steps from idle time; Stop ends it at the next idle pass.
    DgFlowController& flow = DgFlowController::Instance();
    std::set<std::uint64_t> seen;
    flow.StartAutostep(3, 0);
    EXPECT_TRUE(flow.IsAutostepping());
    ASSERT_TRUE(Until([&] {
        DcLocation pc;
        if (!DkIsTargetExecuting() && DkContext::GetStopContext().GetLocation(pc) == 0) seen.insert(pc.GetAddress());
        return seen.size() >= 3;
    }));
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchCmdMsg(DgFlowController::kStop));
    IfIdleChore::IdleTime(0);
    EXPECT_FALSE(flow.IsAutostepping());
    // A step issued just before may still report its start; its end leaves the commands ready.
    ASSERT_TRUE(Until([&] { return !DkIsTargetExecuting() && flow.IsReady(); }));

    // A second double click on the line removes the breakpoint and its mark.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, y));
    ASSERT_TRUE(Until([&] { return driver->BreakpointMarks().empty(); }));
    EXPECT_TRUE(DgBreakQueries::OfKind(DgBreakQueries::kCodeType).empty());
}

}  // namespace

TEST_F(SourceSession, TheModulesReferencesReachTheKernelsCategoriesAndBreakpoints) {
    QtTestApp::App();
    ASSERT_NO_FATAL_FAILURE(StartSession());
    const std::vector<DkBreakCategoryRef> all = DkGetBreakCategories();
    const std::vector<DkBreakCategoryRef> code = DkGetBreakCategoriesOfType(DgBreakQueries::kCodeType);
    ASSERT_FALSE(code.empty());
    std::vector<DkBreakCategoryRef> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                 [](const DkBreakCategoryRef& c) { return c.SupportsType(DgBreakQueries::kCodeType); });
    EXPECT_EQ(code, expected);
    EXPECT_FALSE(code.front().GetName().empty());
    EXPECT_TRUE(DkGetUserBreakpointsOfKind(DgBreakQueries::kCodeType).empty());

    const DkUserBreakpointRef made = DkUserBreakpointRef::Create(code.front(), DkUle::FromText("main", false), 1);
    ASSERT_TRUE(made);
    EXPECT_NE(made.GetId(), 0u);
    EXPECT_EQ(made.GetCategory(), code.front());
    EXPECT_EQ(made.GetKind(), DgBreakQueries::kCodeType);
    EXPECT_EQ(DkGetUserBreakpointsOfKind(DgBreakQueries::kCodeType), std::vector<DkUserBreakpointRef>{made});
    const std::vector<DkUserBreakpointRef> every = DkGetUserBreakpoints();
    EXPECT_NE(std::find(every.begin(), every.end(), made), every.end());
    const bool enabled = made.IsEnabled();
    EXPECT_TRUE(made.SetEnabled(!enabled));
    EXPECT_EQ(made.IsEnabled(), !enabled);
    EXPECT_EQ(made.GetUle().GetText(), "main");
    made.SetUle(DkUle::FromText("putchar", false));
    EXPECT_EQ(made.GetUle().GetText(), "putchar");
    EXPECT_NE(made.GetText(true).find("putchar"), std::string::npos) << made.GetText(true);
    EXPECT_FALSE(made.GetIconName().empty());
    EXPECT_FALSE(made.GetDisabledIconName().empty());
    EXPECT_TRUE(made.Delete());
    EXPECT_TRUE(DkGetUserBreakpointsOfKind(DgBreakQueries::kCodeType).empty());
}
