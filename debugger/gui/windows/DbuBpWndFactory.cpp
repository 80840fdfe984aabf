#include "debugger/gui/windows/DbuBpWndFactory.h"

#include "debugger/gui/windows/DbuBpAbstractView.h"
#include "debugger/gui/windows/DbuBpMfcView.h"
#include "debugger/gui/windows/DbuBpTexts.h"
#include "debugger/gui/windows/DbuBreakpointPages.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

DbuBpMfcView* ViewOf(QWidget* window) {
    if (auto* frame = dynamic_cast<IfDockableFrame*>(window)) return dynamic_cast<DbuBpMfcView*>(frame->View());
    return dynamic_cast<DbuBpMfcView*>(window);
}

// Opens the window on its View-menu command, which nobody in the window routing handles.
class DbuBpCmdHandler : public IfGlobalCmdTarget {
protected:
    bool OnCmdMsg(std::uint32_t id) override {
        if (id != DbuBpCmd::kOpenWindow || !DbuBreakpointWindowsStarted()) return false;
        DbuOpenBreakpointWindow();
        return true;
    }
};

struct BreakpointWindows {
    std::unique_ptr<IfMenuPartImpl> menu;
    std::unique_ptr<DbuBpWndFactory> factory;
    std::unique_ptr<DbuBpCmdHandler> handler;
};

BreakpointWindows& Windows() {
    // The framework's registry of factories and its desktop are made first, so that they are
    // destroyed after the factory, which leaves both.
    IfPersistentWndFactory::Find(std::string());
    IfDesktop::Instance();
    static BreakpointWindows windows;
    return windows;
}

}  // namespace

DbuBpWndFactory::DbuBpWndFactory(std::shared_ptr<DbuBpSource> source)
    : IfPersistentDockWndFactory(kName, DbuBpText::kBreakpoints), DkNotifySubscriber(kDkSubscribeLater),
      source_(std::move(source)) {
    Subscribe();
}

DbuBpWndFactory::~DbuBpWndFactory() {
    Unsubscribe();
    IfDesktop& desktop = IfDesktop::Instance();
    if (desktop.FactoryHasVisibleWindows(kName)) desktop.CloseWindowsFromFactory(kName, true);
}

ResHandle DbuBpWndFactory::GetResourceModule() const { return DbuWindowsResources(); }

QWidget* DbuBpWndFactory::CreateViewFrame(QWidget* dock) {
    if (IsClosing()) return nullptr;
    auto* view = new DbuBpMfcView(nullptr, source_);
    return new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), view);
}

bool DbuBpWndFactory::SaveContent(IfContentStorage*, QWidget* view) { return ViewOf(view) != nullptr; }

bool DbuBpWndFactory::RestoreContent(IfContentStorage*, QWidget* view) { return ViewOf(view) != nullptr; }

bool DbuBpWndFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) {
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
    position = IfPosBottom;
    partners = {"Build", "Find-in-Files", "Tool-Output", "Debug-Log"};
    point = IfPoint{0, 0};
    return true;
}

void DbuBpWndFactory::OnNotify(std::uint32_t code) {
    if (code == kSessionEnding) closing_.store(true, std::memory_order_release);
}

void DbuStartBreakpointWindows(std::shared_ptr<DbuBpSource> source) {
    BreakpointWindows& windows = Windows();
    if (!windows.handler) windows.handler = std::make_unique<DbuBpCmdHandler>();
    if (!windows.menu) {
        auto menu = std::make_unique<IfMenu>();
        menu->items.push_back(IfMenuItem::Command("Break&points", DbuBpCmd::kOpenWindow));
        windows.menu =
            std::make_unique<IfMenuPartImpl>(DbuWindowsResources(), "IP_VIEW_DBU_BREAKPOINTS", std::move(menu));
        windows.menu->Show();
    }
    if (!windows.factory) {
        DbuRegisterBreakpointPages();
        windows.factory = std::make_unique<DbuBpWndFactory>(std::move(source));
    }
    IfDesktop::Instance().ReapplyDesktop();
}

void DbuStopBreakpointWindows() {
    BreakpointWindows& windows = Windows();
    windows.factory.reset();
    windows.menu.reset();
    windows.handler.reset();
}

bool DbuBreakpointWindowsStarted() { return Windows().factory != nullptr; }

void DbuOpenBreakpointWindow() { IfDesktop::Instance().CreateWnd(DbuBpWndFactory::kName, true); }
