/*
 * Answers questions about a tree node by asking the node, the configuration, or both, and converts
 * text between wide and narrow on the way. A query that lacks a pointer it needs gives an empty,
 * clean or false result; ToolIsActive instead answers true without a configuration. Listing
 * children and finding compilable files share one walk, AllChildren, so a group compiles from the
 * same nodes its handle shows. Handles made here for parents and children carry the same
 * configuration on.
 */
#include "ide/projectmanager/engine/project/PmNode.h"

#include <algorithm>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"

std::string PmNode::Name() const
{
    return node_ ? U2M(node_->Name()) : std::string();
}

std::string PmNode::Path() const
{
    const PmiFile* file = node_ ? node_->AsFile() : nullptr;
    return file ? U2M(file->Path()) : std::string();
}

bool PmNode::IsGroup() const { return node_ && node_->AsGroup(); }
bool PmNode::IsFile() const { return node_ && node_->AsFile(); }
bool PmNode::IsProjectMember() const { return node_ && node_->IsMember(); }

PmNode PmNode::Parent() const
{
    if (!node_)
        return PmNode();
    // The tree's own parent wins. A node without one can only be placed by the configuration, so a
    // handle without a configuration ends the climb here.
    if (node_->Parent())
        return PmNode(node_->Parent(), configuration_);
    if (!configuration_)
        return PmNode();
    return PmNode(configuration_->UpperNode(node_), configuration_);
}

namespace {

// The node's own children, then (with a configuration) those the configuration's builds add,
// sorted in the child order without repeats.
std::vector<PmiNode*> AllChildren(PmiNode* node, PmiConfiguration* configuration)
{
    std::vector<PmiNode*> own;
    node->GetChildren(&own);
    if (configuration) {
        std::vector<PmiNode*> added;
        configuration->DependenciesAndOutputGroup(node, added);
        // Only the added nodes are sorted; they follow the node's own children as a block and are
        // not merged among them. Being stable, the sort keeps the configuration's order for nodes
        // that compare equal.
        std::stable_sort(added.begin(), added.end(), PmiGroup::ChildOrder);
        std::vector<PmiNode*> unique;
        for (PmiNode* n : added) {
            // Repeats are found by address over the whole list, since equal-ranking nodes need not
            // put them side by side: X, Y, X becomes X, Y, which a check of neighbours alone would
            // miss.
            if (std::find(unique.begin(), unique.end(), n) == unique.end())
                unique.push_back(n);
        }
        own.insert(own.end(), unique.begin(), unique.end());
    }
    return own;
}

// Looks at the node's tree children only, not at those builds add, and does not test the node
// itself. The search stops at the first hit.
bool AnyLocalSettingsBelow(PmiNode* node, PmiConfiguration& configuration)
{
    std::vector<PmiNode*> children;
    node->GetChildren(&children);
    for (PmiNode* child : children) {
        if (configuration.HasLocalSettings(child) || AnyLocalSettingsBelow(child, configuration))
            return true;
    }
    return false;
}

}  // namespace

// Appends without clearing, and the result is the size of the whole list: two earlier entries and
// three children give 5. An empty handle adds nothing.
int PmNode::Children(std::vector<PmNode>* children) const
{
    if (node_) {
        for (PmiNode* child : AllChildren(node_, configuration_))
            children->push_back(PmNode(child, configuration_));
    }
    return static_cast<int>(children->size());
}

bool PmNode::HasChildren() const
{
    return node_ && !AllChildren(node_, configuration_).empty();
}

bool PmNode::CanHaveSettings() const
{
    return configuration_ && node_ && node_->IsMember() && configuration_->CanHaveLocalSettings(node_);
}

// Appends to both lists. The result is the full length of names, including entries that were there
// before the call.
int PmNode::ValidSettingsOwners(std::vector<std::string>& names, std::vector<std::string>& displayNames) const
{
    if (configuration_ && node_) {
        std::vector<std::wstring> wideNames, wideDisplayNames;
        configuration_->LocalSettingsOwners(node_, wideNames, wideDisplayNames);
        for (const std::wstring& n : wideNames)
            names.push_back(U2M(n));
        for (const std::wstring& n : wideDisplayNames)
            displayNames.push_back(U2M(n));
    }
    return static_cast<int>(names.size());
}

bool PmNode::HasLocalSettings() const
{
    return configuration_ && node_ && configuration_->HasLocalSettings(node_);
}

bool PmNode::ChildrenHaveLocalSettings() const
{
    return configuration_ && node_ && AnyLocalSettingsBelow(node_, *configuration_);
}

bool PmNode::HasRelevantSettings() const
{
    return configuration_ && node_ && configuration_->HasRelevantSettings(node_);
}

bool PmNode::AddLocalSettings(const std::string& key) const
{
    if (!configuration_ || !node_)
        return false;
    PmiSettingsOwner* owner = configuration_->FindTool(M2U(key));
    // The node's own settings go first, so that the lookup below yields what the node falls back
    // to and the copy starts from that.
    if (!owner || !configuration_->RemoveSettings(node_, owner))
        return false;
    PmiSettings* inherited = node_->FindSettings(*configuration_, owner);
    PmiSettings* copy = inherited ? inherited->Clone() : nullptr;
    if (!copy)
        return false;
    // The copy belongs to this method until the configuration accepts it; a refused copy must be
    // deleted here or it would leak.
    if (!configuration_->SetSettings(node_, owner, copy)) {
        delete copy;
        return false;
    }
    return true;
}

bool PmNode::DeleteLocalSettings(const std::string& key) const
{
    if (!configuration_ || !node_)
        return false;
    PmiSettingsOwner* owner = configuration_->FindTool(M2U(key));
    if (!owner)
        return false;
    // The outcome of the removal is not passed on: true means the key named a tool, not that the
    // node had settings of its own.
    configuration_->RemoveSettings(node_, owner);
    return true;
}

// Uses the configuration passed in, not the handle's own, so it also works on handles that come
// straight from the project. An unknown key gives an empty settings handle.
PmSettings PmNode::UsedSettings(PmConfiguration* configuration, const std::string& key) const
{
    if (!configuration || !node_)
        return PmSettings(nullptr);
    PmiConfiguration* imp = configuration->Imp();
    PmiSettingsOwner* owner = imp->FindOwner(M2U(key));
    return PmSettings(owner ? node_->FindSettings(*imp, owner) : nullptr);
}

bool PmNode::ToolIsActive(const std::string& key, const PmGeneralSettingsProvider* provider) const
{
    return !configuration_ || configuration_->ToolIsActive(M2U(key), provider);
}

bool PmNode::IsExplicitlyExcluded() const
{
    return configuration_ && node_ && configuration_->IsExplicitlyExcluded(node_);
}

bool PmNode::IsExcluded() const
{
    return configuration_ && node_ && configuration_->IsExcluded(node_);
}

void PmNode::SetExcluded(bool excluded) const
{
    if (configuration_ && node_)
        configuration_->SetExcluded(node_, excluded);
}

bool PmNode::IsMfcEnabled() const
{
    return configuration_ && node_ && configuration_->IsMfcEnabled(node_);
}

PmNode::DirtyState PmNode::GetDirtyState() const
{
    if (!configuration_ || !node_)
        return kClean;
    // The two enums are matched by name, not cast, so their numbers may differ. A state other than
    // these two reads as clean.
    switch (configuration_->DirtyState(node_)) {
    case PmiConfiguration::kOutOfDate:
        return kOutOfDate;
    case PmiConfiguration::kBeingBuilt:
        return kBeingBuilt;
    default:
        return kClean;
    }
}

namespace {

bool AnyCompilable(PmiNode* node, PmiConfiguration& configuration)
{
    for (PmiNode* child : AllChildren(node, &configuration)) {
        // Recurses into files as well as groups, because a configuration can add generated files
        // below a source file.
        if ((child->AsFile() && configuration.CanCompile(child)) || AnyCompilable(child, configuration))
            return true;
    }
    return false;
}

}  // namespace

bool PmNode::CanCompile() const
{
    if (!configuration_ || !node_)
        return false;
    // A file answers for itself alone; compilable files below it do not count.
    return node_->AsFile() ? configuration_->CanCompile(node_) : AnyCompilable(node_, *configuration_);
}

namespace {

// Depth first over the children a handle shows, so generated files follow their source.
void CollectCompilable(PmiNode* node, PmiConfiguration& configuration, PmiFileList& files)
{
    for (PmiNode* child : AllChildren(node, &configuration)) {
        // A file enters the list before anything below it: with files a and b, where a has a
        // generated child g, the order is a, g, b. The walk goes on below files that cannot be
        // compiled themselves.
        if (PmiFile* file = child->AsFile(); file && configuration.CanCompile(file))
            files.push_back(file);
        CollectCompilable(child, configuration, files);
    }
}

}  // namespace

void PmNode::Compile() const
{
    if (!configuration_ || !node_)
        return;
    // A single file starts its own compile; any other node gathers its files first and hands them
    // over as one request.
    if (PmiFile* file = node_->AsFile()) {
        file->Compile(*configuration_);
        return;
    }
    PmiFileList files;
    CollectCompilable(node_, *configuration_, files);
    StartCompileRequest(files, configuration_);
}
