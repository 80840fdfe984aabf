#pragma once
#include "ide/targetdesc/Sam8Tools.h"
#include "ide/targetdesc/YtdToolChainPartHelper.h"

// The SAM8 compiler tool chain: its five tools, their option pages and help tags.
class ToolChainPartSAM8_Main : public YtdToolChainPartHelper {
public:
    using YtdToolChainPartHelper::YtdToolChainPartHelper;

    std::wstring FamilyName() override { return L"SAM8"; }
    std::wstring DisplayName() override { return L"SAM8 Series"; }
    // General, compiler, assembler, linker, librarian, after what the list holds.
    int GetTools(std::vector<PmtTool*>& tools) override;
    COHRegistryI* GetOptionPages(COHRegistryI* registry) override;
    bool SupportsContextHelp() override { return true; }
    bool GetHelpTag(const std::wstring& settingsName, std::string& tag) override;

private:
    ToolSAM8_General general_;
    ToolSAM8_ASM assembler_;
    ToolSAM8_TCX compiler_;
    ToolSAM8_JOINEX linker_;
    ToolSAM8_PACKO librarian_;
};
