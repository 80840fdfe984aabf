// The Emulator menu: its items in order, each enabled by the pod's kind and what its probes
// found, by whether a program is loaded and whether the target runs; the Go items select their
// run mode before the kernel is asked to run, and the set-up items open their dialogs.
#include "debugger/emulator/gui/TdEmuMainCmdHandler.h"

#include <gtest/gtest.h>

#include <QDialog>

#include "debugger/emulator/gui/test/EmuGuiFixture.h"
#include "debugger/kit/DkRecords.h"

namespace {

using C = TdEmuMainCmdHandler;
using emuguitest::Pod;

// Hands the handler the fixture pod's link and features, runs WithPod work at once in the calling
// thread, and leaves the run state to the test.
class FakeTarget final : public TdEmuTarget {
public:
    explicit FakeTarget(Pod& pod) : pod_(pod) {}
    EmulatorLink& Link() override { return pod_.link; }
    EmulatorFeatures& Features() override { return pod_.features; }
    bool IsRunning() const override { return running; }
    void SetTraceView(int v) override { view = v; }
    int TraceView() const override { return view; }
    void WithPod(const std::function<void()>& work) override { work(); }
    std::uint8_t ResetVariant() const override { return 0; }
    bool running = false;
    int view = 1;

private:
    Pod& pod_;
};

// One menu on its own simulated pod. The member order matters: target binds to pod, and handler
// comes last because its lambdas reach target and goes through this. For the same reason a Menu
// must stay where it was built.
struct Menu {
    explicit Menu(const char* banner) : pod(banner), target(pod) {}
    Pod pod;
    FakeTarget target;
    int goes = 0;
    std::vector<std::string> dialogs;
    C handler{[this] { return &target; }, [this] { ++goes; }};
    // Tries each id from kClockSetup to kLiveWatchGo, so the result is in ascending id order and
    // the expected lists must be written that way. An id outside that range would go unnoticed.
    std::vector<std::uint32_t> Enabled() const {
        std::vector<std::uint32_t> on;
        for (std::uint32_t id = C::kClockSetup; id <= C::kLiveWatchGo; ++id)
            if (handler.IsCommandEnabled(id)) on.push_back(id);
        return on;
    }
};

TEST(TdEmuMainCmdHandler, TheMenuHoldsItsItemsInOrder) {
    Menu m("VADE2+ pod simulator");
    const IfMenu* menu = m.handler.MenuPart().GetMenuHandle();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "&Emulator");
    // Items of another kind are skipped. The expected ids are spelled out as numbers, so
    // renumbering a constant fails here even if menu and handler still agree.
    std::vector<std::uint32_t> ids;
    for (const IfMenuItem& item : menu->items[0].items)
        if (item.kind == IfMenuItem::Kind::Command) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{40002, 40009, 40010, 40011, 40012, 40005, 40006, 40007, 40008, 37407,
                                               40017, 40003, 40004, 40016}));
    EXPECT_TRUE(m.handler.MenuPart().IsVisible() || m.handler.MenuPart().GetState() == IfMenuPartImpl::ShowPending);
}

TEST(TdEmuMainCmdHandler, EnablesItemsByPodKindProbesAndRunState) {
    Menu vade("VADE2+ pod simulator");
    EmulatorLink& link = vade.pod.link;
    ASSERT_FALSE(link.IsRevivez());
    link.ramBreakFound = true;
    link.traceFound = false;
    // Before a program is loaded no Go item is offered; the trace probe failed, so neither
    // trace nor timer set-up is.
    EXPECT_EQ(vade.Enabled(),
              (std::vector<std::uint32_t>{C::kClockSetup, C::kRamBreakSetup, C::kLedSetup, C::kBreakpointUsage}));
    // The notification supplies the loaded state and the two flags below stand for successful
    // probes; together they take the list from four items to thirteen.
    vade.handler.OnNotify(kDkNotifyLoaded);
    link.traceFound = true;
    link.promFound = true;
    EXPECT_EQ(vade.Enabled(),
              (std::vector<std::uint32_t>{C::kClockSetup, C::kTimerSetup, C::kTimerGo, C::kTraceSetup, C::kTraceGo,
                                          C::kShowHistory, C::kShowTrace, C::kRamBreakSetup, C::kRamBreakGo,
                                          C::kLedSetup, C::kLedGo, C::kProgramDevice, C::kBreakpointUsage}));
    // While the target runs: no Go, no trace view change, no breakpoint usage.
    vade.target.running = true;
    EXPECT_EQ(vade.Enabled(), (std::vector<std::uint32_t>{C::kClockSetup, C::kTimerSetup, C::kTraceSetup,
                                                          C::kRamBreakSetup, C::kLedSetup, C::kProgramDevice}));
    // Starts as true so that the false below must have been written by the dispatch. The static
    // call names no handler, and this test has built only one Menu so far, so the answer reflects
    // vade's running target.
    bool enabled = true;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCmd(C::kTraceGo, enabled));
    EXPECT_FALSE(enabled);

    Menu revivez("REVIvez i500 pod simulator");
    ASSERT_TRUE(revivez.pod.link.IsRevivez());
    // With all three parts found, an item that is still off is off because of the pod's kind and
    // not for a failed probe.
    revivez.pod.link.ramBreakFound = revivez.pod.link.traceFound = revivez.pod.link.promFound = true;
    revivez.handler.OnNotify(kDkNotifyLoaded);
    const std::vector<std::uint32_t> on = revivez.Enabled();
    for (std::uint32_t off : {C::kClockSetup, C::kLedSetup, C::kLedGo})
        EXPECT_EQ(std::count(on.begin(), on.end(), off), 0) << off;
    for (std::uint32_t id : {C::kLiveWatchGo, C::kEepromWrite, C::kEepromRead, C::kRamBreakGo})
        EXPECT_EQ(std::count(on.begin(), on.end(), id), 1) << id;
}

TEST(TdEmuMainCmdHandler, GoItemsSelectTheirRunModeAndSetUpItemsOpenTheirDialogs) {
    Menu m("VADE2+ pod simulator");
    m.pod.link.ramBreakFound = m.pod.link.traceFound = m.pod.link.promFound = true;
    // Notes the dialog's object name and title in place of running it, so no set-up item waits for
    // a user.
    m.handler.runDialog = [&](QDialog& dialog) {
        m.dialogs.push_back(dialog.objectName().toStdString() + " " + dialog.windowTitle().toStdString());
        return 0;
    };
    // The return value does not tell whether anything was run: here it is true without a Go, and
    // EEPROM Write below gives true on a VADE pod without a dialog. The unknown id 40999 gives
    // false.
    EXPECT_TRUE(m.handler.Execute(C::kTimerGo));
    EXPECT_EQ(m.goes, 0) << "no program loaded yet";
    m.handler.OnNotify(kDkNotifyLoaded);
    const std::pair<std::uint32_t, std::int16_t> goes[] = {
        {C::kTimerGo, 5}, {C::kTraceGo, 4}, {C::kRamBreakGo, 1}, {C::kLedGo, 2}};
    // The four modes differ and each pass starts with the mode left by the one before, so a Go
    // item that did not select its own would fail the comparison.
    for (const auto& [id, mode] : goes) {
        EXPECT_TRUE(m.handler.Execute(id));
        EXPECT_EQ(m.pod.link.SelectedRunMode(), mode) << id;
    }
    EXPECT_EQ(m.goes, 4);
    // View 0 is the trace and view 1 the history. The fake starts at 1, so choosing the trace
    // first has to make a real change.
    EXPECT_TRUE(m.handler.Execute(C::kShowTrace));
    EXPECT_EQ(m.target.view, 0);
    EXPECT_TRUE(m.handler.IsCommandChecked(C::kShowTrace));
    EXPECT_FALSE(m.handler.IsCommandChecked(C::kShowHistory));
    EXPECT_TRUE(m.handler.Execute(C::kShowHistory));
    EXPECT_EQ(m.target.view, 1);
    bool checked = false;
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCheck(C::kShowHistory, checked));
    EXPECT_TRUE(checked);
    // checked still holds true from the call before, so the dispatch has to write false and cannot
    // just leave the variable alone.
    EXPECT_TRUE(IfGlobalCmdTarget::DispatchUpdateCheck(C::kShowTrace, checked));
    EXPECT_FALSE(checked);
    EXPECT_FALSE(IfGlobalCmdTarget::DispatchUpdateCheck(C::kClockSetup, checked)) << "no check mark";

    for (std::uint32_t id : {C::kClockSetup, C::kRamBreakSetup, C::kLedSetup, C::kTraceSetup, C::kTimerSetup,
                             C::kProgramDevice, C::kEepromWrite})
        EXPECT_TRUE(m.handler.Execute(id)) << id;
    EXPECT_EQ(m.dialogs, (std::vector<std::string>{"410 Clock Setup", "404 RAM Breakpoint Setup", "402 LED Setup",
                                                   "406 Trace Setup", "407 Timer Setup",
                                                   "408 Program Device (EEPROM, EPROM, OTP and MTP)"}))
        << "EEPROM Write belongs to an REVIvez";
    EXPECT_FALSE(m.handler.Execute(40999));
}

}  // namespace
