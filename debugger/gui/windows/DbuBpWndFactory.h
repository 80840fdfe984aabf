#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

class DbuBpSource;

// The desktop's factory of the Breakpoints window. Once the debug session is about to end
// (notification 20, on the kernel's thread) it makes no more windows; when it goes, the
// windows it made go with it.
class DbuBpWndFactory : public IfPersistentDockWndFactory, public DkNotifySubscriber {
public:
    static constexpr const char* kName = "Breakpoints";
    static constexpr std::uint32_t kSessionEnding = 20;

    explicit DbuBpWndFactory(std::shared_ptr<DbuBpSource> source = nullptr);
    ~DbuBpWndFactory() override;

    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
    void OnNotify(std::uint32_t code) override;

    bool IsClosing() const { return closing_.load(std::memory_order_acquire); }

private:
    std::shared_ptr<DbuBpSource> source_;
    std::atomic<bool> closing_{false};
};

// The module's Breakpoints window support: its View-menu entry (command 37406), its factory,
// and the command that opens the window. Started once when the GUI module starts, stopped
// when it shuts down.
void DbuStartBreakpointWindows(std::shared_ptr<DbuBpSource> source = nullptr);
void DbuStopBreakpointWindows();
void DbuOpenBreakpointWindow();
// Whether the open command is available (DbuStartBreakpointWindows has run).
bool DbuBreakpointWindowsStarted();
