// rtosview.so bound as the debugger binds it and started as a GUI module, over the real
// kernel, processor descriptor and simulator, on the test RTOS (tests/rtos: two tasks run in
// turn by a round-robin scheduler, built by quillc) with its ORTI file: before main the task
// list shows "Not Available"; stopped in each task, it lists both tasks with the values read
// from target memory and the kernel's current task is the running one; the overview shows the
// file; files the plug-in must refuse leave it inactive with their warnings.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkTaskProvider.h"
#include "debugger/kit/DkValue.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Warnings : public DkLoggingSubscriber {
public:
    void OnLog(std::uint32_t severity, const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (severity == kDkLogWarning) lines.push_back(text);
    }
    std::vector<std::string> lines;

private:
    std::mutex mutex_;
};

// The rows of a list window, as its model shows them.
std::vector<std::vector<std::string>> Rows(QTreeView& list) {
    std::vector<std::vector<std::string>> rows;
    QAbstractItemModel* model = list.model();
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.push_back(model->index(r, c).data().toString().toStdString());
        rows.push_back(row);
    }
    return rows;
}

// Opens the view's context menu at the point (viewport coordinates) as a right click does and
// chooses the action of that text; answers the text when the menu offered it.
std::string ChooseFromContextMenu(QAbstractItemView& view, const QPoint& at, const std::string& text) {
    std::string offered;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == text) {
                offered = text;
                action->trigger();
            }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    return offered;
}

std::string ChooseFromContextMenu(QTreeWidget& tree, QTreeWidgetItem* item, const std::string& text) {
    tree.scrollToItem(item);
    return ChooseFromContextMenu(tree, tree.visualItemRect(item).center(), text);
}

// The value of a C expression in the current context.
std::uint64_t Value(const std::string& text) {
    DkExpression expression;
    DkValue value;
    std::uint64_t number = ~0ull;
    if (expression.Compile(text, false) == 0 && expression.Evaluate(value, false) == 0) value.GetInteger(&number);
    return number;
}

// The source line the target stopped at; 0 at no statement.
std::uint32_t StopLine() {
    DkSourceRange range;
    if (!DkContext::GetStopContext().GetStatement().GetSourceRange(range)) return 0;
    return range.GetStart().GetLine();
}

// The line of the test RTOS's source that holds `text`.
std::uint32_t LineOf(const std::string& text) {
    std::ifstream in(fs::path(ZT_SOURCE_DIR) / "tests/rtos/roundrobin.c");
    std::string line;
    for (std::uint32_t number = 1; std::getline(in, line); ++number)
        if (line.find(text) != std::string::npos) return number;
    return 0;
}

// The plug-in's command, once its update rule enables it (the plug-in hears of a stop on the
// kernel's thread after the target counts as stopped); false when it stays disabled a minute.
bool RunCommand(std::uint32_t id) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (bool enabled = false; !enabled;) {
        if (!IfGlobalCmdTarget::DispatchUpdateCmd(id, enabled)) return false;
        if (!enabled && std::chrono::steady_clock::now() > end) return false;
        if (!enabled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return IfGlobalCmdTarget::DispatchCmdMsg(id);
}

bool WaitForStop() {
    for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !DkIsTargetExecuting();
}

class RtosView : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        const fs::path fixtures = fs::path(ZT_SOURCE_DIR) / "tests/rtos";
        ASSERT_NO_FATAL_FAILURE(Build("roundrobin", Read(fixtures / "roundrobin.c")));
        if (orti_.empty()) orti_ = Read(fixtures / "roundrobin.ort");
        box_.Write("roundrobin.ort", orti_);
        if (!storedPath_) storedPath_ = box_.Path("roundrobin.ort");
        box_.Write("settings/roundrobin.dni",
                   storedPath_->empty() ? "[ORTI-PLUGIN]\n" : "[ORTI-PLUGIN]\nORTIFileName=" + *storedPath_ + "\n");
        debug_ = std::make_unique<IfPersistentStorage>("Debug", box_.Path("settings/roundrobin.dni").c_str());
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void BeforeLoad() override {
        ASSERT_EQ(DkLoadPlugin(RTOSVIEW_PATH), 0);
        module_ = IfLoadGuiModule(RTOSVIEW_PATH);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        frames_.clear();
        if (module_) IfFreeGuiModule(module_);
        SimulatedCProgram::TearDown();
        debug_.reset();
    }
    // A window of the plug-in, made by its factory as the desktop makes it.
    QWidget* Window(const std::string& key) {
        auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find(key));
        if (!factory) return nullptr;
        frames_.emplace_back(factory->CreateViewFrame(nullptr));
        frames_.back()->resize(600, 300);
        frames_.back()->show();
        return frames_.back().get();
    }
    // Idle time, in which the windows refresh.
    static void Idle() {
        QApplication::processEvents();
        for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
        }
    }
    // Idle time until the condition holds, a minute at most: the kernel tells of a stop from
    // its own thread, and the window refreshes at the next idle time after that.
    static bool Until(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            for (long pass = 0; IfIdleChore::IdleTime(pass) && pass < 100; ++pass) {
            }
        }
        return true;
    }

    std::string orti_;
    // The ORTI file the project's settings name: none for an empty text, the test RTOS's when
    // not given.
    std::optional<std::string> storedPath_;
    Warnings warnings_;
    std::unique_ptr<IfPersistentStorage> debug_;
    IfGuiModuleHandle module_ = nullptr;
    std::vector<std::unique_ptr<QWidget>> frames_;
};

TEST_F(RtosView, TheTaskListFollowsTheScheduler) {
    QWidget* frame = Window("ORTI-TASK");
    ASSERT_NE(frame, nullptr) << testing::PrintToString(warnings_.lines);
    auto* list = frame->findChild<QTreeView*>("ORTI-TASK");
    ASSERT_NE(list, nullptr);
    Idle();
    // Before main the operating system's tables mean nothing.
    ASSERT_EQ(Rows(*list).size(), 1u);
    EXPECT_EQ(Rows(*list)[0][1], "Not Available");
    std::vector<std::uint32_t> tasks;
    ASSERT_EQ(DkGetTasks(tasks), 0);
    EXPECT_EQ(tasks, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(DkGetTaskName(1), "blink");
    EXPECT_EQ(DkGetTaskName(2), "print");

    // Stopped in blink's step: blink runs, print is ready; then print, which preempted blink
    // before blink counted its run; then blink's next round.
    struct Stop {
        const char* label;
        std::uint32_t running;
        std::vector<std::string> blink, print;
    };
    // The values in the windows' default radix, hexadecimal.
    const Stop stops[] = {
        {"blink_step", 1, {"", "blink", "0x03", "0x0000", "RUNNING", ""}, {"", "print", "0x05", "0x0000", "READY", ""}},
        {"print_step", 2, {"", "blink", "0x03", "0x0000", "READY", ""}, {"", "print", "0x05", "0x0000", "RUNNING", ""}},
        {"blink_step", 1, {"", "blink", "0x03", "0x0001", "RUNNING", ""}, {"", "print", "0x05", "0x0001", "READY", ""}},
    };
    for (const Stop& stop : stops) {
        ASSERT_NO_FATAL_FAILURE(RunTo(stop.label));
        // As the debugger GUI's context handler does at a stop: the current context changed.
        ASSERT_EQ(DkContext::GetStopContext().SetCurrentContext(), 0);
        ASSERT_TRUE(Until([&] { return Rows(*list).size() == 3 && Rows(*list)[0] == stop.blink; }))
            << stop.label << testing::PrintToString(Rows(*list));
        const auto rows = Rows(*list);
        // Columns: marker, name, then the attributes in name order (PRIORITY, RUNS, STATE).
        EXPECT_EQ(rows[0], stop.blink) << stop.label;
        EXPECT_EQ(rows[1], stop.print) << stop.label;
        EXPECT_EQ(rows[2][1], "NO TASK");
        EXPECT_EQ(DkGetCurrentTask(), stop.running) << stop.label;
    }
    // The grid, from the list's menu, is kept with the desktop beside the radix.
    EXPECT_EQ(ChooseFromContextMenu(*list, list->visualRect(list->model()->index(0, 1)).center(), "&Grid"), "&Grid");
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find("ORTI-TASK"));
    PxXmlTree layout;
    PxXmlNode node = layout.CreateRoot("Window");
    node.NewChild("ORTI-TASK");
    IfContentStorage storage("ORTI-TASK", node, node, 3);
    ASSERT_TRUE(factory->SaveContent(&storage, frame));
    bool grid = false;
    int radix = 0;
    EXPECT_TRUE(storage.Restore("ORTI-TASK_GRID", grid, false));
    EXPECT_TRUE(grid);
    EXPECT_TRUE(storage.Restore("ORTI-TASK_DISP", radix, 0));
    EXPECT_EQ(radix, 4);
    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    frame->grab().save(QString::fromStdString((screens / "orti-tasks.png").string()));

    // The OS object's list and the overview of the file.
    QWidget* os = Window("ORTI-OS");
    ASSERT_NE(os, nullptr);
    Idle();
    const auto osRows = Rows(*os->findChild<QTreeView*>("ORTI-OS"));
    ASSERT_EQ(osRows.size(), 1u);
    EXPECT_EQ(osRows[0][0], "RoundRobin");
    EXPECT_EQ(osRows[0][1], "blink");
    QWidget* overview = Window("ORTI-OVERVIEW");
    ASSERT_NE(overview, nullptr);
    Idle();
    auto* tree = overview->findChild<QTreeWidget*>("ORTI-OVERVIEW");
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "VERSION");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), "2.1");
    QTreeWidgetItem* information = tree->topLevelItem(2);
    ASSERT_EQ(information->childCount(), 2);  // OS, TASK
    EXPECT_EQ(information->child(1)->text(0), "TASK");
    EXPECT_EQ(information->child(1)->child(0)->child(0)->text(0), "PRIORITY = task_prio[0]");
    // The item's menu: copy its text, expand and collapse all below it.
    QTreeWidgetItem* task = information->child(1);
    EXPECT_EQ(ChooseFromContextMenu(*tree, task, "&Copy"), "&Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "TASK");
    ChooseFromContextMenu(*tree, task, "&Expand All");
    EXPECT_TRUE(task->isExpanded());
    EXPECT_TRUE(task->child(1)->isExpanded());
    EXPECT_FALSE(information->child(0)->isExpanded());
    ChooseFromContextMenu(*tree, task, "C&ollapse All");
    EXPECT_FALSE(task->isExpanded());
    EXPECT_FALSE(task->child(1)->isExpanded());
    tree->expandAll();
    overview->grab().save(QString::fromStdString((screens / "orti-overview.png").string()));

    // The batch debugger binds the plug-in too; the tasks print in turn on its console.
    const e2e::RunResult r = Probixbat({RTOSVIEW_PATH});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "bpbpbp\n");
}

// Task steps of blink through the work both tasks share: the step over the line where print
// preempts blink lets print run that same code to its end, passing the place where the step
// ends, and stops there only when blink reaches it. Every stop is in blink.
TEST_F(RtosView, ATaskStepStaysInItsTaskWhileTheOtherRuns) {
    constexpr std::uint32_t kStepOver = 55810;
    bool enabled = true;
    // Before main no task runs: nothing to step.
    ASSERT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(kStepOver, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_NO_FATAL_FAILURE(RunTo("task_work"));
    ASSERT_EQ(DkGetCurrentTask(), 1u);
    const std::uint32_t preemption = LineOf("schedule(PRINT);"), counted = LineOf("task_runs[task - 1]++;");
    ASSERT_NE(preemption, 0u);
    // Step over by step over until blink has passed the line where print preempts it.
    std::vector<std::uint32_t> lines;
    std::uint64_t printRunsAtPreemption = ~0ull;
    while ((lines.empty() || lines.back() <= preemption) && lines.size() < 10) {
        if (StopLine() == preemption) printRunsAtPreemption = Value("task_runs[1]");
        ASSERT_TRUE(RunCommand(kStepOver));
        ASSERT_TRUE(WaitForStop());
        lines.push_back(StopLine());
        ASSERT_EQ(DkGetCurrentTask(), 1u) << testing::PrintToString(lines);
    }
    ASSERT_NE(std::find(lines.begin(), lines.end(), preemption), lines.end()) << testing::PrintToString(lines);
    EXPECT_EQ(printRunsAtPreemption, 0u);
    // Print ran its step meanwhile, through the line where the step ends; blink stops there.
    EXPECT_EQ(lines.back(), counted) << testing::PrintToString(lines);
    EXPECT_EQ(Value("task_runs[1]"), 1u);
    EXPECT_EQ(Value("task_runs[0]"), 0u);
    EXPECT_EQ(Value("task"), 1u);

    // After a reset the task steps wait until the program has reached main again.
    ASSERT_EQ(DkReset(), 0);
    ASSERT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(kStepOver, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_NO_FATAL_FAILURE(RunTo("task_work"));
    EXPECT_TRUE(RunCommand(kStepOver));
    EXPECT_TRUE(WaitForStop());
}

// The prompts of the debugger's windows, answered with their default buttons.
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

// Without a stored path, or with one that no longer exists (a message box says so first), the
// plug-in asks for the file at the load: a file chosen is used and kept in the project's
// settings file; a cancelled dialog leaves RTOS awareness off.
enum class Asked { kChosen, kCancelled, kStoredFileGone };

class RtosViewAsks : public RtosView, public testing::WithParamInterface<Asked> {
protected:
    void SetUp() override {
        storedPath_ = GetParam() == Asked::kStoredFileGone ? box_.Path("gone.ort") : std::string();
        // The dialog runs modally inside the load: it is answered from its own event loop.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            answer.stop();
            title_ = dialog->windowTitle().toStdString();
            promptsBefore_ = prompts_.texts;
            if (GetParam() == Asked::kCancelled) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(box_.Path("roundrobin.ort")));
            static_cast<QDialog*>(dialog)->accept();
        });
        answer.start();
        RtosView::SetUp();
    }
    Prompts prompts_;
    std::vector<std::string> promptsBefore_;
    std::string title_;
};

TEST_P(RtosViewAsks, ForTheFileWhenNoneIsStored) {
    EXPECT_EQ(title_, "Open ORTI File");
    const std::string settings = Read(box_.Path("settings/roundrobin.dni"));
    if (GetParam() == Asked::kCancelled) {
        EXPECT_EQ(IfPersistentWndFactory::Find("ORTI-TASK"), nullptr);
        ASSERT_FALSE(warnings_.lines.empty());
        EXPECT_NE(warnings_.lines.front().find("No ORTI file is set"), std::string::npos) << warnings_.lines.front();
        EXPECT_EQ(settings.find("ORTIFileName"), std::string::npos) << settings;
        return;
    }
    EXPECT_NE(IfPersistentWndFactory::Find("ORTI-TASK"), nullptr) << testing::PrintToString(warnings_.lines);
    EXPECT_NE(settings.find("ORTIFileName=" + box_.Path("roundrobin.ort") + "\n"), std::string::npos) << settings;
    if (GetParam() == Asked::kStoredFileGone) {
        ASSERT_EQ(promptsBefore_.size(), 1u);
        EXPECT_EQ(promptsBefore_[0].find("The ORTI file " + box_.Path("gone.ort") + " cannot be read:"), 0u)
            << promptsBefore_[0];
    } else {
        EXPECT_TRUE(promptsBefore_.empty()) << testing::PrintToString(promptsBefore_);
    }
}

std::string AskedName(const testing::TestParamInfo<Asked>& info) {
    static const char* const names[] = {"Chosen", "Cancelled", "StoredFileGone"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Dialog, RtosViewAsks,
                         testing::Values(Asked::kChosen, Asked::kCancelled, Asked::kStoredFileGone), AskedName);

// ORTI files the plug-in refuses: each warns and leaves no ORTI window.
class RtosViewRefuses : public RtosView,
                        public testing::WithParamInterface<std::tuple<std::string, std::string, std::string>> {
protected:
    void SetUp() override {
        const auto& [from, to, warning] = GetParam();
        orti_ = Read(fs::path(ZT_SOURCE_DIR) / "tests/rtos/roundrobin.ort");
        const size_t at = orti_.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        orti_.replace(at, from.size(), to);
        RtosView::SetUp();
    }
};

TEST_P(RtosViewRefuses, AFileItCannotUse) {
    EXPECT_EQ(IfPersistentWndFactory::Find("ORTI-TASK"), nullptr);
    std::vector<std::uint32_t> tasks;
    EXPECT_NE(DkGetTasks(tasks), 0);
    bool inactive = false;
    for (const std::string& line : warnings_.lines)
        inactive |= line.find("RTOS awareness is off.") != std::string::npos;
    EXPECT_TRUE(inactive) << testing::PrintToString(warnings_.lines);
    // The file's own fault comes first, as the reader and the model's checks word it.
    ASSERT_GE(warnings_.lines.size(), 2u) << testing::PrintToString(warnings_.lines);
    EXPECT_NE(warnings_.lines[0].find(std::get<2>(GetParam())), std::string::npos) << warnings_.lines[0];
}

std::string CaseName(const testing::TestParamInfo<RtosViewRefuses::ParamType>& info) {
    static const char* const names[] = {"NoSemantics", "Koil22", "UndeclaredType", "UndeclaredAttribute"};
    return names[info.index];
}

// The text replaced in the file, its replacement, and what the first warning says.
RtosViewRefuses::ParamType Case(const char* from, const char* to, const char* warning) { return {from, to, warning}; }

INSTANTIATE_TEST_SUITE_P(Files, RtosViewRefuses,
                         testing::Values(Case("    OSSEMANTICS = \"ORTI\", \"2.1\";\n", "", "parse error"),
                                         Case("KOIL = \"2.1\"", "KOIL = \"2.2\"", "KOIL version \"2.2\""),
                                         Case("TASK print {", "THREAD print {", "undeclared type THREAD"),
                                         Case("RUNS = \"task_runs[1]\"", "LOAD = \"task_runs[1]\"",
                                              "attribute LOAD, which type TASK")),
                         CaseName);

}  // namespace
