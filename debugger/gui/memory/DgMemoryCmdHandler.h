#pragma once
#include <cstdint>

#include "debugger/gui/session/DgSessionCmdTarget.h"

// Opens one more Memory window (command 34305) while a session's commands are active.
class DgMemoryCmdHandler : public DgSessionCmdTarget {
public:
    static constexpr std::uint32_t kCmdMemory = 34305;

protected:
    bool OnSessionCmdMsg(std::uint32_t id) override;
    bool OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const override;
};
