/*
 * Resolves, saves and restores the configuration chosen for each project, together with the active
 * project and the overview flag. It keeps plain pointers to projects and configurations it does
 * not own, so Forget must be called for a project that goes away. Load matches saved names against
 * the workspace's projects, which therefore have to be there first.
 */
#include "ide/projectmanager/gui/PgConfigDictionary.h"

#include <list>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/xmlkit/PxXmlNode.h"

namespace {

std::vector<PmProject*> Projects(const PmWorkspace& workspace)
{
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    std::vector<PmProject*> projects;
    // Holders without a project are left out, so the project counts in Save and Load cover loaded
    // projects only.
    for (const auto& holder : holders)
        if (holder.project)
            projects.push_back(holder.project);
    return projects;
}

}  // namespace

PmConfiguration* PgConfigDictionary::ConfigurationOf(PmProject* project) const
{
    if (!project)
        return nullptr;
    std::vector<PmConfiguration*> configurations;
    project->GetConfigs(&configurations);
    // The remembered pointer is only compared, not followed: if the project no longer has that
    // configuration, its first one is used.
    if (auto found = chosen_.find(project); found != chosen_.end())
        for (PmConfiguration* configuration : configurations)
            if (configuration == found->second)
                return configuration;
    return configurations.empty() ? nullptr : configurations.front();
}

void PgConfigDictionary::Forget(PmProject* project)
{
    chosen_.erase(project);
    if (active_ == project)
        active_ = nullptr;
}

void PgConfigDictionary::Save(const PxXmlNode& node) const
{
    PxXmlNode configs = node.FirstChild("CurrentConfigs");
    // AddValue adds entries, so those of an earlier save have to go first.
    if (configs)
        configs.RemoveChildren();
    else
        configs = node.NewChild("CurrentConfigs");
    const std::vector<PmProject*> projects = Projects(workspace_);
    // Project "app" with "Debug" chosen is written as "app/Debug"; a project without
    // configurations gets no entry.
    for (PmProject* project : projects)
        if (PmConfiguration* configuration = ConfigurationOf(project))
            configs.AddValue("Project", project->Name() + "/" + configuration->Name());
    if (projects.size() > 1) {
        configs.SetValue("CurrentProj", active_ ? active_->Name() : std::string());
        configs.SetValue("OverviewSelected", overview_);
    }
}

void PgConfigDictionary::Load(const PxXmlNode& node)
{
    const PxXmlNode configs = node.FirstChild("CurrentConfigs");
    if (!configs)
        return;
    const std::vector<PmProject*> projects = Projects(workspace_);
    std::vector<std::string> entries;
    configs.GetMultiValue("Project", entries);
    for (const std::string& entry : entries) {
        // Split at the first slash: "app/Debug/x" means project "app", configuration "Debug/x".
        const size_t slash = entry.find('/');
        if (slash == std::string::npos)
            continue;
        for (PmProject* project : projects) {
            if (project->Name() != entry.substr(0, slash))
                continue;
            std::vector<PmConfiguration*> configurations;
            project->GetConfigs(&configurations);
            for (PmConfiguration* configuration : configurations)
                if (configuration->Name() == entry.substr(slash + 1))
                    chosen_[project] = configuration;
        }
    }
    std::string current;
    // A single project is active without being named, which is why Save writes "CurrentProj" only
    // for several.
    active_ = projects.size() == 1 ? projects.front() : nullptr;
    if (configs.GetValue("CurrentProj", current))
        for (PmProject* project : projects)
            if (project->Name() == current)
                active_ = project;
    bool overview = false;
    overview_ = projects.size() > 1 && configs.GetValue("OverviewSelected", overview) && overview;
}
