#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "ide/framework/gui/IfActivateAppEvent.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfDontAskMgr.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/xmlkit/PxXmlTree.h"

class IfPathVariablePart;
class IfStorage;
class PgProjFileMonitor;
class PgCurrentConfigs;
class PgDebuggerLauncher;
class PmConfiguration;

// Raised after every change the project manager's windows redraw for: the projects, the active
// configuration, the overview mode.
struct PgWorkspaceEvent {};

// The GUI side of the open workspace, one at a time: it owns the engine's workspace, the
// remembered configuration of every project and the active configuration. Closing a workspace
// replaces the controller by a fresh, empty one.
class PgWorkspace : public IfArgVarExpander, public IfCloseEvent::Handler, public IfActivateAppEvent::Handler {
public:
    // How the controller asks and tells: the text and the message box's type word; the button
    // pressed. The platform's message box unless a host (a test) sets another.
    using Prompt = std::function<int(const std::string& text, uint32_t type)>;
    static void SetPrompt(Prompt prompt);
    // Asks or tells through the prompt: the button pressed.
    static int Ask(const std::string& text, uint32_t type, IfDontAskMgr::Category* category = nullptr);

    PgWorkspace();
    ~PgWorkspace() override;
    static PgWorkspace* Instance();

    PmWorkspace& Workspace() { return *workspace_; }
    std::string Path() const { return workspace_->Path(); }
    std::string DisplayName() const { return workspace_->DisplayName(); }
    bool IsModified() const { return workspace_->IsModified(); }
    bool IsAnythingModified() const;

    PmConfiguration* ActiveConfiguration() const;
    PmConfiguration* ProjectConfiguration(PmProject* project) const;
    bool IsOverviewSelected() const;
    void SetOverviewSelected(bool overview);
    // The workspace window shows the source-control column: in overview mode when any project
    // is bound to a provider, otherwise when the active project is.
    bool IsSourceControlAvailable() const;
    // Appends (name, project) for every loaded project, in workspace order.
    void GetProjectList(std::list<std::pair<std::string, PmProject*>>& projects) const;
    // The active project's configurations; in overview mode "project - configuration" of all.
    void GetConfigurationNames(std::vector<std::string>& names) const;
    // The project's configuration of that name, else its first; null when it has none.
    static PmConfiguration* FindConfiguration(PmProject* project, const std::string& name);
    PgCurrentConfigs& Dictionary() { return *dictionary_; }

    static bool NewEmptyWorkspace();
    static bool CloseWorkspace();
    static bool OpenWorkspaceFile(const std::string& path);
    static void ReloadLastWorkspace();
    static void Destroy();

    bool Open(const std::string& path);
    bool Save();
    bool SaveAs(const std::string& path);
    bool QuerySaveOnClose();

    // The view of a workspace beside it: "settings" next to the workspace file holds its desktop
    // file (name.wsdt: the window layout and the remembered configurations), "settings" next to
    // a project file its debug desktop file (name.dbgdt), published as the storage "Project"
    // while a configuration of the project is active.
    static void GetDesktopPaths(const std::string& path, std::string& folder, std::string& file);
    void UpdateDesktopPaths();
    void SaveDesktop();
    void LoadDesktop(bool fresh);
    void OpenDebugDesktop(PmConfiguration* configuration);
    void CloseDebugDesktop();
    // The global settings key of the workspace whose desktop was saved last: "Path" and the
    // installation's key.
    static std::string RecentWorkspaceKey();
    const std::string& DesktopPath() const { return desktopPath_; }

    PmProject* AddExistingProject(const std::string& path);
    PmProject* AddProjectAndActivate(const std::string& path);
    void RemoveProject(PmProject* project);
    // Import: the files and groups of a project file chosen in the file dialog join the active
    // project (asked first when it holds files already).
    void MergeProject();
    // After the IDE wrote the project: its monitor takes the file as it is now. False when the
    // file does not exist.
    bool RefreshFileMonitor(PmProject* project);
    // The project's file changed outside the IDE: after a yes, the project is loaded again with
    // the active and remembered configurations and the workspace's modified state kept. False
    // when the user declined.
    bool ReloadChangedProject(PmProject* project);
    bool SetActiveConfiguration(PmConfiguration* configuration);
    void ActivateConfiguration(PmConfiguration* configuration, bool force);
    void DeactivateConfiguration();
    // The build engine published new browse information: the active configuration's is
    // reloaded and the source browser told.
    void BrowseInfoChanged();
    void ClearActiveConfiguration();
    // The configurations dialog on the active project; the configuration chosen at OK becomes
    // the active one.
    bool CanEditConfigurations() const;
    void EditConfigurations();

    // A notice or question through the IDE's reporter (a message box in the IDE; tests and
    // hosts without one get its default answer at once).
    static int Report(const std::string& text, uint32_t type);
    // The engine's message callback: kind 1 asks yes (3) or no (4), kind 2 tells (5).
    static int Message(const std::string& text, int kind);

    // Before a build, a configuration change or closing: a running debug session ends, after the
    // question `message` (with the don't-ask key) unless silent. False when the user refused.
    bool CloseDebugSessionFirst(unsigned message, const char* key, bool silent);
    void EndDebugSession();
    // Saves the workspace and the modified projects before a build, asking first when `ask`;
    // false when the user cancelled or chose not to build after a failed save.
    bool SaveModifiedBeforeBuild(bool ask);
    // An unsaved workspace: the file chosen in the Save As dialog; false when cancelled.
    bool SaveAsWithDialog();

    // The build commands: each runs while the builder is idle and a configuration is active;
    // Compile works on the file of the active editor.
    bool CanCompile() const;
    void Compile();
    bool CanMake() const;
    void Make();
    bool CanClean() const { return CanMake(); }
    void Clean();
    bool CanRebuildAll() const { return CanMake(); }
    void RebuildAll();
    bool CanBatchBuild() const;
    void BatchBuild();
    bool IsBuilding() const;
    void StopBuild();

    // Debugging the active configuration through its tool chain's debugger module.
    PgDebuggerLauncher& Launcher() { return *launcher_; }
    bool CanDebug() const;
    bool IsDebugging() const;
    // Projects are created, added and the start-up screen shown only while the builder is idle
    // and nothing is being debugged.
    bool CanChangeProjects() const;
    void Debug(bool skipMakeQuestion);
    void MakeAndRestartDebug();
    // Started as a debugger front end ("--DBG", the tool chain, the driver, the file, options):
    // a project of the tool chain for the file, then a session without a make.
    static void DebugFromCommandLine(int argc, char** argv);
    void CreateProjectForToolChain(const std::string& toolChain, const std::string& file);
    // The create-project dialog; the created project's first configuration becomes active.
    void CreateProject();
    // The engine copies the template folder for the project file, which is then added and
    // activated; null when the copy failed or was declined.
    PmProject* CreateProjectFromTemplate(const std::string& templateBase, const std::string& projectPath);

    bool Expand(std::string& text) override;
    bool HandleEvent(const IfCloseEvent& event) override;
    void HandleEvent(const IfActivateAppEvent& event) override;

private:
    std::vector<PmProject*> Projects() const;

    std::unique_ptr<PmWorkspace> workspace_;
    std::unique_ptr<PgDebuggerLauncher> launcher_;
    std::unique_ptr<PgCurrentConfigs> dictionary_;
    std::unique_ptr<IfPathVariablePart> pathVariables_;
    std::string desktopPath_;
    PxXmlTree desktop_;
    bool desktopShown_ = false;
    std::unique_ptr<PxXmlTree> debugDesktop_;
    std::string debugDesktopPath_;
    std::unique_ptr<IfStorage> projectStorage_;
    std::map<PmProject*, std::unique_ptr<PgProjFileMonitor>> monitors_;
};
