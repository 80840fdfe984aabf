/*
 * Ties profiling to the debug session: a loaded application restores the stored choice, the
 * session's end stores it and switches profiling off, and a reset clears the data. Commands pass
 * through PrSessionCmdTarget, which hands them on only while routing is set. PrSessionListener
 * keeps that flag and PrPluginCmdHandler keeps sessionOpen, so both must receive the
 * notifications.
 */
#include "debugger/plugins/profiling/PrPluginCmdHandler.h"

#include <QWidget>

#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/plugins/profiling/PrProfiling.h"
#include "debugger/plugins/profiling/PrProfilingView.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

bool sessionOpen = false;
bool routing = false;

constexpr const char* kSection = "Profiling";
constexpr const char* kEnabled = "Enabled";

}  // namespace

bool PrIsSessionOpen() { return sessionOpen; }

bool PrSessionCmdTarget::IsRouting() { return routing; }

void PrSessionCmdTarget::PrSessionListener::OnNotify(int code) {
    if (code == PrNotifyCodes::kLoaded)
        routing = true;
    else if (code == PrNotifyCodes::kSessionEnded)
        routing = false;
}

bool PrSessionCmdTarget::OnCmdMsg(std::uint32_t id) { return IsRouting() && OnSessionCmdMsg(id); }

bool PrSessionCmdTarget::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    return IsRouting() && OnSessionUpdateCmd(id, enabled);
}

PrPluginCmdHandler::~PrPluginCmdHandler() {
    // The window goes with its frame; one the desktop does not hold goes with its pane.
    if (PrProfilingView::Current()) IfDesktop::Instance().CloseWindowsFromFactory("Profiling", true);
    // Asked again, because closing the desktop's windows may have destroyed the view already.
    // Deleting the pane takes the view with it, since a Qt parent owns its children.
    if (PrProfilingView* view = PrProfilingView::Current()) {
        if (QWidget* pane = view->parentWidget())
            delete pane;
        else
            delete view;
    }
}

void PrPluginCmdHandler::OnNotify(int code) {
    switch (code) {
    case PrNotifyCodes::kLoaded: {
        unsigned long enabled = 0;
        if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug"))
            if (storage->Load(kSection, kEnabled, enabled) && enabled != 0) PrProfilingState::Instance().Enable();
        session_ = true;
        sessionOpen = true;
        break;
    }
    case PrNotifyCodes::kSessionEnded: {
        // An end without a load before it must not overwrite the stored choice.
        if (!session_) break;
        session_ = false;
        // Read before Disable, which switches the state off; asked afterwards, the choice would be
        // lost.
        const bool on = PrProfilingState::Instance().IsActive();
        if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage("Debug"))
            storage->Store(kSection, kEnabled, on ? 1ul : 0ul);
        if (on) PrProfilingState::Instance().Disable();
        sessionOpen = false;
        break;
    }
    case PrNotifyCodes::kReset: PrProfilingState::Instance().Clear(true); break;
    default: break;
    }
}

bool PrPluginCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != kOpenWindow) return false;
    IfDesktop::Instance().CreateWnd("Profiling", true);
    return true;
}

bool PrPluginCmdHandler::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    if (id != kOpenWindow) return false;
    enabled = true;
    return true;
}
