/*
 * Flattens a tree of browse items into a list of rows, so that a list view can address each
 * visible item by its index. roots_ owns the root items, while rows_ only points into the trees
 * below them. ExpandRow inserts an item's visible descendants right behind its row and CollapseRow
 * erases the same stretch, so both depend on CountVisibleDescendants matching what rows_ holds.
 * Toggling and sorting announce kind 0 once the rows are final; reloaded browse information is
 * only passed on as kind 1, and the rows stay as they are until Rebuild is called.
 */
#include "ide/projectmanager/gui/PgBrowseView.h"

#include "ide/framework/gui/IfPositionHistory.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgSourceDriver.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace {

PmConfiguration* ActiveConfiguration()
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    return workspace ? workspace->ActiveConfiguration() : nullptr;
}

PgBrowseView::ConfigurationSource& Source()
{
    static PgBrowseView::ConfigurationSource source = &ActiveConfiguration;
    return source;
}

}  // namespace

PgBrowseView::PgBrowseView() = default;

PgBrowseView::~PgBrowseView() { Clear(); }

void PgBrowseView::SetConfigurationSource(ConfigurationSource source)
{
    // Null restores the default, so BuildRoot can call the source without checking it.
    Source() = source ? source : &ActiveConfiguration;
}

void PgBrowseView::HandleEvent(const PgBrowseInfoEvent& event)
{
    if (event.value == 0)
        PgBrowseViewSubject::Notify({1}, this);
}

void PgBrowseView::AddRoot(std::unique_ptr<PgBrowseItem> item)
{
    // The reference is taken before the move empties `item`; the object keeps its address when
    // roots_ grows.
    PgBrowseItem& root = *item;
    roots_.push_back(std::move(item));
    rows_.push_back(&root);
    int count = 0;
    // A root remembered as expanded opens again after a rebuild. It was just appended, so its row
    // is the last one.
    if (PgBrowseState::Instance().IsExpanded(root.Path()) && root.HasChildren())
        ExpandRow(RowCount() - 1, root, count);
}

void PgBrowseView::Clear()
{
    // The rows go first because they point at items that roots_ destroys.
    rows_.clear();
    roots_.clear();
}

void PgBrowseView::BuildRoot()
{
    PmConfiguration* configuration = Source()();
    if (!configuration || !configuration->Project())
        return;
    PmProject* project = configuration->Project();
    AddRoot(
        std::make_unique<PgBrowseConfigItem>(project->Name() + "/" + configuration->Name(), project, configuration));
}

void PgBrowseView::Rebuild()
{
    Clear();
    BuildRoot();
}

bool PgBrowseView::ExpandRow(int row, PgBrowseItem& item, int& count)
{
    if (!item.Expand(direction_, primary_, secondary_))
        return false;
    std::vector<PgBrowseItem*> shown;
    item.CountVisibleDescendants(&shown);
    // With three visible descendants below row 2, they become rows 3 to 5 and the old row 3
    // becomes row 6.
    rows_.insert(rows_.begin() + row + 1, shown.begin(), shown.end());
    count = static_cast<int>(shown.size());
    return true;
}

bool PgBrowseView::CollapseRow(int row, PgBrowseItem& item, int& count)
{
    // Counted while the item is still expanded, since this is the number of rows to erase. Three
    // descendants at row 2 erase rows 3 to 5 and give a count of -3.
    const int n = item.CountVisibleDescendants(nullptr);
    if (n < 1)
        return false;
    // The rows go before their items do.
    rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + n);
    item.Collapse();
    count = -n;
    return true;
}

bool PgBrowseView::ToggleRow(int row)
{
    PgBrowseItem* item = Item(row);
    if (!item || !item->HasChildren())
        return false;
    int count = 0;
    if (item->IsExpanded()) {
        if (!CollapseRow(row, *item, count))
            return false;
        PgBrowseState::Instance().EraseExpanded(item->Path());
    } else {
        if (!ExpandRow(row, *item, count))
            return false;
        PgBrowseState::Instance().InsertExpanded(item->Path());
    }
    PgBrowseViewSubject::Notify({0}, this);
    return true;
}

void PgBrowseView::SetSortColumn(int column)
{
    // From the initial columns 0 and 4, choosing column 2 sorts by 2, then 0, ascending; choosing
    // 2 again only turns the direction to -1.
    if (column != primary_) {
        direction_ = 1;
        secondary_ = primary_;
        primary_ = column;
    } else {
        direction_ = -direction_;
    }
    // Children are sorted as their parent expands.
    Rebuild();
    PgBrowseViewSubject::Notify({0}, this);
}

void PgBrowseView::GoToDefinition(int row)
{
    PgBrowseItem* item = Item(row);
    PgBrowseLocation location;
    if (!item || !item->GetLocation(location))
        return;
    // Back in the editor's history returns to where the user was.
    if (IfPositionHistory* history = IfPositionHistoryDB::Instance().GetHistory("NorvikScribepad"))
        history->AddPosition();
    PgOpenSourceAt(location.file, location.line, location.column);
}

// An index out of range gives null, from which the row queries below make their empty, 0 or false
// answers.
PgBrowseItem* PgBrowseView::Item(int row) const { return row >= 0 && row < RowCount() ? rows_[row] : nullptr; }

PgBrowseItemData PgBrowseView::GetRowData(int row) const
{
    PgBrowseItem* item = Item(row);
    return item ? item->GetRowData() : PgBrowseItemData{};
}

int PgBrowseView::Depth(int row) const
{
    PgBrowseItem* item = Item(row);
    return item ? item->Depth() : 0;
}

bool PgBrowseView::HasChildren(int row) const
{
    PgBrowseItem* item = Item(row);
    return item && item->HasChildren();
}

bool PgBrowseView::IsExpanded(int row) const
{
    PgBrowseItem* item = Item(row);
    return item && item->IsExpanded();
}

bool PgBrowseView::HasOwner(int row) const
{
    PgBrowseItem* item = Item(row);
    return item && item->HasOwner();
}

void PgBrowseView::GetOwner(int row, std::string& fullName, unsigned& kindBit) const
{
    if (PgBrowseItem* item = Item(row))
        item->GetOwner(fullName, kindBit);
}
