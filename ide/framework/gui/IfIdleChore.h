#pragma once
#include "ide/framework/gui/IfGuiExport.h"

// Deferred work done on the GUI thread when it has nothing else to do. A chore registers at
// construction; at the start of every idle period each eligible chore runs once, and while a
// chore answers true it runs again on the next call of the same period. Foreground-only
// chores wait while the application is inactive. A chore may be destroyed from inside any
// chore's DoIdleWork, its own included.
class SHELLKITGUI_API IfIdleChore {
public:
    explicit IfIdleChore(bool foregroundOnly);
    virtual ~IfIdleChore();
    IfIdleChore(const IfIdleChore&) = delete;
    IfIdleChore& operator=(const IfIdleChore&) = delete;

    bool ForegroundOnly() const { return foregroundOnly_; }
    // One idle pass with the idle counter (0 at the start of a period); true when a chore that
    // ran asked for more time.
    static bool IdleTime(long count);

    virtual bool DoIdleWork() = 0;

private:
    bool foregroundOnly_;
};
