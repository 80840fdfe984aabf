// The trace windows of the simulator over the real kernel, processor descriptor and simulator,
// offscreen: the simulator library started as a GUI module brings the Trace, Function Trace,
// Trace Expressions and Find in Trace windows. The Trace window lists exactly the instructions
// that single steps through the kernel execute between the same two stops, the Function Trace
// its calls and returns, Find in Trace finds an address, and an expression typed in the Trace
// Expressions window samples its value with every record; browsing shows a record's location.
// Screens go to build/screens/.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

namespace {

constexpr const char* kProgram = "volatile int n;\n"
                                 "void f(void) { n = n + 3; }\n"
                                 "void done(void) {}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  f();\n"
                                 "  f();\n"
                                 "  done();\n"
                                 "  return 0;\n"
                                 "}\n";

// Idle time and posted events until the condition holds (a minute at most).
bool Until(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        QCoreApplication::processEvents();
        for (long count = 0; count < 50 && IfIdleChore::IdleTime(count); ++count) {
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void Idle() {
    Until([] { return true; });
}

class TraceSession : public SimulatedCProgram {
protected:
    // A session as the debugger GUI runs it: not in batch mode, so the simulator keeps a trace.
    void StartGui() {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(MIMICDRV_PATH), 0);
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        started_ = true;
        module_ = IfLoadGuiModule(MIMICDRV_PATH);
        ASSERT_NE(module_, nullptr);
        const std::uint8_t options[4] = {1, 1, 0, 0};
        ASSERT_EQ(DkLoadApplication(program_.c_str(), options), 0);
    }
    void TearDown() override {
        windows_.clear();
        // Nothing the module posted stays queued once it is gone.
        Idle();
        if (module_) IfFreeGuiModule(module_);
        SimulatedCProgram::TearDown();
    }
    // A window of a factory of the module, in its frame.
    QWidget* Open(const char* name) {
        auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find(name));
        EXPECT_NE(factory, nullptr) << name;
        if (!factory) return nullptr;
        windows_.emplace_back(factory->CreateViewFrame(nullptr));
        QWidget* frame = windows_.back().get();
        frame->resize(700, 400);
        frame->show();
        Idle();
        return frame;
    }
    static QTreeView* List(QWidget* frame, const char* name) { return frame->findChild<QTreeView*>(name); }
    static void Trigger(QWidget* frame, std::uint32_t command) {
        auto* action = frame->findChild<QAction*>(QString::number(command));
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        Idle();
    }
    // Every row's cells, expanding records as they are read.
    static std::vector<std::vector<std::string>> Rows(QTreeView* list) {
        std::vector<std::vector<std::string>> rows;
        QAbstractItemModel* model = list->model();
        for (int r = 0;; ++r) {
            if (r >= model->rowCount()) Idle();
            if (r >= model->rowCount()) break;
            std::vector<std::string> cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.push_back(model->data(model->index(r, c)).toString().toStdString());
            rows.push_back(std::move(cells));
        }
        return rows;
    }
    static std::uint64_t Pc() {
        DcLocation pc;
        EXPECT_EQ(DkContext::GetStopContext().GetLocation(pc), 0);
        return pc.GetAddress();
    }
    static void WaitStopped() {
        for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(DkIsTargetExecuting());
    }
    static std::uint64_t Address(const char* label) {
        const std::vector<DcLocation> at = DkUle::FromText(label, false).GetLocations(true);
        EXPECT_FALSE(at.empty()) << label;
        return at.empty() ? 0 : at.front().GetAddress();
    }
    static void Screen(QWidget* frame, const char* name) {
        const std::string dir = std::string(ZT_DIST_DIR) + "/../screens";
        QDir().mkpath(QString::fromStdString(dir));
        frame->grab().save(QString::fromStdString(dir + "/" + name));
    }

    IfGuiModuleHandle module_ = nullptr;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

// The first hexadecimal number of an instruction line: its address.
std::uint64_t AddressOf(const std::string& text) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("([0-9A-Fa-f]{4,})"))) return ~0ull;
    return std::stoull(m[1].str(), nullptr, 16);
}

}  // namespace

TEST_F(TraceSession, TheTraceListsTheInstructionsSingleStepsExecute) {
    ASSERT_NO_FATAL_FAILURE(Build("trace", kProgram));
    ASSERT_NO_FATAL_FAILURE(StartGui());
    for (const char* name : {"Driver-Trace", "Function-Trace", "TRACEEXPRESSIONS", "Find-In-Trace"})
        EXPECT_NE(IfPersistentWndFactory::Find(name), nullptr) << name;
    // The simulator menu's Trace and Function Trace commands, once the application is loaded.
    Idle();
    for (const std::uint32_t command : {37407u, 37416u}) {
        bool enabled = false;
        EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(command, enabled) && enabled) << command;
    }
    QWidget* trace = Open("Driver-Trace");
    ASSERT_NE(trace, nullptr);
    QTreeView* list = List(trace, "Driver-Trace");
    ASSERT_NE(list, nullptr);
    // Recording starts switched off; the window switches it on.
    auto* enable = trace->findChild<QAction*>("37418");
    ASSERT_NE(enable, nullptr);
    EXPECT_FALSE(enable->isChecked());
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37418));
    EXPECT_TRUE(enable->isChecked());

    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    const std::uint64_t main = Pc(), done = Address("done");
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37430));  // what ran before main goes
    ASSERT_NO_FATAL_FAILURE(RunTo("done"));
    ASSERT_TRUE(Until([&] { return list->model()->rowCount() > 1; }));
    const std::vector<std::vector<std::string>> rows = Rows(list);
    std::vector<std::uint64_t> traced;
    std::size_t sourceRows = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 2u);
        if (row[0].empty()) {
            ++sourceRows;  // a source line before its statement's first instruction
            continue;
        }
        EXPECT_EQ(row[0], std::to_string(traced.size()));
        traced.push_back(AddressOf(row[1]));
    }
    EXPECT_GT(sourceRows, 0u);
    Screen(trace, "trace-window.png");

    // The same stretch again, one instruction at a time.
    ASSERT_EQ(DkReset(), 0);
    WaitStopped();
    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    ASSERT_EQ(Pc(), main);
    std::vector<std::uint64_t> stepped;
    for (int i = 0; i < 10000 && Pc() != done; ++i) {
        stepped.push_back(Pc());
        ASSERT_EQ(DkInstructionStepInto(), 0);
        WaitStopped();
    }
    ASSERT_EQ(Pc(), done);
    EXPECT_EQ(traced, stepped);
}

// From main to done: f called twice. The Function Trace lists main, then f one level deeper
// after each call and main again after each return; Find in Trace finds f's first instruction
// at both calls.
TEST_F(TraceSession, FunctionTraceAndFindInTrace) {
    ASSERT_NO_FATAL_FAILURE(Build("trace", kProgram));
    ASSERT_NO_FATAL_FAILURE(StartGui());
    QWidget* trace = Open("Driver-Trace");
    ASSERT_NE(trace, nullptr);
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37418));
    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37430));
    ASSERT_NO_FATAL_FAILURE(RunTo("done"));
    const std::uint64_t f = Address("f");

    QWidget* functions = Open("Function-Trace");
    ASSERT_NE(functions, nullptr);
    QTreeView* list = List(functions, "Function-Trace");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Until([&] {
        const QString top = list->model()->data(list->model()->index(0, 1)).toString();
        return list->model()->rowCount() > 1 && !top.startsWith("Working") && !top.startsWith("<");
    }));
    std::vector<std::string> labels;
    // Each label starts with its record's location ("...0x0239:").
    for (const auto& row : Rows(list))
        labels.push_back(std::regex_replace(row[1], std::regex("^.*0x[0-9A-Fa-f]+:"), ""));
    ASSERT_EQ(labels.size(), 5u) << ::testing::PrintToString(labels);
    EXPECT_EQ(labels[0], "main");
    EXPECT_EQ(labels[1], " f");
    EXPECT_TRUE(labels[2].rfind("main + ", 0) == 0) << labels[2];
    EXPECT_EQ(labels[3], " f");
    EXPECT_TRUE(labels[4].rfind("main + ", 0) == 0) << labels[4];
    EXPECT_NE(labels[2], labels[4]);
    Screen(functions, "function-trace-window.png");

    // The results window open beside them; the dialog asks for f's address only.
    QWidget* results = Open("Find-In-Trace");
    ASSERT_NE(results, nullptr);
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogSeen = true;
        dialog->findChild<QCheckBox*>("11593")->setChecked(false);
        dialog->findChild<QCheckBox*>("11594")->setChecked(true);
        const QString at = QString::number(f, 16);
        dialog->findChild<QLineEdit*>("11597")->setText("0x" + at);
        dialog->findChild<QLineEdit*>("11598")->setText(at);
        auto* find = dialog->findChild<QPushButton*>("1");
        EXPECT_TRUE(find->isEnabled());
        find->click();
    });
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37420));
    EXPECT_TRUE(dialogSeen);
    QTreeView* found = List(results, "Find-In-Trace");
    ASSERT_NE(found, nullptr);
    // Once per display row: f's record has a source line and f's label before its instruction.
    const std::vector<std::vector<std::string>> rows = Rows(found);
    ASSERT_EQ(rows.size(), 6u) << ::testing::PrintToString(rows);
    std::vector<std::string> numbers;
    for (const auto& row : rows) {
        EXPECT_EQ(AddressOf(row[1]), f) << row[1];
        numbers.push_back(row[0]);
    }
    EXPECT_EQ(numbers[0], numbers[1]);
    EXPECT_EQ(numbers[0], numbers[2]);
    EXPECT_EQ(numbers[3], numbers[4]);
    EXPECT_EQ(numbers[3], numbers[5]);
    EXPECT_NE(numbers[0], numbers[3]);
    Screen(results, "find-in-trace-window.png");
}

// An expression typed into the Trace Expressions window's last row becomes a column of the Trace
// window, and the records taken from then on carry a cell of it.
TEST_F(TraceSession, ATraceExpressionBecomesAColumnOfEveryRecord) {
    ASSERT_NO_FATAL_FAILURE(Build("trace", kProgram));
    ASSERT_NO_FATAL_FAILURE(StartGui());
    QWidget* trace = Open("Driver-Trace");
    ASSERT_NE(trace, nullptr);
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37418));
    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    QWidget* expressions = Open("TRACEEXPRESSIONS");
    ASSERT_NE(expressions, nullptr);
    QTreeView* rows = List(expressions, "TRACEEXPRESSIONS");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->model()->rowCount(), 1);  // only the row for a new expression
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    auto* editor = rows->findChild<QLineEdit*>("1");
    ASSERT_NE(editor, nullptr);
    editor->setText("n");
    QTest::keyClick(editor, Qt::Key_Return);
    Idle();
    ASSERT_EQ(rows->model()->rowCount(), 2);
    EXPECT_EQ(rows->model()->data(rows->model()->index(0, 0)).toString(), "n");
    EXPECT_EQ(rows->model()->data(rows->model()->index(0, 1)).toString(), "Default");
    // Neither the first expression nor the new-expression row moves up; one expression moves
    // nowhere.
    EXPECT_FALSE(expressions->findChild<QAction*>("37425")->isEnabled());
    EXPECT_FALSE(expressions->findChild<QAction*>("37426")->isEnabled());
    QTreeView* list = List(trace, "Driver-Trace");
    ASSERT_EQ(list->model()->columnCount(), 3);
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), "n");

    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37430));
    ASSERT_NO_FATAL_FAILURE(RunTo("done"));
    ASSERT_TRUE(Until([&] { return list->model()->rowCount() > 1; }));
    // Every instruction record carries a cell of the expression.
    int records = 0;
    for (const auto& row : Rows(list)) {
        ASSERT_EQ(row.size(), 3u);
        if (row[0].empty()) continue;
        EXPECT_FALSE(row[2].empty()) << row[0];
        ++records;
    }
    EXPECT_GT(records, 10);
    Screen(expressions, "trace-expressions-window.png");
}

// Browse mode: the selected record's location becomes the current context's, every selection
// moves it, Up and Down walk the trace an instruction at a time, and the stop context comes back
// when browsing ends.
TEST_F(TraceSession, BrowsingShowsTheSelectedRecordsLocation) {
    ASSERT_NO_FATAL_FAILURE(Build("trace", kProgram));
    ASSERT_NO_FATAL_FAILURE(StartGui());
    QWidget* trace = Open("Driver-Trace");
    ASSERT_NE(trace, nullptr);
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37418));
    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37430));
    ASSERT_NO_FATAL_FAILURE(RunTo("done"));
    const std::uint64_t done = Pc();
    QTreeView* list = List(trace, "Driver-Trace");
    ASSERT_TRUE(Until([&] { return list->model()->rowCount() > 1; }));
    const std::vector<std::vector<std::string>> rows = Rows(list);
    // The instruction rows and their addresses.
    std::vector<int> instructionRows;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (!rows[static_cast<std::size_t>(r)][0].empty()) instructionRows.push_back(r);
    ASSERT_GT(instructionRows.size(), 4u);
    const auto current = [] {
        DcLocation at;
        EXPECT_EQ(DkContext::GetCurrentContext().GetLocation(at), 0);
        return at.GetAddress();
    };
    const auto addressOfRow = [&](int row) { return AddressOf(rows[static_cast<std::size_t>(row)][1]); };

    list->setCurrentIndex(list->model()->index(instructionRows[2], 0));
    Idle();
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37419));
    EXPECT_TRUE(trace->findChild<QAction*>("37419")->isChecked());
    EXPECT_EQ(current(), addressOfRow(instructionRows[2]));
    // Down goes to the next instruction record, past its source lines.
    QTest::keyClick(list, Qt::Key_Down);
    Idle();
    EXPECT_EQ(list->currentIndex().row(), instructionRows[3]);
    EXPECT_EQ(current(), addressOfRow(instructionRows[3]));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    Idle();
    EXPECT_EQ(list->currentIndex().row(), instructionRows[1]);
    EXPECT_EQ(current(), addressOfRow(instructionRows[1]));
    // Leaving browse mode gives the stop context back.
    ASSERT_NO_FATAL_FAILURE(Trigger(trace, 37419));
    EXPECT_FALSE(trace->findChild<QAction*>("37419")->isChecked());
    EXPECT_EQ(current(), done);
}
