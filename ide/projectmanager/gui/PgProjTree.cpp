/*
 * Keeps the project tree as a flat list of visible rows, in which an item's visible descendants
 * follow it directly. Expanding inserts such a run and collapsing erases it, while a separate set
 * of keys remembers which items were open so that a rebuild can restore them. Views are told of
 * changes through Notify. Engine node events and GUI calls share one lock, which is taken again by
 * nested calls and so must stay recursive. Changes to project members go through Operation, which
 * puts off refreshes until the items are consistent.
 */
#include "ide/projectmanager/gui/PgProjTree.h"

#include <list>

#include "common/resources/ResString.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTreeItem.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace {

// Given to the expanded-key set as its source of project names; without a workspace the list is
// empty.
std::vector<std::string> OpenProjectNames()
{
    std::list<std::pair<std::string, PmProject*>> projects;
    if (PgWorkspace* owner = PgWorkspace::Instance())
        owner->GetProjectList(projects);
    std::vector<std::string> names;
    for (const auto& entry : projects)
        names.push_back(entry.first);
    return names;
}

}  // namespace

PgProjTree::PgProjTree() : expanded_(OpenProjectNames), title_(ResString(PgRes::kStrOverview))
{
    nodeEvents_.Subscribe();
}

PgWorkspace* PgProjTree::Owner() { return PgWorkspace::Instance(); }

PgProjTree::~PgProjTree()
{
    // Node events are cut off before the rows they would look up are deleted.
    nodeEvents_.Unsubscribe();
    Clear();
}

// The row is -1 for events that concern no single row, as with kRows and kNodes.
void PgProjTree::Notify(int kind, int row) { Event::Notify(PgProjTreeEvent{kind, row}, this); }

void PgProjTree::Clear()
{
    ScopedLock lock(*this);
    // The first row is the root that Rebuild made. Only it is deleted here, after collapsing; the
    // other entries point to items below it, so the list must be emptied along with it.
    PgTreeItem* root = rows_.empty() ? nullptr : rows_.front();
    if (root) {
        root->Collapse();
        delete root;
    }
    rows_.clear();
    workspaceRoot_ = nullptr;
    projectRoot_ = nullptr;
}

void PgProjTree::Rebuild()
{
    ScopedLock lock(*this);
    Clear();
    PgWorkspace* owner = Owner();
    PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
    if (!active)
        return;
    PgTreeItem* root;
    // One of the two root pointers is set and the other stays null after Clear; ActiveProjectRow
    // and TreeTitle tell the two kinds of tree apart by that.
    if (owner->IsOverviewSelected())
        root = workspaceRoot_ = new PgWorkspaceItem(*owner, this);
    else
        root = projectRoot_ = new PgProjectItem(*owner, this, active->Project());
    rows_.push_back(root);
    if (expanded_.Contains(root->Key()) && root->HasChildren())
        ExpandRowQuietly(0);
    // A root with children is opened even when its key was not remembered, and the key is then
    // added. A root opened just above skips this.
    if (root->HasChildren() && !root->IsExpanded() && ExpandRowQuietly(0)) {
        expanded_.Insert(root->Key());
        Notify(PgProjTreeEvent::kRows, -1);
    }
}

void PgProjTree::LoadExpandedKeys(const PxXmlNode& node)
{
    {
        ScopedLock lock(*this);
        expanded_.Load(node);
    }
    Rebuild();
}

void PgProjTree::SaveExpandedKeys(const PxXmlNode& node) const
{
    // Locking changes the mutex, hence the cast in a const method.
    ScopedLock lock(const_cast<PgProjTree&>(*this));
    expanded_.Save(node);
}

PgTreeItem* PgProjTree::ItemAt(int row) const
{
    // Null for a row out of range; the row methods rely on this as their range check.
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)] : nullptr;
}

int PgProjTree::Level(int row) const
{
    const PgTreeItem* item = ItemAt(row);
    return item ? item->Depth() : -1;
}

void PgProjTree::FillRow(int row, PgTreeRow& record) const
{
    if (const PgTreeItem* item = ItemAt(row))
        item->FillRow(record);
}

void PgProjTree::CompileRow(int row) const
{
    if (const PgTreeItem* item = ItemAt(row))
        item->Compile();
}

int PgProjTree::ParentRow(int row) const
{
    const PgTreeItem* item = ItemAt(row);
    if (!item || !item->Parent())
        return -1;
    const PgTreeItem* parent = item->Parent();
    if (parent == rows_.front())
        return 0;
    // A parent stands above its children, so the search goes upward. Row 0 was handled by the test
    // against the root.
    for (int i = row - 1; i > 0; --i)
        if (rows_[static_cast<size_t>(i)] == parent)
            return i;
    return -1;
}

int PgProjTree::ActiveProjectRow() const
{
    if (projectRoot_)
        return 0;
    if (!workspaceRoot_)
        return -1;
    for (int row = 1; row < RowCount();) {
        PgTreeItem* item = rows_[static_cast<size_t>(row)];
        if (item->IsActive())
            return row;
        // Skips the whole visible subtree, so only the root's direct children are tested: an item
        // at row 1 with 3 visible descendants leads on to row 5.
        row += 1 + item->CollectVisible(nullptr);
    }
    return -1;
}

// Changes the rows only: the caller holds the lock, updates the remembered keys and sends the
// notification. All visible descendants are inserted, not just the children: for row 2 with 3 of
// them, they become rows 3 to 5.
bool PgProjTree::ExpandRowQuietly(int row)
{
    PgTreeItem* item = ItemAt(row);
    if (!item || !item->Expand())
        return false;
    std::vector<PgTreeItem*> visible;
    item->CollectVisible(&visible);
    rows_.insert(rows_.begin() + row + 1, visible.begin(), visible.end());
    return true;
}

bool PgProjTree::CollapseRowQuietly(int row)
{
    PgTreeItem* item = ItemAt(row);
    if (!item)
        return false;
    // Counted before Collapse, since the count decides how many rows to erase: 3 below row 2 means
    // rows 3 to 5. With a count of 0 the item is not collapsed at all, so callers that need it
    // closed call Collapse themselves.
    const int count = item->CollectVisible(nullptr);
    if (count == 0)
        return false;
    item->Collapse();
    rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + count);
    return true;
}

// Unlike ToggleRow, this neither remembers the key nor notifies.
bool PgProjTree::ExpandRow(int row)
{
    ScopedLock lock(*this);
    return ExpandRowQuietly(row);
}

bool PgProjTree::CollapseRow(int row)
{
    ScopedLock lock(*this);
    return CollapseRowQuietly(row);
}

bool PgProjTree::ToggleRow(int row)
{
    {
        ScopedLock lock(*this);
        PgTreeItem* item = ItemAt(row);
        if (!item || !item->HasChildren())
            return false;
        if (item->IsExpanded()) {
            // An expanded item whose children all went away collapses all the same.
            if (!CollapseRowQuietly(row))
                item->Collapse();
            expanded_.Erase(item->Key());
        } else {
            if (!ExpandRowQuietly(row))
                return false;
            expanded_.Insert(item->Key());
        }
    }
    Notify(PgProjTreeEvent::kRows, -1);
    return true;
}

// Rebuilds what is shown below an item by closing and reopening it. A closed item has no rows
// below it, so only its own row is announced.
void PgProjTree::RefreshRow(int row)
{
    {
        ScopedLock lock(*this);
        PgTreeItem* item = ItemAt(row);
        if (!item)
            return;
        if (!item->IsExpanded()) {
            Notify(PgProjTreeEvent::kRow, row);
            return;
        }
        CollapseRowQuietly(row);
        // Needed for an expanded item without visible children, which CollapseRowQuietly leaves
        // open. In the other case this is a second Collapse, which the items must tolerate.
        item->Collapse();
        if (ExpandRowQuietly(row))
            expanded_.Insert(item->Key());
        else
            expanded_.Erase(item->Key());
    }
    Notify(PgProjTreeEvent::kRows, -1);
}

// The engine calls of adding and removing run under the model's lock: a change an engine thread
// brackets with node events waits, and a refresh the call itself causes on this thread is put off
// until the items are consistent again (it would delete the items being worked on). The active
// project's background processing is held off first, never under the lock: holding it off waits
// for a running refresh, which may itself be waiting for the lock.
class PgProjTree::Operation {
public:
    explicit Operation(PgProjTree& tree) : tree_(tree), project_(ActiveProject()), block_(Block(project_)), lock_(tree)
    {
        ++tree_.operating_;
    }
    ~Operation()
    {
        // Only the outermost operation makes up for the refreshes put off, and one refresh from
        // the root stands for them all. The lock is still held here, as members are released after
        // this body.
        if (--tree_.operating_ == 0 && tree_.deferredRefresh_) {
            tree_.deferredRefresh_ = false;
            if (!tree_.rows_.empty())
                tree_.RefreshRow(0);
        }
        if (project_)
            project_->UnblockBackgroundProcessing(block_);
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    static PmProject* ActiveProject()
    {
        PgWorkspace* owner = PgProjTree::Owner();
        PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
        return active ? active->Project() : nullptr;
    }
    static PmProject::BlockInfo* Block(PmProject* project)
    {
        return project ? project->BlockBackgroundProcessing() : nullptr;
    }

    PgProjTree& tree_;
    // Members are initialised in the order declared here, so block_ must stay before lock_. The
    // project is kept so that the unblocking reaches the one that was blocked, even if the active
    // project has changed meanwhile.
    PmProject* project_;
    PmProject::BlockInfo* block_;
    ScopedLock lock_;
};

// Closes the row before members are inserted, so that FinishAdd can reopen it with the new
// children in its run. Returns null, with nothing changed, for a bad row or an item without an
// owning project.
PgProjectItem* PgProjTree::PrepareAdd(int row)
{
    PgTreeItem* item = ItemAt(row);
    if (!item)
        return nullptr;
    PgProjectItem* project = item->OwningProject();
    if (project && item->IsExpanded()) {
        if (!CollapseRowQuietly(row))
            item->Collapse();
        expanded_.Erase(item->Key());
    }
    return project;
}

void PgProjTree::FinishAdd(int row)
{
    PgTreeItem* item = ItemAt(row);
    if (item && item->HasChildren() && !item->IsExpanded() && ExpandRowQuietly(row))
        expanded_.Insert(item->Key());
}

void PgProjTree::AddFilesToRow(int row, const std::vector<std::string>& paths)
{
    {
        Operation operation(*this);
        PgProjectItem* project = PrepareAdd(row);
        if (!project)
            return;
        // Collapsing removed only rows below this one, so the row number still finds the same
        // item.
        for (const std::string& path : paths)
            project->InsertMemberFile(ItemAt(row), path);
        FinishAdd(row);
    }
    // Sent after the operation's scope, when any refresh put off has been done.
    Notify(PgProjTreeEvent::kRows, -1);
}

void PgProjTree::AddGroupToRow(int row, const std::string& name)
{
    {
        Operation operation(*this);
        PgProjectItem* project = PrepareAdd(row);
        if (!project)
            return;
        project->InsertMemberGroup(ItemAt(row), name);
        FinishAdd(row);
    }
    Notify(PgProjTreeEvent::kRows, -1);
}

void PgProjTree::RemoveRow(int row)
{
    {
        Operation operation(*this);
        PgTreeItem* item = ItemAt(row);
        PgNodeItem* node = item ? item->AsNodeItem() : nullptr;
        PgProjectItem* project = item ? item->OwningProject() : nullptr;
        if (!node || !project || !node->IsProjectMember())
            return;
        int parentRow = -1;
        // The nearest match upward is the parent's row, found before the removal because the item
        // must not be used afterwards.
        for (int i = row - 1; i >= 0 && parentRow < 0; --i)
            if (rows_[static_cast<size_t>(i)] == item->Parent())
                parentRow = i;
        if (parentRow < 0)
            return;
        // The engine deletes the node and the outputs generated below it; their rows go too.
        const int count = project->RemoveMember(node);
        // The end is held to the list's size: with 7 rows, row 5 and a count of 3, rows 5 and 6
        // go. The parent's row lies above and keeps its number.
        rows_.erase(rows_.begin() + row, rows_.begin() + std::min(RowCount(), row + count));
        PgTreeItem* parent = rows_[static_cast<size_t>(parentRow)];
        if (parent->IsExpanded() && !CollapseRowQuietly(parentRow))
            parent->Collapse();
        // Also when the parent lost its last child and closed itself.
        expanded_.Erase(parent->Key());
        // Reopening the parent collects its rows afresh; a parent with no children left stays
        // closed and forgotten.
        if (parent->HasChildren() && ExpandRowQuietly(parentRow))
            expanded_.Insert(parent->Key());
    }
    Notify(PgProjTreeEvent::kRows, -1);
}

std::string PgProjTree::TreeTitle() const
{
    ScopedLock lock(const_cast<PgProjTree&>(*this));
    // The fixed title also serves while the tree is empty.
    if (!workspaceRoot_ && projectRoot_)
        return projectRoot_->ProjectName();
    return title_;
}

std::string PgProjTree::ProjectName(const PmProject* project) { return project ? project->Name() : std::string(); }

bool PgProjTree::ProjectModified(const PmProject* project) { return project && project->IsModified(); }

// Finds visible nodes only: one below a collapsed item gives -1. The caller holds the lock, as the
// rows may change otherwise.
int PgProjTree::FindNodeRow(const PmNode& node) const
{
    for (int row = 0; row < RowCount(); ++row)
        if (const PgNodeItem* item = rows_[static_cast<size_t>(row)]->AsNodeItem(); item && item->Node() == node)
            return row;
    return -1;
}

// Kind 0 takes the lock and kind 1 or 2 releases it, so the two must come in pairs on the same
// thread; an exit between them that skips the unlock would block the GUI thread for good.
void PgProjTree::OnNodeEvent(PmNodeEvent& event)
{
    switch (event.Kind()) {
    case 0:
        // The engine's change begins: the GUI thread waits for its end before it reads rows.
        lock_.lock();
        break;
    case 1:
    case 2: {
        // The lock has been held since kind 0, so a running operation can only be this thread's
        // own; its destructor does the refresh later.
        if (operating_ > 0) {
            deferredRefresh_ = true;
        } else if (!event.Node()) {
            // An event without a node refreshes from the root; a node that has no visible row
            // needs nothing.
            if (!rows_.empty())
                RefreshRow(0);
        } else if (const int row = FindNodeRow(event.Node()); row >= 0) {
            RefreshRow(row);
        }
        lock_.unlock();
        break;
    }
    case 3: {
        // A dirty mark or settings change of one node. The rows are looked up under the lock:
        // the GUI thread may be changing them.
        int row;
        {
            ScopedLock lock(*this);
            row = FindNodeRow(event.Node());
        }
        if (row >= 0)
            Notify(PgProjTreeEvent::kRow, row);
        break;
    }
    case 4: Notify(PgProjTreeEvent::kNodes, -1); break;
    default: break;
    }
}
