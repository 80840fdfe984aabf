/*
 * Describes the emulator to the tool chain: the part contains its tool object and hands out a
 * reference through Tool(), valid while the part lives.
 */
#pragma once
#include "ide/targetdesc/debugger/DbgToolChainPart.h"

// The emulator driver: a debugger driver tool whose options belong to the debugger's settings.
class ToolSAM8_PROBIXEmu : public DbgTool {
public:
    int Category() override { return kDebuggerDriver; }
    // Old fixed driver choices are upgraded to this exact name, so renaming it breaks them.
    std::wstring Name() override { return L"PODLINK"; }
    std::wstring DisplayName() override { return L"Emulator"; }
    std::wstring ExecutableName() override { return L"DUMMY"; }
};

class ToolChainPartPodlink : public DbgToolChainPart {
public:
    explicit ToolChainPartPodlink(const void* module) : DbgToolChainPart(module, L"PODLINK", "HelpTag_Ytd_Dbg_EMU") {}
    COHRegistryI* GetOptionPages(COHRegistryI* registry) override;

protected:
    PmtTool& Tool() override { return tool_; }

private:
    ToolSAM8_PROBIXEmu tool_;
};
