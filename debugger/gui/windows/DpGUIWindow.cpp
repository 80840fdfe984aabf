#include "debugger/gui/windows/DpGUIWindow.h"

DpGUIWindow::DpGUIWindow() : IfIdleChore(false) {}

DpGUIWindow::~DpGUIWindow() = default;

bool DpGUIWindow::OnIdle() {
    if (IsRefreshPending()) {
        if (!initialUpdateDone_) return false;
        // Cleared before the refresh, so that a request arriving during it is not lost.
        refreshPending_.store(false, std::memory_order_release);
        Refresh();
    }
    IdleWork();
    return false;
}

void DpGUIWindow::HandleEvent(const IfFontDbEvent& event) {
    if (event.Type() == IfFontDbEvent::Changed) OnFontChanged();
}
