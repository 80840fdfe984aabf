#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QMimeData>
#include <QTreeView>

#include "ToolUtil/general/GeEvent.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/projectmanager/gui/PgBrowseView.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"

class IfContentStorage;
class PgBrowseDetailsView;
class PgBrowseMfcView;

// The list's rows as a flat table of two columns (kind text, name) over the row model; the
// view draws each row whole, so the model only answers counts and texts.
class PgBrowseListModel : public QAbstractTableModel {
public:
    explicit PgBrowseListModel(PgBrowseView& rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Only the configuration row can be dragged out, as text to copy.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    // The list's item count becomes the row model's.
    void Reset();

private:
    PgBrowseView& rows_;
    int count_ = 0;
};

// The upper pane of the source browser: the rows of its row model drawn as a tree (lines,
// expander boxes, kind icons, names), the type and file filters of its context menu, sorting
// by a header click, going to a definition or to an entity's owner, keyboard expansion and
// type-ahead, and the state the desktop keeps with the layout.
class PgBrowseMfcView : public QTreeView,
                        public IfCmdTarget,
                        public PgBrowseViewSubject::Handler,
                        public IfFontDbEvent::Handler,
                        public GeEvent<PgMembersChangedEvent>::Handler {
public:
    enum Command : uint32_t {
        kCmdGoToDefinition = 33884,
        kCmdGoToOwner = 33926,
        kCmdTypeAll = 33909,
        kCmdTypeFunctions = 33915,
        kCmdTypeTypes = 33921,
        kCmdTypeConstants = 33916,
        kCmdTypeNonMembers = 33939,
        kCmdFilesAll = 33912,
        kCmdFilesNoToolChain = 33917,
        kCmdFilesProject = 33918,
    };
    static constexpr uint32_t kContextMenu = 1348;
    static constexpr int kCell = 13;

    explicit PgBrowseMfcView(QWidget* parent = nullptr);
    ~PgBrowseMfcView() override;

    void SetDetailsView(PgBrowseDetailsView* details) { details_ = details; }
    bool SaveState(IfContentStorage& storage);
    bool RestoreState(IfContentStorage& storage);
    uint32_t ContextMenuId() const { return kContextMenu; }

    PgBrowseView& Rows() { return *rows_; }
    PgBrowseListModel& ListModel() { return *model_; }
    // The first showing's work: fonts, columns, the rows.
    void InitialUpdate();
    void ApplyFilters();
    void RefreshRows();
    void UpdateDetails(int row);
    void UpdateTitle();
    void SetupColumns();
    void GoToOwner();
    // Sorting by a click on the header section that shows that field.
    void SortByField(int field);
    // The type-ahead search: the row found, or -1.
    int FindRow(const std::string& text);
    int SelectedRow() const;
    void SelectRow(int row);
    // The expander box of a row, in viewport coordinates; empty for none.
    QRect ExpanderRect(int row) const;
    // What dragging a row out of the list carries: the name of the configuration row, as plain
    // text, when it is the selected row; null for every other row.
    std::unique_ptr<QMimeData> DragData(int row) const;

    // The process-wide settings of every browse list: type mode 0 to 4, file filter 0 to 2.
    static int TypeMode();
    static int FileFilterSetting();
    static void SetTypeMode(int mode);
    static void SetFileFilterSetting(int setting);
    static unsigned ModeMask(int mode);
    static std::string TitleSuffix(int mode);

    // The context menu's entries as shown now: (id, text, checked); separators have id 0.
    struct MenuItem {
        uint32_t id;
        std::string text;
        bool checked;
    };
    std::vector<MenuItem> ContextMenuItems() const;

    bool OnCmdMsg(uint32_t id) override;
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;
    void HandleEvent(const PgBrowseViewEvent& event, PgBrowseView* subject) override;
    void HandleEvent(const IfFontDbEvent& event) override;
    void HandleEvent(const PgMembersChangedEvent& event) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void BeginDragRow(int row);
    void SetListFont();
    void OnSelectionChanged();
    void AutoSizeNameColumn();
    int RowHeight() const;

    std::unique_ptr<PgBrowseView> rows_;
    std::unique_ptr<PgBrowseListModel> model_;
    PgBrowseDetailsView* details_ = nullptr;
    bool shown_ = false;
    QString typed_;
    qint64 lastKey_ = 0;
};
