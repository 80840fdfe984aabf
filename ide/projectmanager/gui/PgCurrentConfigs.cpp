/*
 * Keeps a table from project to chosen configuration, along with the current project and the
 * overview flag, and moves all three to and from an XML node by name. The table holds plain
 * pointers and owns neither projects nor configurations, so saving first drops entries whose
 * project has left the workspace. Loading sets defaults from the workspace's live projects and
 * then lets the stored names override them, so a name that no longer matches leaves a default in
 * place.
 */
#include "ide/projectmanager/gui/PgCurrentConfigs.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/xmlkit/PxXmlNode.h"

namespace {

// Holders without a project are skipped, so callers may dereference every pointer returned.
std::vector<PmProject*> Projects(const PmWorkspace& workspace)
{
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    std::vector<PmProject*> projects;
    for (const auto& holder : holders)
        if (holder.project)
            projects.push_back(holder.project);
    return projects;
}

std::vector<PmConfiguration*> Configurations(PmProject* project)
{
    std::vector<PmConfiguration*> configurations;
    project->GetConfigs(&configurations);
    return configurations;
}

}  // namespace

PmConfiguration* PgCurrentConfigs::ConfigurationOf(PmProject* project) { return project ? chosen_[project] : nullptr; }

PmConfiguration* PgCurrentConfigs::ConfigurationOrFirst(PmProject* project) const
{
    if (!project)
        return nullptr;
    // The remembered pointer is only compared with the project's present configurations, not
    // dereferenced, so one that is gone falls through to the first. Using find keeps the lookup
    // from adding an entry.
    const std::vector<PmConfiguration*> configurations = Configurations(project);
    if (auto found = chosen_.find(project); found != chosen_.end())
        for (PmConfiguration* configuration : configurations)
            if (configuration == found->second)
                return configuration;
    return configurations.empty() ? nullptr : configurations.front();
}

PmConfiguration* PgCurrentConfigs::CurrentConfiguration() const
{
    if (!current_)
        return nullptr;
    auto found = chosen_.find(current_);
    return found == chosen_.end() ? nullptr : found->second;
}

void PgCurrentConfigs::Purge()
{
    const std::vector<PmProject*> projects = Projects(workspace_);
    // Erasing from a map invalidates the erased iterator, so the loop continues from the one erase
    // returns.
    for (auto entry = chosen_.begin(); entry != chosen_.end();)
        entry = std::find(projects.begin(), projects.end(), entry->first) == projects.end() ? chosen_.erase(entry)
                                                                                            : std::next(entry);
}

void PgCurrentConfigs::Forget(PmProject* project)
{
    chosen_.erase(project);
    if (current_ == project)
        current_ = nullptr;
}

void PgCurrentConfigs::Save(const PxXmlNode& node)
{
    // Purging first matters twice: no departed project is counted in the size test below, and the
    // table matches the projects written.
    Purge();
    node.RemoveChildren();
    const PxXmlNode configs = node.NewChild("CurrentConfigs");
    // The workspace's order rather than the table's: the file reads the same from run to run.
    for (PmProject* project : Projects(workspace_))
        if (auto found = chosen_.find(project); found != chosen_.end() && found->second)
            configs.AddValue("Project", project->Name() + "/" + found->second->Name());
    // Entries count here even when their configuration is null. With a single entry neither value
    // is written, and Load uses its defaults for both.
    if (chosen_.size() > 1) {
        if (current_)
            node.SetValue("CurrentProj", current_->Name());
        node.SetValue("OverviewSelected", overview_);
    }
}

void PgCurrentConfigs::Load(const PxXmlNode& node)
{
    const std::vector<PmProject*> projects = Projects(workspace_);
    // Defaults come first, so a project the node doesn't mention still has its first configuration
    // chosen.
    for (PmProject* project : projects)
        if (const std::vector<PmConfiguration*> configurations = Configurations(project); !configurations.empty())
            chosen_[project] = configurations.front();
    if (!projects.empty())
        current_ = projects.front();
    overview_ = projects.size() > 1;
    const PxXmlNode configs = node.FirstChild("CurrentConfigs");
    if (!configs)
        return;
    std::vector<std::string> entries;
    configs.GetMultiValue("Project", entries);
    for (const std::string& entry : entries) {
        // The first project whose name and "/" begin the value.
        PmProject* project = nullptr;
        // Including the slash keeps a name from matching a longer one: "App/Debug" begins with
        // "App/" but not with "Ap/".
        for (PmProject* candidate : projects)
            if (entry.compare(0, candidate->Name().size() + 1, candidate->Name() + "/") == 0) {
                project = candidate;
                break;
            }
        if (!project)
            continue;
        const std::string name = entry.substr(project->Name().size() + 1);
        const std::vector<PmConfiguration*> configurations = Configurations(project);
        if (configurations.empty())
            continue;
        // A configuration name that is no longer found selects the project's first.
        PmConfiguration* chosen = configurations.front();
        for (PmConfiguration* configuration : configurations)
            if (configuration->Name() == name) {
                chosen = configuration;
                break;
            }
        chosen_[project] = chosen;
    }
    std::string current;
    if (node.GetValue("CurrentProj", current)) {
        current_ = projects.empty() ? nullptr : projects.front();
        for (PmProject* project : projects)
            if (project->Name() == current) {
                current_ = project;
                break;
            }
    }
    // Read only after GetValue succeeds; otherwise the default from the project count stands.
    bool overview;
    if (node.GetValue("OverviewSelected", overview))
        overview_ = overview;
}
