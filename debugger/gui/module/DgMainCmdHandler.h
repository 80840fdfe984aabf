#pragma once
#include <cstdint>

#include "ide/framework/gui/IfDynamicCmd.h"

// The debugger's main commands while the module is started: run, break, reset and the steps
// through the kernel once an application is loaded, restart of the session and the refresh of
// the debugger's windows. A run or step asked for while the target runs only beeps.
class DgMainCmdHandler : public IfGlobalCmdTarget {
public:
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;

protected:
    bool OnCmdMsg(std::uint32_t id) override;
};
