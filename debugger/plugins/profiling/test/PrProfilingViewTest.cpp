// The Profiling and details windows offscreen over the real kernel, processor descriptor and
// simulator, on a quillc program that computes fib(10) by plain recursion: switched on from the
// window's bar, the rows show 177 calls of fib and one of main, the flat cycles add up to what
// the simulator's cycle counter ran since, the details list the callers and callees, the
// report writes the same rows; the session's start and end carry the on/off choice; the sort
// rules; profiling.so loaded as the debugger GUI and probixbat load it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <sstream>
#include <thread>

#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/plugins/profiling/PrPluginCmdHandler.h"
#include "debugger/plugins/profiling/PrProfiling.h"
#include "debugger/plugins/profiling/PrProfilingView.h"
#include "debugger/plugins/profiling/PrTexts.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "int fib(int n)\n"
                                 "{\n"
                                 "  if (n < 2) return n;\n"
                                 "  return fib(n - 1) + fib(n - 2);\n"
                                 "}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  return fib(10) - 55;\n"
                                 "}\n";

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

QTreeWidgetItem* RowNamed(QTreeWidget& list, const std::string& name) {
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0).toStdString() == name) return list.topLevelItem(i);
    return nullptr;
}

std::vector<std::string> Column(QTreeWidget& list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.push_back(list.topLevelItem(i)->text(column).toStdString());
    return texts;
}

class ProfilingWindow : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("fib", kProgram));
        PrNotifyDispatcher::Instance();
        table_ = std::make_unique<PrInfoTableHandler>();
        listener_ = std::make_unique<PrSessionCmdTarget::PrSessionListener>();
        handler_ = std::make_unique<PrPluginCmdHandler>();
        ASSERT_NO_FATAL_FAILURE(Start());
        // The load was told on the GUI thread: the session is open.
        ASSERT_TRUE(PrIsSessionOpen());
    }
    void TearDown() override {
        handler_.reset();
        PrNotifyDispatcher::DetachAll();
        PrNotifyDispatcher::Destroy();
        listener_.reset();
        table_.reset();
        PrProfilingState::Destroy();
        PrBreakpointStore::Destroy();
        PrInfoTable::Instance().Reset();
        PrIndexManager::Instance().ClearAll();
        SimulatedCProgram::TearDown();
    }

    std::unique_ptr<PrInfoTableHandler> table_;
    std::unique_ptr<PrSessionCmdTarget::PrSessionListener> listener_;
    std::unique_ptr<PrPluginCmdHandler> handler_;
};

TEST_F(ProfilingWindow, ShowsTheCallsAndCyclesOfFibAndWritesThemToTheReport) {
    auto* pane = new QWidget;
    QPointer<QWidget> alive = pane;
    auto* layout = new QVBoxLayout(pane);
    auto* bar = new QWidget(pane);
    auto* view = new PrProfilingView(bar, pane);
    layout->addWidget(bar);
    layout->addWidget(view);
    pane->resize(800, 300);
    pane->show();
    ASSERT_TRUE(view->IsInitialised());
    EXPECT_EQ(view->columnCount(), 6);
    EXPECT_EQ(view->topLevelItemCount(), 0);
    auto* toggle = bar->findChild<QToolButton*>("9987");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(bar->findChild<QToolButton*>("9988")->isEnabled());

    std::uint64_t start = 0;
    ASSERT_EQ(DkGetCycleCounter(start), 0);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(view->Enabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(PrProfilingState::Instance().State(), PrProfilingState::kTiming);
    ASSERT_TRUE(view->Filled());
    EXPECT_EQ(view->topLevelItem(0)->text(0).toStdString(), kPrRootName);

    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    // Without automatic refresh a stop leaves the rows; Refresh brings them up to date.
    QTreeWidgetItem* fib = RowNamed(*view, "fib");
    QTreeWidgetItem* main = RowNamed(*view, "main");
    ASSERT_NE(fib, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(fib->text(1).toStdString(), "0");
    QTest::mouseClick(bar->findChild<QToolButton*>("9984"), Qt::LeftButton);
    EXPECT_EQ(fib->text(1).toStdString(), "177");
    EXPECT_EQ(main->text(1).toStdString(), "1");
    // Every cycle between enabling and the last event is booked to exactly one row.
    std::uint64_t booked = 0;
    for (const std::string& flat : Column(*view, 2)) booked += std::stoull(flat);
    EXPECT_EQ(booked, PrIndexManager::Instance().LastTime() - start);
    EXPECT_EQ(fib->text(4).toStdString(), fib->text(2).toStdString());

    // Sorting by calls: ascending first, then descending; another column keeps the direction.
    view->header()->sectionClicked(1);
    EXPECT_TRUE(view->Ascending());
    EXPECT_EQ(view->topLevelItem(view->topLevelItemCount() - 1)->text(0).toStdString(), "fib");
    view->header()->sectionClicked(1);
    EXPECT_FALSE(view->Ascending());
    EXPECT_EQ(view->topLevelItem(0)->text(0).toStdString(), "fib");
    view->header()->sectionClicked(0);
    EXPECT_FALSE(view->Ascending());
    const std::vector<std::string> names = Column(*view, 0);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend())) << testing::PrintToString(names);

    // The details of fib: its callers and callees with their counts.
    view->setCurrentItem(RowNamed(*view, "fib"));
    const std::string details = PrFunctionDetailsView::DetailsText();
    EXPECT_NE(details.find("  177 calls in all\r\n"), std::string::npos) << details;
    EXPECT_NE(details.find("  1 from main\r\n"), std::string::npos) << details;
    EXPECT_NE(details.find("  176 from fib\r\n"), std::string::npos) << details;
    EXPECT_NE(details.find("Calls:\r\n  176 to fib\r\n"), std::string::npos) << details;
    PrFunctionDetailsView detailsView;
    EXPECT_NE(detailsView.toPlainText().toStdString().find("176 to fib"), std::string::npos);

    // The graph draws the percentages as bars.
    QTest::mouseClick(bar->findChild<QToolButton*>("9989"), Qt::LeftButton);
    EXPECT_TRUE(view->Graph());
    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    pane->grab().save(QString::fromStdString((screens / "profiling.png").string()));
    detailsView.resize(400, 300);
    detailsView.show();
    detailsView.grab().save(QString::fromStdString((screens / "profiling-details.png").string()));

    // The report: the header, then the rows in the window's order, tab-separated.
    ASSERT_TRUE(view->SaveReportTo(box_.Path("profile1.txt")));
    std::istringstream report(box_.Read("profile1.txt"));
    std::string line;
    std::getline(report, line);
    EXPECT_EQ(line, "Profiling results\r");
    std::getline(report, line);
    EXPECT_EQ(line, std::string(kPrReportTimesHeader) + "Calls\tFunction\r");
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = view->topLevelItem(i);
        std::string expected;
        for (int c : {2, 3, 4, 5, 1}) expected += item->text(c).toStdString() + "\t";
        ASSERT_TRUE(std::getline(report, line));
        EXPECT_EQ(line, expected + item->text(0).toStdString() + "\r");
    }
    EXPECT_FALSE(std::getline(report, line));
    // A report that cannot be written says where and why.
    Prompts prompts;
    EXPECT_FALSE(view->SaveReportTo(box_.Path("missing/profile1.txt")));
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find(box_.Path("missing/profile1.txt")), std::string::npos) << prompts.texts[0];
    EXPECT_NE(prompts.texts[0].find("No such file or directory"), std::string::npos) << prompts.texts[0];

    // A failure reported from the kernel's thread is shown once on the GUI thread and leaves
    // every button disabled.
    std::thread kernel([view] { view->ReportError("refused"); });
    kernel.join();
    QApplication::processEvents();
    ASSERT_EQ(prompts.texts.size(), 2u);
    EXPECT_EQ(prompts.texts[1], "refused");
    EXPECT_FALSE(view->Usable());
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // The window's settings: stored and read back; empty storage gives the defaults.
    PxXmlTree tree;
    PxXmlNode window = tree.CreateRoot("Window");
    IfContentStorage storage("Profiling", window, window, 3);
    ASSERT_TRUE(view->SaveContent(storage));
    PxXmlTree emptyTree;
    PxXmlNode emptyWindow = emptyTree.CreateRoot("Window");
    IfContentStorage empty("Profiling", emptyWindow, emptyWindow, 3);
    view->setColumnWidth(2, 60);
    ASSERT_TRUE(view->RestoreContent(empty));
    EXPECT_FALSE(view->Ascending());
    EXPECT_FALSE(view->Graph());
    EXPECT_FALSE(view->AutoRefresh());
    EXPECT_EQ(view->columnWidth(2), 125);

    // The handler closes the window as it goes.
    handler_.reset();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(PrProfilingView::Current(), nullptr);
}

TEST_F(ProfilingWindow, TheSessionCarriesTheOnOffChoiceToTheNext) {
    e2e::Folder settings("profiling-settings");
    IfPersistentStorage debug("Debug", settings.Path("fib.dni").c_str());
    ASSERT_EQ(PrProfilingState::Instance().Enable(), PrProfilingState::kTiming);
    // The session ends with profiling on: stored, and switched off.
    DkBroadcastSessionEnding();
    EXPECT_FALSE(PrIsSessionOpen());
    EXPECT_EQ(PrProfilingState::Instance().State(), PrProfilingState::kDisabled);
    unsigned long enabled = 0;
    ASSERT_TRUE(debug.Load("Profiling", "Enabled", enabled));
    EXPECT_EQ(enabled, 1u);
    // The next session's load switches it on again without being asked.
    PrNotifyDispatcher::Dispatch(PrNotifyCodes::kLoaded);
    EXPECT_TRUE(PrIsSessionOpen());
    EXPECT_EQ(PrProfilingState::Instance().State(), PrProfilingState::kTiming);
    bool on = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(PrPluginCmdHandler::kOpenWindow, on));
    // A reset clears the counts.
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    ASSERT_EQ(DkReset(), 0);
    // Told on the kernel's thread, the reset reaches the handler in idle time.
    QApplication::processEvents();
    while (PrNotifyDispatcher::Instance().DoIdleWork()) {
    }
    PrFunctionRow row;
    row.key.callee = 0;
    PrInfoTable::Instance().FillRow(row);
    EXPECT_EQ(row.calls, 0u);
    // Ended off: 0 is stored, and between sessions the commands are not handled.
    PrProfilingState::Instance().Disable();
    DkBroadcastSessionEnding();
    ASSERT_TRUE(debug.Load("Profiling", "Enabled", enabled));
    EXPECT_EQ(enabled, 0u);
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchCmdMsg(PrPluginCmdHandler::kOpenWindow));
}

// profiling.so bound as a debugger host binds it and started as a GUI module: the command
// opens nothing before a session, the Profiling window's bar switches profiling on, and the
// plug-in's breakpoints count fib's calls in the module's own table.
class ProfilingModule : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("fib", kProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void BeforeLoad() override {
        ASSERT_EQ(DkLoadPlugin(PROFILING_PATH), 0);
        module_ = IfLoadGuiModule(PROFILING_PATH);
        ASSERT_NE(module_, nullptr);
        bool enabled = false;
        EXPECT_FALSE(IfGlobalCmdTarget::DispatchUpdateCmd(PrPluginCmdHandler::kOpenWindow, enabled));
    }
    void TearDown() override {
        if (module_) IfFreeGuiModule(module_);
        SimulatedCProgram::TearDown();
    }
    IfGuiModuleHandle module_ = nullptr;
};

TEST_F(ProfilingModule, CountsTheCallsThroughItsWindowAndRunsInProbixbat) {
    bool enabled = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(PrPluginCmdHandler::kOpenWindow, enabled));
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find("Profiling"));
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(IfPersistentWndFactory::Find("Profiling-Details"), nullptr);
    std::unique_ptr<QWidget> frame(factory->CreateViewFrame(nullptr));
    ASSERT_NE(frame, nullptr);
    auto* list = frame->findChild<QTreeWidget*>("Profiling");
    auto* toggle = frame->findChild<QToolButton*>("9987");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(toggle->isChecked());
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    QTest::mouseClick(frame->findChild<QToolButton*>("9984"), Qt::LeftButton);
    QTreeWidgetItem* fib = RowNamed(*list, "fib");
    ASSERT_NE(fib, nullptr);
    EXPECT_EQ(fib->text(1).toStdString(), "177");

    // Storing the window's content while profiling runs asks whether to switch it off; the
    // desktop's own saves (hint 2) ask nothing, and after Yes nothing is asked either.
    Prompts prompts;
    PxXmlTree tree;
    PxXmlNode node = tree.CreateRoot("Window");
    IfContentStorage storage("Profiling", node, node, 3);
    storage.SetSaveContentHint(2);
    EXPECT_TRUE(factory->SaveContent(&storage, frame.get()));
    EXPECT_TRUE(prompts.texts.empty());
    storage.SetSaveContentHint(0);
    EXPECT_TRUE(factory->SaveContent(&storage, frame.get()));
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], kPrStopQuestion);
    EXPECT_TRUE(factory->SaveContent(&storage, frame.get()));
    EXPECT_EQ(prompts.texts.size(), 1u);
    frame.reset();

    const e2e::RunResult r = Probixbat({PROFILING_PATH});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(PrProfilingView, RowsCompareByTheColumnsValue) {
    PrFunctionRow a, b;
    a.name = "alpha";
    b.name = "\xc3\xa9t\xc3\xa9";  // bytes above 127 sort after ASCII
    a.calls = 5000000000ull;       // above 32 bits
    b.calls = 7;
    a.flatPercent = 12.5;
    b.flatPercent = 12.25;
    EXPECT_LT(PrProfilingView::CompareRows(a, b, 0), 0);
    EXPECT_GT(PrProfilingView::CompareRows(a, b, 1), 0);
    EXPECT_GT(PrProfilingView::CompareRows(a, b, 3), 0);
    EXPECT_EQ(PrProfilingView::CompareRows(a, a, 2), 0);
    EXPECT_EQ(PrProfilingView::CellText(a, 1), "5000000000");
    EXPECT_EQ(PrProfilingView::CellText(b, 3), "12.25");
}

}  // namespace
