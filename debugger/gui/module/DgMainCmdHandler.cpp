#include "debugger/gui/module/DgMainCmdHandler.h"

#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "debugger/gui/module/DgMacroDlg.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

bool Loaded() {
    const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    return session && session->IsApplicationLoaded();
}

}  // namespace

bool DgMainCmdHandler::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case DgRes::kCmdRestart: enabled = Loaded(); return true;
    case DgRes::kCmdRefresh:
    case DgRes::kCmdMacros: enabled = true; return true;
    default: return false;
    }
}

bool DgMainCmdHandler::OnCmdMsg(std::uint32_t id) {
    DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    switch (id) {
    case DgRes::kCmdRestart:
        // The session starts again on the application it had loaded.
        if (Loaded()) {
            const std::string application = session->LastApplication();
            session->EndSessionOnlyAndRestart();
            if (!session->LoadApplication(application)) IfDesktop::Instance().SetState(IfDesktop::Workspace);
        }
        return true;
    case DgRes::kCmdRefresh:
        if (Loaded()) DkKernelTable()->FlushNotifications(1);
        return true;
    case DgRes::kCmdMacros: {
        const std::unique_ptr<DgMacroKernel> kernel = DgMacroKernel::Kernel();
        DgMacroDlg dialog(*kernel);
        dialog.exec();
        return true;
    }
    default: return false;
    }
}
