/*
 * Adapts the engine's workspace, projects and nodes to a tree of items from which the workspace
 * window fills its rows. Expand asks the engine for the nodes one level down, makes an item for
 * each and passes it to AdoptChild, which places it and opens it again when the model remembers
 * its key, so one Expand can rebuild a whole remembered subtree. CollectVisible flattens the open
 * part into row order, and FillRow reads one item's current state into a row. Children are plain
 * pointers that the destructor leaves alone, so items go through Collapse, or through
 * DeleteDescendants followed by deleting the item itself.
 */
#include "ide/projectmanager/gui/PgTreeItem.h"

#include <list>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/PgProjTree.h"
#include "ide/projectmanager/gui/PgSccProject.h"
#include "ide/projectmanager/gui/PgTreeBuild.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

PgTreeItem::PgTreeItem(PgWorkspace& controller, PgProjTree* model, std::string key)
    : key_(std::move(key)), model_(model), controller_(&controller)
{
}

PgTreeItem::PgTreeItem(PgTreeItem& parent, std::string key)
    : parent_(&parent), key_(std::move(key)), depth_(parent.depth_ + 1), model_(parent.model_),
      controller_(parent.controller_)
{
    // The prefix is fixed here from the parent's position at this moment, so the parent must have
    // been placed among its siblings before it makes children. A root parent adds no code: below a
    // project that is the root of a tab, a group has an empty prefix, and the files of that group
    // carry one ancestor code.
    linePrefix_ = parent.linePrefix_;
    if (parent.position_ == kLastChild)
        linePrefix_ += char(kLineAncestorIsLast);
    else if (parent.position_ == kHasSibling)
        linePrefix_ += char(kLineAncestorHasSibling);
}

void PgTreeItem::AdoptChild(PgTreeItem* child, size_t index, size_t count)
{
    // With count 3, indexes 0 and 1 get kHasSibling and index 2 gets kLastChild. This has to come
    // before the Expand below, because the grandchildren's constructors read the position for
    // their line prefix.
    child->position_ = index + 1 == count ? kLastChild : kHasSibling;
    children_.push_back(child);
    // The recursion runs through Expand, which calls AdoptChild again for the next level, and it
    // ends at keys that are not remembered or at nodes without children.
    if (model_ && model_->IsRemembered(child->key_) && child->HasChildren())
        child->Expand();
}

// Ancestor codes come first, then the item's own branch (none for a root), then its box or leaf
// code. The last file of a group that has a later sibling, in a project tab, gives 0, 2, 4. Since
// 0 is a valid code, the string must be read by its size and not as a zero-terminated one.
std::string PgTreeItem::LinePrefix() const
{
    std::string lines = linePrefix_;
    if (position_ == kLastChild)
        lines += char(kLineLast);
    else if (position_ == kHasSibling)
        lines += char(kLineHasSibling);
    if (!HasChildren())
        lines += char(kLineLeaf);
    else
        lines += char(expanded_ ? kLineExpanded : kLineCollapsed);
    return lines;
}

// A null list only counts. Each child goes in before its own descendants, which gives the order of
// the rows. Two children, the first of them open with three leaves, give (1 + 3) + (1 + 0) = 5.
int PgTreeItem::CollectVisible(std::vector<PgTreeItem*>* list) const
{
    if (!expanded_)
        return 0;
    int count = 0;
    for (PgTreeItem* child : children_) {
        if (list)
            list->push_back(child);
        count += 1 + child->CollectVisible(list);
    }
    return count;
}

void PgTreeItem::Collapse()
{
    if (expanded_) {
        for (PgTreeItem* child : children_) {
            // The child's own children have to go first, since deleting the child would leave them
            // allocated with nothing pointing to them.
            child->Collapse();
            delete child;
        }
        children_.clear();
    }
    expanded_ = false;
}

// The pointers left in the child list are dangling afterwards, so the item itself has to be
// deleted next, as RemoveMember does.
int PgTreeItem::DeleteDescendants()
{
    int count = 0;
    for (PgTreeItem* child : children_) {
        count += child->DeleteDescendants() + 1;
        delete child;
    }
    return count;
}

// Unlinks the child without deleting it; the caller still owns it. An item that is not a child
// here changes nothing.
void PgTreeItem::RemoveChild(PgTreeItem* child)
{
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == child) {
            // The sibling before takes over the removed child's position. Removing the last of
            // three makes the second one kLastChild; removing the middle one hands on kHasSibling,
            // which the first already had.
            if (i > 0)
                children_[i - 1]->position_ = child->position_;
            children_.erase(children_.begin() + static_cast<long>(i));
            return;
        }
}

PgProjectItem* PgTreeItem::OwningProject()
{
    // The walk starts at the item itself, so a project item finds itself, while the workspace item
    // runs off the top and gives null.
    for (PgTreeItem* item = this; item; item = item->parent_)
        if (item->Kind() == 1)
            return item->AsProjectItem();
    return nullptr;
}

PmConfiguration* PgTreeItem::Configuration() const
{
    PgProjectItem* project = const_cast<PgTreeItem*>(this)->OwningProject();
    return project ? controller_->ProjectConfiguration(project->Project()) : nullptr;
}

void PgTreeItem::FillRow(PgTreeRow& row) const
{
    row.label = Label();
    row.path = Path();
    row.kind = Kind();
    row.depth = depth_;
    row.lines = LinePrefix();
    row.hasChildren = HasChildren();
    row.expanded = expanded_;
    row.key = key_;
    row.hasLocalSettings = HasLocalSettings();
    row.hasRelevantSettings = HasRelevantSettings();
    row.childrenHaveLocalSettings = ChildrenHaveLocalSettings();
    row.active = IsActive();
    row.buildState = BuildState();
    row.canAddFiles = CanAddFiles();
    row.canAddGroups = CanAddGroups();
    row.excluded = IsExcluded();
    row.mfcEnabled = IsMfcEnabled();
    // These two values stand for items outside a project. Only a file (kind 2) in a project with a
    // source-control binding asks for a status; projects and groups keep 128.
    row.locked = false;
    row.sccStatus = 128;
    if (PgProjectItem* project = const_cast<PgTreeItem*>(this)->OwningProject()) {
        row.locked = project->Project()->IsLocked();
        if (PgSccProject* binding = project->Project()->SccProject(); binding && Kind() == 2)
            row.sccStatus = binding->Status(Path());
    }
}

// The workspace.

PgWorkspaceItem::PgWorkspaceItem(PgWorkspace& controller, PgProjTree* model) : PgTreeItem(controller, model, "<ws>") {}

std::string PgWorkspaceItem::Label() const
{
    std::string label = Controller().DisplayName();
    // The star stands for Controller().IsModified(), whereas this item's own IsModified() asks
    // IsAnythingModified(), which counts modified projects too.
    if (Controller().IsModified())
        label += " *";
    return label;
}

std::string PgWorkspaceItem::Path() const { return Controller().Path(); }

bool PgWorkspaceItem::HasChildren() const
{
    std::list<std::pair<std::string, PmProject*>> projects;
    Controller().GetProjectList(projects);
    return !projects.empty();
}

bool PgWorkspaceItem::IsModified() const { return Controller().IsAnythingModified(); }

bool PgWorkspaceItem::Expand()
{
    std::list<std::pair<std::string, PmProject*>> projects;
    Controller().GetProjectList(projects);
    if (projects.empty())
        return false;
    // The key is the path of names from the root, such as "<ws>/demo", and is what the model
    // compares with its remembered keys. A project at the root of its own tab has the key "demo"
    // instead, so the two places are remembered apart.
    size_t index = 0;
    for (const auto& [name, project] : projects)
        AdoptChild(new PgProjectItem(project, *this, Key() + "/" + project->Name()), index++, projects.size());
    MarkExpanded(true);
    return true;
}

// A project.

PgProjectItem::PgProjectItem(PgWorkspace& controller, PgProjTree* model, PmProject* project)
    : PgTreeItem(controller, model, project->Name()), project_(project)
{
}

PgProjectItem::PgProjectItem(PmProject* project, PgTreeItem& parent, std::string key)
    : PgTreeItem(parent, std::move(key)), project_(project)
{
}

PmConfiguration* PgProjectItem::OwnConfiguration() const { return Controller().ProjectConfiguration(project_); }

std::string PgProjectItem::Label() const
{
    std::string label = project_->Name() + " - ";
    if (PmConfiguration* configuration = OwnConfiguration())
        label += configuration->Name();
    if (project_->IsModified())
        label += " *";
    return label;
}

std::string PgProjectItem::Path() const { return project_->FilePath(); }

bool PgProjectItem::HasChildren() const
{
    PmConfiguration* configuration = OwnConfiguration();
    return configuration && configuration->RootNode().HasChildren();
}

bool PgProjectItem::IsActive() const
{
    // A project without a parent item is the root of its own tab and counts as active there. Below
    // the workspace item it has to own the active configuration.
    if (!Parent())
        return true;
    PmConfiguration* active = Controller().ActiveConfiguration();
    return active && active->Project() == project_;
}

bool PgProjectItem::IsMfcEnabled() const
{
    PmConfiguration* configuration = Configuration();
    if (!configuration)
        return false;
    const PmNode root = project_->RootNode();
    return configuration->IsMfcEnabled(&root);
}

bool PgProjectItem::ToolIsActive(const std::string& tool, const PmGeneralSettingsProvider* provider) const
{
    PmConfiguration* configuration = OwnConfiguration();
    return configuration && configuration->ToolIsActive(tool, provider);
}

bool PgProjectItem::Expand()
{
    PmConfiguration* configuration = OwnConfiguration();
    std::vector<PmNode> nodes;
    // Returning before MarkExpanded keeps the item collapsed when the project has no configuration
    // or its configuration has no nodes.
    if (!configuration || configuration->RootNode().Children(&nodes) == 0 || nodes.empty())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
        AdoptChild(new PgNodeItem(nodes[i], *this, Key() + "/" + nodes[i].Name()), i, nodes.size());
    MarkExpanded(true);
    return true;
}

std::string PgProjectItem::ProjectName() const { return project_->Name(); }
bool PgProjectItem::IsModified() const { return project_->IsModified(); }

// A project item as target stands for that project's root node. A target that is neither a project
// nor a node, such as the workspace item, is ignored.
void PgProjectItem::InsertMemberFile(PgTreeItem* target, const std::string& path)
{
    if (PgProjectItem* project = target->AsProjectItem())
        project->project_->InsertMemberFile(project->project_->RootNode(), path);
    else if (PgNodeItem* node = target->AsNodeItem())
        project_->InsertMemberFile(node->Node(), path);
}

void PgProjectItem::InsertMemberGroup(PgTreeItem* target, const std::string& name)
{
    if (PgProjectItem* project = target->AsProjectItem())
        project->project_->InsertMemberGroup(project->project_->RootNode(), name);
    else if (PgNodeItem* node = target->AsNodeItem())
        project_->InsertMemberGroup(node->Node(), name);
}

// The steps depend on their order: the item leaves its parent's list while it still exists, the
// project drops the node while the item that holds it is alive, and the items are deleted last. An
// open group showing two files gives 2 + 1 = 3 rows, a closed one gives 1.
int PgProjectItem::RemoveMember(PgNodeItem* item)
{
    PgTreeItem* parent = item->Parent();
    if (parent)
        parent->RemoveChild(item);
    project_->RemoveMember(item->Node());
    const int rows = item->DeleteDescendants() + 1;
    delete item;
    // A parent that lost its last child is collapsed so that its expanded flag is cleared and
    // files added later are made by a new Expand.
    if (parent && !parent->HasChildren())
        parent->Collapse();
    return rows;
}

// A group or a file.

PgNodeItem::PgNodeItem(const PmNode& node, PgTreeItem& parent, std::string key)
    : PgTreeItem(parent, std::move(key)), node_(node)
{
}

void PgNodeItem::Compile() const { PgTreeBuild::CompileNode(node_, Configuration()); }

int PgNodeItem::BuildState() const
{
    // Dirty states other than 1 and 2 are shown as 0.
    const int state = node_.GetDirtyState();
    return state == 1 || state == 2 ? state : 0;
}

bool PgNodeItem::Expand()
{
    std::vector<PmNode> nodes;
    if (node_.Children(&nodes) == 0 || nodes.empty())
        return false;
    for (size_t i = 0; i < nodes.size(); ++i)
        AdoptChild(new PgNodeItem(nodes[i], *this, Key() + "/" + nodes[i].Name()), i, nodes.size());
    MarkExpanded(true);
    return true;
}
