#pragma once
#include <map>

class PmConfiguration;
class PmProject;
class PmWorkspace;
class PxXmlNode;

// What the workspace remembers of its projects' configurations: the chosen configuration of
// every project, the current project and whether the overview of all projects is selected,
// kept in the workspace's desktop file as the element "ConfigDictionary".
class PgCurrentConfigs {
public:
    explicit PgCurrentConfigs(PmWorkspace& workspace) : workspace_(workspace) {}

    PmProject* CurrentProject() const { return current_; }
    void SetCurrentProject(PmProject* project) { current_ = project; }
    bool IsOverviewSelected() const { return overview_; }
    void SetOverviewSelected(bool overview) { overview_ = overview; }
    // The project's chosen configuration; a project without an entry gets one with none.
    PmConfiguration* ConfigurationOf(PmProject* project);
    // The chosen configuration, else the project's first (null without any): what the
    // controller shows for a project the user never chose for.
    PmConfiguration* ConfigurationOrFirst(PmProject* project) const;
    // The current project's chosen configuration; null without a current project.
    PmConfiguration* CurrentConfiguration() const;
    void SetConfiguration(PmProject* project, PmConfiguration* configuration) { chosen_[project] = configuration; }
    // Drops the entries of projects the workspace no longer holds.
    void Purge();
    void Forget(PmProject* project);

    // "CurrentConfigs" with one "Project" value ("name/configuration") per entry that has a
    // configuration, in the workspace's project order; with more than one entry, "CurrentProj"
    // and "OverviewSelected" beside it.
    void Save(const PxXmlNode& node);
    void Load(const PxXmlNode& node);

private:
    PmWorkspace& workspace_;
    std::map<PmProject*, PmConfiguration*> chosen_;
    PmProject* current_ = nullptr;
    bool overview_ = false;
};
