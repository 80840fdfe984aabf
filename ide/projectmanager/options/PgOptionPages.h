#pragma once
#include <list>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/options/COHDialogPage.h"
#include "ide/projectmanager/options/COHSettingsContext.h"

// The node options dialog's own pages, as templates of this module.
const ResDialog& PgCustomPageTemplate();
const ResDialog& PgBuildActionPageTemplate();
const ResDialog& PgPluginsPageTemplate();

// The custom build step of a node or configuration: the extensions it takes, its command line,
// its output and input files (one per line). Its sheet's override box enables it.
class PgCustomPropertyPage : public COHDialogPage, public COHSheetMonitor {
    Q_OBJECT
public:
    explicit PgCustomPropertyPage(QWidget* parent = nullptr);
    void OnOverrideChanged(bool state) override { SetEnabled(state); }
    void OnFactorySettings() override {}
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    void SetValues(const std::string& extensions, const std::string& commandLine, const std::list<std::string>& outputs,
                   const std::list<std::string>& inputs);
    // The lists hold the non-empty lines of their fields.
    void GetValues(std::string& extensions, std::string& commandLine, std::list<std::string>& outputs,
                   std::list<std::string>& inputs);

private:
    bool enabled_ = false;
};

// The pre-build and post-build command lines of a configuration, each with a browse button.
class PgBuildActionPropertyPage : public COHDialogPage, public COHSheetMonitor {
    Q_OBJECT
public:
    explicit PgBuildActionPropertyPage(QWidget* parent = nullptr);
    void OnOverrideChanged(bool state) override { SetEnabled(state); }
    void OnFactorySettings() override {}
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    void SetCommandLines(const std::string& preBuild, const std::string& postBuild);
    void GetCommandLines(std::string& preBuild, std::string& postBuild);
    // The project's folder, so that a chosen path is written with $PROJ_DIR$.
    void SetProjectFolder(std::string folder) { projectFolder_ = std::move(folder); }

private:
    void Browse(int edit);

    bool enabled_ = false;
    std::string projectFolder_;
};

// The debugger plug-ins of a configuration: which ones the debugger loads, and the details of
// the selected one.
class PgProbixPluginsPropertyPage : public COHDialogPage {
    Q_OBJECT
public:
    explicit PgProbixPluginsPropertyPage(QWidget* parent = nullptr);
    void Init(const PmConfiguration& configuration);
    // Writes the load states; true when any changed.
    bool Store(const PmConfiguration& configuration);

private:
    void ShowDetails();

    std::vector<PmConfiguration::Plugin> plugins_;
    std::vector<std::string> locations_;
};
