/*
 * Puts one shared flag in front of the session command handlers: while it is off, commands and
 * state queries end here and never reach a derived class.
 */
#include "debugger/gui/session/DgSessionCmdTarget.h"

#include <atomic>

#include "common/resources/ResString.h"

namespace {

std::atomic<bool> sessionCommandsActive{false};

}  // namespace

void DgSetSessionCommandsActive(bool active) { sessionCommandsActive = active; }
bool DgSessionCommandsActive() { return sessionCommandsActive; }

ResHandle DgSessionCmdTarget::ModuleInstance() const { return DbuGetResourceInstance(); }

bool DgSessionCmdTarget::OnCmdMsg(std::uint32_t id) { return sessionCommandsActive && OnSessionCmdMsg(id); }

// While inactive, `enabled` stays untouched.
bool DgSessionCmdTarget::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    return sessionCommandsActive && OnSessionUpdateCmd(id, enabled);
}
