#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmDebugger.h"

class PmiToolChain;
class PmiToolChainManager;

// The exported handle of an installed tool chain: its names, its tools' types and names, the
// toolkit folder, help lookup, the debugger entry and the users' input-extension overrides.
class PLANENGINE_API PmToolChain {
public:
    enum ToolType { kCompiler = 0, kAssembler = 1, kLinker = 2, kLibrarian = 3, kOtherTool = 4 };

    struct OverrideInfo {
        std::string toolName;
        std::string toolDisplayName;
        std::string extensions;
        bool overridden = false;
        std::string overrideExtensions;
    };

    explicit PmToolChain(PmiToolChain* toolChain = nullptr) : toolChain_(toolChain) {}
    bool operator==(const PmToolChain& other) const { return toolChain_ == other.toolChain_; }
    operator const void*() const { return toolChain_; }

    std::string Name() const;
    std::string DisplayName() const;
    PmDebugger GetActiveDebugger() const;
    static bool ParseExtensionString(const std::string& text);
    bool SupportsContextHelp() const;
    bool GetHelpId(const std::string& key, std::string& tag) const;
    int GetYtdAttribute(int attribute) const;
    ToolType GetToolType(const std::string& toolName) const;
    std::string GetToolkitDir() const;
    // The last folder of the toolkit directory.
    std::string FolderName() const;
    std::string GetCCompilerName() const;
    std::string GetAssemblerName() const;
    bool CompilerSupportsMFC() const;
    void AdditionalGeneralSettings(const std::string& toolName, std::vector<std::string>* names) const;
    int GetResourceModules(std::vector<const void*>* modules) const;
    int GetExtensionOverrides(std::vector<OverrideInfo>* overrides) const;
    // Stores the overrides and lets every configuration of the chain plan its builds anew.
    void SetExtensionOverrides(const std::vector<OverrideInfo>& overrides) const;

    PmiToolChain* Imp() const { return toolChain_; }

private:
    PmiToolChain* toolChain_;
};

// The installed tool chains; one process-wide instance, made (and the installation searched for
// tool-chain descriptors) on first use.
class PLANENGINE_API PmToolChainManager {
public:
    static PmToolChainManager& Instance();

    PmToolChainManager();
    PmToolChainManager(const PmToolChainManager&) = delete;
    PmToolChainManager& operator=(const PmToolChainManager&) = delete;
    ~PmToolChainManager();

    PmToolChain GetToolChain(const std::string& name) const;
    int GetToolChains(std::vector<PmToolChain>* toolChains) const;
    PmiToolChainManager* Impl() const { return manager_; }

private:
    PmiToolChainManager* manager_;
};
