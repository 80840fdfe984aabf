/*
 * Ties the call stack view to the desktop's docking windows. The command handler asks the desktop
 * to create a window by the factory's name, and the factory supplies a frame with a new view in
 * it. Saving and restoring a layout is passed on to that view, which ViewOf finds inside the
 * frame.
 */
#include "debugger/gui/codeview/DgCallStackWndFactory.h"

#include "debugger/gui/codeview/DgCallStackMfcView.h"
#include "debugger/gui/codeview/DgCodeTexts.h"
#include "debugger/gui/codeview/DgCodeWindows.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

namespace {

// Accepts the frame or the bare view. Anything else, null included, gives null, and saving or
// restoring then returns false.
DgCallStackMfcView* ViewOf(QWidget* window) {
    if (auto* frame = dynamic_cast<IfDockableFrame*>(window)) return dynamic_cast<DgCallStackMfcView*>(frame->View());
    return dynamic_cast<DgCallStackMfcView*>(window);
}

}  // namespace

DgCallStackWndFactory::DgCallStackWndFactory()
    : IfPersistentDockWndFactory(kName, DgCodeText(DgCodeTexts::kCallStackFactory)) {}

DgCallStackWndFactory::~DgCallStackWndFactory() {
    IfDesktop& desktop = IfDesktop::Instance();
    // Closes the windows made under this name while the factory still exists.
    if (desktop.FactoryHasVisibleWindows(kName)) desktop.CloseWindowsFromFactory(kName, true);
}

ResHandle DgCallStackWndFactory::GetResourceModule() const { return DgCodeResources(); }

QWidget* DgCallStackWndFactory::CreateViewFrame(QWidget* dock) {
    auto* view = new DgCallStackMfcView;
    auto* frame = new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
    // Sets the title and fills the rows; the constructor does neither, so a view is blank until
    // this call.
    view->OnInitialUpdate();
    return frame;
}

bool DgCallStackWndFactory::SaveContent(IfContentStorage* storage, QWidget* view) {
    DgCallStackMfcView* own = ViewOf(view);
    return own && own->SaveContent(storage);
}

bool DgCallStackWndFactory::RestoreContent(IfContentStorage* storage, QWidget* view) {
    DgCallStackMfcView* own = ViewOf(view);
    return own && own->RestoreContent(storage);
}

bool DgCallStackWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners,
                                                IfPoint& point) {
    // A position supplied by the base class wins; the left side next to STACK2 is only the
    // fallback.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosLeft;
    partners = {"STACK2"};
    point = IfPoint{0, 0};
    return true;
}

ResHandle DgCallStackCmdHandler::ModuleInstance() const { return DgCodeResources(); }

// False means that the id belongs to another handler. OnSessionUpdateCmd follows the same rule and
// leaves `enabled` untouched for such ids.
bool DgCallStackCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != DgCodeWindows::kOpenCallStack) return false;
    IfDesktop::Instance().CreateWnd(DgCallStackWndFactory::kName, true);
    return true;
}

bool DgCallStackCmdHandler::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    if (id != DgCodeWindows::kOpenCallStack) return false;
    enabled = true;
    return true;
}
