// The exported handles of the installed tool chains and their debugger entries.
#include <list>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmDebugger.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

// A handle may hold no tool chain. Its queries then answer with a neutral value, here an empty
// string, rather than dereference null.
std::string PmToolChain::Name() const { return toolChain_ ? U2M(toolChain_->Name()) : std::string(); }
std::string PmToolChain::DisplayName() const { return toolChain_ ? U2M(toolChain_->DisplayName()) : std::string(); }

// Without a tool chain the result wraps a null debugger, which the methods of PmDebugger below
// check for.
PmDebugger PmToolChain::GetActiveDebugger() const
{
    return PmDebugger(toolChain_ ? toolChain_->GetActiveDebugger() : nullptr);
}

// With null in place of a result list, the caller learns only whether the text was accepted.
bool PmToolChain::ParseExtensionString(const std::string& text) { return ParseExtensionList(M2U(text), nullptr); }
bool PmToolChain::SupportsContextHelp() const { return toolChain_ && toolChain_->SupportsContextHelp(); }

bool PmToolChain::GetHelpId(const std::string& key, std::string& tag) const
{
    return toolChain_ && toolChain_->GetHelpId(M2U(key), tag);
}

// Returns -1 when the handle holds no tool chain.
int PmToolChain::GetYtdAttribute(int attribute) const
{
    return toolChain_ ? toolChain_->GetYtdAttribute(attribute) : -1;
}

// Classifies by identity: the tool found under the name is compared with those the chain gives for
// a null configuration. An unknown name counts as kOtherTool.
PmToolChain::ToolType PmToolChain::GetToolType(const std::string& toolName) const
{
    if (toolChain_ == nullptr)
        return kOtherTool;
    std::wstring name = M2U(toolName);
    PmiTool* tool = toolChain_->FindTool(name);
    if (tool == nullptr)
        return kOtherTool;
    if (tool == toolChain_->GetCompiler(nullptr))
        return kCompiler;
    if (tool == toolChain_->GetAssembler(nullptr))
        return kAssembler;
    // Only tools that are neither compiler nor assembler get here. A multi-file tool is kLibrarian
    // if it is also the chain's output tool for a null configuration, otherwise kLinker.
    if (tool->AsMultiTool())
        return tool == toolChain_->GetOutputTool(nullptr) ? kLibrarian : kLinker;
    return kOtherTool;
}

std::string PmToolChain::GetToolkitDir() const { return toolChain_ ? U2M(toolChain_->GetToolkitDir()) : std::string(); }

std::string PmToolChain::FolderName() const
{
    std::string directory = GetToolkitDir();
    size_t slash = directory.find_last_of("\\/");
    // Both slash styles count as separators, so "C:\tools\arm" and "C:/tools/arm" each give "arm".
    // A path without a separator is returned whole, and one ending in a separator gives an empty
    // string.
    return slash == std::string::npos ? directory : directory.substr(slash + 1);
}

std::string PmToolChain::GetCCompilerName() const
{
    PmiTool* tool = toolChain_ ? toolChain_->GetCompiler(nullptr) : nullptr;
    return tool ? U2M(tool->Name()) : std::string();
}

std::string PmToolChain::GetAssemblerName() const
{
    PmiTool* tool = toolChain_ ? toolChain_->GetAssembler(nullptr) : nullptr;
    return tool ? U2M(tool->Name()) : std::string();
}

bool PmToolChain::CompilerSupportsMFC() const { return toolChain_ && toolChain_->CompilerSupportsMFC(); }

// Appends to the names already in the list. The engine works with wide strings, so the result is
// gathered in a temporary list and converted.
void PmToolChain::AdditionalGeneralSettings(const std::string& toolName, std::vector<std::string>* names) const
{
    if (toolChain_ == nullptr || names == nullptr)
        return;
    std::vector<std::wstring> wide;
    toolChain_->AdditionalGeneralSettings(M2U(toolName), wide);
    for (const std::wstring& name : wide)
        names->push_back(U2M(name));
}

int PmToolChain::GetResourceModules(std::vector<const void*>* modules) const
{
    return toolChain_ && modules ? toolChain_->GetResourceModules(*modules) : 0;
}

// Appends to the caller's list and returns its total size, so start with an empty list if the
// result is to be the number of tools.
int PmToolChain::GetExtensionOverrides(std::vector<OverrideInfo>* overrides) const
{
    if (toolChain_ == nullptr || overrides == nullptr)
        return 0;
    std::vector<PmiTool*> tools;
    toolChain_->GetTools(tools);
    for (PmiTool* tool : tools) {
        // Internal tools and tools that cannot compile single files are left out.
        if (tool->IsInternalTool() || !tool->CanCompileFile())
            continue;
        OverrideInfo info;
        info.toolName = U2M(tool->Name());
        info.toolDisplayName = U2M(tool->DisplayName());
        info.extensions = U2M(tool->DefaultExtensionString());
        std::wstring text;
        // The flag, not the text, tells whether an override is in force, so an empty text need not
        // mean there is none.
        info.overridden = tool->GetExtensionOverride(&text);
        info.overrideExtensions = U2M(text);
        overrides->push_back(std::move(info));
    }
    return int(overrides->size());
}

// Applies the entries by tool name. Unknown names are skipped, and tools that are not listed keep
// the override they have.
void PmToolChain::SetExtensionOverrides(const std::vector<OverrideInfo>& overrides) const
{
    if (toolChain_ == nullptr)
        return;
    for (const OverrideInfo& info : overrides) {
        PmiTool* tool = toolChain_->FindTool(M2U(info.toolName));
        if (tool == nullptr)
            continue;
        // A text the tool refuses ends like an entry that is not overridden: the tool's override
        // is cleared instead of the former one staying in force.
        if (!info.overridden || !tool->SetExtensionOverride(M2U(info.overrideExtensions)))
            tool->ClearExtensionOverride();
    }
    // Saved once, after the tools have taken their new state and before the build trees that
    // depend on it are invalidated.
    toolChain_->SaveExtensionOverrides();
    std::vector<PmiProject*> projects;
    PmiProject::AllProjects(projects);
    for (PmiProject* project : projects) {
        std::vector<PmiConfiguration*> configurations;
        project->GetConfigurations(configurations);
        for (PmiConfiguration* configuration : configurations) {
            // Comparing the pointers limits the invalidation to configurations that use this very
            // tool chain; others keep their trees.
            if (configuration->GetToolChain() == toolChain_)
                configuration->InvalidateBuildTree();
        }
    }
}

// The static local is built on the first call, so the scan for tool chains runs once, and not
// before somebody asks.
PmToolChainManager& PmToolChainManager::Instance()
{
    static PmToolChainManager instance;
    return instance;
}

PmToolChainManager::PmToolChainManager() : manager_(new PmiToolChainManager)
{
    manager_->Scan();
}

// The manager is owned here and is deleted with the singleton.
PmToolChainManager::~PmToolChainManager() { delete manager_; }

PmToolChain PmToolChainManager::GetToolChain(const std::string& name) const
{
    return PmToolChain(manager_->FindChain(M2U(name)));
}

// The list must not be null. Handles are appended to it, and the result counts earlier entries
// too.
int PmToolChainManager::GetToolChains(std::vector<PmToolChain>* toolChains) const
{
    std::vector<PmiToolChain*> chains;
    manager_->GetToolChains(chains);
    for (PmiToolChain* chain : chains)
        toolChains->push_back(PmToolChain(chain));
    return int(toolChains->size());
}

std::string PmDebugger::Name() const { return debugger_ ? U2M(debugger_->Name()) : std::string(); }

// Does nothing if the debugger, the list, the configuration or its implementation is null.
void PmDebugger::GetToolArguments(std::list<std::string>* arguments, PmConfiguration* configuration) const
{
    if (debugger_ && arguments && configuration && configuration->Imp())
        debugger_->GetToolArguments(*arguments, *configuration->Imp());
}

bool PmDebugger::DebuggerDllFile(std::string* file) const
{
    std::wstring name;
    // The pointers are tested before the call, and the caller's string is written only on success,
    // so it stays unchanged after false.
    if (debugger_ == nullptr || file == nullptr || !debugger_->DebuggerDllFile(name))
        return false;
    *file = U2M(name);
    return true;
}
