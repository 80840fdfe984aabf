// What the project model asks of the build engine: the tool chain of a configuration and its
// owners, the dependency graph and the build tree of a configuration, and the dependency
// database of a project. A configuration made without a tool chain has no owners, and one
// without a dependency graph or build tree has nothing to record, force or refresh.
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildTree.h"
#include "ide/projectmanager/engine/build/PmiDebugger.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/build/PmiStandardTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/build/PmiToolChainManager.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiProject.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Upcasts the pointers one by one, because a vector of tools or debuggers doesn't convert to a
// vector of PmiSettingsOwner pointers. The order of the list is kept, and the objects still belong
// to whoever owned them before.
template <typename T>
std::vector<PmiSettingsOwner*> Owners(const std::vector<T*>& list)
{
    return std::vector<PmiSettingsOwner*>(list.begin(), list.end());
}

}  // namespace

std::wstring PmiConfiguration::ToolChainName() const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->Name() : std::wstring();
}

std::vector<PmiSettingsOwner*> PmiConfiguration::Tools() const
{
    std::vector<PmiTool*> tools;
    if (PmiToolChain* chain = GetToolChain())
        chain->GetTools(tools);
    return Owners(tools);
}

std::vector<PmiSettingsOwner*> PmiConfiguration::Debuggers() const
{
    std::vector<PmiDebugger*> debuggers;
    if (PmiToolChain* chain = GetToolChain())
        chain->GetDebuggers(debuggers);
    return Owners(debuggers);
}

PmiSettingsOwner* PmiConfiguration::FindTool(const std::wstring& name) const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->FindTool(name) : nullptr;
}

PmiSettingsOwner* PmiConfiguration::FindDebugger(const std::wstring& name) const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->FindDebugger(name) : nullptr;
}

PmiSettingsOwner* PmiConfiguration::GeneralTool() const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->GetGeneralTool() : nullptr;
}

std::wstring PmiConfiguration::OwnerName(PmiSettingsOwner* owner) const { return owner ? owner->Name() : L""; }

std::wstring PmiConfiguration::OwnerDisplayName(PmiSettingsOwner* owner) const
{
    return owner ? owner->DisplayName() : L"";
}

// Without a tool chain the answer is -1, so a caller can tell that case from version 0.
int PmiConfiguration::ArchiveVersion(const std::wstring& name) const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->GetArchiveVersion(name) : -1;
}

PmiSettingsOwner* PmiConfiguration::AddUnknownOwner(const std::wstring& name, int archiveVersion, bool debugger)
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->AddUnknownOwner(name, archiveVersion, debugger) : nullptr;
}

bool PmiConfiguration::IsObsoleteSettings(const std::wstring& name) const
{
    PmiToolChain* chain = GetToolChain();
    return chain && chain->IsObsoleteSettingsName(name);
}

PmiSettings* PmiConfiguration::CreateOwnerSettings(PmiSettingsOwner* owner)
{
    return owner ? owner->CreateSettings(*this) : nullptr;
}

// The cast gives null both for a null owner and for one that isn't a debugger, so either case ends
// in null and no settings are made. CopySettings takes its source as non-const, which is why
// constness is cast away from `base`.
PmiSettings* PmiConfiguration::DebuggerSettingsFromBase(PmiSettingsOwner* debugger, const PmiConfiguration& base)
{
    auto* entry = dynamic_cast<PmiDebugger*>(debugger);
    return entry ? entry->CopySettings(const_cast<PmiConfiguration&>(base), *this) : nullptr;
}

// The concrete class of the owner decides which CreateClassicSettings runs: standard tools are
// tried first, then standard debuggers. An owner of neither class, a null one included, gives null
// and `settings` isn't touched here.
PmiSettings* PmiConfiguration::SettingsFromCoh(PmiSettingsOwner* owner, COHSettings* settings)
{
    if (auto* tool = dynamic_cast<PmiStandardTool*>(owner))
        return tool->CreateClassicSettings(settings, *this);
    if (auto* debugger = dynamic_cast<PmiStandardDebugger*>(owner))
        return debugger->CreateClassicSettings(settings, *this);
    return nullptr;
}

std::vector<std::wstring> PmiConfiguration::AdditionalGeneralSettings(PmiSettingsOwner* owner) const
{
    std::vector<std::wstring> names;
    if (owner)
        owner->AdditionalGeneralSettings(names);
    return names;
}

PmiTool* PmiConfiguration::AsTool(PmiSettingsOwner* owner) const { return owner ? owner->AsTool() : nullptr; }

bool PmiConfiguration::IsGeneralTool(PmiSettingsOwner* owner) const
{
    // The null test matters: without a tool chain GeneralTool() is null too, and a null owner
    // would otherwise compare equal and pass for the general tool.
    return owner != nullptr && owner == GeneralTool();
}

bool PmiConfiguration::IsMultiTool(PmiTool* tool) const { return tool && tool->AsMultiTool(); }

bool PmiConfiguration::IsInternalTool(PmiSettingsOwner* owner) const
{
    PmiTool* tool = owner ? owner->AsTool() : nullptr;
    return tool && tool->IsInternalTool();
}

// A null owner counts as active here, whereas OwnerAcceptsNodeSettings and OwnerAppliesToFile
// answer false for one.
bool PmiConfiguration::OwnerIsActive(PmiSettingsOwner* owner, const PmGeneralSettingsProvider* provider) const
{
    return owner == nullptr || owner->IsActive(const_cast<PmGeneralSettingsProvider*>(provider));
}

bool PmiConfiguration::OwnerAcceptsNodeSettings(PmiSettingsOwner* owner) const
{
    return owner && owner->CanCompileFile();
}

bool PmiConfiguration::OwnerAppliesToFile(PmiSettingsOwner* owner, PmiFile* file) const
{
    return owner && file && owner->CanOwnFileSettings(*file, const_cast<PmiConfiguration&>(*this));
}

PmiTool* PmiConfiguration::CompilerTool() const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->GetCompiler(const_cast<PmiConfiguration*>(this)) : nullptr;
}

PmiTool* PmiConfiguration::LinkTool() const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->GetOutputTool(const_cast<PmiConfiguration*>(this)) : nullptr;
}

bool PmiConfiguration::ToolBuildsFile(PmiTool* tool, PmiFile* file) const
{
    // Accepts needs a supervisor even for a plain question, so a local one stands in that lasts
    // for this call alone.
    PmiSilentBuildSupervisor silent;
    return tool && file && tool->Accepts(*file, const_cast<PmiConfiguration&>(*this), silent);
}

// Without a tool chain the result is false and `value` keeps what the caller put there.
bool PmiConfiguration::ToolChainExpandVar(const std::wstring& name, std::wstring& value) const
{
    PmiToolChain* chain = GetToolChain();
    return chain && chain->ExpandDirectoryVariable(name, value, const_cast<PmiConfiguration*>(this));
}

std::wstring PmiConfiguration::ToolkitDir() const
{
    PmiToolChain* chain = GetToolChain();
    return chain ? chain->GetToolkitDir() : std::wstring();
}

std::vector<PmiConfiguration::PluginEntry> PmiConfiguration::ToolChainPlugins() const
{
    std::vector<PluginEntry> entries;
    PmiToolChain* chain = GetToolChain();
    if (chain == nullptr)
        return entries;
    // Copies the fields into the project model's own entry type, so callers of this method needn't
    // know the build engine's plugin description. Some names differ between the two: `file`
    // becomes `descriptionFile`, `library` becomes `dllFile`, `load` becomes `loadState`.
    for (const PmiPluginDescription& plugin : chain->GetDebuggerPlugins()) {
        PluginEntry entry;
        entry.descriptionFile = plugin.file;
        entry.name = plugin.name;
        entry.description = plugin.description;
        entry.dllFile = plugin.library;
        entry.originator = plugin.originator;
        entry.version = plugin.version;
        entry.loadState = plugin.load;
        entry.defaultLoad = plugin.loadByDefault;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A null node is passed on as it is: the graph takes it to mean the multi-file step of the tool.
void PmiConfiguration::GraphForceRebuild(PmiNode* node, PmiTool* tool)
{
    if (PmiDepGraph* graph = DepGraph())
        graph->ForceRebuild(node, tool);
}

std::vector<PmiNode*> PmiConfiguration::GraphGeneratedFiles(PmiNode* node) const
{
    PmiDepGraph::FileList files;
    if (PmiDepGraph* graph = DepGraph())
        graph->GetAllOutputFiles(node, files);
    return std::vector<PmiNode*>(files.begin(), files.end());
}

// The graph counts a change when the flag really flips: going from false to true adds 1 to its
// change count, while setting true again adds 0 and so gives no new reason to write the database.
void PmiConfiguration::GraphSetRebuildAll(bool rebuild)
{
    if (PmiDepGraph* graph = DepGraph())
        graph->SetRebuildAll(rebuild);
}

void PmiConfiguration::GraphDropOutputGroups()
{
    if (PmiDepGraph* graph = DepGraph())
        graph->DeleteOutputGroups();
}

void PmiConfiguration::AbortBuildTreeRefresh()
{
    if (buildTree_)
        buildTree_->AbortBackground();
}

void PmiConfiguration::BeginBuildTreeRefresh()
{
    if (buildTree_)
        buildTree_->BeginBackground();
}

// Made with the configuration: its build tree, and its dependency graph learns its owner.
void PmiConfiguration::CreateBuildTree()
{
    // Runs on every call, even when the build tree already exists, so the graph points at the
    // configuration that asked last.
    if (PmiDepGraph* graph = DepGraph())
        graph->SetConfiguration(this);
    // A second call keeps the existing tree. The configuration owns it through a plain pointer
    // until DestroyBuildTree deletes it.
    if (buildTree_ == nullptr)
        buildTree_ = new PmiBuildTree(*this);
}

void PmiConfiguration::DestroyBuildTree()
{
    // The back pointer is cleared only if it still names this configuration. If the graph has been
    // given to another one in the meantime, that link must survive.
    if (PmiDepGraph* graph = DepGraph(); graph && graph->Configuration() == this)
        graph->SetConfiguration(nullptr);
    delete buildTree_;
    // The methods that use the tree test this pointer, so once it is null they do nothing, a
    // repeated call here is harmless, and CreateBuildTree can make a new tree.
    buildTree_ = nullptr;
}

void PmiConfiguration::InvalidateBuildTree()
{
    if (buildTree_)
        buildTree_->MarkDirty();
}

bool PmiConfiguration::CanCompile(PmiNode* node)
{
    PmiFile* file = node ? node->AsFile() : nullptr;
    // A file qualifies by being a project member or by having a producer in the dependency graph,
    // so generated files can be compiled too. An excluded file fails either way.
    if (file == nullptr || (!file->IsMember() && ProducerOf(file) == nullptr) || IsExcluded(file))
        return false;
    PmiToolChain* chain = GetToolChain();
    if (chain == nullptr)
        return false;
    PmiSilentBuildSupervisor silent;
    PmiTool* tool = chain->FindToolForFile(*file, *this, silent, true);
    if (tool == nullptr)
        return false;
    // MfcNode matters just for the compiler: a file for which it gives a node is refused there,
    // while a file handled by another tool passes without that test.
    return tool != chain->GetCompiler(this) || MfcNode(file) == nullptr;
}

// Appends the outputs of the active debugger's linker to `files` and returns the length of the
// whole list, earlier entries included: with 2 entries on entry and 3 outputs found the result is
// 5, and without a debugger or build tree it is 2.
int PmiConfiguration::TargetFiles(std::vector<PmiNode*>& files)
{
    PmiToolChain* chain = GetToolChain();
    PmiDebugger* debugger = chain ? chain->GetActiveDebugger() : nullptr;
    if (debugger == nullptr || buildTree_ == nullptr)
        return int(files.size());
    std::vector<std::wstring> names;
    debugger->GetLinkerNames(names);
    std::vector<PmiTool*> tools;
    chain->GetTools(tools);
    for (PmiTool* tool : tools) {
        // Tools are matched by name against the debugger's linker names. The first match in the
        // tool chain's order is used and ends the loop, even if it yields no outputs.
        if (std::find(names.begin(), names.end(), tool->Name()) == names.end())
            continue;
        // Holds the background refresh off while the build tree is searched; it is released at the
        // end of this pass of the loop.
        BackgroundBlock block(*this);
        PmiFileList outputs;
        // A build error doesn't reach the caller. Whatever `outputs` holds by then is still
        // appended.
        try {
            buildTree_->FindToolOutputs(tool, outputs, true);
        } catch (const PmiBuildError&) {
        }
        files.insert(files.end(), outputs.begin(), outputs.end());
        break;
    }
    return int(files.size());
}

// Null means that no producer is known, which CanCompile relies on to tell generated files from
// others. The graph is keyed by non-const node pointers, hence the cast.
PmiNode* PmiConfiguration::ProducerOf(const PmiNode* node) const
{
    PmiDepGraph* graph = DepGraph();
    return graph ? graph->ProducerOf(const_cast<PmiNode*>(node)) : nullptr;
}

int PmiConfiguration::DependenciesAndOutputGroup(PmiNode* node, std::vector<PmiNode*>& nodes) const
{
    if (PmiDepGraph* graph = DepGraph()) {
        // Guards the records while they are read. The mutex is recursive, so a thread that already
        // holds it can call this method without deadlock.
        std::lock_guard<std::recursive_mutex> lock(RecordsLock());
        graph->GetDependencies(node, nodes);
    }
    return int(nodes.size());
}

// Adds to `directories` without clearing it, and returns its full length. The tool chain supplies
// narrow strings, which M2U converts on the way.
int PmiConfiguration::GetPathEnvironment(std::vector<std::wstring>& directories) const
{
    if (PmiToolChain* chain = GetToolChain()) {
        std::vector<std::string> narrow;
        chain->GetPathEnvironment(narrow, const_cast<PmiConfiguration&>(*this));
        for (const std::string& directory : narrow)
            directories.push_back(M2U(directory));
    }
    return int(directories.size());
}

PmiToolChain* PmiProject::FindToolChain(const std::wstring& name) const
{
    // The project's own manager takes precedence; the shared instance serves projects that have
    // none.
    PmiToolChainManager* manager = ToolChains() ? ToolChains() : PmToolChainManager::Instance().Impl();
    return manager ? manager->FindChain(name) : nullptr;
}

// GetGraph makes an empty graph for a name it doesn't know, so asking is enough to add one. Null
// means that CreateDepDatabase hasn't run or the database has been destroyed.
PmiDepGraph* PmiProject::DepGraphFor(const std::wstring& configurationName)
{
    return depDatabase_ ? depDatabase_->GetGraph(configurationName) : nullptr;
}

// The database owns its graphs, so a pointer obtained earlier from DepGraphFor for this name must
// not be used afterwards.
void PmiProject::RemoveDepGraph(const std::wstring& configurationName)
{
    if (depDatabase_)
        depDatabase_->RemoveGraph(configurationName);
}

void PmiProject::LoadDependencies()
{
    // The result of Load is dropped: a file that can't be read is no error for the project. A
    // project without a path has no place for a ".dep" file, so nothing is loaded.
    if (depDatabase_ && !FilePath().empty())
        depDatabase_->Load(ChangeExtension(FilePath(), L".dep"), Checksum(), FilePath());
}

bool PmiProject::SaveDependencies()
{
    // Having nothing to save, or no path to save beside, counts as success.
    if (depDatabase_ == nullptr || FilePath().empty())
        return true;
    // A configuration's background refresh records outputs into the dependency graphs this
    // database writes out: hold every refresh off while the file is written.
    std::vector<PmiConfiguration*> configurations;
    GetConfigurations(configurations);
    std::vector<std::unique_ptr<BackgroundBlock>> blocks;
    blocks.reserve(configurations.size());
    for (PmiConfiguration* configuration : configurations)
        blocks.push_back(std::make_unique<BackgroundBlock>(*configuration));
    // Save finishes before the locals are destroyed, so the blocks hold until the file is written
    // and are released on return.
    return depDatabase_->Save(ChangeExtension(FilePath(), L".dep"), Checksum());
}

void PmiProject::CreateDepDatabase()
{
    if (depDatabase_ == nullptr)
        depDatabase_ = new PmiDepDatabase;
}

// The graphs go with the database that owns them. With the pointer reset, DepGraphFor answers
// null, and loading and saving do nothing until CreateDepDatabase runs again.
void PmiProject::DestroyDepDatabase()
{
    delete depDatabase_;
    depDatabase_ = nullptr;
}

void PmiConfiguration::RefreshBuildState()
{
    if (buildTree_ == nullptr)
        return;
    // With browse information enabled the tree's background refresh is used; otherwise its state
    // is refreshed through RefreshState.
    if (BrowseInfoEnabled())
        buildTree_->RefreshBackground();
    else
        buildTree_->RefreshState();
}
