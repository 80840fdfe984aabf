/*
 * Answers the Memory command by asking the desktop for a new window of type "Memory", and reports
 * that command as enabled.
 */
#include "debugger/gui/memory/DgMemoryCmdHandler.h"

#include "ide/framework/gui/IfDesktop.h"

bool DgMemoryCmdHandler::OnSessionCmdMsg(std::uint32_t id) {
    if (id != kCmdMemory) return false;
    IfDesktop::Instance().CreateWnd("Memory", true);
    return true;
}

bool DgMemoryCmdHandler::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    if (id != kCmdMemory) return false;
    enabled = true;
    return true;
}
