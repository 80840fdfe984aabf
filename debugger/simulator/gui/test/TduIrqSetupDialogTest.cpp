// The interrupt setup dialogs on real widgets, offscreen, over the real interrupt engine: the
// rows' status texts, the refusals around executing orders, Cancel against OK, and an order
// made in the dialog that fires at its cycle.
#include <gtest/gtest.h>

#include <QTest>

#include "debugger/gui/windows/test/QtTestApp.h"
#include "debugger/simulator/gui/TduIrqSetupDialog.h"
#include "debugger/simulator/gui/test/IrqDevice.h"

namespace {

using irqtest::Device;

// Parses one interrupt line against the device's registers. A line that does not parse fails the
// calling test through the error text.
std::shared_ptr<TdMaskInterrupt> Make(Device& device, const std::string& line) {
    std::string error;
    auto interrupt = TdMaskInterrupt::Create(line, device.state, device.context, error);
    EXPECT_EQ(error, "");
    return interrupt;
}

TEST(TduIrqSetupDialog, StatusTextsOfTheRows) {
    Device device;
    // The 100 is the current cycle that the activation times in the table are measured against.
    TduIrqSetupDialog dialog(device.Services(), 100);
    struct Case {
        TdInterruptSettings settings;
        bool pending, executing, removed;
        const char* status;
    };
    auto single = [](std::uint64_t first, bool noImmediate) {
        TdInterruptSettings s;
        s.firstActivation = s.nextActivation = first;
        s.noImmediateActivation = noImmediate;
        return s;
    };
    // Its activation at 10 is long past at cycle 100, yet a repeating order does not expire and
    // stays Idle.
    TdInterruptSettings repeat = single(10, false);
    repeat.repeatInterval = 50;
    TdInterruptSettings instance = single(200, false);
    instance.instance = 3;
    // The flags are pending, executing, removed, and the later one wins: removed hides executing,
    // which hides pending. Without flags, a single order whose time has passed reads Executed if
    // noImmediateActivation is set and Expired if not. The comparison is strict, so 100 at cycle
    // 100 is still Idle. The numbered instance has trailing blanks in its text, and they count in
    // the comparison.
    const Case cases[] = {
        {single(100, false), false, false, false, "Idle"},  // due exactly now
        {single(150, false), false, false, false, "Idle"},   {single(50, true), false, false, false, "Executed"},
        {single(50, false), false, false, false, "Expired"}, {repeat, false, false, false, "Idle"},
        {single(50, false), true, false, false, "Pending"},  {single(50, false), true, true, false, "Executing"},
        {single(50, false), false, true, true, "Removed"},   {instance, false, false, false, "Idle       "},
    };
    for (const Case& c : cases) {
        TduIrqEntry entry;
        entry.settings = c.settings;
        entry.pending = c.pending;
        entry.executing = c.executing;
        entry.removed = c.removed;
        EXPECT_EQ(dialog.StatusText(entry), c.status) << c.status;
    }
}

TEST(TduIrqSetupDialog, ListsTheEnginesOrdersAndRefusesToDisableAnExecutingOne) {
    Device device;
    TdInterruptSettings later;
    later.firstActivation = later.nextActivation = 1000;
    later.repeatInterval = 500;
    device.engine.AddInterrupt(Make(device, "Timer0 0x10 IRQ1 T0CON HW"), later, 0);
    TdInterruptSettings now;
    now.infiniteHold = true;
    device.engine.AddInterrupt(Make(device, "Ext 0x12 IRQ5 P0CON INTPND"), now, 0);
    // Ext's handler loops at 0x400 and never returns.
    device.state.Code()[0x12] = 0x04;
    // The vector now reads 0x0400 in place of the IRET at 0x0300. The two bytes written there jump
    // back by 2, onto themselves, so the order stays executing however long the CPU runs.
    device.state.Code()[0x13] = 0x00;
    const std::uint8_t loop[] = {0x8B, 0xFE};
    device.state.WriteMemory(TdState::kCode, 0x400, sizeof loop, loop, nullptr);
    device.Run(5);
    ASSERT_EQ(device.engine.ExecutingCount(), 1u);

    std::vector<std::string> warnings;
    TduIrqServices services = device.Services();
    // Replaced before the dialog is built, since the dialog takes its services by value.
    services.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
    TduIrqSetupDialog dialog(services, device.core.Cycles());
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    // The executing order is listed first although it was added second, and it shows "--" because
    // it has no next activation to wait for.
    EXPECT_EQ(dialog.RowTexts(0), (std::vector<std::string>{"Ext", "Single", "Executing", "--"}));
    EXPECT_EQ(dialog.RowTexts(1), (std::vector<std::string>{"Timer0", "Repeat", "Idle", "1000"}));
    // Nothing is selected yet, so a button that needs a row is off while one that works without a
    // selection is on.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("50183")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("50185")->isEnabled());

    // Unticking the executing order is refused and the box ticked again.
    dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Ticking the box again changes the item once more. Exactly one warning shows that the dialog
    // does not answer its own correction.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Cannot disable an interrupt that is currently executing.");
    EXPECT_EQ(dialog.List()->topLevelItem(0)->checkState(0), Qt::Checked);

    // Deleting it keeps its row as removed; deleting it again says so.
    dialog.List()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("50184")->isEnabled());
    dialog.OnDelete();
    EXPECT_EQ(warnings.back(), "This interrupt is currently executing. It will be removed when finished.");
    EXPECT_EQ(dialog.RowTexts(0)[2], "Removed");
    // The row is selected afresh before each action, so the test does not rely on a selection
    // surviving the previous one.
    dialog.List()->topLevelItem(0)->setSelected(true);
    dialog.OnDelete();
    EXPECT_EQ(warnings.back(),
              "This interrupt has already been removed. It will disappear when all instances have finished executing.");
    dialog.List()->topLevelItem(0)->setSelected(true);
    dialog.OnEdit();
    EXPECT_EQ(warnings.back(), "Not allowed to modify an interrupt that is currently executing.");

    // Delete All keeps only the executing one; OK hands that back, the timer is gone.
    dialog.OnDeleteAll();
    EXPECT_EQ(warnings.back(), "The interrupt currently executing will be removed when finished.");
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 1);
    dialog.accept();
    // Until accept() the deletions touched only the dialog's copies. Now the timer has left the
    // schedule, while the executing order stays in the engine, marked as removed, until its
    // handler ends.
    EXPECT_EQ(device.engine.ScheduledCount(), 0u);
    std::vector<TduIrqEntry> entries;
    device.engine.CollectEntries(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].removed);
}

TEST(TduIrqSetupDialog, CancelKeepsTheOrdersButNotTheSimulationSwitch) {
    Device device;
    TdInterruptSettings later;
    later.firstActivation = later.nextActivation = 1000;
    device.engine.AddInterrupt(Make(device, "Timer0 0x10 IRQ1 T0CON HW"), later, 0);
    {
        // The inner block destroys the dialog before the engine is checked, so nothing it does on
        // closing can be missed.
        TduIrqSetupDialog dialog(device.Services(), 0);
        dialog.OnDeleteAll();
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        dialog.findChild<QCheckBox*>("50176")->setChecked(false);
        dialog.reject();
    }
    // The emptied list was only a copy and reject() drops it. The switch went straight to the
    // engine, so it stays off.
    EXPECT_EQ(device.engine.ScheduledCount(), 1u);
    EXPECT_FALSE(device.engine.IsSimulationEnabled());
}

// An order made with New fires at its cycle once OK hands it to the engine.
TEST(TduIrqSetupDialog, NewOrderFiresAtItsCycle) {
    Device device;
    std::vector<std::string> warnings;
    TduIrqServices services = device.Services();
    services.warn = [&warnings](const std::string& text) { warnings.push_back(text); };
    TduIrqSetupDialog dialog(services, 0);
    // Answers the settings dialog in place of a user. It first tries a value that must be refused,
    // then corrects it in the same dialog, which shows that a refusal leaves the fields usable.
    dialog.runSettings = [&](TduIrqSettingsDialog& settings) {
        EXPECT_EQ(settings.Interrupt()->count(), 2);  // the broken line is no type
        EXPECT_EQ(settings.Probability()->value(), 100);
        EXPECT_TRUE(settings.InfiniteHold()->isChecked());
        EXPECT_FALSE(settings.HoldTime()->isEnabled());
        settings.Interrupt()->setCurrentText("Ext");
        settings.Description()->setText("0x12 IRQ5 P0CON INTPND");
        // Cycle fields take 0 to 4294967295 only.
        settings.FirstActivation()->setText("4294967296");
        settings.accept();
        // 4294967296 is 2 to the power of 32, one more than the largest value allowed.
        EXPECT_EQ(warnings.size(), 2u);  // the broken type when listing, then the refusal
        EXPECT_EQ(settings.result(), QDialog::Rejected);
        settings.FirstActivation()->setText("40");
        settings.FiniteHold()->setChecked(true);
        EXPECT_TRUE(settings.HoldTime()->isEnabled());
        settings.HoldTime()->setText("1000");
        settings.accept();
        return settings.result() == QDialog::Accepted;
    };
    dialog.OnNew();
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 1);
    // So far the order exists only in the dialog; the accept() below puts it into the engine.
    EXPECT_EQ(dialog.RowTexts(0), (std::vector<std::string>{"Ext", "Single", "Idle", "40"}));
    dialog.accept();
    ASSERT_EQ(device.engine.ScheduledCount(), 1u);

    std::uint64_t fired = 0;
    // Runs one instruction at a time and empties the log after each, stopping at the first
    // Triggered record. If none comes within 200 instructions, fired stays 0 and the lower bound
    // fails.
    for (int i = 0; i < 200 && fired == 0; ++i) {
        device.Run(1);
        for (TdInterruptLogRecord r; device.engine.DrainLog(r);)
            if (r.event == TdInterruptLogRecord::Triggered) fired = r.cycles;
    }
    EXPECT_GE(fired, 40u);
    // An order is taken between instructions, not in the middle of one, so it may fire a little
    // after cycle 40. The upper bound leaves room for that.
    EXPECT_LT(fired, 60u);
}

}  // namespace
