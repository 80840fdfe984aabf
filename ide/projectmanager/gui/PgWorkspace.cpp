/*
 * Runs the one open workspace: its projects, the active configuration, the saved window layouts,
 * and the save, build and debug commands. Closing a workspace deletes the PgWorkspace object and
 * makes a new one, so a pointer to it must not be kept across CloseWorkspace and what is built on
 * it. The active configuration is not stored but derived from the dictionary's current project;
 * ActivateConfiguration and DeactivateConfiguration work as a pair around every change, and the
 * callers send the workspace event afterwards. Commands that replace or drop state first go
 * through CloseDebugSessionFirst or the save questions, and stop when the user cancels.
 */
#include "ide/projectmanager/gui/PgWorkspace.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

#include <QApplication>
#include <QTimer>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfInstallation.h"
#include "common/shellkit/IfPathVariableMgr.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "common/shellkit/IfStorage.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDontAskMgr.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/gui/PgBatchBuildDlg.h"
#include "ide/projectmanager/gui/PgBrowseFactory.h"
#include "ide/projectmanager/gui/PgBrowseView.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgCreateProjectDialog.h"
#include "ide/projectmanager/gui/PgCurrentConfigs.h"
#include "ide/projectmanager/gui/PgDebuggerLauncher.h"
#include "ide/projectmanager/gui/PgEditorSyntaxSetup.h"
#include "ide/projectmanager/gui/PgProjFileMonitor.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgRecentWorkspaces.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgTools.h"
#include "ide/projectmanager/gui/PgWsMfcView.h"
#include "ide/projectmanager/options/PgConfigurationsDlg.h"
#include "platform/Paths.h"

namespace {

// The low four bits choose the buttons, the next four the icon and the next four the default
// button, as Report takes them apart. kYesNo | kIconQuestion is 0x24.
constexpr uint32_t kOk = 0x0, kOkCancel = 0x1, kYesNoCancel = 0x3, kYesNo = 0x4, kIconHand = 0x10, kIconQuestion = 0x20,
                   kIconExclamation = 0x30, kDefButton2 = 0x100, kCheckBox = 0x04000000;
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
constexpr unsigned kHideReadOnly = 0x4, kOverwritePrompt = 0x2;

PgWorkspace*& TheInstance()
{
    // Set by the constructor and cleared by the destructor, so it is null only before the first
    // workspace and between Destroy and the next one.
    static PgWorkspace* instance = nullptr;
    return instance;
}

PgWorkspace::Prompt& PromptHook()
{
    static PgWorkspace::Prompt prompt;
    return prompt;
}

// Letter case aside, as the system compares file names and project names.
std::string Folded(const std::string& text)
{
    std::string folded = text;
    // The characters pass through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which bytes above 127 would be where char is signed.
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
    return folded;
}

// The name part of a path in either separator form, without its extension.
std::string FileTitle(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot does not start an extension: ".cfg" stays whole, while "a/b.c.ztp" gives
    // "b.c".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string Format(unsigned id, const std::string& argument) { return ResFormatStr(ResFormat(id) % argument); }

void Notify() { GeEvent<PgWorkspaceEvent>::Notify({}); }

void Beep() { QApplication::beep(); }

// The debugger module's interface with a reference, or null when no debugger is loaded.
IDebugger* Debugger()
{
    IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName);
    return component ? static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID)) : nullptr;
}

// The file of the active editor, as the tools know it.
bool ActiveEditorFile(std::string& path)
{
    // The expander replaces the variable in place, so the path is meaningful only when this
    // returns true.
    path = "$FILE_PATH$";
    std::string failed;
    return IfExpandSingleArgVars(path, false, failed);
}

// A path split after its folder (the folder keeps its separator); either separator counts.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = FileTitle(path);
}

// One level, as the settings folder always is; a failure shows when its file is written.
void MakeFolder(const std::string& stored)
{
    const std::string posix = platform::ToPosixPath(stored);
    struct stat status;
    if (::stat(posix.c_str(), &status) != 0)
        ::mkdir(posix.c_str(), 0777);
}

}  // namespace

void PgWorkspace::SetPrompt(Prompt prompt) { PromptHook() = std::move(prompt); }

int PgWorkspace::Ask(const std::string& text, uint32_t type, IfDontAskMgr::Category* category)
{
    // A prompt that was set takes the place of the message box entirely. The category is not
    // passed to it, so a remembered "do not ask again" answer plays no part.
    if (PromptHook())
        return PromptHook()(text, type);
    return IfMessageBox(text.c_str(), type, category);
}

// Type 0x104 (kYesNo | kDefButton2) picks entry 4, YesNo, sets no icon and gives default button 1.
int PgWorkspace::Report(const std::string& text, uint32_t type)
{
    using R = platform::Reporter;
    R::Prompt prompt;
    prompt.text = text;
    static const R::Buttons kButtons[] = {R::Buttons::Ok,          R::Buttons::OkCancel, R::Buttons::AbortRetryIgnore,
                                          R::Buttons::YesNoCancel, R::Buttons::YesNo,    R::Buttons::RetryCancel};
    // Button values above 5 are clamped to the last entry, which keeps the index inside the table.
    prompt.buttons = kButtons[std::min<uint32_t>(type & 0xF, 5)];
    switch (type & 0xF0) {
    case kIconHand: prompt.icon = R::Icon::Error; break;
    case kIconQuestion: prompt.icon = R::Icon::Question; break;
    case kIconExclamation: prompt.icon = R::Icon::Warning; break;
    case 0x40: prompt.icon = R::Icon::Information; break;
    default: break;
    }
    prompt.defaultButton = int((type >> 8) & 0xF);
    return int(IfShowPrompt(prompt));
}

// The callback the engine gets for loading, saving and importing. Kind 1 is a question answered
// with 3 for yes and 4 for anything else; kind 2 is shown with an OK button and gives 5; other
// kinds give 5 without showing anything.
int PgWorkspace::Message(const std::string& text, int kind)
{
    if (kind == 1)
        return Ask(text, kYesNo) == kIdYes ? 3 : 4;
    if (kind == 2)
        Ask(text, kOk);
    return 5;
}

PgWorkspace::PgWorkspace()
    : workspace_(std::make_unique<PmWorkspace>()), launcher_(std::make_unique<PgDebuggerLauncher>()),
      dictionary_(std::make_unique<PgCurrentConfigs>(*workspace_))
{
    // From here on Instance() gives this object, also to code that the following lines run.
    TheInstance() = this;
    PgEditorSyntaxSetup::Instance();
    // The workspace window is the desktop's to make, by its factory.
    PgWsFactory::Instance();
    PgBrowseFactory::Instance();
}

PgWorkspace::~PgWorkspace()
{
    // A running build works on this workspace's configurations until its thread ends.
    PgBuilder::Instance().EndBuild();
    if (desktopShown_) {
        IfDesktop::Instance().SetState(IfDesktop::NoDesktop);
        IfDesktop::Instance().CloseDesktop();
    }
    // This still needs the dictionary, the launcher and the configuration itself, so it comes
    // before anything below is released.
    DeactivateConfiguration();
    if (IaToolMgr* tools = IaToolMgr::Existing())
        tools->ClearToolChainTools();
    // Monitors and source-control bindings refer to projects, and the dictionary was made on the
    // workspace, so all of them go before workspace_ does.
    monitors_.clear();
    PgSccCommands::EndBindings(*workspace_);
    pathVariables_.reset();
    dictionary_.reset();
    workspace_.reset();
    // Cleared only when it still names this object, so that a workspace made in the meantime stays
    // registered.
    if (TheInstance() == this)
        TheInstance() = nullptr;
}

PgWorkspace* PgWorkspace::Instance() { return TheInstance(); }

std::vector<PmProject*> PgWorkspace::Projects() const
{
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_->GetProjects(holders);
    std::vector<PmProject*> projects;
    // A project that could not be loaded has a holder with a null project; callers of Projects()
    // get none of these.
    for (const auto& holder : holders)
        if (holder.project)
            projects.push_back(holder.project);
    return projects;
}

bool PgWorkspace::IsAnythingModified() const
{
    if (workspace_->IsModified())
        return true;
    const std::vector<PmProject*> projects = Projects();
    return std::any_of(projects.begin(), projects.end(), [](PmProject* p) { return p->IsModified(); });
}

// No current project means no active configuration, which is how DeactivateConfiguration ends the
// active state. Otherwise the dictionary's choice for that project counts, or a first
// configuration as a fallback.
PmConfiguration* PgWorkspace::ActiveConfiguration() const
{
    PmProject* active = dictionary_->CurrentProject();
    return active ? dictionary_->ConfigurationOrFirst(active) : nullptr;
}

PmConfiguration* PgWorkspace::ProjectConfiguration(PmProject* project) const
{
    return dictionary_->ConfigurationOrFirst(project);
}

bool PgWorkspace::IsOverviewSelected() const { return dictionary_->IsOverviewSelected(); }

void PgWorkspace::SetOverviewSelected(bool overview)
{
    // Selecting the page that is already selected sends no event.
    if (overview == dictionary_->IsOverviewSelected())
        return;
    dictionary_->SetOverviewSelected(overview);
    Notify();
}

bool PgWorkspace::IsSourceControlAvailable() const
{
    // On the overview one bound project is enough; on a project's page that project itself has to
    // be bound.
    if (dictionary_->IsOverviewSelected()) {
        const std::vector<PmProject*> projects = Projects();
        return std::any_of(projects.begin(), projects.end(), [](PmProject* p) { return p->SccProject() != nullptr; });
    }
    PmProject* active = dictionary_->CurrentProject();
    return active && active->SccProject();
}

void PgWorkspace::GetProjectList(std::list<std::pair<std::string, PmProject*>>& projects) const
{
    for (PmProject* project : Projects())
        projects.emplace_back(project->Name(), project);
}

// A project's page lists plain names such as "Debug"; the overview puts the project in front, as
// in "demo - Debug", because several projects can use the same configuration name.
void PgWorkspace::GetConfigurationNames(std::vector<std::string>& names) const
{
    names.clear();
    std::vector<PmConfiguration*> configurations;
    if (!dictionary_->IsOverviewSelected()) {
        if (PmProject* active = dictionary_->CurrentProject()) {
            active->GetConfigs(&configurations);
            for (PmConfiguration* configuration : configurations)
                names.push_back(configuration->Name());
        }
        return;
    }
    for (PmProject* project : Projects()) {
        configurations.clear();
        project->GetConfigs(&configurations);
        for (PmConfiguration* configuration : configurations)
            names.push_back(project->Name() + " - " + configuration->Name());
    }
}

// An unknown name falls back to the first configuration, which callers use by passing an empty
// name. Null comes back only for a null project or one without configurations.
PmConfiguration* PgWorkspace::FindConfiguration(PmProject* project, const std::string& name)
{
    if (!project)
        return nullptr;
    std::vector<PmConfiguration*> configurations;
    project->GetConfigs(&configurations);
    for (PmConfiguration* configuration : configurations)
        if (configuration->Name() == name)
            return configuration;
    return configurations.empty() ? nullptr : configurations.front();
}

void PgWorkspace::Destroy() { delete TheInstance(); }

// True leaves a new, empty workspace as Instance(), with no desktop shown yet; the callers follow
// it with Open or LoadDesktop. False means that the user cancelled and the old object is still in
// place.
bool PgWorkspace::CloseWorkspace()
{
    if (PgWorkspace* current = Instance()) {
        // The debug session is settled first; if the user keeps it, the save questions are not
        // asked.
        if (!current->CloseDebugSessionFirst(PgRes::kStrCloseDebugSession, "PG_CLOSE_DEBUG_BEFORE_CLOSE_WS", false) ||
            !current->QuerySaveOnClose())
            return false;
        Destroy();
    }
    // The constructor registers the object, and Destroy deletes it later, so the pointer is not
    // needed here.
    new PgWorkspace;
    Notify();
    return true;
}

bool PgWorkspace::NewEmptyWorkspace()
{
    if (!CloseWorkspace())
        return false;
    Instance()->LoadDesktop(true);
    return true;
}

bool PgWorkspace::OpenWorkspaceFile(const std::string& path)
{
    if (!CloseWorkspace())
        return false;
    if (Instance()->Open(path))
        return true;
    // The previous workspace is already gone, so a failed open ends in an empty one with a fresh
    // desktop, and the path leaves the recent list.
    Instance()->LoadDesktop(true);
    RemoveRecentWorkspace(path);
    return false;
}

void PgWorkspace::ReloadLastWorkspace()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    const std::string key = RecentWorkspaceKey();
    std::string path;
    if (!storage.Load("RecentWorkspace", key.c_str(), path)) {
        NewEmptyWorkspace();
        return;
    }
    // A workspace that fails to open is not opened again at the next start.
    storage.Store("RecentWorkspace", key.c_str(), "");
    // SaveDesktop stores the path again when the opened workspace is next saved, built or closed.
    OpenWorkspaceFile(path);
}

// Expects the new object that CloseWorkspace leaves. On failure of the load it returns before any
// monitor, binding or desktop is set up, and the caller supplies the empty desktop.
bool PgWorkspace::Open(const std::string& path)
{
    if (!workspace_->Load(path, Message)) {
        Ask(Format(PgRes::kStrOpenWorkspaceFailed, path), kIconExclamation);
        return false;
    }
    // The loop runs over this local list, so removing a holder from the workspace does not disturb
    // it.
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_->GetProjects(holders);
    for (const auto& holder : holders)
        if (!holder.project) {
            Ask(Format(PgRes::kStrProjectNotLoaded, holder.path), kIconExclamation);
            workspace_->Remove(holder);
        } else {
            monitors_[holder.project] = std::make_unique<PgProjFileMonitor>(holder.project, *this);
        }
    PgSccCommands::RestoreBindings(*workspace_);
    // LoadDesktop(false) returns at once while desktopPath_ is empty, so the path has to be worked
    // out first.
    UpdateDesktopPaths();
    LoadDesktop(false);
    Notify();
    return true;
}

bool PgWorkspace::Save()
{
    // Without a path the caller chooses one (the Save As dialog of the commands).
    if (workspace_->Path().empty() || !workspace_->Save())
        return false;
    SaveDesktop();
    return true;
}

bool PgWorkspace::SaveAs(const std::string& path)
{
    if (!workspace_->SaveAs(path))
        return false;
    // The layout file is named after the workspace, so its path has to follow the new name before
    // the layout is saved.
    UpdateDesktopPaths();
    SaveDesktop();
    return true;
}

// False stops the close: on Cancel, or when a save the user asked for failed and they do not want
// to go on. "No" leaves that item unsaved and moves on to the next. Projects saved before a later
// Cancel stay saved.
bool PgWorkspace::QuerySaveOnClose()
{
    if (!workspace_->Path().empty())
        SaveDesktop();
    // A changed workspace that has no path yet is not asked about; its projects still are.
    if (workspace_->IsModified() && !workspace_->Path().empty()) {
        const int answer = Ask(ResString(PgRes::kStrSaveWorkspace), kYesNoCancel);
        if (answer == kIdCancel)
            return false;
        if (answer == kIdYes && !Save()) {
            Ask(Format(PgRes::kStrSaveWorkspaceFailed, workspace_->Path()), kIconExclamation);
            return false;
        }
    }
    for (PmProject* project : Projects()) {
        if (!project->IsModified()) {
            project->SaveGeneratedInfo();
            continue;
        }
        const int answer = Ask(Format(PgRes::kStrSaveProject, project->Name()), kYesNoCancel);
        if (answer == kIdCancel)
            return false;
        if (answer != kIdYes)
            continue;
        const bool saved = project->Save(Message);
        // The monitor is brought up to date after the file was written, whether or not the save
        // succeeded.
        RefreshFileMonitor(project);
        if (!saved && Ask(Format(PgRes::kStrSaveProjectFailed, project->Name()), kYesNo | kDefButton2) == kIdNo)
            return false;
    }
    return true;
}

// Returns null when nothing was added, whether by the user's choice, as a duplicate or after a
// failed load. It neither activates the project nor sends the event; both are left to the caller.
PmProject* PgWorkspace::AddExistingProject(const std::string& path)
{
    const std::string title = Folded(FileTitle(path));
    PmProject* before = nullptr;
    for (PmProject* project : Projects()) {
        if (Folded(project->FilePath()) == Folded(path)) {
            Ask(ResString(PgRes::kStrProjectInWorkspace), kIconHand);
            return nullptr;
        }
        // The new project goes in front of the first one whose name sorts after its title, letter
        // case aside: with "alpha" and "gamma" present, "beta.ztp" goes before "gamma". When no
        // name sorts after it, before stays null.
        if (Folded(project->Name()) > title) {
            before = project;
            break;
        }
    }
    // Held by a unique_ptr so that the early returns below free it; release() gives it up just
    // before the workspace receives it.
    auto project = std::make_unique<PmProject>();
    bool failed = false;
    switch (project->Load(path, false, Message)) {
    case PmProject::LoadOk: break;
    case PmProject::LoadOldFormat: {
        IfDontAskMgr::Category convert("PG_CONVERT_OLD", kIdOk);
        if (Ask(ResString(PgRes::kStrConvertOld), kOkCancel | kIconQuestion | kCheckBox, &convert) != kIdOk)
            return nullptr;
        // A converting load that the engine reported on (4, 5) stops as the first load does.
        const auto converted = project->Load(path, true, Message);
        if (converted == PmProject::LoadTooNew || converted == PmProject::LoadNotProject)
            return nullptr;
        // After converting, the project is loaded once more from the path it now has. It counts as
        // failed when the conversion gave anything but LoadOk or when the second load gave
        // LoadFailed.
        failed = converted != PmProject::LoadOk ||
                 project->Load(project->FilePath(), false, Message) == PmProject::LoadFailed;
        break;
    }
    case PmProject::LoadTooNew:
    case PmProject::LoadNotProject: return nullptr;
    default: failed = true;
    }
    if (failed) {
        Ask(Format(PgRes::kStrLoadFailed, path), kOk);
        return nullptr;
    }
    PmProject* added = project.release();
    workspace_->InsertProjectBefore(added, before);
    monitors_[added] = std::make_unique<PgProjFileMonitor>(added, *this);
    return added;
}

PmProject* PgWorkspace::AddProjectAndActivate(const std::string& path)
{
    PmProject* project = AddExistingProject(path);
    if (project) {
        // The old configuration is put away before the new one is looked up, so a project without
        // configurations leaves none active.
        DeactivateConfiguration();
        if (PmConfiguration* first = FindConfiguration(project, std::string()))
            ActivateConfiguration(first, false);
    }
    Notify();
    return project;
}

void PgWorkspace::RemoveProject(PmProject* project)
{
    // The monitor and the dictionary both refer to the project by pointer, so they let go of it
    // before the workspace removes it.
    monitors_.erase(project);
    dictionary_->Forget(project);
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_->GetProjects(holders);
    for (const auto& holder : holders)
        if (holder.project == project) {
            workspace_->Remove(holder);
            break;
        }
    Notify();
}

bool PgWorkspace::SetActiveConfiguration(PmConfiguration* configuration)
{
    // Choosing the active configuration again succeeds without touching the debug session or
    // sending an event. A null configuration is accepted below and leaves none active.
    if (configuration == ActiveConfiguration())
        return true;
    if (!CloseDebugSessionFirst(PgRes::kStrCloseDebugBeforeConfigChange, "PG_CLOSE_DEBUG_BEFORE_CONFIG_CHANGE", false))
        return false;
    DeactivateConfiguration();
    if (configuration)
        ActivateConfiguration(configuration, false);
    Notify();
    return true;
}

bool PgWorkspace::CanEditConfigurations() const
{
    return dictionary_->CurrentProject() && ActiveConfiguration() && !IsDebugging() && PgBuilder::Instance().IsIdle();
}

void PgWorkspace::EditConfigurations()
{
    PmConfiguration* active = ActiveConfiguration();
    if (!active)
        return;
    PgConfigurationsDlg dialog(active->Project(), active, IfMDIFrameWnd::Instance());
    if (PgRunDialog(dialog) == QDialog::Accepted && dialog.Result() && dialog.Result() != active) {
        DeactivateConfiguration();
        ActivateConfiguration(dialog.Result(), false);
    }
    // New and Remove act on the project whatever the dialog's end.
    Notify();
}

// Callers leave no configuration active before they come here, since this does not undo an earlier
// activation. It sends the browse event but not the workspace event.
void PgWorkspace::ActivateConfiguration(PmConfiguration* configuration, bool force)
{
    if (!configuration)
        return;
    OpenDebugDesktop(configuration);
    // The tools the configuration's builds start find the folders of its path environment.
    pathVariables_.reset();
    pathVariables_ = std::make_unique<IfPathVariablePart>();
    std::vector<std::string> directories;
    configuration->GetPathEnvironment(&directories);
    for (const std::string& directory : directories)
        pathVariables_->AddNewPath(directory);
    pathVariables_->Install();
    // Both calls are needed: the first records the choice for the project, the second makes that
    // project the current one. From here on ActiveConfiguration() finds this configuration.
    dictionary_->SetConfiguration(configuration->Project(), configuration);
    dictionary_->SetCurrentProject(configuration->Project());
    // Force is used after a reload, when the project is a new object although its path and names
    // may be the same.
    if (force)
        launcher_->ResetConfiguration(configuration);
    else
        launcher_->SetConfiguration(configuration);
    configuration->EnableBackgroundProcessing(true);
    PgEditorSyntaxSetup::Instance().Activate(configuration->ToolChain());
    if (IaToolMgr* tools = IaToolMgr::Existing())
        tools->SetToolChain(configuration->ToolChain().Name());
    // The user's option is applied first, because the question after it decides whether the
    // information is read now.
    configuration->EnableBrowseInfo(PgProjMgrOptions::Instance().browseInfo);
    if (configuration->BrowseInfoEnabled())
        configuration->ReloadBrowseInfo();
    GeEvent<PgBrowseInfoEvent>::Notify({0});
}

void PgWorkspace::BrowseInfoChanged()
{
    // A modal dialog may list items of the published information (the choice of definitions):
    // they stay valid until it has closed.
    if (QApplication::activeModalWidget()) {
        // While a modal dialog is open this repeats every 200 ms. The timer looks the workspace up
        // again instead of capturing this one, which may have been closed and deleted by then.
        QTimer::singleShot(200, QApplication::instance(), [] {
            if (PgWorkspace* workspace = PgWorkspace::Instance())
                workspace->BrowseInfoChanged();
        });
        return;
    }
    PmConfiguration* active = ActiveConfiguration();
    if (!active)
        return;
    if (active->BrowseInfoEnabled())
        active->ReloadBrowseInfo();
    GeEvent<PgBrowseInfoEvent>::Notify({0});
}

// Undoes ActivateConfiguration and does nothing when none is active, so it can be called at any
// time. The configuration chosen for the project stays in the dictionary; only the current project
// is cleared. The workspace event is left to the caller.
void PgWorkspace::DeactivateConfiguration()
{
    PmConfiguration* active = ActiveConfiguration();
    if (!active)
        return;
    active->EnableBackgroundProcessing(false);
    PgEditorSyntaxSetup::Instance().Deactivate();
    CloseDebugDesktop();
    launcher_->Unload();
    pathVariables_.reset();
    dictionary_->SetCurrentProject(nullptr);
}

void PgWorkspace::ClearActiveConfiguration()
{
    DeactivateConfiguration();
    Notify();
}

// The text is replaced only when the result is true; a false result leaves it as it was for the
// next expander.
bool PgWorkspace::Expand(std::string& text)
{
    if (text == "$WS_DIR$")
        return false;
    // A variable the configuration does not know it asks the whole chain for, this expander
    // first again: the inner ask is left to the others (on this thread; builds expand on theirs).
    static thread_local bool expanding = false;
    if (expanding)
        return false;
    expanding = true;
    // The flag is reset by a destructor so that each return below clears it, and an exception does
    // too. Left set, it would stop this expander for good on this thread.
    struct Done {
        ~Done() { expanding = false; }
    } done;
    std::string value;
    // The workspace window's tree answers the configuration's variables and, while it has
    // the focus, the file variables of its selected row.
    if (PgProjTreeCtrl* tree = PgProjTreeCtrl::Current()) {
        if (!tree->ExpandFileVariable(text, value))
            return false;
        text = value;
        return true;
    }
    PmConfiguration* active = ActiveConfiguration();
    if (!active || !active->ExpandVar(text, &value))
        return false;
    text = value;
    return true;
}

bool PgWorkspace::HandleEvent(const IfCloseEvent& event)
{
    if (event.Type() != IfCloseEvent::QueryClose)
        return true;
    // The session goes only when the IDE does: here the user is asked whether it may.
    bool active = false;
    // Debugger() returns a counted reference, so it is released as soon as the state has been
    // read, before the question is shown.
    if (IDebugger* debugger = Debugger()) {
        active = debugger->IsSessionActive();
        debugger->Release();
    }
    if (active) {
        IfDontAskMgr::Category category("PG_CLOSE_DEBUG_BEFORE_EXIT", kIdOk);
        if (Ask(ResString(PgRes::kStrCloseDebugSession), kOkCancel | kIconExclamation | kCheckBox, &category) != kIdOk)
            return false;
    }
    // The save questions come after the user agreed to end the session, and their result decides
    // whether the close may go on.
    return QuerySaveOnClose();
}

void PgWorkspace::HandleEvent(const IfActivateAppEvent& event)
{
    // Background processing of the active configuration runs while the application is in front and
    // pauses while it is not.
    if (PmConfiguration* active = ActiveConfiguration())
        active->EnableBackgroundProcessing(event.Active());
}

// For C:\work\demo.ztw the folder is C:\work\settings and the file C:\work\settings\demo.wsdt.
void PgWorkspace::GetDesktopPaths(const std::string& path, std::string& folder, std::string& file)
{
    std::string directory, name;
    SplitPath(path, directory, name);
    folder = directory + "settings";
    file = folder + "\\" + name + ".wsdt";
}

void PgWorkspace::UpdateDesktopPaths()
{
    std::string folder;
    GetDesktopPaths(workspace_->Path(), folder, desktopPath_);
    MakeFolder(folder);
}

void PgWorkspace::SaveDesktop()
{
    // IfDesktop was given its layout node out of desktop_ by LoadDesktop, so it saves first and
    // the tree is written to its file afterwards.
    if (desktopShown_)
        IfDesktop::Instance().Save();
    // The tree has no root yet when no desktop was loaded or created before this save.
    if (!desktop_.Root())
        desktop_.CreateRoot("Workspace");
    dictionary_->Save(desktop_.Root().GetChild("ConfigDictionary"));
    if (!desktopPath_.empty())
        desktop_.SaveAs(desktopPath_);
    // This is the entry ReloadLastWorkspace reads at the next start.
    IfPersistentStorage::GetGlobalOptionStorage().Store("RecentWorkspace", RecentWorkspaceKey().c_str(),
                                                        workspace_->Path());
}

// With fresh set, the layout begins empty and no file is read. Otherwise it comes from
// desktopPath_, and a file that is absent, unreadable or has another root element is replaced by
// an empty layout.
void PgWorkspace::LoadDesktop(bool fresh)
{
    if (fresh) {
        desktop_.CreateRoot("Workspace");
    } else {
        if (desktopPath_.empty())
            return;
        if (!desktop_.Load(desktopPath_) || !desktop_.Root() || desktop_.Root().Name() != "Workspace")
            desktop_.CreateRoot("Workspace");
    }
    dictionary_->Load(desktop_.Root().GetChild("ConfigDictionary"));
    // The configuration is active before the windows are restored, so windows that ask for it
    // while they are made find it.
    if (PmConfiguration* active = ActiveConfiguration()) {
        // The dictionary named it: it becomes active as any activation does.
        dictionary_->SetCurrentProject(nullptr);
        ActivateConfiguration(active, false);
    }
    const PxXmlNode layout = desktop_.Root().GetChild("Desktop");
    // Taken before the restore, which is handed this same node. Without saved windows the
    // workspace window is opened below, so that the user does not start with an empty desktop.
    const bool empty = !layout.FirstChild();
    if (desktopShown_)
        IfDesktop::Instance().CloseDesktop();
    IfDesktop::Instance().RestoreDesktop(layout);
    IfDesktop::Instance().SetState(IfDesktop::Workspace);
    desktopShown_ = true;
    if (empty)
        IfDesktop::Instance().CreateWnd("Workspace", true);
}

// For C:\work\demo.ztp the file is C:\work\settings\demo.dbgdt. When it cannot be loaded, an empty
// tree takes its place, and CloseDebugDesktop writes the file later.
void PgWorkspace::OpenDebugDesktop(PmConfiguration* configuration)
{
    std::string directory, name;
    SplitPath(configuration->Project()->FilePath(), directory, name);
    MakeFolder(directory + "settings");
    debugDesktopPath_ = directory + "settings\\" + name + ".dbgdt";
    debugDesktop_ = std::make_unique<PxXmlTree>();
    if (!debugDesktop_->Load(debugDesktopPath_) || !debugDesktop_->Root())
        debugDesktop_->CreateRoot("Project");
    // The storage works on the root of the tree made above, so the tree has to outlive it.
    projectStorage_ = std::make_unique<IfStorage>("Project", debugDesktop_->Root());
}

void PgWorkspace::CloseDebugDesktop()
{
    if (!debugDesktop_)
        return;
    debugDesktop_->SaveAs(debugDesktopPath_);
    // The storage goes before the tree whose root it was given. The check at the top lets this be
    // called again after both are gone.
    projectStorage_.reset();
    debugDesktop_.reset();
}

// The installation's key is part of the name when there is one, so that each installation
// remembers its own last workspace.
std::string PgWorkspace::RecentWorkspaceKey()
{
    std::string key;
    return IfGetCurrentInstallKey(key) ? "Path" + key : std::string("Path");
}

void PgWorkspace::MergeProject()
{
    PmConfiguration* active = ActiveConfiguration();
    if (!active)
        return;
    PmProject* project = active->Project();
    if (project->RootNode().HasChildren()) {
        IfDontAskMgr::Category category("PG_MERGE_INTO_NON_EMPTY_PROJ", kIdOk);
        // Only Cancel stops the merge, and an empty project is not asked about at all.
        if (Ask(ResString(PgRes::kStrMergeIntoNonEmpty), kOkCancel | kCheckBox, &category) == kIdCancel)
            return;
    }
    IfFileDialog dialog("Project", true, nullptr, nullptr, kOverwritePrompt | kHideReadOnly, nullptr,
                        IfMDIFrameWnd::Instance());
    std::string path;
    if (dialog.DoModal() != QDialog::Accepted || !dialog.GetCollapsedPath(path) || path.empty())
        return;
    if (project->Import(path, Message) != PmProject::LoadOk)
        Ask(ResString(PgRes::kStrMergeFailed), kOk);
    Notify();
}

bool PgWorkspace::RefreshFileMonitor(PmProject* project)
{
    // Looking the project up creates an empty entry when it has none, which the next lines fill. A
    // project that was not monitored is therefore monitored after this call.
    auto& monitor = monitors_[project];
    if (!monitor)
        monitor = std::make_unique<PgProjFileMonitor>(project, *this);
    monitor->Refresh();
    IfFileMonitor::Status status;
    return monitor->GetStatus(status);
}

// Takes the project out and loads its file again as a new object, then restores the earlier choice
// of configuration by name. False means that the user declined and nothing changed; once past the
// question the result is true, even when the file could not be loaded.
bool PgWorkspace::ReloadChangedProject(PmProject* project)
{
    if (Ask(ResFormatStr(ResFormat(PgRes::kStrReloadProject) % project->Name() % project->FilePath() % std::string()),
            kYesNo | kIconQuestion) != kIdYes)
        return false;
    PmConfiguration* oldActive = ActiveConfiguration();
    // What is needed later is copied as text, because the project and its configurations do not
    // survive the removal. Exactly one case applies: if "Debug" of this project is active,
    // activeName is "Debug" and rememberedName stays empty; if another project is active,
    // activeName is empty and the name the dictionary gives for this project is kept.
    const std::string activeName = oldActive && oldActive->Project() == project ? oldActive->Name() : std::string();
    PmConfiguration* remembered = dictionary_->ConfigurationOrFirst(project);
    const std::string rememberedName = activeName.empty() && remembered ? remembered->Name() : std::string();
    const std::string path = project->FilePath();
    // Taking the project out and putting it back changes the workspace, although the result is the
    // same list. The flag noted here is put back at the end.
    const bool modified = workspace_->IsModified();
    if (oldActive && oldActive->Project() == project)
        oldActive = nullptr;
    // The old active configuration of another project is found again by its project and name.
    PmProject* otherProject = oldActive ? oldActive->Project() : nullptr;
    const std::string otherName = oldActive ? oldActive->Name() : std::string();

    DeactivateConfiguration();
    Notify();
    // The monitor goes with the project, even when it is the idle chore calling this (a chore
    // may end inside its own work; the monitor touches nothing after telling of the change).
    monitors_.erase(project);
    dictionary_->Forget(project);
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_->GetProjects(holders);
    for (const auto& holder : holders)
        if (holder.project == project) {
            workspace_->Remove(holder);
            break;
        }
    Notify();
    if (desktopShown_)
        IfDesktop::Instance().Save();

    PmConfiguration* activate = nullptr;
    PmProject* again = AddExistingProject(path);
    if (again) {
        if (!activeName.empty()) {
            // If the changed file no longer has that configuration, FindConfiguration gives its
            // first one.
            activate = FindConfiguration(again, activeName);
        } else {
            if (!rememberedName.empty())
                dictionary_->SetConfiguration(again, FindConfiguration(again, rememberedName));
            activate = otherProject ? FindConfiguration(otherProject, otherName) : nullptr;
        }
    }
    // Reached when the project did not load again, or when no configuration was active before. The
    // first configuration of the first project steps in, and with no projects left none is
    // activated.
    if (!activate) {
        const std::vector<PmProject*> projects = Projects();
        activate = projects.empty() ? nullptr : FindConfiguration(projects.front(), std::string());
    }
    Notify();
    if (activate)
        ActivateConfiguration(activate, true);
    // When the project could not be added again the workspace really has lost a member, so it
    // counts as modified whatever it was before.
    workspace_->ForceModified(again ? modified : true);
    Notify();
    return true;
}

// True means that no session stands in the way, either because there was none or because it was
// ended here. False means that the user chose to keep it, and the caller has to give up its
// action. With silent set the session ends without a question.
bool PgWorkspace::CloseDebugSessionFirst(unsigned message, const char* key, bool silent)
{
    if (!launcher_->IsDebugging())
        return true;
    IDebugger* debugger = Debugger();
    if (!debugger)
        return true;
    // Each path from here on releases the reference that Debugger() returned.
    if (!debugger->IsSessionActive()) {
        debugger->Release();
        return true;
    }
    if (!silent) {
        IfDontAskMgr::Category category(key, kIdOk);
        if (Ask(ResString(message), kOkCancel | kIconExclamation | kCheckBox, &category) != kIdOk) {
            debugger->Release();
            return false;
        }
    }
    debugger->EndSession();
    debugger->Release();
    return true;
}

// Ends a running session without asking.
void PgWorkspace::EndDebugSession()
{
    if (IDebugger* debugger = Debugger()) {
        if (debugger->IsSessionActive())
            debugger->EndSession();
        debugger->Release();
    }
}

bool PgWorkspace::SaveAsWithDialog()
{
    IfFileDialog dialog("Workspace", false, "ztw", workspace_->Path().c_str(), kOverwritePrompt | kHideReadOnly,
                        ResString(PgRes::kStrWorkspaceFilter).c_str(), nullptr);
    dialog.setWindowTitle(QString::fromStdString(ResString(PgRes::kStrSaveWorkspaceAsTitle)));
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty())
        return false;
    return SaveAs(dialog.Selection().front().toStdString());
}

// False means that the build should not start. Without ask every save is taken as agreed, but a
// failed save still asks whether to go on, and a modified workspace without a path still opens the
// Save As dialog.
bool PgWorkspace::SaveModifiedBeforeBuild(bool ask)
{
    if (!workspace_->Path().empty())
        SaveDesktop();
    if (workspace_->IsModified()) {
        const int answer = ask ? Ask(ResString(PgRes::kStrSaveWorkspaceBeforeBuild), kYesNoCancel) : kIdYes;
        if (answer == kIdCancel)
            return false;
        if (answer == kIdYes) {
            if (workspace_->Path().empty()) {
                // Cancelling the dialog stops the build, because the user had agreed to save.
                if (!SaveAsWithDialog())
                    return false;
            } else if (!Save() && Ask(Format(PgRes::kStrSaveWorkspaceBeforeBuildFailed, workspace_->Path()),
                                      kYesNo | kIconExclamation) == kIdNo) {
                return false;
            }
        }
    }
    for (PmProject* project : Projects()) {
        if (!project->IsModified()) {
            project->SaveGeneratedInfo();
            continue;
        }
        const int answer = ask ? Ask(Format(PgRes::kStrSaveProjectBeforeBuild, project->Name()), kYesNoCancel) : kIdYes;
        if (answer == kIdCancel)
            return false;
        // "No" leaves this project unsaved, goes on with the next one and does not stop the build.
        if (answer != kIdYes)
            continue;
        const bool saved = project->Save(Message);
        RefreshFileMonitor(project);
        if (!saved && Ask(Format(PgRes::kStrSaveProjectBeforeBuildFailed, project->Name()), kYesNo) == kIdNo)
            return false;
    }
    return true;
}

namespace {

// The member node of the configuration's project that is the file (this system's form or the
// stored one); an empty node when the file is no member. The engine finds a file by the text of
// its stored path only, so the editor's file is matched here by its place on disk.
PmNode MemberNode(const PmNode& group, const std::string& posix)
{
    // Searches depth first through the groups. Both sides are compared in this system's path form,
    // so the caller has to pass a path that ToPosixPath has already converted.
    std::vector<PmNode> children;
    group.Children(&children);
    for (const PmNode& child : children) {
        if (child.IsFile() && platform::ToPosixPath(child.Path()) == posix)
            return child;
        if (child.IsGroup())
            if (PmNode found = MemberNode(child, posix))
                return found;
    }
    return {};
}

}  // namespace

bool PgWorkspace::CanCompile() const
{
    std::string file;
    PmConfiguration* active = ActiveConfiguration();
    if (!ActiveEditorFile(file) || !active || !PgBuilder::Instance().IsIdle())
        return false;
    const PmNode member = MemberNode(active->RootNode(), platform::ToPosixPath(file));
    // A member is asked through its node; a file outside the project is asked by its path.
    return member ? member.CanCompile() : active->CanCompile(file);
}

void PgWorkspace::Compile()
{
    std::string file;
    PmConfiguration* active = ActiveConfiguration();
    if (!ActiveEditorFile(file) || !active || !PgBuilder::Instance().IsIdle() || IsDebugging()) {
        Beep();
        return;
    }
    // The member's node is preferred; a file that belongs to no group or root of the project is
    // compiled by its path with the active configuration.
    if (const PmNode member = MemberNode(active->RootNode(), platform::ToPosixPath(file)))
        PgBuilder::Instance().CompileNode(member, active);
    else
        PgBuilder::Instance().CompileFile(file, active);
}

bool PgWorkspace::CanMake() const { return PgBuilder::Instance().IsIdle() && ActiveConfiguration(); }

void PgWorkspace::Make()
{
    if (CanMake())
        PgBuilder::Instance().Make(ActiveConfiguration(), false);
    else
        Beep();
}

void PgWorkspace::Clean()
{
    if (CanClean())
        PgBuilder::Instance().Clean(ActiveConfiguration());
    else
        Beep();
}

void PgWorkspace::RebuildAll()
{
    if (CanRebuildAll())
        PgBuilder::Instance().BuildAll(ActiveConfiguration());
    else
        Beep();
}

bool PgWorkspace::CanBatchBuild() const { return !PgBuilder::Instance().IsBuilding() && ActiveConfiguration(); }

void PgWorkspace::BatchBuild()
{
    // The dialog appears only once no debug session is in the way; keeping the session cancels the
    // command.
    if (!CloseDebugSessionFirst(PgRes::kStrCloseDebugSession, "PG_CLOSE_DEBUG_BEFORE_BUILD", false))
        return;
    PgBatchBuildDlg dialog(*workspace_, IfMDIFrameWnd::Instance());
    dialog.exec();
}

bool PgWorkspace::IsBuilding() const { return PgBuilder::Instance().IsBuilding(); }

void PgWorkspace::StopBuild()
{
    if (IsBuilding())
        PgBuilder::Instance().StopBuild();
    else
        Beep();
}

bool PgWorkspace::CanDebug() const { return PgBuilder::Instance().IsIdle() && launcher_->CanDebug(); }

bool PgWorkspace::IsDebugging() const { return launcher_->IsDebugging(); }

bool PgWorkspace::CanChangeProjects() const { return PgBuilder::Instance().IsIdle() && !IsDebugging(); }

void PgWorkspace::Debug(bool skipMakeQuestion)
{
    // Without a shown desktop, or while the builder is busy, the command only beeps.
    if (PgBuilder::Instance().IsIdle() && IfDesktop::Instance().GetState() != IfDesktop::NoDesktop)
        launcher_->StartDebug(skipMakeQuestion);
    else
        Beep();
}

void PgWorkspace::MakeAndRestartDebug()
{
    if (PgBuilder::Instance().IsIdle() && IfDesktop::Instance().GetState() != IfDesktop::NoDesktop)
        launcher_->MakeAndRestart();
    else
        Beep();
}

// For "main.c" the project file is "main.c.ztp", holding one configuration named "Debug" for the
// given tool chain.
void PgWorkspace::CreateProjectForToolChain(const std::string& toolChain, const std::string& file)
{
    auto project = std::make_unique<PmProject>();
    project->SetFilePath(file + ".ztp");
    project->AddConfig("Debug", toolChain, 0, nullptr);
    if (desktopShown_)
        IfDesktop::Instance().Save();
    // The plain pointer is kept because release() empties the unique_ptr, while the new project is
    // still needed for its configuration and its member file.
    PmProject* added = project.get();
    workspace_->InsertProjectBefore(project.release(), nullptr);
    std::vector<PmConfiguration*> configurations;
    added->GetConfigs(&configurations);
    if (!configurations.empty())
        SetActiveConfiguration(configurations.front());
    // The file itself is the project's one member, as the workspace window adds it.
    added->InsertMemberFile(added->RootNode(), file);
    Notify();
    IfDesktop::Instance().CreateWnd("Workspace", true);
}

void PgWorkspace::CreateProject()
{
    PgCreateProjectDialog dialog(*workspace_, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (desktopShown_)
        IfDesktop::Instance().Save();
    PmProject* project = dialog.CreatedProject();
    if (!project)
        return;
    // The empty name selects the first configuration. It may stay inactive if the user keeps a
    // running debug session.
    if (PmConfiguration* first = FindConfiguration(project, std::string()))
        SetActiveConfiguration(first);
    Notify();
    IfDesktop::Instance().CreateWnd("Workspace", true);
}

PmProject* PgWorkspace::CreateProjectFromTemplate(const std::string& templateBase, const std::string& projectPath)
{
    // The template only produces the project file; the project enters the workspace through
    // AddProjectAndActivate, with the same duplicate check and sorting as an existing one. Null
    // can therefore come from either step.
    if (!workspace_->CreateProjectFromTemplate(templateBase, projectPath))
        return nullptr;
    if (desktopShown_)
        IfDesktop::Instance().Save();
    return AddProjectAndActivate(projectPath);
}

// Takes the tool chain's name from argv[2] and the file to debug from argv[4]; with fewer than six
// arguments it does nothing. The session is started with the make question skipped.
void PgWorkspace::DebugFromCommandLine(int argc, char** argv)
{
    PgWorkspace* workspace = Instance();
    if (!workspace || argc < 6 || !argv)
        return;
    workspace->CreateProjectForToolChain(argv[2], argv[4]);
    if (PgBuilder::Instance().IsIdle() && IfDesktop::Instance().GetState() != IfDesktop::NoDesktop)
        workspace->launcher_->StartDebug(true);
    else
        Beep();
}
