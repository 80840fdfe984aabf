#pragma once
#include <string>
#include <vector>

class COHRegistryI;
class PmtTool;

// What a tool-chain descriptor library hands the engine: one part of a tool chain (parts of one
// family name make up one chain), its tools and their option pages. The part and its tools
// belong to the library; the engine never deletes them. The slot order is the contract with
// every descriptor library.
//
// The descriptors' own sources name two slots differently: AddEntries = GetObsoleteSettingsNames,
// GetExtraFiles = GetPathEnvironment, GetResourceModule = GetModule, ExtraAttribute = ReservedQuery.
class PmtToolChainPart {
public:
    virtual ~PmtToolChainPart() = default;
    virtual std::wstring FamilyName() = 0;
    virtual std::wstring DisplayName() = 0;
    virtual int GetTools(std::vector<PmtTool*>& tools) = 0;
    virtual void GetObsoleteSettingsNames(std::vector<std::wstring>& names) = 0;
    virtual int GetPathEnvironment(std::vector<std::string>& directories) = 0;
    virtual bool ExpandVariable(const std::wstring& name, std::wstring& value) = 0;
    virtual COHRegistryI* GetOptionPages(COHRegistryI* registry) = 0;
    virtual const void* GetModule() = 0;
    virtual bool SupportsContextHelp() = 0;
    virtual bool GetHelpTag(const std::wstring& settingsName, std::string& tag) = 0;
    virtual int ReservedQuery() = 0;
};

// The one entry of a descriptor library.
using CreateToolChainPart2Function = PmtToolChainPart*();
inline constexpr const char* kCreateToolChainPart2 = "CreateToolChainPart2";
