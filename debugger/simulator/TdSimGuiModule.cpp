/*
 * Gives the simulator its user interface: a Simulator menu, two interrupt windows and the setup
 * dialogs behind the menu's commands. Starting the GUI module creates one command handler, which
 * shows the menu, makes the window factories and subscribes to the kernel's notifications.
 * Commands, windows and dialogs look up the driver object through TdCurrentSimulator when they are
 * used, because it comes and goes with the driver's session and may be null. The interrupt windows
 * wait for a loaded application, while the dialogs need a simulator that is not running.
 */
#include "debugger/simulator/TdSimGuiModule.h"

#include <QApplication>
#include <QWidget>

#include "common/resources/ResStringTable.h"
#include "debugger/driverlib/DbuDdfHandler.h"
#include "debugger/driverlib/DbuMessages.h"
#include "debugger/gui/trace/DbuTraceWindows.h"
#include "debugger/gui/windows/DbuBpWndFactory.h"
#include "debugger/gui/windows/DbuPhysicalBreaksDlg.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DkKit.h"
#include "debugger/simulator/TdSimulator.h"
#include "debugger/simulator/gui/DbuMemoryAccessConfigDlg.h"
#include "debugger/simulator/gui/TduIrqForcedWindow.h"
#include "debugger/simulator/gui/TduIrqHistoryWindow.h"
#include "debugger/simulator/gui/TduIrqSetupDialog.h"
#include "ide/framework/gui/IfDesktop.h"
#include "platform/ModuleExport.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {40002, "Set up the simulated interrupts"},
    {40003, "Set up the simulated memory access"},
    {40004, "Open the Interrupt Log window"},
    {40005, "Open the Forced Interrupt window"},
    {40006, "Show the use of the low-level breakpoints"},
};

// The menu, the factories and the trace windows all get this table's address, so it is one static
// object rather than a copy for each user.
const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

// Lives from IfStartGuiModule to IfShutDownGuiModule; TdSimCommandHandler answers null outside
// that time.
std::unique_ptr<TdSimMainCmdHandler> g_handler;

// Made the first time the GUI module starts, kept until the library goes.
struct Factories {
    std::unique_ptr<DpWindowFactory<TduIrqForcedWindow>> forced;
    std::unique_ptr<DpWindowFactory<TduIrqHistoryWindow>> log;
};
Factories& WindowFactories() {
    // The framework's registry of factories is made first, so that it is destroyed after them.
    IfPersistentWndFactory::Find(std::string());
    static Factories factories;
    return factories;
}

// The interrupt windows open through the command handler, which knows when they may.
void MakeFactories() {
    Factories& f = WindowFactories();
    // A GUI module started again after a shutdown gets a new handler but finds the old factories
    // here. Both are made together, so testing one is enough.
    if (f.forced) return;
    // The lambda runs when a pane is wanted, not now, so it picks up the simulator of that moment
    // and answers null when there is none.
    f.forced = std::make_unique<DpWindowFactory<TduIrqForcedWindow>>(
        1,
        []() -> QWidget* {
            TduIrqServices services;
            return TdSimIrqServices(services) ? TduIrqForcedWindow::CreatePane(services) : nullptr;
        },
        DpWindowFactoryNoCommand, true, "ForcedInterrupt", "Forced Interrupt", IfPosBottom, nullptr, &Texts());
    f.log = std::make_unique<DpWindowFactory<TduIrqHistoryWindow>>(
        1,
        []() -> QWidget* {
            TduIrqServices services;
            if (!TdSimIrqServices(services)) return nullptr;
            auto* window = new TduIrqHistoryWindow(services);
            window->resize(580, 250);
            return window;
        },
        DpWindowFactoryNoCommand, true, "InterruptLog", "Interrupt Log", IfPosBottom, nullptr, &Texts());
}

// The simulator's memory map as the Memory Access Setup dialog sees it.
class TdSimMemoryMapApi : public DbuMemoryMapApi {
public:
    // Holds references only, so the object must not outlive the simulator. It is made on the stack
    // just for the time the dialog is open.
    explicit TdSimMemoryMapApi(TdSimulator& simulator) : simulator_(simulator), map_(simulator.MemoryMap()) {}
    std::uint32_t GetFirstZone() override { return TdState::kBank0; }
    std::uint32_t GetLastZone() override { return TdState::kXram; }
    void SetManualEnabled(bool on) override { map_.SetUseManual(on); }
    // SetUseAuto takes the switch and the source together, so each setter passes the other's
    // current value back. The three setters around SetChecks do the same; leaving this out would
    // reset settings the user did not touch.
    void SetAutoEnabled(bool on) override { map_.SetUseAuto(on, map_.AutoSource()); }
    void SetAutoSource(std::int32_t source) override { map_.SetUseAuto(map_.IsAutoEnabled(), source); }
    void SetCheckAccessType(bool on) override { map_.SetChecks(on, map_.CheckUnspecified(), map_.ViolationAction()); }
    void SetCheckUnspecified(bool on) override { map_.SetChecks(map_.CheckAccessType(), on, map_.ViolationAction()); }
    void SetViolationAction(std::int32_t action) override {
        map_.SetChecks(map_.CheckAccessType(), map_.CheckUnspecified(), action);
    }
    bool IsManualEnabled() override { return map_.IsManualEnabled(); }
    bool IsAutoEnabled() override { return map_.IsAutoEnabled(); }
    std::int32_t GetAutoSource() override { return map_.AutoSource(); }
    bool GetCheckAccessType() override { return map_.CheckAccessType(); }
    bool GetCheckUnspecified() override { return map_.CheckUnspecified(); }
    std::int32_t GetViolationAction() override { return map_.ViolationAction(); }
    void GetManualRanges(std::vector<TduMemoryRange>& out) override { out = map_.ManualRanges(); }
    void GetDdfRanges(std::vector<TduMemoryRange>& out) override { out = map_.DdfRanges(); }
    std::int32_t GetDebugFileRanges(std::vector<TduMemoryRange>& out) override {
        // The -1 tells missing debug file ranges apart from an empty list, and leaves the caller's
        // vector as it was.
        if (!map_.DebugFileRangesAvailable()) return -1;
        out = map_.DebugFileRanges();
        return 0;
    }
    void SetManualRanges(const std::vector<TduMemoryRange>& ranges) override { map_.SetManualRanges(ranges); }
    // Any nonzero status from the simulator becomes -1.
    std::int32_t Apply() override { return simulator_.ApplyMemoryMap() == 0 ? 0 : -1; }

private:
    TdSimulator& simulator_;
    TduMemoryMapSim& map_;
};

IfMenu SimulatorMenu() {
    using C = TdSimMainCmdHandler;
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Popup(
        "&Simulator",
        {IfMenuItem::Command("&Interrupt Setup...", C::kInterruptSetup),
         IfMenuItem::Command("&Forced Interrupt", C::kForcedInterrupt),
         IfMenuItem::Command("Interrupt &Log", C::kInterruptLog),
         IfMenuItem::Command("&Memory Access Setup...", C::kMemoryAccessSetup), IfMenuItem::Separator(),
         IfMenuItem::Command("&Trace", C::kTrace), IfMenuItem::Command("F&unction Trace", C::kFunctionTrace),
         IfMenuItem::Separator(), IfMenuItem::Command("&Breakpoint Usage", C::kBreakpointUsage)}));
    return menu;
}

}  // namespace

// Answers false and leaves the output untouched when no driver object exists. What it fills in
// points into the current simulator and is valid only while that object lives.
bool TdSimIrqServices(TduIrqServices& out) {
    TdSimulator* simulator = TdCurrentSimulator();
    if (!simulator) return false;
    out.engine = &simulator->Interrupts();
    out.state = &simulator->State();
    // These are callbacks rather than stored values, so each call sees the simulator's present
    // state.
    out.context = [simulator] { return simulator->InterruptContext(); };
    out.cycles = [simulator] { return simulator->Cycles(); };
    out.isRunning = [simulator] { return simulator->IsRunning(); };
    out.warn = [](const std::string& text) { DbuShowWarning(text); };
    return true;
}

TdSimMainCmdHandler* TdSimCommandHandler() { return g_handler.get(); }

// The base is told not to subscribe yet. Subscribe comes last so that no notification reaches the
// handler before its menu and factories exist.
TdSimMainCmdHandler::TdSimMainCmdHandler() : DkNotifySubscriber(kDkSubscribeLater) {
    menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_MAIN", std::make_unique<IfMenu>(SimulatorMenu()));
    menu_->Show();
    MakeFactories();
    Subscribe();
}

// Unsubscribing here, before the members are destroyed, keeps a late notification from reaching a
// half-destroyed handler.
TdSimMainCmdHandler::~TdSimMainCmdHandler() { Unsubscribe(); }

ResHandle TdSimMainCmdHandler::ModuleInstance() const { return &Texts(); }

void TdSimMainCmdHandler::OnNotify(std::uint32_t code) {
    // The release store lets a thread that reads the flag with acquire also see what was written
    // before the notification.
    if (code == kDkNotifyLoaded) applicationLoaded_.store(true, std::memory_order_release);
}

// The interrupt windows may open while the target runs, as they need only a loaded application.
// The three dialogs need a driver object and a stopped target.
bool TdSimMainCmdHandler::IsCommandEnabled(std::uint32_t id) const {
    TdSimulator* simulator = TdCurrentSimulator();
    switch (id) {
    case kForcedInterrupt:
    case kInterruptLog: return ApplicationLoaded();
    case kInterruptSetup:
    case kMemoryAccessSetup:
    case kBreakpointUsage: return simulator && !simulator->IsRunning();
    default: return false;
    }
}

// The check marks show state, not open windows: whether interrupt simulation is on and whether the
// memory map is active.
bool TdSimMainCmdHandler::IsCommandChecked(std::uint32_t id) const {
    TdSimulator* simulator = TdCurrentSimulator();
    if (!simulator) return false;
    if (id == kInterruptSetup) return simulator->Interrupts().IsSimulationEnabled();
    if (id == kMemoryAccessSetup) return simulator->MemoryMap().IsActive();
    return false;
}

// True means the command belongs to this handler, even when its conditions were not met and
// nothing opened.
bool TdSimMainCmdHandler::OnCmdMsg(std::uint32_t id) {
    switch (id) {
    case kForcedInterrupt:
        // The name must match the one given to the factory in MakeFactories, as must
        // "InterruptLog" below.
        if (ApplicationLoaded()) IfDesktop::Instance().CreateWnd("ForcedInterrupt", true);
        return true;
    case kInterruptLog:
        if (ApplicationLoaded()) IfDesktop::Instance().CreateWnd("InterruptLog", true);
        return true;
    case kInterruptSetup: {
        TduIrqServices services;
        // The conditions are tested again here, so the command does not depend on the menu having
        // been greyed in time.
        if (!IsCommandEnabled(id) || !TdSimIrqServices(services)) return true;
        if (!DbuDdfIsLoaded())
            DbuShowWarning("No device description file selected. Interrupt simulation is unavailable.");
        // The warning above does not stop the dialog from opening. The cycle count is read once,
        // at this point.
        TduIrqSetupDialog dialog(services, services.cycles(), QApplication::activeWindow());
        dialog.exec();
        return true;
    }
    case kBreakpointUsage:
        if (IsCommandEnabled(id)) DbuShowBreakpointUsageDialog();
        return true;
    case kMemoryAccessSetup: {
        TdSimulator* simulator = TdCurrentSimulator();
        if (!IsCommandEnabled(id) || !simulator) return true;
        // Declared before the dialog that uses it, and so destroyed after it.
        TdSimMemoryMapApi map(*simulator);
        DbuMemoryAccessConfigDlg dialog(map);
        dialog.exec();
        return true;
    }
    default: return false;
    }
}

ZT_MODULE_ENTRY int IfStartGuiModule() {
    // A repeated start keeps the existing handler and its menu.
    if (!g_handler) g_handler = std::make_unique<TdSimMainCmdHandler>();
    DbuStartBreakpointWindows();
    DbuStartTraceWindows(&Texts());
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule() {
    // The trace windows stop first, then the handler goes with its menu and subscription, and the
    // breakpoint windows stop last. The interrupt window factories stay for a later start.
    DbuStopTraceWindows();
    g_handler.reset();
    DbuStopBreakpointWindows();
    return 1;
}
