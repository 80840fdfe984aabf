#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"

class PmiConfiguration;
class PmiDepDatabase;
class PmiDepGraph;
class PmiToolChain;
class PmiFile;
class PmiGroup;
class PmiNode;
class PmiToolChainManager;

// The reporter of project loading and saving: a narrow text and a kind; kind 1 asks a yes/no
// question (3 means yes), kind 2 shows a message. An empty reporter answers every question yes.
using PmReporter = std::function<int(const std::string& text, int kind)>;

// What reading a project file gave.
enum class PmiLoadResult { Read, ReadConverted, OldFormatUnconverted, TooNew, NotProject, Failed };

// One buildable unit of a workspace: the project file's path, the tree of groups and files, the
// configurations, every file node ever made for the project (members or not, all owned here),
// the dependency database, the two modified marks (project file, debugger settings file) and
// the number of configurations being built. Also the expander of the project's variables.
class PLANENGINE_API PmiProject : public PmiArgVarExpander {
public:
    explicit PmiProject(PmiToolChainManager* toolChains);
    PmiProject(const PmiProject&) = delete;
    PmiProject& operator=(const PmiProject&) = delete;
    ~PmiProject() override;

    PmiLoadResult Load(const std::wstring& path, bool convert, const PmReporter& reporter);
    PmiLoadResult Import(const std::wstring& path, const PmReporter& reporter);
    bool Save(const PmReporter& reporter);
    bool SaveAs(const std::wstring& path, const PmReporter& reporter);
    void SaveGeneratedInfo();

    void SetFilePath(const std::wstring& path);
    const std::wstring& FilePath() const;
    const std::wstring& Name() const;
    PmiGroup* RootGroup() const;
    PmiToolChainManager* ToolChains() const;
    PmiDepDatabase* DepDatabase() const;

    int GetConfigurations(std::vector<PmiConfiguration*>& configurations) const;
    PmiConfiguration* FindConfiguration(const std::wstring& name) const;
    PmiConfiguration* AddConfiguration(const std::wstring& name, const std::wstring& toolChainName, bool release,
                                       const PmiConfiguration* base);
    // Takes over a configuration made by the project reader.
    void AppendConfiguration(std::unique_ptr<PmiConfiguration> configuration);
    bool RemoveConfiguration(PmiConfiguration* configuration);

    PmiGroup* InsertGroup(PmiNode* parent, const std::wstring& name);
    PmiFile* InsertFile(PmiNode* parent, const std::wstring& path);
    // Members inserted in one batch (a project file read) force the relink once, when the
    // batch ends, instead of once per member: forcing it again changes nothing, and what is
    // read between the members does not decide the link tool.
    void BeginMemberBatch();
    void EndMemberBatch();
    // The node of a path (the same node whatever the letter case), made when the project has
    // none: under the parent when one is given, else outside the tree.
    PmiFile* FileNode(PmiNode* parent, const std::wstring& path);
    PmiFile* FileNode(const std::wstring& path) { return FileNode(nullptr, path); }
    bool RemoveMember(PmiNode* node);
    bool CanMoveNode(PmiNode* node, PmiNode* target) const;
    bool MoveNode(PmiNode* node, PmiNode* target);
    int GetMemberFiles(std::vector<PmiFile*>& files) const;

    // `debugger` false: the project file's mark; true: the debugger settings file's.
    bool IsModified(bool debugger) const;
    void SetModified(bool modified);
    void SetDebuggerSettingsModified(bool modified);
    void ConfigurationChanged(PmiConfiguration* configuration);
    void DebuggerSettingsChanged(PmiConfiguration* configuration);

    void Lock();
    void Unlock();
    bool IsLocked() const;

    uint32_t Checksum() const;
    void SetChecksum(uint32_t checksum);

    bool ExpandVar(const std::wstring& name, std::wstring& value) override;

    // Every live project of the process.
    static int AllProjects(std::vector<PmiProject*>& projects);

    // What the project asks of the build engine: its tool chains and the dependency database
    // (one graph per configuration name, kept in the ".dep" file beside the project file).
    PmiToolChain* FindToolChain(const std::wstring& name) const;
    PmiDepGraph* DepGraphFor(const std::wstring& configurationName);
    void RemoveDepGraph(const std::wstring& configurationName);
    void LoadDependencies();
    bool SaveDependencies();

private:
    PmiLoadResult LoadEarlierProject(const std::wstring& path, bool convert, const PmReporter& reporter);
    struct Body;
    void CreateDepDatabase();
    void DestroyDepDatabase();
    void InvalidateAllBuildTrees();
    void ForceRelinkAll();

    std::unique_ptr<Body> body_;
    // Made and destroyed with the project.
    PmiDepDatabase* depDatabase_ = nullptr;
};

// The expander of member paths in the project file: the project's variables, then the
// framework's (without user-defined ones).
class PLANENGINE_API ProjectExpanderEx : public PmiArgVarExpander {
public:
    explicit ProjectExpanderEx(PmiProject& project) : project_(project) {}
    bool ExpandVar(const std::wstring& name, std::wstring& value) override;

private:
    PmiProject& project_;
};
