#pragma once
#include <list>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

class DgMemoryMfcView;

// The Memory window's factory under the persistent name "Memory": every request opens one more
// window, each with its own document (its own memory buffer and cache), docked beside another
// Memory window when the desktop has no placement of its own; the desktop keeps each window's
// zone, selection, grouping, byte order, data coverage, find options and scroll position.
class DgMemoryWndFactory : public IfPersistentDockWndFactory {
public:
    static constexpr std::uint32_t kTitle = 19556;

    explicit DgMemoryWndFactory(ResHandle module);

    ResHandle GetResourceModule() const override { return module_; }
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return false; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;

    // The Memory view in a frame the factory made, or null.
    static DgMemoryMfcView* ViewOf(QWidget* frame);

private:
    // A new debug session starts every Memory window afresh: the last closed window's view
    // state goes back to its initial values.
    class ViewStateClearer : public GeEvent<DgDebugEvent>::Handler {
    public:
        void HandleEvent(const DgDebugEvent& event) override;
    };

    ResHandle module_;
    ViewStateClearer clearer_;
};
