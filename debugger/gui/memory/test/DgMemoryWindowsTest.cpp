// The Memory and Symbolic Memory windows as their factories make them, offscreen, over the real
// kernel and simulator: Memory windows are many, each with its own zone and selection, and the
// desktop's content storage brings a window's state back; a breakpoint set on the selected
// range stops the program where it writes there; the Symbolic Memory window shows the
// variables' rows and goes to a typed expression; every grouping and byte order shows the bytes
// probixbat prints of the same program. Screens go to build/screens/.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/memory/DgMemoryMfcView.h"
#include "debugger/gui/memory/DgMemoryWndFactory.h"
#include "debugger/gui/memory/DgSymMemoryMfcView.h"
#include "debugger/gui/memory/DgSymMemoryWndFactory.h"
#include "debugger/gui/session/test/DgHelpTopics.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "platform/xmlkit/PxXmlTree.h"
#include "tests/e2e/ToolRun.h"

namespace {

constexpr const char* kProgram =
    "struct point { unsigned char x; unsigned int y; };\n"
    "struct point pts[3];\n"
    "unsigned int counter = 0x1234;\n"
    "unsigned char table[16];\n"
    "void ready(void) {}\n"
    "int main(void)\n"
    "{\n"
    "  int i;\n"
    "  for (i = 0; i < 3; ++i) { pts[i].x = (unsigned char)(i + 1); pts[i].y = 0x100 * (i + 1); }\n"
    "  ready();\n"
    "  for (i = 0; i < 16; ++i) table[i] = (unsigned char)i;\n"
    "  counter = 0x4321;\n"
    "  return 0;\n"
    "}\n";

void Screen(QWidget* widget, const char* name) {
    const std::string dir = std::string(ZT_DIST_DIR) + "/../screens";
    QDir().mkpath(QString::fromStdString(dir));
    widget->grab().save(QString::fromStdString(dir + "/" + name));
}

class MemoryWindows : public SimulatedCProgram {
protected:
    DcLocation Where(const char* name) {
        const std::vector<DcLocation> at = DkUle::FromText(name, true).GetLocations(true);
        EXPECT_FALSE(at.empty()) << name;
        return at.empty() ? DcLocation() : at.front();
    }
};

}  // namespace

TEST_F(MemoryWindows, EveryMemoryWindowKeepsItsOwnStateAndTheDesktopBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(Build("mem", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("ready"));
    DgMemoryWndFactory factory(nullptr);
    EXPECT_FALSE(factory.IsSingleInstance());
    std::unique_ptr<QWidget> first(factory.CreateViewFrame(nullptr)), second(factory.CreateViewFrame(nullptr));
    DgMemoryMfcView* a = DgMemoryWndFactory::ViewOf(first.get());
    DgMemoryMfcView* b = DgMemoryWndFactory::ViewOf(second.get());
    ASSERT_TRUE(a && b && a != b);
    first->resize(600, 300);
    first->show();
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(a), "DG_WND_MEMORY");
    }
    ASSERT_TRUE(a->GoToTyped("pts"));
    {
        // A dropped name goes where typed text goes.
        QMimeData dropped;
        dropped.setText("counter");
        EXPECT_TRUE(a->DropText(dropped));
        EXPECT_EQ(a->MemoryLogic().Anchor().address, Where("counter").GetAddress());
        EXPECT_FALSE(a->DropText(QMimeData()));
        ASSERT_TRUE(a->GoToTyped("pts"));
    }
    const DcLocation pts = Where("pts");
    EXPECT_EQ(a->MemoryLogic().Anchor().address, pts.GetAddress());
    // An object is selected whole: the array's twelve bytes.
    EXPECT_EQ(a->MemoryLogic().Caret().address, pts.GetAddress() + 12);
    ASSERT_TRUE(a->OnCmdMsg(HvMfcView::kCmdGroup2));
    a->SetByteOrder(false);
    ASSERT_TRUE(b->GoToTyped("counter"));
    EXPECT_EQ(b->MemoryLogic().Anchor().address, Where("counter").GetAddress());
    Screen(first.get(), "memory-window-factory.png");

    // The desktop's storage of the first window, restored into a new one.
    PxXmlTree layout("Desktop");
    PxXmlNode window = layout.Root().NewChild("Window");
    window.SetValue("Identity", "DgMemoryWindowsTest");
    IfContentStorage::IdentityRoot().GetChild("DgMemoryWindowsTest");
    PxXmlNode content = layout.Root().NewChild("Content");
    content.NewChild("Memory");
    window.NewChild("Session");
    IfContentStorage storage("Memory", window, content, 1);
    ASSERT_TRUE(factory.SaveContent(&storage, first.get()));
    std::unique_ptr<QWidget> third(factory.CreateViewFrame(nullptr));
    DgMemoryMfcView* c = DgMemoryWndFactory::ViewOf(third.get());
    ASSERT_TRUE(factory.RestoreContent(&storage, third.get()));
    EXPECT_EQ(c->MemoryLogic().Anchor().address, pts.GetAddress());
    EXPECT_EQ(c->MemoryLogic().Caret().address, pts.GetAddress() + 12);
    EXPECT_EQ(c->MemoryLogic().unitsPerGroup, 2u);
    EXPECT_FALSE(c->MemoryLogic().byteOrder);
    EXPECT_EQ(c->MemoryLogic().Buffer()->ZoneIndex(), a->MemoryLogic().Buffer()->ZoneIndex());
    // A zone number outside the list is refused before anything is applied.
    storage.Save(2, "ZoneNumber", 99);
    EXPECT_FALSE(factory.RestoreContent(&storage, third.get()));

    // A closed window leaves its state to the next one, until a debug session starts.
    first.reset();
    EXPECT_TRUE(DgAbstractMemoryView::Last().valid);
    EXPECT_EQ(DgAbstractMemoryView::Last().unitsPerGroup, 2u);
    GeEvent<DgDebugEvent>::Notify(DgDebugEvent{10});
    EXPECT_FALSE(DgAbstractMemoryView::Last().valid);
    EXPECT_EQ(DgAbstractMemoryView::Last().unitsPerGroup, 1u);
}

TEST_F(MemoryWindows, ABreakpointOnTheSelectionStopsWhereTheProgramWritesThere) {
    ASSERT_NO_FATAL_FAILURE(Build("mem", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("ready"));
    DgMemoryWndFactory factory(nullptr);
    std::unique_ptr<QWidget> frame(factory.CreateViewFrame(nullptr));
    DgMemoryMfcView* view = DgMemoryWndFactory::ViewOf(frame.get());
    ASSERT_TRUE(view->GoToTyped("counter"));
    std::unique_ptr<QMenu> menu = view->MakeMemoryContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_FALSE(view->BreakpointMenuMap().empty()) << "a category that watches data";
    QAction* item = menu->findChild<QAction*>(QString::number(DgMemoryMfcView::kCmdFirstBreakpoint));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Go: the loop over table runs, then the write of counter stops the program.
    const DcLocation counter = Where("counter");
    ASSERT_EQ(DkGo(), 0);
    for (int i = 0; i < 6000 && DkIsTargetExecuting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(DkIsTargetExecuting());
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(DkReadMemory8(counter, 2, bytes, 8, nullptr), 0);
    std::uint8_t table[16] = {};
    ASSERT_EQ(DkReadMemory8(Where("table"), 16, table, 8, nullptr), 0);
    EXPECT_EQ(table[15], 15) << "the table was filled before the stop";
    EXPECT_TRUE(bytes[0] == 0x43 || bytes[1] == 0x21) << "the stop comes with the write of counter";
}

TEST_F(MemoryWindows, TheSymbolicMemoryWindowShowsTheVariablesItGoesTo) {
    ASSERT_NO_FATAL_FAILURE(Build("mem", kProgram));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTo("ready"));
    DgSymMemoryWndFactory factory(nullptr);
    EXPECT_TRUE(factory.IsSingleInstance());
    std::unique_ptr<QWidget> frame(factory.CreateViewFrame(nullptr));
    DgSymMemoryMfcView* view = DgSymMemoryWndFactory::ViewOf(frame.get());
    ASSERT_NE(view, nullptr);
    frame->resize(560, 320);
    frame->show();
    QCoreApplication::processEvents();
    {
        DgHelpTopics help;
        EXPECT_EQ(help.F1(view), "DG_SYMMEMORY_WINDOW");
    }
    view->GoToTyped("pts");
    const DcLocation pts = Where("pts");
    ASSERT_GE(view->SelectedRow(), 0);
    EXPECT_EQ(view->SelectedLocation().GetAddress(), pts.GetAddress());
    QAbstractItemModel* items = view->List()->model();
    const int item = static_cast<int>(view->SelectedRow() - view->TopRow());
    EXPECT_EQ(items->data(items->index(item, 2)).toString(), "pts[0].x");
    EXPECT_EQ(items->data(items->index(item + 1, 2)).toString(), "pts[0] <pad>");
    EXPECT_EQ(items->data(items->index(item + 2, 2)).toString(), "pts[0].y");
    EXPECT_EQ(items->data(items->index(item + 2, 1)).toString(), "0x0100");
    EXPECT_EQ(items->data(items->index(item + 2, 3)).toString(), "256");
    // A variable's row drags its name out.
    const QModelIndex x = items->index(item, 0);
    EXPECT_TRUE(items->flags(x) & Qt::ItemIsDragEnabled);
    const std::unique_ptr<QMimeData> dragged(items->mimeData({x}));
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->text(), "pts[0].x");
    // Next variable from pts[0].x is its padding byte, then y.
    ASSERT_TRUE(view->OnCommand(DgSymMemoryMfcView::kCmdNextVariable));
    EXPECT_EQ(view->SelectedLocation().GetAddress(), pts.GetAddress() + 1);
    ASSERT_TRUE(view->OnCommand(DgSymMemoryMfcView::kCmdNextVariable));
    EXPECT_EQ(view->SelectedLocation().GetAddress(), pts.GetAddress() + 2);
    Screen(frame.get(), "symbolic-memory-window.png");
    // Scrolling over the whole zone rebuilds the rows around the new place.
    view->SetAnchorAndTop(0x100, 0x100, 0x100);
    EXPECT_EQ(view->TopRow(), 0x100);
    EXPECT_EQ(view->SelectedLocation().GetAddress(), 0x100u * 4);
    int raw = 0;
    while (raw < view->Page() && !view->RowOfItem(raw).raw) ++raw;
    ASSERT_LT(raw, view->Page());
    EXPECT_FALSE(items->flags(items->index(raw, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(items->mimeData({items->index(raw, 0)}), nullptr);
    // Text dropped on the window goes to the variable it names.
    QMimeData dropped;
    dropped.setText("counter");
    EXPECT_TRUE(view->DropText(dropped));
    EXPECT_EQ(view->SelectedLocation().GetAddress(), Where("counter").GetAddress());
    EXPECT_FALSE(view->DropText(QMimeData()));
}

namespace {

// 64 bytes the program's initialised table holds from its load on.
std::string TableProgram() {
    std::string source = "unsigned char table[64] = {";
    for (int i = 0; i < 64; ++i) source += (i ? "," : "") + std::to_string((i * 37 + 11) & 0xFF);
    return source + "};\nint main(void) { return table[3]; }\n";
}

// The lines "b=<byte>" of probixbat's macro output, in order.
std::vector<unsigned> PrintedBytes(const std::string& text) {
    std::vector<unsigned> bytes;
    for (std::size_t at = 0; (at = text.find("b=", at)) != std::string::npos; at += 2)
        bytes.push_back(static_cast<unsigned>(std::stoul(text.substr(at + 2))));
    return bytes;
}

}  // namespace

// The bytes probixbat prints of the table at the program's end are what the Memory window shows in every grouping
// and both byte orders: groups in address order, or each group read as a little-endian number.
TEST_F(MemoryWindows, EveryGroupingAndByteOrderShowsTheBytesProbixbatPrints) {
    ASSERT_NO_FATAL_FAILURE(Build("table", TableProgram()));
    ASSERT_NO_FATAL_FAILURE(Start());
    // The start-up code has copied the table's initial bytes once main runs.
    ASSERT_NO_FATAL_FAILURE(RunTo("main"));
    const DcLocation table = Where("table");
    char macro[512];
    std::snprintf(macro, sizeof macro,
                  "execUserExit() {\n  __var i;\n  for (i = 0; i < 64; i++)\n"
                  "    __message \"b=\", __readMemory8(0x%llx + i, \"%s\");\n}\n",
                  static_cast<unsigned long long>(table.GetAddress()), table.GetZone().GetName().c_str());
    box_.Write("print.mac", macro);
    const std::string bin = e2e::DistDir() + "/common/bin/";
    const auto printed =
        e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"), program_,
                           "--silent", "--plugin", bin + "mimicbatch.so", "--cycles", "200000", "--macro", "print.mac",
                           "--backend", "--core", "sam8", "-d", "sim"},
                  .dir = box_.Dir(),
                  .splitErr = true});
    const std::vector<unsigned> bytes = PrintedBytes(printed.err + printed.out);
    ASSERT_EQ(bytes.size(), 64u) << printed.err << printed.out;
    EXPECT_EQ(bytes[5], (5u * 37 + 11) & 0xFF);

    DgMemoryWndFactory factory(nullptr);
    std::unique_ptr<QWidget> frame(factory.CreateViewFrame(nullptr));
    DgMemoryMfcView* view = DgMemoryWndFactory::ViewOf(frame.get());
    frame->resize(760, 300);
    frame->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->GoToTyped("table"));
    HvAbstractView& logic = view->ViewLogic();
    for (const std::uint32_t group : {1u, 2u, 4u}) {
        for (const bool addressOrder : {true, false}) {
            ASSERT_TRUE(logic.ChangeUnitsPerGroup(group));
            view->SetByteOrder(addressOrder);
            const std::uint64_t perRow = logic.unitsPerRow;
            // Every row that lies wholly inside the table.
            int rows = 0;
            for (std::uint64_t row = (table.GetAddress() + perRow - 1) / perRow;
                 (row + 1) * perRow <= table.GetAddress() + 64; ++row, ++rows) {
                std::string expected;
                char hex[4];
                for (std::uint64_t g = 0; g < perRow; g += group) {
                    for (std::uint32_t k = 0; k < group; ++k) {
                        const std::uint64_t unit = row * perRow + g + (addressOrder ? k : group - 1 - k);
                        std::snprintf(hex, sizeof hex, "%02x", bytes[unit - table.GetAddress()]);
                        expected += hex;
                    }
                    expected += ' ';
                }
                HvRow segments;
                logic.BuildRow(segments, row);
                std::string text;
                for (const HvRowSegment& s : segments) text += s.text;
                EXPECT_EQ(text.substr(logic.addressWidth, expected.size()), expected)
                    << "group " << group << " address order " << addressOrder << " row " << row;
            }
            EXPECT_GE(rows, 3);
            EXPECT_EQ(perRow, 16u);
        }
    }
}
