#include "debugger/gui/module/DgMainCmdHandler.h"

#include <QApplication>

#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

bool Loaded() {
    const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    return session && session->SessionState() == DgDebuggerModuleImpl::State::kLoaded;
}

bool Ready() { return Loaded() && !DkIsTargetExecuting(); }

// A run or a step: only when the target is ready.
void Request(std::uint16_t (*action)()) {
    if (!Ready()) {
        QApplication::beep();
        return;
    }
    action();
}

}  // namespace

bool DgMainCmdHandler::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    using namespace DgRes;
    switch (id) {
    case kCmdGo:
    case kCmdStepOver:
    case kCmdStepInto:
    case kCmdStepOut: enabled = Ready(); return true;
    case kCmdStop: enabled = Loaded() && DkIsTargetExecuting(); return true;
    case kCmdReset:
    case kCmdRestart: enabled = Loaded(); return true;
    case kCmdRefresh: enabled = true; return true;
    default: return false;
    }
}

bool DgMainCmdHandler::OnCmdMsg(std::uint32_t id) {
    using namespace DgRes;
    DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
    switch (id) {
    case kCmdGo: Request(DkGo); return true;
    case kCmdStepOver: Request([] { return DkStepOver(0); }); return true;
    case kCmdStepInto: Request([] { return DkStepInto(0); }); return true;
    case kCmdStepOut: Request([] { return DkStepOut(0); }); return true;
    case kCmdStop:
        if (Loaded()) DkStop();
        return true;
    case kCmdReset:
        if (!Loaded()) return true;
        if (DkIsTargetExecuting()) DkStop();
        DkReset();
        session->RunTo();
        return true;
    case kCmdRestart:
        // The session starts again on the application it had loaded.
        if (Loaded()) {
            const std::string application = session->LastApplication();
            session->EndSessionOnlyAndRestart();
            if (!session->LoadApplication(application)) IfDesktop::Instance().SetState(IfDesktop::Workspace);
        }
        return true;
    case kCmdRefresh:
        if (Loaded()) DkKernelTable()->FlushNotifications(1);
        return true;
    default: return false;
    }
}
