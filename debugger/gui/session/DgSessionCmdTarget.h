#pragma once
#include <cstdint>

#include "ide/framework/gui/IfDynamicCmd.h"

// The base of the debugger module's command handlers that serve a session: they see commands
// only while the session's commands are active (from an application's load to the end of the
// session), and none otherwise.
class DgSessionCmdTarget : public IfGlobalCmdTarget {
public:
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const final;

protected:
    DgSessionCmdTarget() = default;
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(std::uint32_t id) final;
    // The handler's own routing, called only while the session's commands are active.
    virtual bool OnSessionCmdMsg(std::uint32_t id) = 0;
    virtual bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const { return false; }
};

void DgSetSessionCommandsActive(bool active);
bool DgSessionCommandsActive();
