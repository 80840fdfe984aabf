// The simulator's interrupt windows on real widgets, offscreen, over the real interrupt engine
// of a small device: the forced window raises orders that the CPU takes, the log window shows
// what the engine logged.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include <filesystem>
#include <thread>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/simulator/gui/TduIrqForcedWindow.h"
#include "debugger/simulator/gui/TduIrqHistoryWindow.h"
#include "debugger/simulator/gui/test/IrqDevice.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace fs = std::filesystem;

namespace {

using irqtest::Device;

TEST(TduIrqForcedWindow, ListsTheDevicesTypesAndTriggersForcedOrders) {
    Device device;
    TduIrqForcedWindow* window = nullptr;
    // The pane owns the window; the raw pointer is only for reaching it and is valid as long as
    // the pane lives.
    std::unique_ptr<QWidget> pane(TduIrqForcedWindow::CreatePane(device.Services(), &window));
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    // The broken line is reported and left out; blanks are normalised.
    ASSERT_EQ(window->Types().Count(), 2);
    EXPECT_EQ(window->Types().Description(0), "Timer0  0x10  IRQ1  T0CON  HW");
    // The one warning is for the third line of the device, the one that makes no type.
    ASSERT_EQ(device.warnings.size(), 1u);
    window->OnIdle();
    ASSERT_EQ(window->GetRowCount(), 2);
    std::string text;
    // Column 0 holds the name and column 1 the rest of the line, which is the only part that can
    // be edited.
    window->GetCellText(1, 0, text);
    EXPECT_EQ(text, "Ext");
    window->GetCellText(1, 1, text);
    EXPECT_EQ(text, "0x12  IRQ5  P0CON  INTPND");
    EXPECT_TRUE(window->IsCellEditable(0, 1));
    EXPECT_FALSE(window->IsCellEditable(0, 0));

    // Triggering twice before the CPU takes it: two pending orders with two ids, logged Forced.
    window->setCurrentIndex(window->model()->index(1, 0));
    QPushButton* trigger = pane->findChild<QPushButton*>("50199");
    ASSERT_NE(trigger, nullptr);
    trigger->click();
    trigger->click();
    // No instruction runs between the two clicks, so the CPU cannot have taken the first order
    // yet.
    EXPECT_EQ(device.engine.PendingCount(), 2u);
    std::vector<TdInterruptLogRecord> log;
    // Draining removes the records from the engine. Having exactly two here means that log[2] is
    // the first thing the CPU itself caused once it runs.
    for (TdInterruptLogRecord r; device.engine.DrainLog(r);) log.push_back(r);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "Ext");
    EXPECT_EQ(log[0].event, TdInterruptLogRecord::Forced);
    EXPECT_NE(log[0].id, log[1].id);
    device.Run(20);
    for (TdInterruptLogRecord r; device.engine.DrainLog(r);) log.push_back(r);
    EXPECT_GT(log.size(), 2u);
    EXPECT_EQ(log[2].event, TdInterruptLogRecord::Executing);

    // A refused description keeps the old one; an accepted one becomes the type's text.
    window->setCurrentIndex(window->model()->index(0, 0));
    // IRQ9 is refused: the call returns false, warns once more and leaves the type as it was.
    EXPECT_FALSE(window->AcceptCellEdit(0, 1, "0x10 IRQ9 T0CON HW"));
    EXPECT_EQ(window->Types().Description(0), "Timer0  0x10  IRQ1  T0CON  HW");
    EXPECT_EQ(device.warnings.size(), 2u);
    EXPECT_TRUE(window->AcceptCellEdit(0, 1, "0x10 IRQ2 T0CON HW"));
    // An accepted text is kept as typed, with single blanks, unlike the double blanks of the
    // listed types.
    EXPECT_EQ(window->Types().Description(0), "Timer0 0x10 IRQ2 T0CON HW");
    EXPECT_FALSE(window->AcceptCellEdit(0, 0, "Other"));
}

TEST(TduIrqForcedWindow, SimulationOffGreysTheRowsAndDisablesTrigger) {
    Device device;
    TduIrqForcedWindow* window = nullptr;
    std::unique_ptr<QWidget> pane(TduIrqForcedWindow::CreatePane(device.Services(), &window));
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    window->OnIdle();
    QPushButton* trigger = pane->findChild<QPushButton*>("50199");
    EXPECT_TRUE(trigger->isEnabled());
    // Switched in the engine, behind the window's back, so the button changes only with the next
    // OnIdle().
    device.engine.DisableSimulation();
    window->OnIdle();  // the bar's update notices the switch and refreshes the window
    EXPECT_FALSE(trigger->isEnabled());
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    ASSERT_TRUE(window->GetRowData(0, texts, attributes));
    // -1 stands for no colour of its own, so any other value shows that the row is drawn
    // differently.
    EXPECT_NE(attributes[0].textColor, -1);
    EXPECT_FALSE(window->IsCellEditable(0, 1));
    window->setCurrentIndex(window->model()->index(0, 0));
    // A double click is a second way to trigger a row and has to respect the switch as well as the
    // button does.
    window->OnRowDoubleClick(0);
    EXPECT_EQ(device.engine.PendingCount(), 0u);
}

TEST(TduIrqHistoryWindow, ShowsTheLogKeepsAtMost4096RowsAndEmptiesOnReset) {
    Device device;
    QMainWindow frame;
    auto* window = new TduIrqHistoryWindow(device.Services());
    // The frame takes ownership of the window here. Since device is declared before frame, it is
    // destroyed after it, and the services stay valid to the end.
    frame.setCentralWidget(window);
    frame.resize(600, 250);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(window->GetColumnCount(), 5);

    TdInterruptSettings forced;
    forced.forced = true;
    forced.infiniteHold = true;
    std::string error;
    auto ext = TdMaskInterrupt::Create("Ext 0x12 IRQ5 P0CON INTPND", device.state, device.context, error);
    ASSERT_EQ(error, "");
    device.engine.AddInterrupt(ext, forced, device.core.Cycles());
    device.Run(20);
    window->OnIdle();
    ASSERT_GE(window->GetRowCount(), 3);
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    window->GetRowData(0, texts, attributes);
    EXPECT_EQ(texts[0], "0");
    // The order was forced before the first instruction ran, so the address is still the program's
    // start at 0x100.
    EXPECT_EQ(texts[1], "0x00000100");
    EXPECT_EQ(texts[2], "Ext");
    EXPECT_EQ(texts[3], "0");
    EXPECT_EQ(texts[4], "Forced");
    window->GetRowData(1, texts, attributes);
    EXPECT_EQ(texts[4], "Executing");

    // Many more: the window keeps the newest 4096.
    for (int i = 0; i < 4200; ++i) device.engine.AddInterrupt(ext, forced, device.core.Cycles());
    window->OnIdle();
    EXPECT_EQ(window->GetRowCount(), TduIrqHistoryWindow::kMaxRows);
    window->GetRowData(TduIrqHistoryWindow::kMaxRows - 1, texts, attributes);
    // The first order had id 0 and the 4200 of the loop follow as 1 to 4200. The last row holding
    // 4200 shows that the oldest rows are dropped and the newest kept at the end.
    EXPECT_EQ(texts[3], std::to_string(4200));

    // A reset told on the kernel's thread empties the window in idle time.
    std::thread kernel([] { DkDispatchNotification(TduIrqHistoryWindow::kTargetReset); });
    // Joining makes sure the notification has been delivered. The rows are still there afterwards
    // because widgets may be changed only on the GUI thread; the window notes the reset and
    // empties itself in OnIdle().
    kernel.join();
    EXPECT_EQ(window->GetRowCount(), TduIrqHistoryWindow::kMaxRows);
    window->OnIdle();
    EXPECT_EQ(window->GetRowCount(), 0);
}

TEST(TduIrqHistoryWindow, HeaderClicksToggleTheStoredSortAndRowsComeBackFromTheHistory) {
    Device device;
    auto window = std::make_unique<TduIrqHistoryWindow>(device.Services());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TdInterruptSettings forced;
    forced.forced = true;
    forced.infiniteHold = true;
    std::string error;
    auto ext = TdMaskInterrupt::Create("Ext 0x12 IRQ5 P0CON INTPND", device.state, device.context, error);
    // The CPU does not run in this test, so there are just three Forced rows with the ids 0, 1 and
    // 2.
    for (int i = 0; i < 3; ++i) device.engine.AddInterrupt(ext, forced, device.core.Cycles());
    window->OnIdle();
    ASSERT_EQ(window->GetRowCount(), 3);

    window->OnColumnClick(2);
    // Remembered instead of assuming a starting direction; the test needs only that a second click
    // on the same column reverses it.
    bool first = window->SortDescending();
    window->OnColumnClick(2);
    EXPECT_NE(window->SortDescending(), first);
    EXPECT_EQ(window->SortColumn(), 2);
    std::string text;
    window->GetCellText(0, 3, text);
    EXPECT_EQ(text, "0");  // the order of the rows stays

    // A layout tree built by hand takes the place of a saved desktop, giving the storage the nodes
    // it writes to and reads from.
    PxXmlTree layout("Desktop");
    PxXmlNode node = layout.Root().NewChild("Window");
    node.SetValue("Identity", "InterruptLogTest");
    IfContentStorage::IdentityRoot().GetChild("InterruptLogTest");
    PxXmlNode second = layout.Root().NewChild("Content");
    second.NewChild("InterruptLog");
    IfContentStorage storage("InterruptLog", node, second, 1);
    ASSERT_TRUE(window->SaveState(storage));

    // A second window on the same engine. The sort must come from the storage, while its three
    // rows must come from the engine's side, as no order has been added since.
    auto again = std::make_unique<TduIrqHistoryWindow>(device.Services());
    again->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
    ASSERT_TRUE(again->LoadState(storage));
    EXPECT_EQ(again->SortDescending(), window->SortDescending());
    EXPECT_EQ(again->SortColumn(), 2);
    EXPECT_EQ(again->GetRowCount(), 3);

    // The picture goes into a screens folder beside the ZT_DIST_DIR directory, created if absent.
    // A failed save fails the test.
    fs::path dir = fs::path(ZT_DIST_DIR).parent_path() / "screens";
    fs::create_directories(dir);
    again->resize(580, 250);
    EXPECT_TRUE(again->grab().save(QString::fromStdString((dir / "debug-interrupt-log.png").string())));
}

}  // namespace
