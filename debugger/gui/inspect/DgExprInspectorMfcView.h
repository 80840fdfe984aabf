#pragma once
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgExprView.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "ide/framework/gui/IfDockableFrame.h"

class IfContentStorage;
class QHeaderView;
class QMenu;
class QMimeData;
class QStandardItemModel;
class DgExprInspectorMfcView;

// The list view of every expression window: it paints the rows of one model as a tree with four
// columns (expression, value, location, type) on its own scroll area, with the tree's lines and
// boxes, changed texts in red and a dotted placeholder row; it expands and collapses rows with
// the mouse and the arrow keys, edits expressions and values in place, offers the display
// formats in its context menu, shows the full text of a cut-off cell as a tool tip and drags
// expressions out. It keeps no state of the rows beyond a copy of their texts, taken at each
// reload. GUI thread only.
class DgExprInspectorMfcView : public QAbstractScrollArea,
                               public IfCmdTarget,
                               public DgExprViewSubject::Handler,
                               public GeEvent<DgExprDictFormatEvent>::Handler,
                               public GeEvent<DgDebugEvent>::Handler,
                               public GeEvent<DgExprOptionsChanged>::Handler {
public:
    enum : std::uint32_t {
        kCmdFormatFirst = 34407,  // formats 0 to 5
        kCmdFormatLast = 34412,
        kCmdShowAsFirst = 34485,  // show-as 0 to 6
        kCmdShowAsLast = 34491,
        kCmdRemove = 34316,
        kCmdEditFirstRow = 34315,
        kCmdWindowCommand = 34317,
        kCmdCopy = 57634,
        kCmdCut = 57635,
        kCmdPaste = 57637,
    };
    static constexpr int kGlyphWidth = 13;
    static constexpr int kBoxSize = 11;
    // The id of the in-place editor.
    static constexpr const char* kEditorName = "1319";

    explicit DgExprInspectorMfcView(QWidget* parent = nullptr);
    ~DgExprInspectorMfcView() override;

    virtual DgExprView* GetView() const = 0;
    virtual bool SaveState(IfContentStorage& storage);
    virtual bool RestoreState(IfContentStorage& storage);
    virtual int GetContextMenuId() const { return -1; }
    virtual bool FiltersClickSelection() const { return false; }
    // Fonts, columns, the model's subject; the first rebuild unless the target executes.
    virtual void OnInitialUpdate();

    void Reload();
    void RefreshFromModel();
    void SetStayEnabled(bool on) { stayEnabled_ = on; }
    bool BeginInPlaceEdit(int row, int column);
    void CommitInPlaceEdit();
    void CloseInPlaceEdit();
    QLineEdit* Editor() const { return editor_; }
    int EditRow() const { return editRow_; }
    int EditColumn() const { return editColumn_; }

    // Commands of the list and their enable rules; true when the view has a rule for the id.
    bool OnCmdMsg(std::uint32_t id) override;
    virtual bool OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const;
    // The context menu as it would open now (its actions carry the command ids as object names).
    std::unique_ptr<QMenu> BuildContextMenu();

    // Selection: rows in ascending order; the mark is the focused row.
    const std::set<int>& Selection() const { return selection_; }
    void SelectRow(int row, bool add = false);
    int SelectionMark() const { return mark_; }
    int FirstSelectedRow() const { return selection_.empty() ? -1 : *selection_.begin(); }

    int RowHeight() const { return rowHeight_; }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    int ColumnOfKind(int kind) const;
    QRect CellRect(int row, int column) const;
    bool HitTestCell(const QPoint& point, int& row, int& column, QRect& rect) const;
    static void CalcRowRects(const QRect& cell, QRect& glyphCell, QRect& box, int level);
    int TopRow() const;
    void ScrollToRow(int row);
    // The text a tool tip shows at a point of the viewport; empty when the cell's text fits.
    std::string ToolTipAt(const QPoint& point) const;
    // What the status bar was told last (a refused edit).
    const std::string& StatusMessage() const { return status_; }
    const std::vector<DgExprRowData>& Rows() const { return rows_; }

    void HandleEvent(const DgExprViewEvent& event, DgExprView* subject) override;
    void HandleEvent(const DgExprDictFormatEvent& event) override;
    void HandleEvent(const DgDebugEvent& event) override;
    void HandleEvent(const DgExprOptionsChanged& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The first showing runs the initial update (unless it ran already).
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // A drag of the clicked root expression; Watch-like windows accept it.
    virtual void StartDrag(int row);
    void UpdateEnabled();
    // A bar of the window above the column headers (QuickWatch's expression box).
    void SetTopBar(QWidget* bar);
    bool InitialUpdateDone() const { return initialized_; }
    bool placeholder_ = false;
    bool dragging_ = false;

private:
    class InPlaceEdit;
    void DrawRow(QPainter& painter, int row, const QRect& rowRect);
    void DrawGlyphs(QPainter& painter, const std::string& glyphs, const QRect& cell, bool selected);
    void UpdateScrollBars();
    void PlaceHeader();
    void ShowStatus(const char* text);
    struct Places {
        int top = 0, scrollH = 0, selection = -1;
    };
    void ApplyPlaces(const Places& places);
    bool EditorMoved() const;

    int clickedColumn_ = -1, clickedRow_ = -1;
    int editColumn_ = -1, editRow_ = -1;
    QLineEdit* editor_ = nullptr;
    std::string startingText_;
    int columnKinds_[4] = {0, 1, 2, 3};
    int columnCount_ = 4;
    bool stayEnabled_ = false;
    bool subscribed_ = false;
    bool initialized_ = false;
    QWidget* topBar_ = nullptr;
    std::optional<Places> pending_;
    std::vector<DgExprRowData> rows_;
    std::set<int> selection_;
    int mark_ = -1;
    int rowHeight_ = 16;
    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    QPoint pressPoint_;
    int pressRow_ = -1;
    std::string status_;
};

// The Watch-like windows' list: expressions dropped in become new roots, the Delete key removes
// the selected expressions, and each window has a number ("Watch-1") that its content keeps.
class DgDragExprInspectorMfcView : public DgExprInspectorMfcView {
public:
    static constexpr const char* kMime = "text/plain";
    explicit DgDragExprInspectorMfcView(QWidget* parent = nullptr);

    void SetWindowNumber(int n);
    const std::string& WindowName() const { return windowName_; }
    int InstanceNumber() const { return instance_; }
    bool SaveState(IfContentStorage& storage) override;
    bool RestoreState(IfContentStorage& storage) override;
    int GetContextMenuId() const override { return 1795; }
    bool OnCmdMsg(std::uint32_t id) override;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const override;
    // A dropped text becomes the last expression; false for anything else, or a drag of its own.
    bool DropText(const QMimeData& data);
    // The module-wide counter of window numbers that restored windows without one take.
    static void ResetTabIds();
    // The next free window number (a new window that restores no content takes it).
    static int NextTabId();

protected:
    // The window's model, made after this base.
    void AttachModel(DgExprWatchView* model);
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DgExprWatchView* model_ = nullptr;
    std::string windowName_;
    int instance_;
};
