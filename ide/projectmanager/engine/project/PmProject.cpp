/*
 * Puts a narrow-text front on one PmiProject and keeps a PmConfiguration handle for each
 * configuration it gives to clients. Load and Import fill the project and then wrap the
 * configurations that have no handle yet, while AddConfig and RemoveConfig change project and
 * handle list together. The remaining calls mostly convert text and forward. A handle's address
 * stays valid until RemoveConfig succeeds on it or the project is destroyed.
 */
#include "ide/projectmanager/engine/project/PmProject.h"

#include <algorithm>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/project/PmiProjectStrings.h"

struct PmProject::Body {
    std::unique_ptr<PmiProject> project;
    // Held by pointer so that the addresses clients received stay put when the vector grows or
    // another handle is erased.
    std::vector<std::unique_ptr<PmConfiguration>> handles;
    // Only stored and returned; the project does not delete it.
    PgSccProject* scc = nullptr;
};

PmProject::PmProject() : body_(std::make_unique<Body>())
{
    body_->project = std::make_unique<PmiProject>(nullptr);
}

PmProject::~PmProject()
{
    // The handles refer to configurations of the project, so they go before it.
    body_->handles.clear();
    body_->project.reset();
}

PmiProject* PmProject::ImpProject() const { return body_->project.get(); }

void PmProject::AdoptNewConfigurations()
{
    std::vector<PmiConfiguration*> all;
    body_->project->GetConfigurations(all);
    for (PmiConfiguration* c : all) {
        // Matching by implementation address keeps existing handles, and the pointers clients hold
        // to them, untouched. A second run without new configurations adds nothing.
        const bool known = std::any_of(body_->handles.begin(), body_->handles.end(),
                                       [&](const auto& h) { return h->Imp() == c; });
        if (!known)
            body_->handles.push_back(std::unique_ptr<PmConfiguration>(new PmConfiguration(this, c)));
    }
}

namespace {

// Only a too new file and a file that is no project are reported from here; an old format or a
// general failure is returned without a message. The reporter may be empty, and calling an empty
// std::function throws, hence the checks.
PmProject::LoadStatus MapLoadResult(PmiLoadResult result, const std::string& path, const PmProject::Reporter& reporter)
{
    switch (result) {
    case PmiLoadResult::Read:
    case PmiLoadResult::ReadConverted:
        return PmProject::LoadOk;
    case PmiLoadResult::OldFormatUnconverted:
        return PmProject::LoadOldFormat;
    case PmiLoadResult::TooNew:
        if (reporter)
            reporter(PmiFormat(kPmProjectTooNew, path), 2);
        return PmProject::LoadTooNew;
    case PmiLoadResult::NotProject:
        if (reporter)
            reporter(PmiFormat(kPmNotProject, path), 2);
        return PmProject::LoadNotProject;
    default:
        return PmProject::LoadFailed;
    }
}

}  // namespace

PmProject::LoadStatus PmProject::Load(const std::string& path, bool convert, const Reporter& reporter)
{
    const PmiLoadResult result = body_->project->Load(M2U(path), convert, reporter);
    // A failed load wraps no configurations, so the handle list stays as it was.
    if (result == PmiLoadResult::Read || result == PmiLoadResult::ReadConverted)
        AdoptNewConfigurations();
    return MapLoadResult(result, path, reporter);
}

PmProject::LoadStatus PmProject::Import(const std::string& path, const Reporter& reporter)
{
    const PmiLoadResult result = body_->project->Import(M2U(path), reporter);
    if (result == PmiLoadResult::Read)
        AdoptNewConfigurations();
    return MapLoadResult(result, path, reporter);
}

bool PmProject::Save(const Reporter& reporter) { return body_->project->Save(reporter); }
bool PmProject::SaveAs(const std::string& path, const Reporter& reporter)
{
    return body_->project->SaveAs(M2U(path), reporter);
}
void PmProject::SaveGeneratedInfo() { body_->project->SaveGeneratedInfo(); }

bool PmProject::IsModified() const
{
    return body_->project->IsModified(false) || body_->project->IsModified(true);
}

bool PmProject::IsLocked() const { return body_->project->IsLocked(); }
void PmProject::SetFilePath(const std::string& path) { body_->project->SetFilePath(M2U(path)); }
std::string PmProject::FilePath() const { return U2M(body_->project->FilePath()); }
std::string PmProject::Name() const { return U2M(body_->project->Name()); }

bool PmProject::ExpandVar(const std::string& name, std::string* value) const
{
    std::wstring wide;
    // The result is converted only on success, so a failed expansion leaves the caller's text as
    // it was.
    if (!body_->project->ExpandVar(M2U(name), wide))
        return false;
    *value = U2M(wide);
    return true;
}

// Carries no configuration, and the handles reached from it through Children and Parent carry none
// either.
PmNode PmProject::RootNode() const { return PmNode(body_->project->RootGroup(), nullptr); }

bool PmProject::InsertMemberFile(const PmNode& group, const std::string& path)
{
    return body_->project->InsertFile(group.ImpNode(), M2U(path)) != nullptr;
}

bool PmProject::InsertMemberGroup(const PmNode& group, const std::string& name)
{
    return body_->project->InsertGroup(group.ImpNode(), M2U(name)) != nullptr;
}

bool PmProject::RemoveMember(const PmNode& node) { return body_->project->RemoveMember(node.ImpNode()); }

bool PmProject::CanMoveNode(const PmNode& node, const PmNode& target) const
{
    return body_->project->CanMoveNode(node.ImpNode(), target.ImpNode());
}

bool PmProject::MoveNode(const PmNode& node, const PmNode& target)
{
    return body_->project->MoveNode(node.ImpNode(), target.ImpNode());
}

PmConfiguration* PmProject::AddConfig(const std::string& name, const std::string& toolChain, int flavor,
                                      const PmConfiguration* base)
{
    // Any flavor other than 0 counts as release: 0 passes false, 1 and 2 both pass true. A null
    // base is passed on as null.
    PmiConfiguration* made =
        body_->project->AddConfiguration(M2U(name), M2U(toolChain), flavor != 0, base ? base->Imp() : nullptr);
    if (!made)
        return nullptr;
    // The new configuration is wrapped at once, so no later adoption pass adds it again. The
    // returned pointer stays owned by the project.
    body_->handles.push_back(std::unique_ptr<PmConfiguration>(new PmConfiguration(this, made)));
    return body_->handles.back().get();
}

bool PmProject::RemoveConfig(PmConfiguration* configuration)
{
    auto& handles = body_->handles;
    auto it = std::find_if(handles.begin(), handles.end(), [&](const auto& h) { return h.get() == configuration; });
    // The address is looked up before it is used, so a null or foreign pointer is refused without
    // being dereferenced. The handle is erased only after the project has let the configuration
    // go; after that the caller's pointer is dead.
    if (it == handles.end() || !body_->project->RemoveConfiguration(configuration->Imp()))
        return false;
    handles.erase(it);
    return true;
}

// Appends, unlike GetMembers, which clears first. The result is the size of the whole list: one
// earlier entry and two configurations give 3.
int PmProject::GetConfigs(std::vector<PmConfiguration*>* configurations) const
{
    for (const auto& h : body_->handles)
        configurations->push_back(h.get());
    return static_cast<int>(configurations->size());
}

int PmProject::GetMembers(std::vector<std::string>* paths) const
{
    paths->clear();
    std::vector<PmiFile*> files;
    body_->project->GetMemberFiles(files);
    for (PmiFile* f : files)
        paths->push_back(U2M(f->Path()));
    return static_cast<int>(paths->size());
}

void PmProject::SetSccProject(PgSccProject* project) { body_->scc = project; }
PgSccProject* PmProject::SccProject() const { return body_->scc; }

PmProject::BlockInfo* PmProject::BlockBackgroundProcessing()
{
    auto* info = new BlockInfo;
    body_->project->GetConfigurations(info->configurations);
    // Both vectors run in step: blocked[i] tells whether configurations[i] accepted the block. The
    // record holds plain pointers, so these configurations must stay alive until it is handed
    // back.
    for (PmiConfiguration* c : info->configurations)
        info->blocked.push_back(c->BlockBackgroundProcessing());
    return info;
}

void PmProject::UnblockBackgroundProcessing(BlockInfo* info)
{
    if (!info)
        return;
    for (size_t i = 0; i < info->configurations.size(); ++i) {
        // Only blocks that were obtained are lifted: with blocked holding true, false, the first
        // configuration is unblocked and the second left alone.
        if (info->blocked[i])
            info->configurations[i]->UnblockBackgroundProcessing();
    }
    delete info;
}
