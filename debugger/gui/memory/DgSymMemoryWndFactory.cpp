/*
 * Connects the symbolic memory view to the desktop's docking framework. The command handler asks
 * the desktop for a window by the same name the factory gives its base class, so the two strings
 * must stay equal. The factory then wraps a new view in a dockable frame, and saving and restoring
 * unwrap that frame again to hand the storage to the view.
 */
#include "debugger/gui/memory/DgSymMemoryWndFactory.h"

#include "debugger/gui/memory/DgSymMemoryMfcView.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

DgSymMemoryWndFactory::DgSymMemoryWndFactory(ResHandle module)
    : IfPersistentDockWndFactory("SymbolicMemory", DgSymMemoryText(19581)), module_(module) {}

QWidget* DgSymMemoryWndFactory::CreateViewFrame(QWidget* dock) {
    auto* view = new DgSymMemoryMfcView;
    view->resize(520, 300);
    return new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
}

DgSymMemoryMfcView* DgSymMemoryWndFactory::ViewOf(QWidget* frame) {
    // Accepts the dockable frame, the view itself or a widget that encloses it; null fails both
    // casts and comes back as null.
    if (auto* dockable = dynamic_cast<IfDockableFrame*>(frame)) frame = dockable->View();
    if (auto* view = dynamic_cast<DgSymMemoryMfcView*>(frame)) return view;
    return frame ? frame->findChild<DgSymMemoryMfcView*>() : nullptr;
}

bool DgSymMemoryWndFactory::SaveContent(IfContentStorage* storage, QWidget* view) {
    DgSymMemoryMfcView* symbolic = ViewOf(view);
    return symbolic && storage && symbolic->SaveContent(*storage);
}

bool DgSymMemoryWndFactory::RestoreContent(IfContentStorage* storage, QWidget* view) {
    DgSymMemoryMfcView* symbolic = ViewOf(view);
    return symbolic && storage && symbolic->RestoreContent(*storage);
}

bool DgSymMemoryWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners,
                                                IfPoint& point) {
    // A placement the base class finds wins; the values below are only the fallback.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosRight;
    partners = {"CallStack", "Stack"};
    point = IfPoint{0, 0};
    return true;
}

bool DgSymMemoryCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != kCmdSymbolicMemory) return false;
    IfDesktop::Instance().CreateWnd("SymbolicMemory", true);
    return true;
}

bool DgSymMemoryCmdHandler::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    if (id != kCmdSymbolicMemory) return false;
    enabled = true;
    return true;
}
