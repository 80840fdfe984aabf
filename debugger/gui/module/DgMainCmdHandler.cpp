/*
 * Answers the debugger's main menu commands: whether each is enabled or checked, and what it does
 * when chosen. The session, its log listener and the control bar are looked up afresh on each
 * call, since any of them may be absent, and no pointer is kept between calls. The dialogs are
 * modal and live on the stack of the command that opens them. In all three methods a false result
 * means that the command is not handled here.
 */
#include "debugger/gui/module/DgMainCmdHandler.h"

#include "debugger/gui/memory/DgMemoryDialogs.h"
#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "debugger/gui/module/DgLogFileDlg.h"
#include "debugger/gui/module/DgMacroDlg.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/gui/session/DgLogHandler.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"

namespace {

// True implies that a session instance exists, which the restart command relies on before using
// its pointer.
bool Loaded() {
    const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    return session && session->IsApplicationLoaded();
}

// The main frame's control bar the debugger switches, when the frame has one.
QWidget* ControlBar() {
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    return frame ? frame->findChild<QWidget*>(QStringLiteral("59473")) : nullptr;
}

DgLogListener* Listener() {
    const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    return session ? session->LogListener() : nullptr;
}

// The zones offered for memory images: those the debugger's windows list, in the kernel's order.
std::vector<std::string> TransferZones() {
    std::vector<DkZone> zones;
    DkZone::GetAllZones(zones);
    std::vector<std::string> names;
    for (const DkZone& zone : zones)
        if (zone.IsSelectable() && zone.GetEnd() >= zone.GetStart()) names.push_back(zone.GetName());
    return names;
}

void TransferMemory(bool restore) {
    const std::vector<std::string> zones = TransferZones();
    // With no zone to offer, the command ends without showing a dialog.
    if (zones.empty()) return;
    DgMemoryFileTransferDlg dialog(restore, zones, 0, 0, 0);
    dialog.exec();
}

}  // namespace

bool DgMainCmdHandler::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case DgRes::kCmdRestart: enabled = Loaded(); return true;
    case DgRes::kCmdRefresh:
    case DgRes::kCmdMacros: enabled = true; return true;
    // The log file belongs to the session's listener, which exists while a session has loaded.
    case DgRes::kCmdLogFile: enabled = Listener() != nullptr; return true;
    case DgRes::kCmdMemoryRestore:
    case DgRes::kCmdMemorySave: enabled = Loaded(); return true;
    case DgRes::kCmdControlBar: enabled = ControlBar() != nullptr; return true;
    // For a foreign id the caller's enabled flag is left as it was.
    default: return false;
    }
}

bool DgMainCmdHandler::OnUpdateCheck(std::uint32_t id, bool& checked) const {
    if (id != DgRes::kCmdControlBar) return false;
    const QWidget* bar = ControlBar();
    // A missing bar counts as unchecked, and the command is still answered.
    checked = bar && bar->isVisible();
    return true;
}

bool DgMainCmdHandler::OnCmdMsg(std::uint32_t id) {
    // This may be null; only the restart case uses it, after Loaded has confirmed it.
    DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    switch (id) {
    case DgRes::kCmdRestart:
        // The session starts again on the application it had loaded.
        if (Loaded()) {
            // The name is copied before the session ends, so the reload does not depend on what
            // the session keeps through the restart.
            const std::string application = session->LastApplication();
            session->EndSessionOnlyAndRestart();
            // If the application cannot be loaded again, the desktop is set to its workspace
            // state.
            if (!session->LoadApplication(application)) IfDesktop::Instance().SetState(IfDesktop::Workspace);
        }
        return true;
    case DgRes::kCmdRefresh:
        // The refresh command is enabled even without a loaded application; it then does nothing
        // but still counts as handled.
        if (Loaded()) DkKernelTable()->FlushNotifications(1);
        return true;
    case DgRes::kCmdMacros: {
        // The kernel adapter is declared before the dialog and so destroyed after it, as the
        // dialog's model holds a reference to it.
        const std::unique_ptr<DgMacroKernel> kernel = DgMacroKernel::Kernel();
        DgMacroDlg dialog(*kernel);
        dialog.exec();
        return true;
    }
    case DgRes::kCmdLogFile:
        // The listener is looked up again here, since it may have gone since the command was last
        // reported as enabled.
        if (DgLogListener* listener = Listener()) {
            DgLogFileDlg dialog(*listener);
            dialog.exec();
        }
        return true;
    case DgRes::kCmdMemoryRestore:
    case DgRes::kCmdMemorySave:
        // Both directions share one dialog; the flag is true for restore and false for save.
        if (Loaded()) TransferMemory(id == DgRes::kCmdMemoryRestore);
        return true;
    case DgRes::kCmdControlBar:
        if (QWidget* bar = ControlBar()) bar->setVisible(!bar->isVisible());
        return true;
    default: return false;
    }
}
