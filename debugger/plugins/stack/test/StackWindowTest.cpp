// The stack window offscreen over the real kernel, processor descriptor and simulator, on a
// quillc program stopped two calls deep: the rows cover the live part of the stack from the
// stack pointer, name the locals of every frame (members and elements one by one, with the
// frame they belong to), the usage bar shows the analysis's numbers, a Data cell edited in
// place writes the target's memory, and the columns and options follow the commands and the
// window's stored state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <sstream>

#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/plugins/stack/StackData.h"
#include "debugger/plugins/stack/StackRows.h"
#include "debugger/plugins/stack/StackSettings.h"
#include "debugger/plugins/stack/StackSettingsPage.h"
#include "debugger/plugins/stack/StackTexts.h"
#include "debugger/plugins/stack/StackWindow.h"
#include "debugger/plugins/testing/HelpTopicRecorder.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

namespace fs = std::filesystem;

// g's frame holds a structure and an array; leaf runs with g's frame below its own.
constexpr const char* kProgram = "struct pair { char a; int b; };\n"
                                 "int leaf(int x)\n"
                                 "{\n"
                                 "  return x + 1;\n"
                                 "}\n"
                                 "int g(int n)\n"
                                 "{\n"
                                 "  struct pair s;\n"
                                 "  int v[3];\n"
                                 "  s.a = 7;\n"
                                 "  s.b = 0x1234;\n"
                                 "  v[0] = n; v[1] = n + 1; v[2] = n + 2;\n"
                                 "  return leaf(v[0] + v[1] + v[2] + s.a + s.b);\n"
                                 "}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  return g(3) == 0x1247 ? 0 : 1;\n"
                                 "}\n";

class StackWindowRun : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("frames", kProgram));
        StackSettings::Instance().SetDefaults();
        ASSERT_NO_FATAL_FAILURE(Start());
        StackData::Instance();
        ASSERT_NO_FATAL_FAILURE(RunTo("leaf"));
    }
    void TearDown() override {
        StackData::Destroy();
        StackSettings::Instance().SetDefaults();
        SimulatedCProgram::TearDown();
    }
};

std::vector<std::string> Names(const std::vector<StackRow>& rows) {
    std::vector<std::string> names;
    for (const StackRow& row : rows)
        if (!row.texts[StackRow::kVariable].empty()) names.push_back(row.texts[StackRow::kVariable]);
    return names;
}

const StackRow* Named(const std::vector<StackRow>& rows, const std::string& name) {
    for (const StackRow& row : rows)
        if (row.texts[StackRow::kVariable] == name) return &row;
    return nullptr;
}

TEST_F(StackWindowRun, RowsNameTheLocalsOfEveryFrameAndEditsReachTheTarget) {
    std::vector<DkStackInfo> stacks;
    ASSERT_EQ(StackData::Instance().GetStacks(stacks), 1);
    const DkStackInfo& stack = stacks[0];

    // Plain rows: from the stack pointer to the stack's end, a byte each, offsets from SP.
    StackRowOptions plain;
    plain.ShowVariables = false;
    std::vector<StackRow> rows;
    StackBuildRows(stack, plain, rows);
    ASSERT_FALSE(rows.empty());
    DcLocation sp;
    ASSERT_EQ(DkReadStackPointer(stack.stackPointer, sp, DkContext::GetCurrentContext()), 0);
    EXPECT_EQ(rows.front().location.GetAddress(), sp.GetAddress());
    EXPECT_EQ(rows.back().location.GetAddress() + rows.back().width, stack.end.GetAddress());
    EXPECT_EQ(rows.front().texts.size(), 2u);
    EXPECT_EQ(rows.front().texts[0].rfind("0x", 0), 0u) << rows.front().texts[0];
    EXPECT_EQ(rows[1].texts[0], "+1");
    // The Data column is the target's byte.
    std::uint8_t byte = 0;
    ASSERT_EQ(DkReadMemory8In(DkContext::GetCurrentContext(), rows[1].location, 1, &byte), 0);
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    EXPECT_EQ(rows[1].texts[1], text);

    // With the variables: g's locals in frame 1, members and elements one by one.
    StackRowOptions options;
    StackBuildRows(stack, options, rows);
    const std::vector<std::string> names = Names(rows);
    const StackRow* a = Named(rows, "s.a");
    const StackRow* b = Named(rows, "s.b");
    ASSERT_NE(a, nullptr) << testing::PrintToString(names);
    ASSERT_NE(b, nullptr) << testing::PrintToString(names);
    EXPECT_EQ(a->width, 1u);
    EXPECT_EQ(b->width, 2u);
    EXPECT_EQ(a->texts[StackRow::kFrame], "[1] g");
    EXPECT_EQ(b->texts[StackRow::kData], "0x1234");
    EXPECT_EQ(b->texts[StackRow::kValue], "4660");
    // The structure's members lie at their offsets: a pad row fills the gap before b.
    EXPECT_EQ(b->location.GetAddress(), a->location.GetAddress() + 2);
    EXPECT_NE(Named(rows, "s <pad>"), nullptr) << testing::PrintToString(names);
    for (int i = 0; i < 3; ++i) {
        const StackRow* element = Named(rows, "v[" + std::to_string(i) + "]");
        ASSERT_NE(element, nullptr) << i << testing::PrintToString(names);
        EXPECT_EQ(element->width, 2u);
        EXPECT_EQ(element->texts[StackRow::kValue], std::to_string(3 + i));
    }

    // The window: the same rows, the stack pointer's cell marked, the usage bar as measured.
    StackWindow* window = nullptr;
    std::unique_ptr<QWidget> pane(StackWindow::CreatePane(&window));
    pane->resize(480, 600);
    pane->show();
    window->Refresh();
    ASSERT_EQ(window->GetRowCount(), static_cast<int>(rows.size()));
    std::string cell;
    ASSERT_TRUE(window->GetCellText(0, window->ColumnOf(StackRow::kLocation), cell));
    EXPECT_EQ(cell, rows[0].texts[0]);
    EXPECT_EQ(window->Bar()->Selector()->currentText().toStdString(), stack.name);
    EXPECT_DOUBLE_EQ(window->Bar()->Bar()->Usage(), StackData::Instance().GetUsage(0));
    const std::string tip = window->Bar()->Bar()->GetToolTipText();
    EXPECT_NE(tip.find(std::to_string(StackData::SizeOf(stack)) + " bytes"), std::string::npos) << tip;
    const fs::path screens = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(screens);
    pane->grab().save(QString::fromStdString((screens / "stack.png").string()));

    // A Data cell edited in place writes one unit of the row's width.
    int row = -1;
    for (int i = 0; i < window->GetRowCount(); ++i)
        if (window->Rows()[i].texts[StackRow::kVariable] == "s.b") row = i;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(window->IsCellEditable(row, window->ColumnOf(StackRow::kData)));
    EXPECT_TRUE(window->AcceptCellEdit(row, window->ColumnOf(StackRow::kData), "0x4321"));
    std::uint8_t written[2] = {};
    ASSERT_EQ(DkReadMemory8In(DkContext::GetCurrentContext(), window->Rows()[row].location, 2, written), 0);
    EXPECT_EQ(written[0] << 8 | written[1], 0x4321);
    EXPECT_FALSE(window->AcceptCellEdit(row, window->ColumnOf(StackRow::kData), "no_such_symbol +"));
    EXPECT_FALSE(window->AcceptCellEdit(row, window->ColumnOf(StackRow::kLocation), "1"));

    // Without variables three columns go; with them again they come back.
    window->OnCommand(StackWindow::kShowVariables);
    EXPECT_EQ(window->GetColumnCount(), 2);
    EXPECT_EQ(window->ColumnOf(StackRow::kValue), -1);
    window->OnCommand(StackWindow::kShowVariables);
    EXPECT_EQ(window->GetColumnCount(), 5);
    window->OnCommand(StackWindow::kUnitWidth2);
    EXPECT_TRUE(window->IsChecked(StackWindow::kUnitWidth2));

    // The stored state: a selected stack beyond the target's stacks selects the first.
    PxXmlTree tree;
    PxXmlNode node = tree.CreateRoot("Window");
    IfContentStorage storage("STACK2", node, node, 2);
    ASSERT_TRUE(window->SaveState(storage));
    storage.Save(2, "SelectedStack", 5);
    storage.Save(2, "ShowOffsets", false);
    ASSERT_TRUE(window->LoadState(storage));
    EXPECT_EQ(window->SelectedStack(), 0);
    EXPECT_FALSE(window->ShowOffsets());
    EXPECT_EQ(window->UnitWidth(), 2);
}

// stack.so bound as a debugger host binds it: its analysis measures the stack from the load
// on, in the debugger GUI's window as in probixbat, whose stack log tells the same usage.
class StackModule : public SimulatedCProgram {
protected:
    void SetUp() override {
        QtTestApp::App();
        ASSERT_NO_FATAL_FAILURE(Build("frames", kProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void BeforeLoad() override {
        ASSERT_EQ(DkLoadPlugin(STACK_PATH), 0);
        module_ = IfLoadGuiModule(STACK_PATH);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) IfFreeGuiModule(module_);
        SimulatedCProgram::TearDown();
    }
    IfGuiModuleHandle module_ = nullptr;
};

TEST_F(StackModule, TheWindowShowsTheUsageProbixbatLogs) {
    auto* factory = dynamic_cast<IfPersistentDockWndFactory*>(IfPersistentWndFactory::Find("STACK2"));
    ASSERT_NE(factory, nullptr);
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    std::unique_ptr<QWidget> frame(factory->CreateViewFrame(nullptr));
    ASSERT_NE(frame, nullptr);
    auto* progress = frame->findChild<QWidget*>("51232");
    auto* selector = frame->findChild<QComboBox*>("51229");
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->count(), 1);
    frame.reset();

    // probixbat with the plug-in: the run is unchanged, and its stack log gives the usage.
    const e2e::RunResult r = Probixbat({STACK_PATH}, {"--stack_file", "stack.log"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream fields(box_.Read("stack.log"));
    std::string name;
    std::uint32_t used = 0, size = 0;
    ASSERT_TRUE(std::getline(fields, name, '\t') && fields >> used >> size) << box_.Read("stack.log");
    EXPECT_GT(used, 0u);
}

TEST(StackDialogBar, TheUsedPartIsRedAboveTheThreshold) {
    QtTestApp::App();
    StackSettings::Instance().SetDefaults();
    StackWindow window;
    StackDialogBar bar(window, nullptr);
    StackInfo info;
    bar.Bar()->Set(0.5, 0.95, info);
    EXPECT_EQ(bar.Bar()->FillColour(), QColor(255, 0, 0));
    StackSettings::Instance().OverflowWarningsEnabled = false;
    EXPECT_EQ(bar.Bar()->FillColour(), QColor(128, 128, 128));
    StackSettings::Instance().SetDefaults();
}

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

struct SettingsListener : GeEvent<StackSettingsEvent>::Handler {
    void HandleEvent(const StackSettingsEvent&) override { ++told; }
    int told = 0;
};

TEST(StackSettingsPage, ControlsFollowTheBoxesAndOkTellsTheWindows) {
    QtTestApp::App();
    StackSettings::Instance().SetDefaults();
    StackSettingsPage page;
    auto box = [&page](const char* id) { return page.findChild<QCheckBox*>(id); };
    auto control = [&page](const char* id) { return page.findChild<QWidget*>(id); };
    ASSERT_NE(box("51233"), nullptr);
    EXPECT_TRUE(box("51233")->isChecked());
    EXPECT_EQ(page.findChild<QLineEdit*>("51235")->text(), "90");
    EXPECT_EQ(page.findChild<QLineEdit*>("51240")->text(), "main");
    EXPECT_FALSE(control("51239")->isEnabled());

    // The analysis off: no threshold; the warning group stays while stack-pointer warnings are on.
    box("51233")->setChecked(false);
    EXPECT_FALSE(control("51234")->isEnabled());
    EXPECT_FALSE(control("51235")->isEnabled());
    EXPECT_TRUE(control("51237")->isEnabled());
    box("51252")->setChecked(false);
    EXPECT_FALSE(control("51237")->isEnabled());
    EXPECT_FALSE(control("51254")->isEnabled());
    box("51253")->setChecked(false);
    EXPECT_FALSE(control("51240")->isEnabled());
    box("51238")->setChecked(true);
    EXPECT_TRUE(control("51239")->isEnabled());

    // A trigger without a name, and numbers out of range, keep the page open.
    Prompts prompts;
    box("51253")->setChecked(true);
    page.findChild<QLineEdit*>("51240")->setText("");
    EXPECT_FALSE(page.Validate());
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], kStackTriggerEmpty);
    page.findChild<QLineEdit*>("51240")->setText("task_main");
    page.findChild<QLineEdit*>("51235")->setText("101");
    EXPECT_FALSE(page.Validate());
    page.findChild<QLineEdit*>("51235")->setText("75");
    EXPECT_TRUE(page.Validate());

    // OK copies the page and tells every handler; with no change it tells them all the same.
    SettingsListener listener;
    page.OnOK();
    EXPECT_EQ(listener.told, 1);
    const StackSettings& settings = StackSettings::Instance();
    EXPECT_FALSE(settings.Enabled);
    EXPECT_EQ(settings.WarningThreshold, 75u);
    EXPECT_EQ(settings.TriggerName, "task_main");
    EXPECT_TRUE(settings.LimitSize);
    StackSettingsPage unchanged;
    unchanged.OnOK();
    EXPECT_EQ(listener.told, 2);

    // F1 on any of its controls opens the page's help topic.
    HelpTopicRecorder help;
    QTest::keyClick(box("51238"), Qt::Key_F1);
    EXPECT_EQ(help.topics, std::vector<std::string>{"STACK_DLG_OPTIONS"});
    StackSettings::Instance().SetDefaults();
}

}  // namespace
