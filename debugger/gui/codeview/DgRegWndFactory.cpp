/*
 * Creates Register views inside dockable frames, hands their saved state through to them and opens
 * one on the session command. The desktop finds the factory by kName, which is why the command,
 * the clean-up and the docking partner all use that name.
 */
#include "debugger/gui/codeview/DgRegWndFactory.h"

#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgCodeWindows.h"
#include "debugger/gui/codeview/DgRegSfrMfcView.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

namespace {

// Accepts either the frame or the bare view; null or another kind of window gives null, which the
// save and restore calls turn into false.
DgRegSfrMfcView* ViewOf(QWidget* window) {
    if (auto* frame = dynamic_cast<IfDockableFrame*>(window)) return dynamic_cast<DgRegSfrMfcView*>(frame->View());
    return dynamic_cast<DgRegSfrMfcView*>(window);
}

}  // namespace

DgRegWndFactory::DgRegWndFactory() : IfPersistentDockWndFactory(kName, DgCodeText(DgCodeTexts::kRegisterFactory)) {}

DgRegWndFactory::~DgRegWndFactory() {
    IfDesktop& desktop = IfDesktop::Instance();
    if (desktop.FactoryHasVisibleWindows(kName)) desktop.CloseWindowsFromFactory(kName, true);
}

ResHandle DgRegWndFactory::GetResourceModule() const { return DgCodeResources(); }

QWidget* DgRegWndFactory::CreateViewFrame(QWidget* dock) {
    auto* view = new DgRegSfrMfcView;
    auto* frame = new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
    // This selects group 0, so a restore has to come after it or the restored group would be lost.
    view->OnInitialUpdate();
    return frame;
}

bool DgRegWndFactory::SaveContent(IfContentStorage* storage, QWidget* window) {
    DgRegSfrMfcView* view = ViewOf(window);
    return view && view->SaveState(storage);
}

bool DgRegWndFactory::RestoreContent(IfContentStorage* storage, QWidget* window) {
    DgRegSfrMfcView* view = ViewOf(window);
    return view && view->RestoreState(storage);
}

bool DgRegWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) {
    // A position known to the base class wins; otherwise the window goes to the right, beside
    // others of this factory.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosRight;
    partners = {kName};
    return true;
}

ResHandle DgRegCmdHandler::ModuleInstance() const { return DgCodeResources(); }

bool DgRegCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    // False leaves other commands unhandled.
    if (id != DgCodeWindows::kOpenRegister) return false;
    IfDesktop::Instance().CreateWnd(DgRegWndFactory::kName, true);
    return true;
}
