#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/inspect/DgStaticWatchMfcView.h"
#include "debugger/gui/inspect/DgSymbolResolver.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"

// The expression windows as the debugger module offers them: the factories of Watch, Locals,
// Statics and QuickWatch for the module's life, those of Auto and Live Watch from each
// session's start to its end (when the session's variables allow them), the commands that open
// them, the "$LIVE_WATCH_EXPRESSIONS$" variable, the choice among symbols of one name, and the saving of the display formats when a
// session ends. The module makes one object of it at its start and deletes it at its end.
class DgExprWindows : public GeEvent<DgDebugEvent>::Handler {
public:
    enum : std::uint32_t {
        kCmdWatch = 34306,
        kCmdAuto = 34463,
        kCmdLocals = 34394,
        kCmdStatics = 34499,
        kCmdLiveWatch = 34482,
    };

    DgExprWindows();
    ~DgExprWindows() override;
    DgExprWindows(const DgExprWindows&) = delete;
    DgExprWindows& operator=(const DgExprWindows&) = delete;

    void HandleEvent(const DgDebugEvent& event) override;
    bool AutoAvailable() const { return autoAvailable_; }
    bool LiveWatchAvailable() const { return liveAvailable_; }

private:
    class Commands : public DgSessionCmdTarget {
    public:
        explicit Commands(DgExprWindows& owner) : owner_(owner) {}

    protected:
        bool OnSessionCmdMsg(std::uint32_t id) override;
        bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;

    private:
        DgExprWindows& owner_;
    };

    std::vector<std::unique_ptr<IfPersistentDockWndFactory>> factories_;
    std::unique_ptr<IfPersistentDockWndFactory> autoFactory_, liveFactory_;
    bool autoAvailable_ = false, liveAvailable_ = false;
    DgStaticWatchExpander expander_;
    DgSymbolSubscriber symbols_;
    Commands commands_{*this};
};
