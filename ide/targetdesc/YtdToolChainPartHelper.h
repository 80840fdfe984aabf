#pragma once
#include "ide/projectmanager/engine/PmtToolChainPart.h"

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
