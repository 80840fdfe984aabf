#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmNode.h"

class PgSccProject;
class PmConfiguration;
class PmGeneralSettingsProvider;
class PmiConfiguration;
class PmiProject;

// The exported project: made empty, then loaded, or given a path and configurations and saved.
// Owns its implementation and the configuration handles it hands out.
class PLANENGINE_API PmProject {
public:
    enum LoadStatus { LoadOk = 1, LoadFailed = 2, LoadOldFormat = 3, LoadTooNew = 4, LoadNotProject = 5 };

    // Made by BlockBackgroundProcessing, deleted by UnblockBackgroundProcessing.
    struct BlockInfo {
        std::vector<PmiConfiguration*> configurations;
        std::vector<bool> blocked;
    };

    // Kind 1 asks a yes/no question (answer 3 for yes), kind 2 shows a message.
    using Reporter = std::function<int(const std::string& text, int kind)>;

    PmProject();
    PmProject(const PmProject&) = delete;
    PmProject& operator=(const PmProject&) = delete;
    ~PmProject();

    LoadStatus Load(const std::string& path, bool convert, const Reporter& reporter);
    LoadStatus Import(const std::string& path, const Reporter& reporter);
    bool Save(const Reporter& reporter);
    bool SaveAs(const std::string& path, const Reporter& reporter);
    void SaveGeneratedInfo();

    bool IsModified() const;
    bool IsLocked() const;
    void SetFilePath(const std::string& path);
    std::string FilePath() const;
    std::string Name() const;
    bool ExpandVar(const std::string& name, std::string* value) const;

    PmNode RootNode() const;
    bool InsertMemberFile(const PmNode& group, const std::string& path);
    bool InsertMemberGroup(const PmNode& group, const std::string& name);
    bool RemoveMember(const PmNode& node);
    bool CanMoveNode(const PmNode& node, const PmNode& target) const;
    bool MoveNode(const PmNode& node, const PmNode& target);

    // flavor: 0 debug, 1 release factory settings.
    PmConfiguration* AddConfig(const std::string& name, const std::string& toolChain, int flavor,
                               const PmConfiguration* base);
    bool RemoveConfig(PmConfiguration* configuration);
    int GetConfigs(std::vector<PmConfiguration*>* configurations) const;
    int GetMembers(std::vector<std::string>* paths) const;

    void SetSccProject(PgSccProject* project);
    PgSccProject* SccProject() const;

    BlockInfo* BlockBackgroundProcessing();
    void UnblockBackgroundProcessing(BlockInfo* info);

    PmiProject* ImpProject() const;

private:
    struct Body;
    void AdoptNewConfigurations();

    std::unique_ptr<Body> body_;
};

// Start one build request over several configurations on a thread of its own; false for an
// empty list.
PLANENGINE_API bool PmBuildAll(const std::vector<PmConfiguration*>& configurations, PmGeneralSettingsProvider* provider);
PLANENGINE_API bool PmMake(const std::vector<PmConfiguration*>& configurations, PmGeneralSettingsProvider* provider);
PLANENGINE_API bool PmClean(const std::vector<PmConfiguration*>& configurations);
