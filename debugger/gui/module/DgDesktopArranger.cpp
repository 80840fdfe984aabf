/*
 * Switches the desktop between the project's layout and the debug layout. A loaded application
 * only marks the switch, which the next idle call carries out; an exit request switches back at
 * once and drops a mark still waiting.
 */
#include "debugger/gui/module/DgDesktopArranger.h"

#include "common/shellkit/IfStorage.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

constexpr std::uint32_t kApplicationLoaded = 7, kExitRequested = 11;

}  // namespace

void DgDesktopArranger::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kApplicationLoaded) {
        debugLayout_ = true;
        switchPending_ = true;
    } else if (event.code == kExitRequested && debugLayout_) {
        debugLayout_ = false;
        IfDesktop& desktop = IfDesktop::Instance();
        desktop.Save();
        desktop.CloseDesktop();
        desktop.SetState(IfDesktop::Workspace);
        switchPending_ = false;
    }
}

bool DgDesktopArranger::DoIdleWork() {
    if (!switchPending_) return false;
    // Cleared before the work, so that one load gives one switch.
    switchPending_ = false;
    IfDesktop& desktop = IfDesktop::Instance();
    desktop.Save();
    const PxXmlNode layout = IfStorage::GetStorage("Project").GetChild("Desktop");
    // Without a stored layout that has content, the four default windows are opened below.
    const bool saved = layout && layout.FirstChild();
    desktop.RestoreDesktop(layout);
    desktop.SetState(IfDesktop::DebugSession);
    if (!saved)
        for (const char* window : {"Workspace", "Disassembly", "Debug-Log", "Build"}) desktop.CreateWnd(window, true);
    return false;
}
