#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "ToolUtil/general/GeEvent.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/gui/PgProjTree.h"
#include "ide/projectmanager/gui/PgTreeItem.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

class IEditorView;
class IScribepad;
class IfContentStorage;
class PgProjTreeCtrl;
class QComboBox;
class QMimeData;

// Raised after the tree added or removed project members (the source browser's list follows).
struct PgMembersChangedEvent {};

// The rows the control shows, one record per row of the tree model, as a table whose first
// column draws the tree and whose other columns are narrow state columns. The control keeps it
// in step with the model by difference, so that only what changed is inserted, removed or
// repainted.
class PgTreeRowModel : public QAbstractTableModel {
public:
    explicit PgTreeRowModel(PgProjTreeCtrl& control);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    const std::vector<PgTreeRow>& Rows() const { return rows_; }
    // Makes the rows `next`, by the level-based difference.
    void Apply(const std::vector<PgTreeRow>& next);
    void ReplaceRow(int row, const PgTreeRow& record);
    // Makes one row `record`, repainting the columns whose values changed.
    void UpdateRow(int row, const PgTreeRow& record);
    void SetColumnCount(int count);

private:
    PgProjTreeCtrl& control_;
    std::vector<PgTreeRow> rows_;
    int columns_ = 3;
};

// Paints a row's cells: the connectors, expand box, icon and text of column 0, the icons of
// the state columns.
class PgTreeDelegate : public QStyledItemDelegate {
public:
    explicit PgTreeDelegate(PgProjTreeCtrl& control) : QStyledItemDelegate(nullptr), control_(control) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    PgProjTreeCtrl& control_;
};

// The workspace window's tree: one row per row of the tree model, drawn as a tree with state
// columns for options overridden, out of date and (with source control) the files' states,
// and the window's configuration box. Model events may come from any thread: they only record
// what is pending under the pending lock and post one processing call to the GUI thread, which
// refreshes under the model lock; the pending lock is never held while the model lock is taken.
class PgProjTreeCtrl : public QTreeView,
                       public PgProjTree::Event::Handler,
                       public IfFontDbEvent::Handler,
                       public GeEvent<PgWorkspaceEvent>::Handler {
public:
    struct Metrics {
        int indent = 16, indentHeight = 16, boxWidth = 9, boxHeight = 9, iconWidth = 16, iconHeight = 16;
        int rowHeight = 17;
    };
    // Seams of the dialogs and sounds the commands use; the platform's unless a test sets them.
    struct Ui {
        std::function<std::vector<std::string>(const std::string& title, const std::string& project)> chooseFiles;
        std::function<bool(const std::string& title, std::string& name)> askGroupName;
        std::function<void()> beep;
        std::function<void(const std::string& path)> openWithShell;
        // The file viewer entries of a file ("Built-in Editor", "Explorer Default" or a command
        // line); the associations of the active tool chain, else the general ones.
        std::function<std::vector<std::string>(const std::string& path)> viewerEntries;
        // A drag's loop; the platform's drag unless a test sets it (a drag cannot run offscreen).
        std::function<void()> runDrag;
    };
    static Ui& Hooks();

    PgProjTreeCtrl(QComboBox* configurations, QWidget* parent = nullptr);
    ~PgProjTreeCtrl() override;
    static PgProjTreeCtrl* Current();

    PgProjTree& Model() { return *model_; }
    PgTreeRowModel& Rows() { return *rows_; }
    const Metrics& RowMetrics() const { return metrics_; }
    const QFont& BoldFont() const { return bold_; }
    int ColumnCountShown() const { return columns_; }
    static std::array<int, 4>& ColumnWidths();

    void InitialSetUp();
    // With the model lock held.
    void RefreshAll();
    void RefreshOneRow(int row);
    void RefreshRows(const std::set<int>& rows);
    void ProcessPending();
    bool IsProcessingPosted() const;
    void FillConfigurationBox();
    void SelectActiveConfiguration();
    void OnConfigurationChosen(int index);
    // The configuration box's index of a configuration and the inverse.
    int ConfigurationIndex(PmConfiguration* configuration) const;
    PmConfiguration* ConfigurationAt(int index) const;
    void SaveLayout(IfContentStorage& storage);
    void RestoreLayout(IfContentStorage& storage);
    // $FILE_PATH$, $FILE_FNAME$ and $FILE_DIR$ of the single selected row; false when not
    // expanded here.
    bool ExpandFileVariable(const std::string& name, std::string& value) const;
    // The drive and folder of a path; the folder keeps its separator only as a root or a
    // one-character folder directly below the root.
    static std::string FileDirectory(const std::string& path);
    void SetOverrideConfiguration(PmConfiguration* configuration) { override_ = configuration; }

    std::vector<int> SelectedRows() const;
    // The selection as source control takes it: the one project of the selected rows (null
    // when they span several) and the files among them.
    void SccSelection(PmProject*& project, std::vector<std::string>& files) const;
    void SelectRow(int row);
    void MakeRowVisible(int row);
    std::string TreeTitle() const;
    bool ActiveProjectModified() const;

    // Commands of the tree: whether enabled, and running one; false when not the tree's.
    bool OnUpdateCommand(uint32_t id, bool& enabled) const;
    bool OnCommand(uint32_t id);
    // The workspace controller's request: the path joins the active project.
    void AddFileToActiveProject(const std::string& path);
    bool RemoveSelection();
    bool CanRemoveSelection() const;
    void SaveActiveProject();
    void OpenFiles(const std::vector<std::string>& paths);
    void OpenWith(const std::string& path);
    // The context menu's items, as shown at this moment: (id, text, enabled); separators id 0.
    struct MenuItem {
        uint32_t id;
        std::string text;
        bool enabled;
    };
    std::vector<MenuItem> ContextMenuItems() const;

    // Drag and drop: a drag of the selected files and groups, and drops of files and of dragged
    // nodes on a row; the answer is the drop effect (0 none, 1 copy, 2 move).
    bool BeginDrag();
    QMimeData* DragData() const;
    int OnDragEnter(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point);
    int OnDragOver(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point);
    bool OnDrop(const QMimeData* data, int effect, const QPoint& point);
    void EndDrag();
    const std::vector<PmNode>& DraggedNodes() const { return dragged_; }

    void HandleEvent(const PgProjTreeEvent& event, PgProjTree* tree) override;
    void HandleEvent(const PgWorkspaceEvent& event) override;
    // The IDE's fonts changed: the tree takes its proportional font again.
    void HandleEvent(const IfFontDbEvent& event) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    void SetFonts();
    // 4 with the source-control column, else 3.
    static int WantedColumns();
    void FitColumns();
    // The rows shown are the model's rows, item by item, and its workspace and project rows
    // read as shown.
    bool ShowsModelRows() const;
    void UpdateStatusText();
    int TargetRow() const;
    // The item of a row as shown, or null when the model no longer has it at that row.
    const PgTreeItem* ShownItem(int row) const;
    bool RowCanHaveSettings(int row) const;
    bool RowCanCompile(int row) const;
    int AddTargetRow(bool groups) const;
    bool IsLockedRow(int row) const;
    void Beep() const;
    void CommandAddFiles();
    void CommandAddEditorFile();
    void CommandAddGroup();
    void CommandCompile();
    void CommandBuild(uint32_t id);
    void CommandSetActive();
    // The options dialog of the row's node (of its configuration for a project row).
    void NodeOptions(int row);
    std::string EditorFile() const;
    IScribepad* Editor(const char* component) const;
    int DropRow(const QPoint& point) const;
    int DropEffect(const QMimeData* data, Qt::KeyboardModifiers keys, const QPoint& point);

    std::unique_ptr<PgProjTree> model_;
    QComboBox* box_;
    Metrics metrics_;
    QFont bold_;
    PgTreeRowModel* rows_;
    PgTreeDelegate* delegate_;
    int columns_ = 3;
    bool fitting_ = false;
    std::vector<PmNode> dragged_;
    PmProject* dragProject_ = nullptr;
    std::vector<PgTreeRow> next_;
    mutable std::mutex pendingLock_;
    bool posted_ = false;
    int pendingKinds_ = 0;
    std::set<int> pendingRows_;
    PmConfiguration* override_ = nullptr;
    // The rows were filled by a layout restore in the current call from the event loop, and no
    // model event came since.
    std::atomic<bool> restoredRows_ = false;
};
