#pragma once
#include "ide/targetdesc/debugger/DbgToolChainPart.h"

// The debugger tool: its option set gives a debug session's arguments, which the debugger GUI
// module it names takes.
class ToolSAM8_PROBIX : public DbgTool {
public:
    int Category() override { return kDebugger; }
    std::wstring Name() override { return L"Probix"; }
    std::wstring DisplayName() override { return L"Debugger"; }
    std::wstring ExecutableName() override { return L"scopeview.dll"; }
};

class ToolChainPartSAM8Debugger : public DbgToolChainPart {
public:
    explicit ToolChainPartSAM8Debugger(const void* module)
        : DbgToolChainPart(module, L"Probix", "HelpTag_Ytd_Debugger")
    {
    }
    COHRegistryI* GetOptionPages(COHRegistryI* registry) override;

protected:
    PmtTool& Tool() override { return tool_; }

private:
    ToolSAM8_PROBIX tool_;
};
