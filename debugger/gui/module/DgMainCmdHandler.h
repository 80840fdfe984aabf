#pragma once
#include <cstdint>

#include "ide/framework/gui/IfDynamicCmd.h"

// The debugger's main commands beside the run control: restart of the session on the loaded
// application, the refresh of the debugger's windows, the macro configuration dialog, the log
// file and memory image dialogs, and the switch of the main frame's control bar 59473 (the
// frame's child of that name; without one the switch is disabled).
class DgMainCmdHandler : public IfGlobalCmdTarget {
public:
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;
    bool OnUpdateCheck(std::uint32_t id, bool& checked) const override;

protected:
    bool OnCmdMsg(std::uint32_t id) override;
};
