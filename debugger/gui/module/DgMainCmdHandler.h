#pragma once
#include <cstdint>

#include "ide/framework/gui/IfDynamicCmd.h"

// The debugger's main commands beside the run control: restart of the session on the loaded
// application, the refresh of the debugger's windows and the macro configuration dialog.
class DgMainCmdHandler : public IfGlobalCmdTarget {
public:
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;

protected:
    bool OnCmdMsg(std::uint32_t id) override;
};
