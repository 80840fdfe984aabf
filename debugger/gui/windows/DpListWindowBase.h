#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeView>

#include "debugger/gui/windows/DpGUIWindow.h"

class DpListModel;

// One cell's looks, as a list hands them to drawing, editing and export.
struct DpCellAttributes {
    std::int32_t fontStyle = 1;   // DpListWindowBase::FontStyle
    std::int32_t textColor = -1;  // 0x00bbggrr; -1 the window text colour
    std::int32_t backColor = -1;  // -1 the window background
    bool editable = false;
    std::uint32_t bitmapId = 0;  // 0: the cell shows its text
    std::int32_t bitmapMaskColor = 0;
};

// The table every list window of a driver or plug-in is: rows of cells with colours, fonts and
// bitmaps of their own, check boxes drawn by the list itself, a cell edited in place in a text
// box or a drop-down list, export as tab-separated text, and the column widths and scroll
// position kept in the desktop's content storage. Subclasses say where the rows come from
// (DpListWindow keeps them, DpVirtualListWindow asks for them); the list draws, edits and
// exports only what GetRowData answers.
class DpListWindowBase : public QTreeView, public DpGUIWindow {
    Q_OBJECT
public:
    enum Alignment { kLeft = 0, kCentre = 1, kRight = 2 };
    // The text editor's and the list editor's control ids.
    static constexpr int kTextEditorId = 1;
    static constexpr int kListEditorId = 2;
    // The status-bar text of a refused edit.
    static constexpr std::uint32_t kEditRefusedMessage = 25096;

    explicit DpListWindowBase(QWidget* parent = nullptr);
    ~DpListWindowBase() override;

    // Fonts from the database, the derived bold and italic fonts, then the subclass's columns.
    virtual void OnInitialUpdate();
    virtual void InitColumns() {}

    virtual void SetCheckboxes(bool on) = 0;
    virtual bool HasCheckboxes() const = 0;
    virtual void SetCheck(int row, bool checked) = 0;
    virtual bool GetCheck(int row) const = 0;
    virtual bool SetCellText(int row, int column, const std::string& text) = 0;
    virtual bool GetCellText(int row, int column, std::string& text) const = 0;
    virtual bool IsCellEditable(int row, int column) const { return false; }
    virtual bool IsCellListEdited(int row, int column) const { return false; }
    virtual void GetCellChoices(int row, int column, std::vector<std::string>& choices) const {}
    virtual bool AcceptCellEdit(int row, int column, const std::string& text) { return false; }
    virtual void OnRowDoubleClick(int row) {}
    virtual void OnRowSelected(int row) {}
    virtual bool OnContextMenu(int row, const QPoint& point) { return false; }
    virtual bool SaveAsText(const std::string& path);
    virtual int GetRowCount() const = 0;
    virtual bool GetRowData(int row, std::vector<std::string>& texts,
                            std::vector<DpCellAttributes>& attributes) const = 0;
    virtual void ToggleCheck(int row) { SetCheck(row, !GetCheck(row)); }
    // The picture of a bitmap id; none by default (the cell then shows only its background).
    virtual QPixmap LoadBitmap(std::uint32_t id) const { return QPixmap(); }

    int InsertColumn(const std::string& title, int width, int alignment);
    bool DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    void SetHighlightColor(const QColor& color);
    void ResetHighlightColor();

    bool SaveState(IfContentStorage& storage) override;
    bool LoadState(IfContentStorage& storage) override;
    QWidget* GetWindow() override { return this; }

    // The font of a style, and the check box drawn in a first cell of that rectangle.
    const QFont& FontOfStyle(std::int32_t style) const;
    QRect CheckBoxRect(const QRect& cell) const;
    // The open editors, null when none.
    QLineEdit* TextEditor() const { return textEditor_; }
    QComboBox* ListEditor() const { return listEditor_; }
    int ClickedRow() const { return clickRow_; }
    int ClickedColumn() const { return clickColumn_; }

    // The editors commit and cancel through these.
    void CommitTextEdit();
    void CommitListEdit();
    void CancelEdit();

protected:
    // The rows changed (count or contents): the view asks again. Rows a subclass stores itself
    // are announced around the change, so that the selection stays with its row.
    void RowsChanged();
    void BeginInsertRows(int first, int last);
    void EndInsertRows();
    void BeginRemoveRows(int first, int last);
    void EndRemoveRows();
    void RepaintRow(int row);
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Draws one row from GetRowData.
    virtual void DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row) const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void OnFontChanged() override;

private:
    class InPlaceEdit;
    class InPlaceComboBoxEdit;
    struct Column {
        std::string title;
        int alignment;
    };
    friend class DpListModel;

    void SetFonts();
    void Remeasure();
    QRect CellRect(int row, int column) const;
    void OpenTextEditor(int row, int column);
    void OpenListEditor(int row, int column);
    void CloseEditors();
    void ShowStatusMessage(const QString& text);

    std::unique_ptr<DpListModel> model_;
    std::vector<Column> columns_;
    QLineEdit* textEditor_ = nullptr;
    QComboBox* listEditor_ = nullptr;
    std::string editStartText_;
    int editRow_ = -1;
    int editColumn_ = -1;
    int clickRow_ = -1;
    int clickColumn_ = -1;
    QColor highlightText_;
    QColor highlight_;
    QColor systemHighlight_;
    QColor windowText_;
    QColor windowBack_;
    // Normal, bold, italic of the proportional font, then of the fixed font.
    QFont fonts_[6];
};
