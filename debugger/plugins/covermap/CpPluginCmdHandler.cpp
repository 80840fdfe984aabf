/*
 * Shows the coverage window on command and tracks whether an application is loaded. Two flags
 * follow the same notifications: one opens and closes command routing, the other is what
 * CpIsApplicationLoaded reports. The base target checks routing first and only then passes a
 * command to the handler's session methods.
 */
#include "debugger/plugins/covermap/CpPluginCmdHandler.h"

#include <QWidget>

#include "debugger/plugins/covermap/CpCovermapData.h"
#include "debugger/plugins/covermap/CpCovermapView.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

std::atomic<bool> applicationLoaded{false};
std::atomic<bool> routing{false};

}  // namespace

bool CpIsApplicationLoaded() { return applicationLoaded; }

bool CpSessionCmdTarget::IsRouting() { return routing; }

void CpSessionCmdTarget::CpSessionListener::OnNotify(int code) {
    if (code == CpNotifyCodes::kLoaded)
        routing = true;
    else if (code == CpNotifyCodes::kSessionEnded)
        routing = false;
}

bool CpSessionCmdTarget::OnCmdMsg(std::uint32_t id) { return IsRouting() && OnSessionCmdMsg(id); }

bool CpSessionCmdTarget::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    return IsRouting() && OnSessionUpdateCmd(id, enabled);
}

CpPluginCmdHandler::~CpPluginCmdHandler() {
    // The window goes with its frame; one the desktop does not hold goes with its pane.
    if (CpCovermapView::Current()) IfDesktop::Instance().CloseWindowsFromFactory("CovermapPlugin", true);
    // Current() is asked again because the close above may already have deleted the view. Deleting
    // the pane takes the view along as its Qt child.
    if (CpCovermapView* view = CpCovermapView::Current()) {
        if (QWidget* pane = view->parentWidget())
            delete pane;
        else
            delete view;
    }
}

void CpPluginCmdHandler::OnNotify(int code) {
    if (code == CpNotifyCodes::kLoaded) {
        // Attaching comes before the flag, so code that sees the application as loaded finds the
        // attempt already made.
        const bool attached = CpCovermapData::Instance().Attach();
        applicationLoaded = true;
        if (attached) attached_ = true;
    } else if (code == CpNotifyCodes::kSessionEnded && attached_) {
        attached_ = false;
        applicationLoaded = false;
    }
}

bool CpPluginCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != kOpenWindow) return false;
    IfDesktop::Instance().CreateWnd("CovermapPlugin", true);
    return true;
}

bool CpPluginCmdHandler::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    if (id != kOpenWindow) return false;
    // Asking for the command's state also tries to attach. Returning true means the id is known,
    // even when it ends up disabled.
    enabled = CpCovermapData::Instance().Attach();
    return true;
}
