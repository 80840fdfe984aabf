/*
 * Lays the exported workspace over the internal entry list. Entries hold raw pointers to internal
 * projects, while a map keyed by those pointers owns the facades, so an entry and its facade have
 * to be added and removed in step. Load sets the path first, reads the entries and then attaches a
 * project to each one that loads. Changes to entries are made in place and followed by setting the
 * modified flag.
 */
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"

#include <algorithm>
#include <map>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "ide/projectmanager/engine/workspace/PmiWorkspace.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

// Declaration order matters: impl keeps a reference to batches, so batches is built first and
// destroyed last. The facades go before both.
struct PmWorkspace::Body {
    explicit Body(PmWorkspace* owner) : batches(owner), impl(batches) {}

    PmBatchManager batches;
    PmiWorkspace::Impl impl;
    // Every project the workspace was given or loaded, also those no longer in the entry list.
    std::map<PmiProject*, std::unique_ptr<PmProject>> facades;

    PmProject* FacadeOf(PmiProject* project) const
    {
        // A null project, as in an entry that is not loaded, gives a null facade without a lookup.
        auto it = project ? facades.find(project) : facades.end();
        return it == facades.end() ? nullptr : it->second.get();
    }
    PmiWorkspace::Entry* Find(const ProjectHolder& holder)
    {
        for (PmiWorkspace::Entry& entry : impl.Entries()) {
            // A holder with a project is matched by identity and its path ignored; without one,
            // the path text must be equal and the first match wins. The pointer returned is good
            // only until entries are inserted or erased.
            if (holder.project ? entry.project == holder.project->ImpProject() : entry.path == M2U(holder.path))
                return &entry;
        }
        return nullptr;
    }
};

PmWorkspace::PmWorkspace() : body_(std::make_unique<Body>(this)) {}

PmWorkspace::~PmWorkspace() = default;

bool PmWorkspace::Load(const std::string& path, const PmProject::Reporter& reporter)
{
    StartBuildLogSession();
    // Must precede Read, which resolves relative paths and $WS_DIR$ against it: for "C:\w\a.ztw"
    // the entry "p.ztp" becomes "C:\w\p.ztp".
    body_->impl.SetPath(M2U(path));
    PxXmlFileLoader loader;
    if (!loader.Load(NativePath(M2U(path)))) {
        body_->impl.SetPath(L"");
        body_->impl.SetModified(false);
        return false;
    }
    body_->impl.Read(loader.RootElement());
    body_->impl.SetModified(false);
    for (PmiWorkspace::Entry& entry : body_->impl.Entries()) {
        if (entry.project != nullptr)
            continue;
        auto project = std::make_unique<PmProject>();
        const PmProject::LoadStatus status = project->Load(U2M(entry.path), false, reporter);
        // A project that does not load leaves its entry with a null project, so a later save still
        // writes its path. Load as a whole still answers true.
        if (status != PmProject::LoadOk && status != PmProject::LoadOldFormat)
            continue;
        // The internal pointer is taken before the facade moves into the map, since the local
        // pointer is empty afterwards.
        entry.project = project->ImpProject();
        body_->facades[entry.project] = std::move(project);
    }
    return true;
}

bool PmWorkspace::Save() { return body_->impl.Write(body_->impl.Path()); }
bool PmWorkspace::SaveAs(const std::string& path) { return body_->impl.Write(M2U(path)); }
bool PmWorkspace::IsModified() const { return body_->impl.IsModified(); }
void PmWorkspace::ForceModified(bool modified) { body_->impl.SetModified(modified); }
std::string PmWorkspace::Path() const { return U2M(body_->impl.Path()); }

std::string PmWorkspace::DisplayName() const
{
    PathParts parts;
    SplitPath(body_->impl.Path(), parts);
    return parts.name.empty() ? PmString(kPmUntitledWorkspace) : U2M(parts.name);
}

PmBatchManager* PmWorkspace::GetBatchManager() { return &body_->batches; }

void PmWorkspace::GetProjects(std::list<ProjectHolder>& projects) const
{
    projects.clear();
    for (const PmiWorkspace::Entry& entry : body_->impl.Entries()) {
        ProjectHolder holder;
        holder.project = body_->FacadeOf(entry.project);
        // A loaded project answers with its current file path; the stored text serves only entries
        // without one.
        holder.path = U2M(entry.project ? entry.project->FilePath() : entry.path);
        holder.sccProvider = entry.sccProvider;
        holder.sccProject = entry.sccProject;
        holder.sccAuxPath = entry.sccAuxPath;
        projects.push_back(std::move(holder));
    }
}

PmWorkspace::ProjectHolder PmWorkspace::InsertProjectBefore(PmProject* project, PmProject* before)
{
    PmiProject* imp = project->ImpProject();
    // Ownership passes here, so the caller must not delete the project, nor hand in one that the
    // workspace already holds.
    body_->facades[imp].reset(project);
    std::vector<PmiWorkspace::Entry>& entries = body_->impl.Entries();
    // With `before` null and the entries A, B (not loaded), C, the project lands between A and B.
    // A `before` that is not found gives the end.
    auto at = std::find_if(entries.begin(), entries.end(),
                           [&](const PmiWorkspace::Entry& entry) { return body_->FacadeOf(entry.project) == before; });
    entries.insert(at, PmiWorkspace::Entry{imp->FilePath(), imp, {}, {}, {}});
    body_->impl.SetModified(true);
    // Only the project is filled in, which is all that Find needs to locate the entry again.
    ProjectHolder holder;
    holder.project = project;
    return holder;
}

void PmWorkspace::Remove(ProjectHolder holder)
{
    PmiWorkspace::Entry* entry = body_->Find(holder);
    if (entry == nullptr)
        return;
    std::vector<PmiWorkspace::Entry>& entries = body_->impl.Entries();
    // The entry pointer becomes an index, as erase wants an iterator: third entry, offset 2.
    entries.erase(entries.begin() + (entry - entries.data()));
    body_->impl.SetModified(true);
    // Done after the entry is gone, so no entry refers to a destroyed project. The caller's
    // pointer is dangling from here on.
    if (holder.project != nullptr)
        body_->facades.erase(holder.project->ImpProject());
}

void PmWorkspace::SetSccInfo(ProjectHolder holder)
{
    PmiWorkspace::Entry* entry = body_->Find(holder);
    if (entry == nullptr)
        return;
    // Only the binding is copied; the holder's project and path serve to find the entry.
    entry->sccProvider = holder.sccProvider;
    entry->sccProject = holder.sccProject;
    entry->sccAuxPath = holder.sccAuxPath;
    body_->impl.SetModified(true);
}
