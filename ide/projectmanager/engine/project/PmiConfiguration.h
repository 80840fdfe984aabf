#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"

class COHSettings;
class COHSettingsHolder;
class PmBrowseItem;
class PmtParserConfiguration;
class PmtToolHost;
class GeneralSettingsProxy;
class PmiBuildSupervisor;
class PmiBuildTree;
class PmiDebugger;
class PmiDepGraph;
class PmiFile;
class PmiGroup;
class PmiNode;
class PmiProject;
class PmiSettings;
class PmiSettingsOwner;
class PmiTool;
class PmiToolChain;

// One named way of building a project ("Debug", "Release"): binds the project to a tool chain
// and keeps, per settings owner of that chain, the settings of the root group and of every node
// with settings of its own, the per-node flags that only make sense per configuration
// (excluded, multi-file compilation, discard of unused publics, dirty marks), the debugger
// plug-ins with their load states, and the engine objects that build it.
//
// Every change of what the background refresh reads (settings, flags) is made under a block of
// the refresh, so the refresh thread never sees a half-made change; commits refuse while a build
// of the configuration runs.
class PLANENGINE_API PmiConfiguration : public PmiArgVarExpander, public PmGeneralSettingsProvider {
public:
    // One debugger plug-in as the tool chain describes it; the load state is per configuration.
    struct PluginEntry {
        std::wstring descriptionFile;
        std::wstring name;
        std::wstring description;
        std::wstring dllFile;
        std::wstring originator;
        std::wstring version;
        bool loadState = false;
        bool defaultLoad = false;
    };

    // Node states of the dirty marks.
    enum DirtyValue : int { kUpToDate = 0, kOutOfDate = 1, kBeingBuilt = 2 };

    PmiConfiguration(PmiProject* project, const std::wstring& name, PmiToolChain* toolChain, PmiDepGraph* graph,
                     int factoryFlavor);
    PmiConfiguration(const PmiConfiguration&) = delete;
    PmiConfiguration& operator=(const PmiConfiguration&) = delete;
    ~PmiConfiguration() override;

    // Queries.
    const std::wstring& Name() const;
    std::wstring ProjectName() const;
    PmiProject* Project() const;
    PmiToolChain* GetToolChain() const;
    PmiDepGraph* DepGraph() const;
    PmiBuildTree* BuildTree() const;
    PmiGroup* RootNode() const;
    int FactoryFlavor() const;
    bool IsLocked() const;
    // The project's file node for a path, made outside the tree when the project has none.
    PmiFile* FileNode(const std::wstring& path);
    // The node a node inherits from: its parent, or for a node outside the tree the file it is
    // generated from; null at the top.
    PmiNode* UpperNode(const PmiNode* node) const;

    // Settings. The configuration owns every settings object it holds.
    PmiSettings* FindToolSettings(PmiSettingsOwner* owner) const;
    PmiSettings* FindSettings(const PmiNode* node, PmiSettingsOwner* owner) const;
    // Plain insertion while the project file is read: no events, marks or rebuilds.
    void AddSettings(PmiNode* node, PmiSettingsOwner* owner, PmiSettings* settings);
    bool SetSettings(PmiNode* node, PmiSettingsOwner* owner, PmiSettings* settings);
    bool RemoveSettings(PmiNode* node, PmiSettingsOwner* owner);
    // Commits option-library settings edited in a dialog (null removes the node's own).
    bool CommitOptionSettings(COHSettings* settings, const std::wstring& key, PmiNode* node);
    bool HasLocalSettings(const PmiNode* node) const;
    // Whether some owner's settings on the node differ from what it would inherit; false when
    // another node's multi-file compilation governs it.
    bool HasRelevantSettings(const PmiNode* node) const;
    // The tools that accept settings on this node (a group, or a file they build).
    bool CanHaveLocalSettings(const PmiNode* node) const;
    int LocalSettingsOwners(const PmiNode* node, std::vector<std::wstring>& names,
                            std::vector<std::wstring>& displayNames) const;
    void CreateFactorySettings();
    void CopySettingsFrom(const PmiConfiguration& base);
    void CopyExclusionsFrom(const PmiConfiguration& base);
    void CompleteLoad();
    // The owner a settings key names: a tool of the chain, else a debugger; null for neither.
    PmiSettingsOwner* FindOwner(const std::wstring& key) const;
    // The configuration-level settings of the tool chain's general tool.
    PmiSettings* GeneralSettings() const;
    // What option evaluation needs of the project (tool settings by name, names and paths), and
    // the further tools whose settings count as general settings for an owner.
    std::unique_ptr<COHSettingsHolder> MakeSettingsHolder(const std::wstring& inputPath,
                                                          const std::wstring& outputPath);
    std::unique_ptr<GeneralSettingsProxy> MakeSettingsProxy(PmiSettingsOwner* owner);
    int ValidSettingsOwners(std::vector<std::wstring>& names, std::vector<std::wstring>& displayNames) const;
    bool ToolIsActive(const std::wstring& key, const PmGeneralSettingsProvider* provider) const;

    // Per-node flags.
    bool IsExplicitlyExcluded(const PmiNode* node) const;
    bool IsExcluded(const PmiNode* node) const;
    // False, with nothing changed, while a build runs.
    bool SetExcluded(PmiNode* node, bool excluded);
    bool IsMfcEnabled(const PmiNode* node) const;
    bool IsMfcSymsEnabled(const PmiNode* node) const;
    bool SetMfcEnabled(PmiNode* node, bool enabled);
    bool SetMfcSymsEnabled(PmiNode* node, bool enabled);
    // The nearest node at or above the node with multi-file compilation, or null.
    PmiNode* MfcNode(const PmiNode* node) const;
    // Asked before the project moves a node into another group.
    void CheckMove(PmiNode* node, PmiNode* destination);
    // Nodes that the configuration's sets name (for the project writer), in tree order.
    std::vector<PmiNode*> ExcludedNodes() const;
    std::vector<PmiNode*> MfcNodes() const;
    std::vector<PmiNode*> MfcSymsNodes() const;

    // Rebuild requests to the dependency graph.
    void ForceRebuildUnder(PmiNode* node, PmiTool* tool);
    void ForceRebuildAll(PmiTool* tool);
    void ForceRelink();
    void RequireFullRebuild();

    // Dirty marks: 0 none, 1 out of date, 2 being built.
    int DirtyState(const PmiNode* node) const;
    int SetDirtyState(PmiNode* node, PmiTool* tool, int state);

    // Browse information: a working database of the source browser that the background
    // refresh fills file by file through the browse tools, and a published copy that answers
    // the IDE's queries; items handed out stay valid until the next reload.
    void EnableBrowseInfo(bool enabled);
    bool BrowseInfoAvailable() const;
    void ReloadBrowseInfo();
    int FindDefinitions(const std::string& name, std::vector<PmBrowseItem*>* results) const;
    int ListDefinitions(std::vector<PmBrowseItem*>* results) const;
    // Parses one source file into the working database; the browse output is remembered as
    // merged also when the parse fails, and the failure passes on.
    void AddBrowseFile(const std::wstring& source, const std::wstring& output, PmtToolHost& host,
                       const PmtParserConfiguration& data, const std::vector<std::string>& options);
    bool IsBrowseFileMerged(const std::wstring& output) const;
    void BrowseDatabaseLinked();

    // Debugger plug-ins.
    std::vector<PluginEntry> DebuggerPlugins() const;
    bool SetDebuggerPluginLoadState(size_t index, bool load);
    bool SetDebuggerPluginLoadStateByFile(const std::wstring& descriptionFile, bool load);
    void SetDebuggerPlugins(std::vector<PluginEntry> plugins);
    // Whether two paths name the same file: either separator, "." and ".." steps folded,
    // letters compared without case.
    static bool SamePath(const std::wstring& a, const std::wstring& b);

    // General settings provider: "browseinfo", and the general options by key.
    using PmGeneralSettingsProvider::GetValue;
    bool GetValue(const std::string& key, std::string* value) const override;
    bool BrowseInfoEnabled() const;
    void SetBrowseInfoEnabled(bool enabled);

    void MarkProjectModified();
    void MarkDebuggerSettingsModified();

    // Background refresh of the build state.
    void EnableBackgroundProcessing(bool enable);
    bool IsBackgroundEnabled() const;
    // True when this call set the block; then the caller unblocks. False when a block was held.
    bool BlockBackgroundProcessing();
    void UnblockBackgroundProcessing();
    bool IsBlocked() const;
    // One refresh as the worker does it. The refresh and its abort are replaceable so that the
    // worker can be driven without a build tree.
    void RefreshBuildState();
    void SetBackgroundRefresh(std::function<void()> refresh, std::function<void()> abort);

    // Builds: the lock keeps one build per configuration and raises the project's lock count.
    bool Lock();
    void Unlock();
    void InvalidateBuildTree();
    // The compile test of a file, the files the debugger loads, the project's files that are
    // built, and what the dependency graph adds below a node (its Output group and its
    // dependency files of all tools).
    bool CanCompile(PmiNode* node);
    int TargetFiles(std::vector<PmiNode*>& files);
    int ProjectFiles(std::vector<PmiNode*>& files);
    PmiNode* ProducerOf(const PmiNode* node) const;
    int DependenciesAndOutputGroup(PmiNode* node, std::vector<PmiNode*>& nodes) const;
    // Held by every change of the dependency records, inside its node events, and by the reads
    // above: a thread that reads them beside a build or a refresh (the project tree on the GUI
    // thread) needs no bracket of node events of its own.
    std::recursive_mutex& RecordsLock() const;
    int GetPathEnvironment(std::vector<std::wstring>& directories) const;

    // Argument variables.
    bool ExpandVar(const std::wstring& name, std::wstring& value) override;
    // Every file of the tree, every generated file and every recorded dependency below the node,
    // less those under the prefix (an empty prefix keeps all).
    void CollectFiles(PmiNode* node, const std::wstring& excludedPrefix, std::set<std::wstring>& files);
    void ExpandOutputDirs(std::wstring* exeDir, std::wstring* objDir, std::wstring* listDir,
                          PmiBuildSupervisor& supervisor);
    bool ExpandOutputDir(const std::wstring& token, std::wstring* value, PmiBuildSupervisor& supervisor);
    // The output directories as last expanded (load, general settings commits).
    void StoredOutputDirs(std::wstring* exeDir, std::wstring* objDir, std::wstring* listDir) const;

    // What the configuration asks of its tool chain, its dependency graph and its build tree,
    // gathered in one place. Without a tool chain (a configuration made for a test) there are
    // no owners and nothing to force or refresh.
    std::wstring ToolChainName() const;
    std::vector<PmiSettingsOwner*> Tools() const;
    std::vector<PmiSettingsOwner*> Debuggers() const;
    PmiSettingsOwner* FindTool(const std::wstring& name) const;
    PmiSettingsOwner* FindDebugger(const std::wstring& name) const;
    PmiSettingsOwner* GeneralTool() const;
    std::wstring OwnerName(PmiSettingsOwner* owner) const;
    std::wstring OwnerDisplayName(PmiSettingsOwner* owner) const;
    // The chain's archive version of an owner's settings; -1 for a name it does not know.
    int ArchiveVersion(const std::wstring& name) const;
    PmiSettingsOwner* AddUnknownOwner(const std::wstring& name, int archiveVersion, bool debugger);
    bool IsObsoleteSettings(const std::wstring& name) const;
    // New factory settings of the owner for this configuration (the caller owns them).
    PmiSettings* CreateOwnerSettings(PmiSettingsOwner* owner);
    PmiSettings* DebuggerSettingsFromBase(PmiSettingsOwner* debugger, const PmiConfiguration& base);
    PmiSettings* SettingsFromCoh(PmiSettingsOwner* owner, COHSettings* settings);
    std::vector<std::wstring> AdditionalGeneralSettings(PmiSettingsOwner* owner) const;
    PmiTool* AsTool(PmiSettingsOwner* owner) const;
    bool IsGeneralTool(PmiSettingsOwner* owner) const;
    bool IsMultiTool(PmiTool* tool) const;
    bool IsInternalTool(PmiSettingsOwner* owner) const;
    bool OwnerIsActive(PmiSettingsOwner* owner, const PmGeneralSettingsProvider* provider) const;
    bool OwnerAcceptsNodeSettings(PmiSettingsOwner* owner) const;
    bool OwnerAppliesToFile(PmiSettingsOwner* owner, PmiFile* file) const;
    PmiTool* CompilerTool() const;
    PmiTool* LinkTool() const;
    bool ToolBuildsFile(PmiTool* tool, PmiFile* file) const;
    bool ToolChainExpandVar(const std::wstring& name, std::wstring& value) const;
    std::wstring ToolkitDir() const;
    std::vector<PluginEntry> ToolChainPlugins() const;
    void GraphForceRebuild(PmiNode* node, PmiTool* tool);
    std::vector<PmiNode*> GraphGeneratedFiles(PmiNode* node) const;
    void GraphSetRebuildAll(bool rebuild);
    void GraphDropOutputGroups();
    // The background refresh of the build tree: its own abort mark, cleared as each refresh starts.
    void AbortBuildTreeRefresh();
    void BeginBuildTreeRefresh();

private:
    struct Body;
    void AfterSettingsChange(PmiNode* node, PmiSettingsOwner* owner);
    void CreateBuildTree();
    void DestroyBuildTree();
    void SendNodeEvent(PmiNode* node, int kind);
    void BackgroundWorker();
    void RefreshStoredOutputDirs(bool compare);

    std::unique_ptr<Body> body_;
    // Made and destroyed with the configuration.
    PmiBuildTree* buildTree_ = nullptr;
    struct BrowseData;
    struct BrowseDataDeleter {
        void operator()(BrowseData* data) const;
    };
    static BrowseData* NewBrowseData();
    // Deletes the merged browse outputs from disk when the configuration goes.
    std::unique_ptr<BrowseData, BrowseDataDeleter> browse_;
};

// Holds a block of a configuration's background refresh for a scope; unblocks when its own call
// set the block, also when an exception passes.
class PLANENGINE_API BackgroundBlock {
public:
    explicit BackgroundBlock(PmiConfiguration& configuration)
        : configuration_(configuration), owns_(configuration.BlockBackgroundProcessing()) {}
    BackgroundBlock(const BackgroundBlock&) = delete;
    BackgroundBlock& operator=(const BackgroundBlock&) = delete;
    ~BackgroundBlock()
    {
        if (owns_)
            configuration_.UnblockBackgroundProcessing();
    }

private:
    PmiConfiguration& configuration_;
    bool owns_;
};
