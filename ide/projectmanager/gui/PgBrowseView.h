#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/projectmanager/gui/PgBrowseItem.h"

class PmConfiguration;

// Fired with value 0 by the workspace after it reloaded the active configuration's browse
// information.
struct PgBrowseInfoEvent {
    int value = 0;
};

class PgBrowseView;
// For one row model: kind 0 the rows changed (expanded, collapsed, sorted), kind 1 the browse
// information changed and the rows are to be rebuilt.
struct PgBrowseViewEvent {
    int kind = 0;
};
using PgBrowseViewSubject = GeSubjectEvent<PgBrowseViewEvent, PgBrowseView*>;

// The source browser's rows: the configuration row and, in pre-order, every item reachable
// through expanded items, with the sort state. GUI thread only; the list view above it draws
// the rows and asks for their data.
class PgBrowseView : public GeEvent<PgBrowseInfoEvent>::Handler {
public:
    PgBrowseView();
    ~PgBrowseView() override;
    PgBrowseView(const PgBrowseView&) = delete;
    PgBrowseView& operator=(const PgBrowseView&) = delete;

    void HandleEvent(const PgBrowseInfoEvent& event) override;
    void AddRoot(std::unique_ptr<PgBrowseItem> item);
    void Clear();
    // The active configuration's row, when there is an active configuration with a project.
    void BuildRoot();
    void Rebuild();

    bool ExpandRow(int row, PgBrowseItem& item, int& count);
    bool CollapseRow(int row, PgBrowseItem& item, int& count);
    bool ToggleRow(int row);
    void SetSortColumn(int column);
    void GoToDefinition(int row);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    PgBrowseItem* Item(int row) const;
    PgBrowseItemData GetRowData(int row) const;
    int Depth(int row) const;
    bool HasChildren(int row) const;
    bool IsExpanded(int row) const;
    bool HasOwner(int row) const;
    void GetOwner(int row, std::string& fullName, unsigned& kindBit) const;

    int SortDirection() const { return direction_; }
    int PrimaryColumn() const { return primary_; }
    int SecondaryColumn() const { return secondary_; }

    // Where the configuration row comes from: the workspace's active configuration unless a
    // test sets another source.
    using ConfigurationSource = PmConfiguration* (*)();
    static void SetConfigurationSource(ConfigurationSource source);

private:
    std::vector<PgBrowseItem*> rows_;
    std::vector<std::unique_ptr<PgBrowseItem>> roots_;
    int direction_ = 1;
    int primary_ = 0;
    int secondary_ = 4;
};
