#pragma once
#include "ide/projectmanager/engine/PmtToolChainPart.h"
#include "ide/targetdesc/Sam8Tools.h"

// The part every descriptor library of the tool family derives from: the defaults of the
// part's table and the library's module.
class YtdToolChainPartHelper : public PmtToolChainPart {
public:
    explicit YtdToolChainPartHelper(const void* module) : module_(module) {}
    void GetObsoleteSettingsNames(std::vector<std::wstring>&) override {}
    int GetPathEnvironment(std::vector<std::string>&) override { return 0; }
    bool ExpandVariable(const std::wstring&, std::wstring&) override { return false; }
    const void* GetModule() override { return module_; }
    int ReservedQuery() override { return 0; }

private:
    const void* module_;
};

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
