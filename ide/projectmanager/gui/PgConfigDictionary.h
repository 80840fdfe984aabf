#pragma once
#include <map>

class PmConfiguration;
class PmProject;
class PmWorkspace;
class PxXmlNode;

// What the workspace remembers of its projects' configurations: the chosen configuration of
// every project, the active project and whether the overview of all projects is selected.
class PgConfigDictionary {
public:
    explicit PgConfigDictionary(PmWorkspace& workspace) : workspace_(workspace) {}

    // The project's chosen configuration; its first one when none was chosen (null without any).
    PmConfiguration* ConfigurationOf(PmProject* project) const;
    void SetConfiguration(PmProject* project, PmConfiguration* configuration) { chosen_[project] = configuration; }
    void Forget(PmProject* project);
    PmProject* ActiveProject() const { return active_; }
    void SetActiveProject(PmProject* project) { active_ = project; }
    bool Overview() const { return overview_; }
    void SetOverview(bool overview) { overview_ = overview; }

    // "CurrentConfigs" with one "Project" value per project ("name/configuration") and, with more
    // than one project, "CurrentProj" and "OverviewSelected".
    void Save(const PxXmlNode& node) const;
    void Load(const PxXmlNode& node);

private:
    PmWorkspace& workspace_;
    std::map<PmProject*, PmConfiguration*> chosen_;
    PmProject* active_ = nullptr;
    bool overview_ = false;
};
