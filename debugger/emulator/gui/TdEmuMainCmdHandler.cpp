/*
 * Puts the emulator's commands into the IDE's menu and carries them out on the driver object that
 * current_ answers afresh for each call. Display and execution share one set of rules, since
 * OnCmdMsg asks IsCommandEnabled again before it acts. Set-up commands run a dialog over the link
 * or the features, Go commands select a run mode in the pod and then call go_, and the view
 * commands switch the trace window's view. The kernel's notification sets session_, without which
 * no run is offered.
 */
#include "debugger/emulator/gui/TdEmuMainCmdHandler.h"

#include <QApplication>

#include "common/resources/ResStringTable.h"
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/gui/CEs8DlgCpuClock.h"
#include "debugger/emulator/gui/CEs8DlgLedDisplay.h"
#include "debugger/emulator/gui/CEs8DlgProgramProm.h"
#include "debugger/emulator/gui/CEs8DlgRamBrkpts.h"
#include "debugger/emulator/gui/CEs8DlgTimerRun.h"
#include "debugger/emulator/gui/CEs8DlgTraceRun.h"
#include "debugger/emulator/gui/CEs8EepromRead.h"
#include "debugger/emulator/gui/CEs8EepromWrite.h"
#include "debugger/gui/windows/DbuPhysicalBreaksDlg.h"
#include "debugger/kit/DkRecords.h"

namespace {

using C = TdEmuMainCmdHandler;

// Each entry joins two texts with a newline: the full sentence first, the short title after it.
constexpr ResStringEntry kTexts[] = {
    {C::kClockSetup, "Configure CPU clock source\nCPU Clock Source"},
    {C::kTimerSetup, "Configure timer\nTimer"},
    {C::kTraceSetup, "Configure trace\nTrace"},
    {C::kRamBreakSetup, "Configure RAM breakpoints\nRAM Breakpoints"},
    {C::kLedSetup, "Configure LED display\nLED Display"},
    {C::kEepromWrite, "Fill/Download into EEPROM\nEEPROM Write"},
    {C::kEepromRead, "Upload from EEPROM into file\nEEPROM Read"},
    {C::kProgramDevice, "Program a PROM, OTP or MTP\nProgram Device"},
};

// Built on the first call. The table's address is the resource handle of the menu, ModuleInstance
// and TdEmuResources, so they must all get this one object.
const ResStringTable& Texts() {
    static const ResStringTable table(kTexts);
    return table;
}

// Menu resource 102.
IfMenu EmulatorMenu() {
    IfMenu menu;
    menu.items.push_back(
        IfMenuItem::Popup("&Emulator", {IfMenuItem::Command("&Clock Setup...", C::kClockSetup),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("RAM Breakpoint Setup...", C::kRamBreakSetup),
                                        IfMenuItem::Command("R&AM Breakpoint Go", C::kRamBreakGo),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("LED Setup...", C::kLedSetup),
                                        IfMenuItem::Command("L&ED Go", C::kLedGo),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("Trace Setup...", C::kTraceSetup),
                                        IfMenuItem::Command("&Trace Reset and Go", C::kTraceGo),
                                        IfMenuItem::Command("Show History", C::kShowHistory),
                                        IfMenuItem::Command("Show Trace", C::kShowTrace),
                                        IfMenuItem::Command("&Trace Window", C::kTraceWindow),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("&Live Watch Reset and Go", C::kLiveWatchGo),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("Timer Setup...", C::kTimerSetup),
                                        IfMenuItem::Command("T&imer Reset and Go", C::kTimerGo),
                                        IfMenuItem::Separator(),
                                        IfMenuItem::Command("&Breakpoint Usage", C::kBreakpointUsage)}));
    return menu;
}

}  // namespace

ResHandle TdEmuResources() { return &Texts(); }

TdEmuMainCmdHandler::TdEmuMainCmdHandler(std::function<TdEmuTarget*()> current, std::function<void()> go)
    : DkNotifySubscriber(kDkSubscribeLater), current_(std::move(current)), go_(std::move(go)) {
    menu_ = std::make_unique<IfMenuPartImpl>(&Texts(), "IP_MAIN", std::make_unique<IfMenu>(EmulatorMenu()));
    menu_->Show();
    // Comes last, so that a notification finds the members and the menu in place.
    Subscribe();
}

// Left to the base destructor this would be too late: session_ would be gone and OnNotify no
// longer this class's.
TdEmuMainCmdHandler::~TdEmuMainCmdHandler() { Unsubscribe(); }

ResHandle TdEmuMainCmdHandler::ModuleInstance() const { return &Texts(); }

void TdEmuMainCmdHandler::OnNotify(std::uint32_t code) {
    // The release pairs with the acquire in SessionStarted, so the flag may be set on another
    // thread than the one reading it. Nothing in the class clears it again.
    if (code == kDkNotifyLoaded) session_.store(true, std::memory_order_release);
}

// Without a driver object every command is disabled. An idle REVIvez with a program loaded gets
// kRamBreakGo and kLiveWatchGo, but neither kLedGo nor kClockSetup. Before the load it gets none
// of the runs, while kBreakpointUsage is on already, as it needs only an idle target.
bool TdEmuMainCmdHandler::IsCommandEnabled(std::uint32_t id) const {
    TdEmuTarget* target = current_ ? current_() : nullptr;
    if (!target) return false;
    const EmulatorLink& link = target->Link();
    const bool revivez = link.IsRevivez();
    const bool idle = !target->IsRunning();
    const bool canGo = SessionStarted() && idle;
    switch (id) {
    case kClockSetup: return !revivez;
    case kTimerSetup:
    case kTraceSetup: return link.traceFound;
    case kTimerGo:
    case kTraceGo:
    case kShowHistory:
    case kShowTrace:
    case kRamBreakGo: return canGo;
    case kRamBreakSetup: return link.ramBreakFound;
    case kLedSetup: return !revivez && link.ramBreakFound;
    case kLedGo: return canGo && !revivez;
    case kEepromWrite:
    case kEepromRead: return revivez;
    case kProgramDevice: return link.promFound;
    case kBreakpointUsage: return idle;
    case kLiveWatchGo: return revivez && canGo;
    default: return false;
    }
}

bool TdEmuMainCmdHandler::IsCommandChecked(std::uint32_t id) const {
    TdEmuTarget* target = current_ ? current_() : nullptr;
    if (!target || (id != kShowHistory && id != kShowTrace)) return false;
    return target->TraceView() == (id == kShowHistory ? 1 : 0);
}

bool TdEmuMainCmdHandler::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    // Relies on the ids running without a gap from 40002 to 40017. kTraceWindow, 37407, falls
    // outside: the answer is false and `enabled` stays untouched. An id added beyond either end
    // needs this bound and the one in OnCmdMsg moved.
    if (id < kClockSetup || id > kLiveWatchGo) return false;
    enabled = IsCommandEnabled(id);
    return true;
}

bool TdEmuMainCmdHandler::OnUpdateCheck(std::uint32_t id, bool& checked) const {
    if (id != kShowHistory && id != kShowTrace) return false;
    checked = IsCommandChecked(id);
    return true;
}

void TdEmuMainCmdHandler::RunDialog(QDialog& dialog) {
    if (runDialog)
        runDialog(dialog);
    else
        dialog.exec();
}

void TdEmuMainCmdHandler::Go(TdEmuTarget& target, RunMode mode) {
    // go_ is called after WithPod has returned, so the driver's access lock is not held by this
    // call while the kernel is asked to run.
    target.WithPod([&] { target.Link().SelectRunMode(mode); });
    if (go_) go_();
}

bool TdEmuMainCmdHandler::OnCmdMsg(std::uint32_t id) {
    if (id < kClockSetup || id > kLiveWatchGo) return false;
    TdEmuTarget* target = current_ ? current_() : nullptr;
    // A command of this range that can't run now still counts as handled and has no effect.
    if (!target || !IsCommandEnabled(id)) return true;
    EmulatorLink& link = target->Link();
    EmulatorFeatures& features = target->Features();
    QWidget* parent = QApplication::activeWindow();
    // Holds the bare target pointer, so the driver object has to outlive the dialog that uses it.
    const emugui::PodAccess access = [target](const std::function<void()>& work) { target->WithPod(work); };
    switch (id) {
    case kClockSetup: {
        CEs8DlgCpuClock dialog(link, access, target->ResetVariant(), parent);
        RunDialog(dialog);
        break;
    }
    case kTimerSetup: {
        CEs8DlgTimerRun dialog(link.IsRevivez(), features, parent);
        RunDialog(dialog);
        break;
    }
    case kTraceSetup: {
        CEs8DlgTraceRun dialog(link.IsRevivez(), features, parent);
        RunDialog(dialog);
        break;
    }
    case kRamBreakSetup: {
        // The flag is the reverse of the one the timer and trace dialogs take: true here means the
        // pod is not an REVIvez.
        CEs8DlgRamBrkpts dialog(!link.IsRevivez(), features, parent);
        RunDialog(dialog);
        break;
    }
    case kLedSetup: {
        CEs8DlgLedDisplay dialog(features, parent);
        RunDialog(dialog);
        break;
    }
    case kProgramDevice: {
        CEs8DlgProgramProm dialog(features, access, parent);
        RunDialog(dialog);
        break;
    }
    case kEepromWrite: {
        CEs8EepromWrite dialog(features, access, parent);
        RunDialog(dialog);
        break;
    }
    case kEepromRead: {
        CEs8EepromRead dialog(features, access, parent);
        RunDialog(dialog);
        break;
    }
    case kTimerGo: Go(*target, kModeTimer); break;
    case kTraceGo: Go(*target, kModeTrace); break;
    case kRamBreakGo: Go(*target, kModeRamBreak); break;
    case kLedGo: Go(*target, kModeLed); break;
    case kLiveWatchGo: Go(*target, kModeLiveWatch); break;
    case kShowHistory: target->SetTraceView(1); break;
    case kShowTrace: target->SetTraceView(0); break;
    case kBreakpointUsage: DbuShowBreakpointUsageDialog(); break;
    default: return false;
    }
    return true;
}
