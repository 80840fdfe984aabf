#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class PmConfiguration;
class PmWorkspace;

// A batch build definition: a name and the configurations it builds, named by project name and
// configuration name so that it survives reloading the projects. Copies share one definition.
class PLANENGINE_API PmBatch {
public:
    PmBatch(const PmBatch&) = default;
    PmBatch& operator=(const PmBatch&) = default;
    ~PmBatch();

    std::string Name() const;
    // False for the batch that GetBatch answers for an unknown name.
    bool IsValid() const;
    // The configurations of the workspace's loaded projects that the members name, member by
    // member; a member that names nothing loaded gives nothing and stays.
    int GetConfigs(std::vector<PmConfiguration*>* configurations) const;
    // The members become the configurations' project and configuration names; the workspace
    // is modified.
    void SetConfigs(const std::vector<PmConfiguration*>& configurations);

private:
    friend class PmBatchManager;
    struct Data {
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> members;  // project, configuration
    };
    PmBatch(PmWorkspace* workspace, const std::string& name);

    std::shared_ptr<Data> data_;
    PmWorkspace* workspace_;
};

// The workspace's batch definitions, in creation order; names need not be unique (the first
// of a name is the one found).
class PLANENGINE_API PmBatchManager {
public:
    explicit PmBatchManager(PmWorkspace* workspace);
    PmBatchManager(const PmBatchManager&) = delete;
    PmBatchManager& operator=(const PmBatchManager&) = delete;
    ~PmBatchManager();

    PmBatch NewBatch(const std::string& name);
    PmBatch GetBatch(const std::string& name) const;
    bool RemoveBatch(const std::string& name);
    int GetBatches(std::vector<PmBatch>* batches) const;
    // The "batchDefinition" elements of the workspace file's "batchBuild" element.
    void StoreAsXml(PxXmlNode& batchBuild) const;
    // Appends the definitions of the element to those held.
    void RestoreFromXml(PxXmlNode& batchBuild);

private:
    std::vector<PmBatch> batches_;
    PmWorkspace* workspace_;
};
