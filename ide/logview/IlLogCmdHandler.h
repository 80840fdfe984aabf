#pragma once
#include <string>

#include "ide/framework/gui/IfDynamicCmd.h"

class IlLogServer;

// The log module's commands that need no window: the View-menu entries of the categories,
// and Next and Previous message in the current log view.
class IlLogCmdHandler : public IfGlobalCmdTarget {
public:
    explicit IlLogCmdHandler(IlLogServer& server) : server_(server) {}
    bool OnCmdMsg(uint32_t id) override;
    // Next (or previous) message of the current log view; false when nothing was chosen.
    static bool StepMessage(bool forward);

protected:
    ResHandle ModuleInstance() const override;

private:
    IlLogServer& server_;
};
