#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QTreeView>

#include "ide/logview/IlAbsLogCtrl.h"

class IlLogRowModel;

// A log window's list: the lines of its model as rows (a line's text is split into rows at
// its line feeds), in the columns of its category, with source links drawn underlined in the
// link colour. A double click or Return on a row goes to its message; a click on a link opens
// its file at its line. One class serves the four kinds of log window, which differ in their
// columns: Build (icon, text, file, line), Find in Files (file, line, text), Tool Output and
// Debug Log (text).
class IlMfcLogCtrl : public QTreeView, private IlAbstractLogEventOf::Handler {
public:
    enum class Kind { Debug, Build, Find, Tool };
    struct Row {
        int line;
        uint32_t start, end;
    };

    IlMfcLogCtrl(Kind kind, const std::string& category, QWidget* parent);
    ~IlMfcLogCtrl() override;

    IlAbsLogCtrl& Model() { return model_; }
    Kind GetKind() const { return kind_; }
    int TextColumn() const;
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const Row& RowAt(int row) const { return rows_.at(row); }
    // The row's part of its line's text, without a final line feed.
    std::string RowText(int row) const;
    // The first and last row of a line; false when it has none.
    bool RowsOfLine(int line, int& first, int& last) const;
    // The link under a point of the viewport, or null.
    const IlLogLink* LinkAt(const QPoint& point) const;

    // What Copy puts on the clipboard for the selected rows.
    std::string SelectionText() const;
    void CopySelection() const;
    void SelectAllRows();
    int SelectedRowCount() const;
    // Selects rows [first, last] alone, makes them visible and the first the current one.
    void SelectRows(int first, int last);

    // Column widths by the window's width: the Build and Find in Files columns by fixed shares,
    // a single column over the whole width.
    void AutoSizeColumns();
    // Restored widths stand: no sizing by shares afterwards.
    void MarkSized() { sized_ = true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void HandleEvent(const IlAbstractLogEvent& event, IlAbsLogCtrl*) override;
    void AddRows(int firstLine, int endLine);
    void DeleteRows();
    void GoToRow(int row, bool beep);

    Kind kind_;
    IlAbsLogCtrl model_;
    std::vector<Row> rows_;
    std::unique_ptr<IlLogRowModel> table_;
    bool sized_ = false;
    friend class IlLogRowModel;
};
