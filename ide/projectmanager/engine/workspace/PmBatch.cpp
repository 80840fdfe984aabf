/*
 * Keeps batch definitions as pairs of project and configuration names and turns them into live
 * configuration pointers only when asked. The manager holds handles in creation order, and a
 * handle shares its definition with every copy given out, so SetConfigs on a copy also changes
 * what the manager later stores. Names are held as wide strings and converted at each boundary.
 * Storing and restoring work on the names alone, so neither needs the projects to be loaded.
 */
#include "ide/projectmanager/engine/workspace/PmBatch.h"

#include <list>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"

PmBatch::PmBatch(PmWorkspace* workspace, const std::string& name)
    : data_(std::make_shared<Data>(Data{M2U(name), {}})), workspace_(workspace)
{
}

PmBatch::~PmBatch() = default;

std::string PmBatch::Name() const { return U2M(data_->name); }
bool PmBatch::IsValid() const { return workspace_ != nullptr; }

int PmBatch::GetConfigs(std::vector<PmConfiguration*>* configurations) const
{
    configurations->clear();
    if (workspace_ == nullptr)
        return 0;
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_->GetProjects(holders);
    // Members drive the outer loop, so the result follows their stored order. A pair stored twice
    // gives its configuration twice, and two loaded projects of the same name both contribute.
    for (const auto& [project, configuration] : data_->members) {
        const std::string projectName = U2M(project);
        const std::string configurationName = U2M(configuration);
        for (const PmWorkspace::ProjectHolder& holder : holders) {
            // An entry whose project is not loaded has a null pointer, which must be ruled out
            // before the name is read.
            if (holder.project == nullptr || holder.project->Name() != projectName)
                continue;
            std::vector<PmConfiguration*> all;
            holder.project->GetConfigs(&all);
            for (PmConfiguration* candidate : all) {
                if (candidate->Name() == configurationName)
                    configurations->push_back(candidate);
            }
        }
    }
    return int(configurations->size());
}

void PmBatch::SetConfigs(const std::vector<PmConfiguration*>& configurations)
{
    data_->members.clear();
    // Only names are kept, so the pointers need not outlive the call, but each must be non-null
    // and have a project now.
    for (PmConfiguration* configuration : configurations)
        data_->members.emplace_back(M2U(configuration->Project()->Name()), M2U(configuration->Name()));
    if (workspace_ != nullptr)
        workspace_->ForceModified(true);
}

PmBatchManager::PmBatchManager(PmWorkspace* workspace) : workspace_(workspace) {}
PmBatchManager::~PmBatchManager() = default;

PmBatch PmBatchManager::NewBatch(const std::string& name)
{
    workspace_->ForceModified(true);
    batches_.push_back(PmBatch(workspace_, name));
    // The caller's copy points to the same Data as the stored element, so later growth of the
    // vector does not disturb it.
    return batches_.back();
}

PmBatch PmBatchManager::GetBatch(const std::string& name) const
{
    for (const PmBatch& batch : batches_) {
        if (batch.Name() == name)
            return batch;
    }
    // Built once, at the first miss. Its null workspace is what makes IsValid answer false and
    // GetConfigs return 0.
    static const PmBatch invalid(nullptr, "invalidBatch");
    return invalid;
}

bool PmBatchManager::RemoveBatch(const std::string& name)
{
    for (auto it = batches_.begin(); it != batches_.end(); ++it) {
        if (it->Name() == name) {
            // Erasing invalidates the iterator, so the loop must end here. Copies held elsewhere
            // keep the definition alive.
            batches_.erase(it);
            return true;
        }
    }
    return false;
}

int PmBatchManager::GetBatches(std::vector<PmBatch>* batches) const
{
    *batches = batches_;
    return int(batches->size());
}

void PmBatchManager::StoreAsXml(PxXmlNode& batchBuild) const
{
    for (const PmBatch& batch : batches_) {
        PxXmlNode definition = batchBuild.NewChild("batchDefinition");
        definition.AddValue("name", batch.Name());
        // Members are written whether or not their project is loaded, so a save does not lose the
        // others.
        for (const auto& [project, configuration] : batch.data_->members) {
            PxXmlNode member = definition.NewChild("member");
            member.AddValue("project", U2M(project));
            member.AddValue("configuration", U2M(configuration));
        }
    }
}

void PmBatchManager::RestoreFromXml(PxXmlNode& batchBuild)
{
    for (PxXmlNode definition = batchBuild.FirstChild("batchDefinition"); definition;
         definition = definition.NextSibling("batchDefinition")) {
        std::string name;
        if (!definition.GetValue("name", name))
            continue;
        PmBatch batch(workspace_, name);
        for (PxXmlNode member = definition.FirstChild("member"); member; member = member.NextSibling("member")) {
            std::string project;
            std::string configuration;
            // A member lacking either name is dropped, while the rest of its definition is kept.
            if (member.GetValue("project", project) && member.GetValue("configuration", configuration) &&
                !project.empty() && !configuration.empty())
                batch.data_->members.emplace_back(M2U(project), M2U(configuration));
        }
        // Added directly, not through NewBatch, so that reading a file does not mark the workspace
        // modified.
        batches_.push_back(std::move(batch));
    }
}
