// Drag and drop in the workspace tree: files and groups moved inside their project, and files
// dropped from the desktop, which become project members or (project files) projects of the
// workspace. An internal drag is known by the control's own list of dragged nodes: its data
// carries nothing.
#include <filesystem>

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgTreeBuild.h"
#include "platform/Paths.h"

namespace {

// These are the effect codes that OnDragEnter and OnDragOver return and OnDrop takes; the Qt event
// handlers at the end translate them into drop actions.
constexpr int kNone = 0, kCopy = 1, kMove = 2;

// The length test comes first because size() - n would wrap round for a text shorter than the
// tail. The comparison is case-sensitive: "a.ztp" matches ".ztp" from position 1, "a.ZTP" does not
// match.
bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The dropped files that exist, in the system's path form.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string posix = url.toLocalFile().toStdString();
        // With an error code, exists() reports a path it cannot examine as false instead of
        // throwing, so such a file is skipped like a missing one.
        std::error_code error;
        if (std::filesystem::exists(posix, error))
            files.push_back(platform::ToStoredPath(posix));
    }
    return files;
}

// A group below a file: output a build generated.
bool IsGenerated(const PgTreeItem* item)
{
    if (item->Kind() != 3)
        return false;
    // The whole chain of parents is searched, so a group nested in another generated group counts
    // as generated too.
    for (const PgTreeItem* above = item->Parent(); above; above = above->Parent())
        if (above->Kind() == 2)
            return true;
    return false;
}

// The node that dragged nodes go into when dropped on the item; empty when none.
PmNode MoveTarget(PgTreeItem* item)
{
    if (!item)
        return {};
    switch (item->Kind()) {
    case 1: return item->AsProjectItem()->Project()->RootNode();
    case 3: return item->AsNodeItem()->Node();
    // A file cannot hold nodes, so a drop on it goes to whatever holds the file: the project's
    // root node or the group's node.
    case 2: {
        PgTreeItem* parent = item->Parent();
        if (!parent)
            return {};
        if (parent->Kind() == 1)
            return parent->AsProjectItem()->Project()->RootNode();
        if (parent->Kind() == 3)
            return parent->AsNodeItem()->Node();
        return {};
    }
    default: return {};
    }
}

}  // namespace

// Collects the selected nodes for a drag, all or nothing: every one must be a node item, not
// generated, and share the first one's parent. On false the list is empty and dragProject_ is
// null. The lock is released on return, so the drag itself runs without it and OnDragOver and
// OnDrop can take it.
bool PgProjTreeCtrl::BeginDrag()
{
    if (PgTreeBuild::IsDebugging())
        return false;
    dragged_.clear();
    dragProject_ = nullptr;
    {
        PgProjTree::ScopedLock lock(*model_);
        const std::vector<int> rows = SelectedRows();
        if (rows.empty())
            return false;
        PgTreeItem* first = model_->ItemAt(rows[0]);
        if (!first || !first->AsNodeItem() || IsGenerated(first) || !first->Parent())
            return false;
        PgProjectItem* project = first->Parent()->OwningProject();
        if (!project)
            return false;
        dragged_.push_back(first->AsNodeItem()->Node());
        for (size_t i = 1; i < rows.size(); ++i) {
            PgTreeItem* item = model_->ItemAt(rows[i]);
            if (!item || !item->AsNodeItem() || item->Parent() != first->Parent() || IsGenerated(item)) {
                // The nodes gathered so far must go, since a non-empty list alone makes the other
                // handlers treat a drag as internal.
                dragged_.clear();
                return false;
            }
            dragged_.push_back(item->AsNodeItem()->Node());
        }
        dragProject_ = project->Project();
    }
    return true;
}

QMimeData* PgProjTreeCtrl::DragData() const { return new QMimeData; }

// Emptying the list makes the next drag that arrives count as one from the desktop.
void PgProjTreeCtrl::EndDrag()
{
    dragged_.clear();
    dragProject_ = nullptr;
}

void PgProjTreeCtrl::startDrag(Qt::DropActions)
{
    if (!BeginDrag())
        return;
    if (Hooks().runDrag) {
        Hooks().runDrag();
    } else {
        auto* drag = new QDrag(this);
        drag->setMimeData(DragData());
        // exec() returns only when the drag is over, with OnDrop already run if there was a drop.
        // EndDrag must therefore follow it, or OnDrop would find no dragged nodes.
        drag->exec(Qt::MoveAction);
    }
    EndDrag();
}

// Gives -1 where no row lies under the point, for instance below the last one; callers pass that
// on to ItemAt and check the item for null.
int PgProjTreeCtrl::DropRow(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// Lets every drag in; whether a given position will do is decided by OnDragOver as the pointer
// moves.
int PgProjTreeCtrl::OnDragEnter(const QMimeData*, Qt::KeyboardModifiers, const QPoint&) { return kMove; }

// Scrolls if the pointer is near an edge, then judges the row under it. Scrolling comes first so
// that it also works over rows that refuse the drop.
int PgProjTreeCtrl::OnDragOver(const QMimeData* data, Qt::KeyboardModifiers, const QPoint& point)
{
    PgProjTree::ScopedLock lock(*model_);
    RefreshAll();
    // Near the edges the list scrolls by a row.
    const QModelIndex top = indexAt(QPoint(1, 1));
    const int row = DropRow(point);
    // With row 5 at the top and the pointer on it, row 4 is brought into view; row 0 at the top
    // leaves nothing to scroll to.
    if (top.isValid() && (row == top.row() || point.y() < visualRect(top).top()) && top.row() > 0) {
        scrollTo(rows_->index(top.row() - 1, 0));
    } else {
        // The probe lies a row's height above the lower edge: in a view 200 high with rows of 20
        // it is at y = 179. If the rows end above that point the index is invalid and nothing
        // scrolls.
        const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - rowHeight(top) - 1));
        if (bottom.isValid() && row >= bottom.row() && bottom.row() + 1 < rows_->rowCount())
            scrollTo(rows_->index(bottom.row() + 1, 0));
    }
    if (!dragged_.empty()) {
        PgTreeItem* item = model_->ItemAt(row);
        if (!item || !dragProject_)
            return kNone;
        PgProjectItem* project = item->OwningProject();
        if (!project || project->Project() != dragProject_)
            return kNone;
        const PmNode target = MoveTarget(item);
        if (!target)
            return kNone;
        // One node that cannot go to the target refuses the whole drag, so a selection is never
        // offered a partial move.
        for (const PmNode& node : dragged_)
            if (!dragProject_->CanMoveNode(node, target))
                return kNone;
        return kMove;
    }
    const std::vector<std::string> files = DroppedFiles(data);
    // Only a .ztw file dropped alone is refused. The count of URLs is checked as well because
    // DroppedFiles leaves out missing and non-local entries, so one remaining file may come from a
    // larger drop.
    if (files.size() == 1 && EndsWith(files[0], ".ztw") && data->urls().size() == 1)
        return kNone;
    return kCopy;
}

// Carries out a move of the dragged nodes or an addition of desktop files. The effect has to fit
// the drag: kMove while dragged_ holds nodes, kCopy while it is empty; otherwise nothing is done
// and the result is false.
bool PgProjTreeCtrl::OnDrop(const QMimeData* data, int effect, const QPoint& point)
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner)
        return false;
    if (!dragged_.empty()) {
        if (effect != kMove || !dragProject_)
            return false;
        // The background processing is held off before the lock is taken (holding it off
        // waits for a running refresh, which may be waiting for the lock).
        PmConfiguration* active = owner->ActiveConfiguration();
        PmProject::BlockInfo* block = active ? active->Project()->BlockBackgroundProcessing() : nullptr;
        {
            // This scope frees the lock before the background processing is let go again, the
            // reverse of the order in which they were taken.
            PgProjTree::ScopedLock lock(*model_);
            // The rows are brought up to date under the lock, so that the row found at the point
            // is the model's current one.
            RefreshAll();
            PgTreeItem* item = model_->ItemAt(DropRow(point));
            const PmNode target = MoveTarget(item);
            // MoveTarget gives an empty node for a null item, so testing the target first also
            // guards the use of item.
            if (target && item->OwningProject()->Project() == dragProject_) {
                for (const PmNode& node : dragged_)
                    dragProject_->MoveNode(node, target);
                model_->RefreshRow(0);
            }
        }
        if (active)
            active->Project()->UnblockBackgroundProcessing(block);
        RefreshAll();
        return true;
    }
    if (effect != kCopy)
        return false;
    std::vector<std::string> projects, sources;
    // Dropping a.ztp, b.ztw and c.c gives one project and one source; the .ztw file is passed
    // over.
    for (const std::string& file : DroppedFiles(data)) {
        if (EndsWith(file, ".ztp"))
            projects.push_back(file);
        else if (!EndsWith(file, ".ztw"))
            sources.push_back(file);
    }
    int target;
    {
        PgProjTree::ScopedLock lock(*model_);
        RefreshAll();
        // The active project's row is the default, kept unless the drop hits a file or group with
        // a row that takes files at or above it.
        target = model_->ActiveProjectRow();
        const int row = DropRow(point);
        if (PgTreeItem* item = model_->ItemAt(row); item && (item->Kind() == 2 || item->Kind() == 3)) {
            // The nearest row from the dropped-on row upwards that holds files.
            int candidate = item->Kind() == 2 ? model_->ParentRow(row) : row;
            // The climb ends at -1 when no row above takes files, and the default target then
            // stands.
            while (candidate >= 0 && !rows_->Rows()[static_cast<size_t>(candidate)].canAddFiles)
                candidate = model_->ParentRow(candidate);
            if (candidate >= 0)
                target = candidate;
        }
    }
    // Adding holds the background processing off first, then takes the lock itself; the rows
    // stay as they were meanwhile (this is the GUI thread, and background changes wait).
    if (projects.empty() && !sources.empty() && target >= 0) {
        model_->AddFilesToRow(target, sources);
        RefreshAll();
        MakeRowVisible(target);
    }
    for (const std::string& project : projects) {
        owner->SaveDesktop();
        owner->AddExistingProject(project);
    }
    // Sent once for the whole drop, after the lock's scope has ended.
    GeEvent<PgMembersChangedEvent>::Notify({});
    return true;
}

void PgProjTreeCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    const int effect = OnDragEnter(event->mimeData(), event->modifiers(), event->position().toPoint());
    // OnDragEnter answers kMove for any drag, so it is the empty list that marks a desktop drag
    // and turns the action into a copy.
    event->setDropAction(effect == kMove && dragged_.empty() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void PgProjTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const int effect = OnDragOver(event->mimeData(), event->modifiers(), event->position().toPoint());
    if (effect == kNone) {
        // Ignoring refuses this position only; later moves are judged afresh.
        event->ignore();
        return;
    }
    event->setDropAction(effect == kMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void PgProjTreeCtrl::dropEvent(QDropEvent* event)
{
    // The effect is derived from the list, not from the event, which gives OnDrop the pairing it
    // insists on.
    const int effect = dragged_.empty() ? kCopy : kMove;
    OnDrop(event->mimeData(), effect, event->position().toPoint());
    event->setDropAction(effect == kMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}
