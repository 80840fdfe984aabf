/*
 * Answers questions about one cell by fetching its whole row through the subclass's GetRowData, so
 * each call costs a full row.
 */
#include "debugger/gui/windows/DpVirtualListWindow.h"

DpVirtualListWindow::DpVirtualListWindow(QWidget* parent) : DpListWindowBase(parent) {}

bool DpVirtualListWindow::GetCellText(int row, int column, std::string& text) const {
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    // A negative column is refused before the row is fetched; on failure text keeps its old value.
    if (column < 0 || !GetRowData(row, texts, attributes) || static_cast<std::size_t>(column) >= texts.size())
        return false;
    text = texts[static_cast<std::size_t>(column)];
    return true;
}

bool DpVirtualListWindow::IsCellEditable(int row, int column) const {
    std::vector<std::string> texts;
    std::vector<DpCellAttributes> attributes;
    if (column < 0 || !GetRowData(row, texts, attributes) || static_cast<std::size_t>(column) >= attributes.size())
        return false;
    return attributes[static_cast<std::size_t>(column)].editable;
}
