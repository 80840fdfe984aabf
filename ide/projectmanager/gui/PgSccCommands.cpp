/*
 * Decides which source-control commands apply to a selection, runs them, and owns the binding of
 * each bound project. Run puts its command through Update again, so a menu entry and its execution
 * follow the same rules. A binding starts either from the user's choice in AddProject or from the
 * names stored in the workspace in RestoreBindings, and both ways pass through Attach. End is the
 * one way out: it closes the binding, destroys it and clears the project's pointer. The project
 * holds only a raw pointer, which is valid as long as the map entry exists.
 */
#include "ide/projectmanager/gui/PgSccCommands.h"

#include <list>
#include <map>
#include <memory>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccManager.h"
#include "ide/projectmanager/gui/PgSccProject.h"
#include "ide/projectmanager/gui/PgSccProvider.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace PgSccCommands {

namespace {

// Bits that are combined for PgWorkspace::Ask: the question in RemoveProject passes 0x1 | 0x20 =
// 0x21. kIdOk is the answer it is compared with.
constexpr uint32_t kErrorIcon = 0x10, kOkCancel = 0x1, kQuestionIcon = 0x20;
constexpr int kIdOk = 1;

// The map is built on first use, so it doesn't depend on the order in which static objects of
// other files are set up. The keys are project addresses and End writes to the project, so an
// entry must be ended while its project still exists.
std::map<PmProject*, std::unique_ptr<PgSccProject>>& Bindings()
{
    static std::map<PmProject*, std::unique_ptr<PgSccProject>> bindings;
    return bindings;
}

void Tell(unsigned id, const std::string& argument)
{
    PgWorkspace::Ask(ResFormatStr(ResFormat(id) % argument), kErrorIcon);
}

// The result points into the caller's list and lives no longer than that. Callers change the entry
// and pass it on through SetSccInfo; null means the workspace doesn't list the project.
PmWorkspace::ProjectHolder* HolderOf(std::list<PmWorkspace::ProjectHolder>& holders, PmProject* project)
{
    for (auto& holder : holders)
        if (holder.project == project)
            return &holder;
    return nullptr;
}

// Opens the binding, hands it to the project and reads its files' status; false (the binding
// destroyed, the user told) when the provider does not open the project.
bool Attach(std::unique_ptr<PgSccProject> binding, PmProject& project)
{
    // Opening comes first, so a failure leaves the map and the project as they were.
    if (!binding->Open()) {
        Tell(PgRes::kStrSccOpenFailed, project.FilePath());
        return false;
    }
    // Taken before the move, because binding is null afterwards.
    PgSccProject* bound = binding.get();
    Bindings()[&project] = std::move(binding);
    project.SetSccProject(bound);
    bound->RefreshStatus();
    return true;
}

// Does nothing for a project without a binding, so EndBindings can call it for every loaded
// project.
void End(PmProject* project)
{
    auto found = Bindings().find(project);
    if (found == Bindings().end())
        return;
    found->second->Close();
    Bindings().erase(found);
    // Update and Run find the binding through this pointer, so it must not outlive the object just
    // erased.
    project->SetSccProject(nullptr);
}

// Having no manager or choosing no provider ends the command silently. The workspace records the
// binding only after Attach has succeeded, so a failed attempt isn't repeated when the workspace
// is opened again.
void AddProject(PmWorkspace& workspace, PmProject& project)
{
    PgSccManager* manager = PgSccManager::Instance();
    PgSccProvider* provider = manager ? manager->ChooseProvider() : nullptr;
    if (!provider)
        return;
    std::unique_ptr<PgSccConnection> connection = provider->OpenConnection();
    if (!connection) {
        Tell(PgRes::kStrSccConnectFailed, provider->Name());
        return;
    }
    std::unique_ptr<PgSccProject> binding = PgSccConnection::GetProjectPath(connection, project);
    // Without a binding the connection is still held here and has to be closed explicitly.
    if (!binding) {
        PgSccConnection::Close(std::move(connection));
        return;
    }
    // Copied now because Attach takes the binding over, and destroys it on failure.
    const std::string name = binding->ProjectName(), aux = binding->AuxProjectPath();
    if (!Attach(std::move(binding), project))
        return;
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    if (PmWorkspace::ProjectHolder* holder = HolderOf(holders, &project)) {
        holder->sccProvider = provider->Name();
        holder->sccProject = name;
        holder->sccAuxPath = aux;
        workspace.SetSccInfo(*holder);
    }
}

// Any answer but OK leaves the binding and the workspace entry unchanged.
void RemoveProject(PmWorkspace& workspace, PmProject& project)
{
    if (PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrSccRemoveProject) % project.Name()),
                         kOkCancel | kQuestionIcon) != kIdOk)
        return;
    End(&project);
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    if (PmWorkspace::ProjectHolder* holder = HolderOf(holders, &project)) {
        // An empty provider name is what makes RestoreBindings pass over the project.
        holder->sccProvider.clear();
        holder->sccProject.clear();
        holder->sccAuxPath.clear();
        workspace.SetSccInfo(*holder);
    }
}

}  // namespace

// Gate for both Update and Run: a new command that isn't listed here is declined by both. The
// numbers have gaps (33905, then 33908), so a range test would accept foreign ids.
bool IsCommand(uint32_t id)
{
    switch (id) {
    case kAddProject:
    case kRemoveProject:
    case kCheckIn:
    case kCheckOut:
    case kDiff:
    case kRefresh:
    case kUndoCheckOut:
    case kHistory:
    case kGetLatest:
    case kProperties: return true;
    default: return false;
    }
}

// enabled is written only when the result is true; for a foreign id the caller's value stays.
bool Update(uint32_t id, PmProject* project, const std::vector<std::string>& files, bool& enabled)
{
    if (!IsCommand(id))
        return false;
    PgSccProject* binding = project ? project->SccProject() : nullptr;
    // Stays 0 without a binding, which disables all the file commands below.
    size_t controlled = 0;
    for (const std::string& file : files)
        if (binding && binding->Status(file) != kPgSccNotControlled)
            ++controlled;
    switch (id) {
    case kAddProject: enabled = project && files.empty() && !binding && PgSccManager::Instance(); break;
    case kRemoveProject: enabled = project && files.empty() && binding; break;
    // Needs no selection, because Run refreshes every binding.
    case kRefresh: enabled = true; break;
    // These work on one file. With two files selected and one of them controlled the count is 1,
    // so the command is enabled and Run picks out that file.
    case kDiff:
    case kHistory:
    case kProperties: enabled = controlled == 1; break;
    default: enabled = controlled > 0; break;
    }
    return true;
}

// True means that the id belongs here, not that something was done: a disabled or cancelled
// command returns true as well.
bool Run(uint32_t id, PmWorkspace& workspace, PmProject* project, const std::vector<std::string>& files)
{
    if (!IsCommand(id))
        return false;
    // Handled before the Update check because it uses neither the project nor the files.
    if (id == kRefresh) {
        bool any = false;
        for (auto& [bound, binding] : Bindings()) {
            binding->RefreshStatus();
            any = true;
        }
        if (any)
            GeEvent<PgWorkspaceEvent>::Notify({});
        return true;
    }
    bool enabled = false;
    // This check also covers the uses of project below: no command that gets past it is enabled
    // with a null project or, for file commands, without a binding.
    if (!Update(id, project, files, enabled) || !enabled)
        return true;
    if (id == kAddProject) {
        AddProject(workspace, *project);
    } else if (id == kRemoveProject) {
        RemoveProject(workspace, *project);
    } else {
        // Providers work on the files on disk, so editor changes are saved first. If
        // SaveEditorDocuments returns false, the command ends before the provider is called.
        PgSccManager* manager = PgSccManager::Instance();
        if (manager && !manager->SaveEditorDocuments())
            return true;
        // Only the files under source control go to the provider.
        PgSccProject& binding = *project->SccProject();
        std::vector<std::string> controlled;
        for (const std::string& file : files)
            if (binding.Status(file) != kPgSccNotControlled)
                controlled.push_back(file);
        switch (id) {
        case kCheckIn: binding.CheckIn(controlled, manager && manager->Options().keepFilesCheckedOut); break;
        case kCheckOut: binding.CheckOut(controlled); break;
        case kUndoCheckOut: binding.UndoCheckOut(controlled); break;
        case kGetLatest: binding.GetLatest(controlled); break;
        // Update required exactly one controlled file for this and the next two commands, so the
        // list has a first element.
        case kDiff: binding.Diff(controlled.front()); break;
        case kHistory: binding.History(controlled.front()); break;
        case kProperties: binding.Properties(controlled.front()); break;
        default: break;
        }
    }
    GeEvent<PgWorkspaceEvent>::Notify({});
    return true;
}

// Each project is handled on its own: a failure is reported and the loop goes on. The stored names
// aren't changed, so the next opening tries again.
void RestoreBindings(PmWorkspace& workspace)
{
    PgSccManager* manager = PgSccManager::Instance();
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    for (const auto& holder : holders) {
        if (!holder.project || holder.sccProvider.empty() || !manager)
            continue;
        PgSccProvider* provider = manager->FindProvider(holder.sccProvider);
        if (!provider) {
            Tell(PgRes::kStrSccProviderUnknown, holder.sccProvider);
            continue;
        }
        std::unique_ptr<PgSccConnection> connection = provider->OpenConnection();
        if (!connection) {
            Tell(PgRes::kStrSccConnectFailed, holder.sccProvider);
            continue;
        }
        const std::string file = holder.project->FilePath();
        const size_t separator = file.find_last_of("\\/");
        // Keeps the closing separator: in "C:\app\a.prj" the last one is at index 6, and the first
        // 7 characters give "C:\app\". A path without a separator gives an empty folder.
        const std::string folder = separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
        Attach(std::make_unique<PgSccProject>(holder.sccProject, holder.sccAuxPath, PgSccUserName(), folder,
                                              std::move(connection), *holder.project),
               *holder.project);
    }
}

// End erases from the map, so the loop takes the first entry anew each time instead of holding an
// iterator.
void EndAllBindings()
{
    while (!Bindings().empty())
        End(Bindings().begin()->first);
}

// Goes by this workspace's projects, so bindings of projects outside it stay.
void EndBindings(PmWorkspace& workspace)
{
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace.GetProjects(holders);
    for (const auto& holder : holders)
        if (holder.project)
            End(holder.project);
}

}  // namespace PgSccCommands
