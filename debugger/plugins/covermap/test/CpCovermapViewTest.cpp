// The coverage window offscreen over the real kernel, processor descriptor and simulator, on a
// C program built by quillc whose input never takes one branch: the tree lists exactly that
// branch's statements as not run, with the percentages the report gives as well; a double
// click opens the editor at the statement; the route of the kernel's notifications; covermap.so
// loaded as the debugger GUI and probixbat load it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <set>
#include <thread>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkKit.h"
#include "debugger/plugins/covermap/CpCovermapData.h"
#include "debugger/plugins/covermap/CpCovermapReport.h"
#include "debugger/plugins/covermap/CpCovermapView.h"
#include "debugger/plugins/covermap/CpPluginCmdHandler.h"
#include "debugger/plugins/covermap/CpSourceDriver.h"
#include "debugger/plugins/covermap/CpTexts.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

namespace fs = std::filesystem;

// The branch of classify for values above ten is never taken.
constexpr const char* kProgram = "int putchar(int c);\n"        // 1
                                 "int classify(int v)\n"        // 2
                                 "{\n"                          // 3
                                 "  if (v > 10) {\n"            // 4
                                 "    putchar('b');\n"          // 5
                                 "    return 2;\n"              // 6
                                 "  }\n"                        // 7
                                 "  putchar('s');\n"            // 8
                                 "  return 1;\n"                // 9
                                 "}\n"                          // 10
                                 "int main(void)\n"             // 11
                                 "{\n"                          // 12
                                 "  int i, sum = 0;\n"          // 13
                                 "  for (i = 0; i < 3; i++)\n"  // 14
                                 "    sum += classify(i);\n"    // 15
                                 "  return sum - 3;\n"          // 16
                                 "}\n";                         // 17

void Idle() {
    QApplication::processEvents();
    for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
    }
}

// The editor as the coverage window sees it: it records the file it is asked to open and where
// the caret goes.
class FakeEditor : public IScribepad, public IEditorView {
public:
    void* QueryInterface(const IfGuid& iid) override {
        if (iid == IfScribepadCLSID()) return static_cast<IScribepad*>(this);
        if (iid == IfEditorViewCLSID()) return static_cast<IEditorView*>(this);
        return nullptr;
    }
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
    std::uint16_t OpenFile(const char* path, std::uint32_t, IfUnknown** view) override {
        opened = path;
        *view = static_cast<IScribepad*>(this);
        return 0;
    }
    std::uint16_t SaveAll(bool) override { return 0; }
    std::uint16_t CloseAll() override { return 0; }
    std::uint16_t GetView(int, IfUnknown*, IfUnknown**) override { return EdStatus::kNoView; }
    std::uint16_t RegisterMarkType(std::int32_t, std::uint32_t, std::int32_t, std::uint32_t, std::int16_t,
                                   std::uint16_t, const QIcon*, std::int32_t*) override {
        return 0;
    }
    std::uint16_t UnregisterMarkType(std::int32_t) override { return 0; }
    std::uint16_t CreateMark(const char*, const EdIfPos*, const EdIfPos*, std::int32_t, EdTextMark**) override {
        return 0;
    }
    std::uint16_t DeleteMark(EdTextMark*) override { return 0; }
    std::uint16_t Unsupported11(void*, void*) override { return 0; }
    std::uint16_t GetMarkType(EdTextMark*, std::int32_t*) override { return 0; }
    std::uint16_t ShowMark(EdTextMark*, std::uint32_t) override { return 0; }
    std::uint16_t GetMarkInfo(EdTextMark*, char*, EdIfPos*, EdIfPos*) override { return 0; }
    std::uint16_t AddPlugIn(IfUnknown*) override {
        ++plugIns;
        return 0;
    }
    std::uint16_t RemovePlugIn(IfUnknown*) override {
        --plugIns;
        return 0;
    }
    std::uint16_t RefreshToolTips() override { return 0; }
    std::uint16_t AddFileExtensions(int, const char*) override { return 0; }
    std::uint16_t RemoveFileExtensions(int, const char*) override { return 0; }
    std::uint16_t Unsupported20(void*, void*, void*, void*) override { return 0; }
    std::uint16_t AddKeywordFile(int, const char*) override { return 0; }
    std::uint16_t RemoveKeywordFile(int, const char*) override { return 0; }
    std::uint16_t Unsupported23(int, void*, void*, void*) override { return 0; }

    std::uint16_t GetSelection(EdIfPos*, EdIfPos*, bool*) override { return 0; }
    std::uint16_t SetSelection(const EdIfPos*, const EdIfPos*) override { return 0; }
    std::uint16_t MoveCaret(int, bool) override { return 0; }
    std::uint16_t GetSelectedText(std::uint32_t, char*, std::uint32_t*) override { return 0; }
    std::uint16_t Unused7(void*) override { return 0; }
    std::uint16_t GetLineText(int, std::uint32_t, char*, std::uint32_t*) override { return 0; }
    std::uint16_t ActivateFrame() override { return 0; }
    bool IsActiveView() override { return true; }
    std::uint16_t SetFocus() override { return 0; }
    bool HasFocus() override { return true; }
    void* GetFrameWindow() override { return nullptr; }
    std::uint16_t GetFileName(char*, std::uint32_t) override { return 0; }
    std::uint16_t SetCaret(const EdIfPos* position) override {
        caret = *position;
        return 0;
    }
    std::uint16_t GetLineLength(int, std::int32_t*) override { return 0; }
    std::uint16_t GoToMark(EdTextMark*) override { return 0; }
    std::uint16_t ResetToolTip() override { return 0; }
    std::uint16_t Show(bool) override { return 0; }
    void NotifyHover(int, int) override {}
    bool GetToolTipText(int, int, std::string*) override { return false; }
    void OnActivate(bool) override {}
    bool GetContextMenuItems(int, int, std::vector<EdContextMenuItem>*) override { return false; }

    std::string opened;
    EdIfPos caret;
    int plugIns = 0;
};

// The IDE's messages in place of its message boxes.
class Prompts : public platform::Reporter {
public:
    Prompts() : previous_(IfInstallReporter(this)) {}
    ~Prompts() override { IfInstallReporter(previous_); }
    Answer Ask(const Prompt& prompt) override {
        texts.push_back(prompt.text);
        return platform::DefaultAnswer(prompt);
    }
    std::vector<std::string> texts;

private:
    platform::Reporter* previous_;
};

std::vector<std::string> Texts(QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
}

QTreeWidgetItem* Child(QTreeWidgetItem* item, const std::string& prefix) {
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).toStdString().rfind(prefix, 0) == 0) return item->child(i);
    return nullptr;
}

TEST(CpCoveragePercent, TheReportsAndTheTreesPercentages) {
    struct Case {
        std::uint32_t executed, total;
        const char* text;
    };
    const Case cases[] = {{1, 30, "3.33"}, {3, 4, "75.00"},        {1, 10000, "0.01"}, {0, 0, "100.00"},
                          {0, 5, "0.00"},  {9999, 10000, "99.99"}, {30, 30, "100.00"}};
    for (const Case& c : cases) EXPECT_EQ(CpFormatPercent(c.executed, c.total), c.text) << c.executed << "/" << c.total;
}

class CovermapWindow : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("cover", kProgram));
        CpNotifyDispatcher::Instance();
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(CpCovermapData::Instance().Attach());
        ASSERT_TRUE(CpCovermapData::Instance().SetEnabled(true));
        ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    }
    void TearDown() override {
        CpNotifyDispatcher::DetachAll();
        CpNotifyDispatcher::Destroy();
        SimulatedCProgram::TearDown();
    }
};

TEST_F(CovermapWindow, ListsTheStatementsNotRunAndWritesTheReport) {
    FakeEditor editor;
    IfComponentRegistry::Register("scribepad", static_cast<IScribepad*>(&editor));
    CpSessionCmdTarget::CpSessionListener listener;
    auto handler = std::make_unique<CpPluginCmdHandler>();
    // The load was told before the handler existed: the session tells it again.
    CpNotifyDispatcher::Dispatch(CpNotifyCodes::kLoaded);
    ASSERT_TRUE(CpIsApplicationLoaded());
    bool enabled = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(CpPluginCmdHandler::kOpenWindow, enabled));
    EXPECT_TRUE(enabled);

    // The pane goes with the handler's end.
    auto* pane = new QWidget;
    QPointer<QWidget> alive = pane;
    auto* layout = new QVBoxLayout(pane);
    auto* bar = new QWidget(pane);
    CpCovermapView* view = CpCovermapView::Create(bar, pane);
    ASSERT_NE(view, nullptr);
    layout->addWidget(bar);
    layout->addWidget(view);
    pane->resize(480, 420);
    pane->show();
    ASSERT_TRUE(view->InitialLoadDone());
    EXPECT_EQ(CpCovermapView::Current(), view);
    EXPECT_EQ(editor.plugIns, 1);
    // The session buttons show when the driver keeps coverage sessions in files.
    const bool sessions = DkKernel::HasMetaData(DkKernel::FindMetaData("norvik_code_coverage"));
    EXPECT_EQ(bar->findChild<QToolButton*>("36103")->isHidden(), !sessions);
    EXPECT_TRUE(bar->findChild<QToolButton*>("36102")->isChecked());

    const CpCovermapData& data = CpCovermapData::Instance();
    QTreeWidgetItem* root = view->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), kCpNoProject + (" " + CpFormatPercent(data.executed, data.total)) + "%");
    root->setExpanded(true);
    QTreeWidgetItem* module = Child(root, "cover ");
    ASSERT_NE(module, nullptr) << testing::PrintToString(Texts(root));
    module->setExpanded(true);
    QTreeWidgetItem* classify = Child(module, "classify ");
    QTreeWidgetItem* main = Child(module, "main ");
    ASSERT_NE(classify, nullptr);
    ASSERT_NE(main, nullptr);
    // main ran whole: no expand button; classify has the skipped branch's statements under it.
    EXPECT_EQ(main->text(0).toStdString(), "main 100.00%");
    EXPECT_EQ(main->childCount(), 0);
    const CpFunctionRecord& function =
        data.GetModule(0).name == "cover" ? data.GetModule(0).functions[0] : data.GetModule(1).functions[0];
    EXPECT_EQ(classify->text(0).toStdString(), "classify " + CpFormatPercent(function.executed, function.total) + "%");
    classify->setExpanded(true);
    view->UpdateVisibleItems();
    std::vector<std::string> expected;
    std::set<std::uint32_t> lines;
    std::string block;
    for (const CpStatementRecord& statement : function.statements)
        if (statement.executed == 0) {
            expected.push_back(statement.name);
            lines.insert(statement.start.GetLine());
            block += "   " + statement.name + "\n";
        }
    // The skipped branch's statements, and only those.
    EXPECT_EQ(Texts(classify), expected);
    EXPECT_EQ(lines, (std::set<std::uint32_t>{5, 6}));

    // A double click on a statement opens its file at its start.
    const QRect row = view->visualItemRect(classify->child(0));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(fs::path(editor.opened).filename(), "cover.c");
    EXPECT_EQ(editor.caret.line, 5);

    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    pane->grab().save(QString::fromStdString((screens / "covermap.png").string()));

    // The report: every record's percentage, the statements not run under their file.
    ASSERT_TRUE(view->SaveReportTo(box_.Path("covermap.txt")));
    const std::string report = box_.Read("covermap.txt");
    EXPECT_EQ(report, CpCovermapReport(data));
    EXPECT_EQ(report.rfind(kCpReportHeading, 0), 0u);
    EXPECT_NE(report.find("    Function main: 100.00%\n\n"), std::string::npos) << report;
    EXPECT_NE(report.find("cover.c:\n" + block + "\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 33), std::string(32, '-') + "\n");
    // A report that cannot be written says where and why, and leaves nothing behind.
    Prompts prompts;
    EXPECT_FALSE(view->SaveReportTo(box_.Path("missing/covermap.txt")));
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find(box_.Path("missing/covermap.txt")), std::string::npos) << prompts.texts[0];
    EXPECT_NE(prompts.texts[0].find("No such file or directory"), std::string::npos) << prompts.texts[0];
    EXPECT_FALSE(box_.Exists("missing"));

    // A stop with autoreload off only marks the title; Reload takes the mark away.
    DkDispatchNotification(4);
    EXPECT_EQ(view->Title(), std::string(kCpWindowTitle) + " *");
    view->OnCommand(CpCovermapView::kReload);
    EXPECT_EQ(view->Title(), kCpWindowTitle);

    // Clearing the marks re-reads every statement at the next reload: nothing has run since.
    view->OnCommand(CpCovermapView::kClear);
    Idle();
    view->OnCommand(CpCovermapView::kReload);
    EXPECT_EQ(data.executed, 0u);
    EXPECT_EQ(main->text(0).toStdString(), "main 0.00%");

    // The session's end closes the routing: the command is no longer handled.
    DkBroadcastSessionEnding();
    EXPECT_FALSE(CpIsApplicationLoaded());
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(CpPluginCmdHandler::kOpenWindow));
    // The handler closes the window as it goes.
    handler.reset();
    EXPECT_EQ(CpCovermapView::Current(), nullptr);
    EXPECT_TRUE(alive.isNull());
    IfComponentRegistry::Unregister("scribepad");
}

// covermap.so bound as a debugger host binds it and started as a GUI module.
class CovermapModule : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("cover", kProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void BeforeLoad() override {
        ASSERT_EQ(DkLoadPlugin(COVERMAP_PATH), 0);
        module_ = IfLoadGuiModule(COVERMAP_PATH);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) IfFreeGuiModule(module_);
        SimulatedCProgram::TearDown();
    }
    IfGuiModuleHandle module_ = nullptr;
};

TEST_F(CovermapModule, OffersTheWindowOnceTheApplicationIsLoadedAndRunsInProbixbat) {
    std::vector<DkClientIdentity> clients;
    DkGetClientIdentities(clients, 32);
    bool named = false;
    for (const DkClientIdentity& client : clients) named |= std::string(client.name) == "Covermap";
    EXPECT_TRUE(named);
    bool enabled = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(36097, enabled));
    EXPECT_TRUE(enabled);
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find("CovermapPlugin"));
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<QWidget> frame(factory->CreateViewFrame(nullptr));
    ASSERT_NE(frame, nullptr);
    auto* tree = frame->findChild<QTreeWidget*>("CovermapTree");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString().rfind(std::string(kCpNoProject) + " ", 0), 0u);
    frame.reset();

    // The batch debugger binds the plug-in too: the program runs to its end.
    const e2e::RunResult r = Probixbat({COVERMAP_PATH});
    EXPECT_EQ(r.code, 0) << r.err;
}

// A receiver of the coverage codes.
struct Recorder : CpNotifyDispatcher::Handler {
    void OnNotify(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST(CpNotifyDispatcher, KernelCodesReachTheReceiversOnTheGuiThread) {
    QtTestApp::App();
    CpNotifyDispatcher& dispatcher = CpNotifyDispatcher::Instance();
    Recorder recorder;
    // On the GUI thread at once.
    DkDispatchNotification(4);
    EXPECT_EQ(recorder.codes, std::vector<int>{0});
    recorder.codes.clear();
    // From another thread: 4, 4, 15 are queued and handed over as 0 and 4; a reset (2) and the
    // codes the plug-in does not use reach nobody; a load (7) told there waits for the GUI
    // thread's idle time too.
    std::thread kernel([] {
        for (std::uint32_t code : {4u, 4u, 2u, 0u, 1u, 15u}) DkDispatchNotification(code);
    });
    kernel.join();
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_TRUE(dispatcher.DoIdleWork());
    EXPECT_EQ(recorder.codes, std::vector<int>{0});
    EXPECT_FALSE(dispatcher.DoIdleWork());
    EXPECT_EQ(recorder.codes, (std::vector<int>{0, 4}));
    EXPECT_FALSE(dispatcher.DoIdleWork());
    recorder.codes.clear();
    std::thread loader([] { DkDispatchNotification(7); });
    loader.join();
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_FALSE(dispatcher.DoIdleWork());
    EXPECT_EQ(recorder.codes, std::vector<int>{2});
    // Detached receivers hear nothing more, queued codes included.
    std::thread late([] { DkDispatchNotification(4); });
    late.join();
    CpNotifyDispatcher::DetachAll();
    EXPECT_FALSE(dispatcher.DoIdleWork());
    DkDispatchNotification(11);
    EXPECT_EQ(recorder.codes, std::vector<int>{2});
    CpNotifyDispatcher::Destroy();
}

}  // namespace
