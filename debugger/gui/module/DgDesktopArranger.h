#pragma once
#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "ide/framework/gui/IfIdleChore.h"

// Switches the IDE's window layout to the project's debug layout once the application of a
// session is loaded (at the next idle time), and back to the edit layout when the session
// ends. A project debugged for the first time gets the debugger's default windows.
class DgDesktopArranger : public GeEvent<DgDebugEvent>::Handler, public IfIdleChore {
public:
    DgDesktopArranger() : IfIdleChore(false) {}
    void HandleEvent(const DgDebugEvent& event) override;
    bool DoIdleWork() override;
    bool DebugLayoutActive() const { return debugLayout_; }

private:
    bool debugLayout_ = false;
    bool switchPending_ = false;
};
