/*
 * Describes the simulator to the tool chain: a part object holds the tool by value and lends it
 * out through Tool(), so the reference lasts as long as the part.
 */
#pragma once
#include "ide/targetdesc/debugger/DbgToolChainPart.h"

// The simulator driver: a debugger driver tool whose options belong to the debugger's settings.
class ToolSAM8_PROBIXSim : public DbgTool {
public:
    int Category() override { return kDebuggerDriver; }
    // Must equal the part's name below and DynDriver's default value.
    std::wstring Name() override { return L"MIMICDRV"; }
    std::wstring DisplayName() override { return L"Simulator"; }
    std::wstring ExecutableName() override { return L"DUMMY"; }
};

class ToolChainPartMimicdrv : public DbgToolChainPart {
public:
    explicit ToolChainPartMimicdrv(const void* module)
        : DbgToolChainPart(module, L"MIMICDRV", "HelpTag_Ytd_Dbg_Simulator")
    {
    }
    COHRegistryI* GetOptionPages(COHRegistryI* registry) override;

protected:
    PmtTool& Tool() override { return tool_; }

private:
    ToolSAM8_PROBIXSim tool_;
};
