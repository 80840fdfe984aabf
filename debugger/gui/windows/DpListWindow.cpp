/*
 * Holds the rows of a list in memory and answers the base window's questions about their text,
 * looks, boxes and editing. Texts and the state image sit in the row itself, while colours, font
 * styles, bitmaps and edit flags sit in a record that is made when first needed. Setters check the
 * row and column, change rows_ and, where the look changes, ask the base to repaint. GetRowData
 * puts a row together for drawing and saving. A cell shows either text or a bitmap, and bitmapMask
 * says which.
 */
#include "debugger/gui/windows/DpListWindow.h"

namespace {

bool Attributed(int column) { return column >= 0 && column < DpListWindow::kAttributedColumns; }

// column must lie in 0 to 31, since shifting a 32-bit value by 32 or more is undefined; callers
// keep to that range. Column 3 gives 8.
std::uint32_t Bit(int column) { return std::uint32_t{1} << column; }

}  // namespace

DpListWindow::DpListWindow(QWidget* parent) : DpListWindowBase(parent) {}

DpListWindow::~DpListWindow() = default;

bool DpListWindow::ValidCell(int row, int column) const {
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
}

// The row must be valid. Records are held by pointer, so the result stays good when rows_ grows
// and moves its rows, until the row is deleted.
DpListWindow::RowRecord* DpListWindow::Record(int row) {
    auto& record = rows_[static_cast<std::size_t>(row)].record;
    if (!record) record = std::make_unique<RowRecord>();
    return record.get();
}

// Looks without making a record; the row must already have been checked.
bool DpListWindow::ShowsBitmap(int row, int column) const {
    const auto& record = rows_[static_cast<std::size_t>(row)].record;
    return record && Attributed(column) && (record->bitmapMask & Bit(column));
}

// Rows already in the list keep their state image; rows inserted while this is on start with an
// empty box.
void DpListWindow::SetCheckboxes(bool on) {
    checkboxes_ = on;
    viewport()->update();
}

void DpListWindow::SetCheck(int row, bool checked) { SetStateImage(row, checked ? 2 : 1); }

bool DpListWindow::GetCheck(int row) const { return GetStateImage(row) != 1; }

int DpListWindow::GetStateImage(int row) const {
    if (row < 0 || row >= GetRowCount()) return 0;
    return rows_[static_cast<std::size_t>(row)].stateImage;
}

void DpListWindow::SetStateImage(int row, int image) {
    if (row < 0 || row >= GetRowCount()) return;
    rows_[static_cast<std::size_t>(row)].stateImage = image;
    RepaintRow(row);
}

bool DpListWindow::HasRowRecord(int row) const {
    return row >= 0 && row < GetRowCount() && rows_[static_cast<std::size_t>(row)].record != nullptr;
}

bool DpListWindow::SetCellText(int row, int column, const std::string& text) {
    if (!ValidCell(row, column)) return false;
    Row& r = rows_[static_cast<std::size_t>(row)];
    // Texts grow on demand: writing column 4 of a row with one text makes five entries, those
    // between being empty.
    if (r.texts.size() <= static_cast<std::size_t>(column)) r.texts.resize(static_cast<std::size_t>(column) + 1);
    r.texts[static_cast<std::size_t>(column)] = text;
    // Text replaces a bitmap in the same cell, so the cell's bit is dropped.
    if (r.record && Attributed(column)) r.record->bitmapMask &= ~Bit(column);
    RepaintRow(row);
    return true;
}

// A valid cell whose text was not set reads as empty and still returns true; false means that
// there is no such cell.
bool DpListWindow::GetCellText(int row, int column, std::string& text) const {
    if (!ValidCell(row, column)) return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    auto c = static_cast<std::size_t>(column);
    text = c < r.texts.size() ? r.texts[c] : std::string();
    return true;
}

bool DpListWindow::IsCellEditable(int row, int column) const {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    const auto& record = rows_[static_cast<std::size_t>(row)].record;
    return record && (record->editableMask & Bit(column));
}

bool DpListWindow::IsCellListEdited(int row, int column) const {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    const auto& record = rows_[static_cast<std::size_t>(row)].record;
    return record && (record->listEditMask & Bit(column));
}

bool DpListWindow::GetRowData(int row, std::vector<std::string>& texts,
                              std::vector<DpCellAttributes>& attributes) const {
    if (row < 0 || row >= GetRowCount()) return false;
    const Row& r = rows_[static_cast<std::size_t>(row)];
    auto columns = static_cast<std::size_t>(GetColumnCount());
    texts = r.texts;
    // The row may hold fewer texts than there are columns, so the result is brought to one entry
    // per column.
    texts.resize(columns);
    // Columns from 32 on, and rows without a record, keep these defaults.
    attributes.assign(columns, DpCellAttributes{});
    if (!r.record) return true;
    for (std::size_t c = 0; c < columns && c < kAttributedColumns; ++c) {
        DpCellAttributes& a = attributes[c];
        a.fontStyle = r.record->fontStyle[c];
        a.textColor = r.record->textColor[c];
        a.backColor = r.record->backColor[c];
        a.editable = r.record->editableMask & Bit(static_cast<int>(c));
        // An id left in the record by a bitmap that text has since replaced is not handed out.
        if (r.record->bitmapMask & Bit(static_cast<int>(c))) {
            a.bitmapId = r.record->bitmapId[c];
            a.bitmapMaskColor = r.record->bitmapMaskColor[c];
        }
    }
    return true;
}

// index must lie in 0 to the row count. The row goes in between the two base calls, because the
// view needs the count to change there.
int DpListWindow::Insert(int index, Row row) {
    if (checkboxes_) row.stateImage = 1;
    BeginInsertRows(index, index);
    rows_.insert(rows_.begin() + index, std::move(row));
    EndInsertRows();
    return index;
}

int DpListWindow::InsertItem(const std::string& text, int position, std::int32_t textColor, std::int32_t fontStyle) {
    return InsertItemAt(text, position == kAppend ? GetRowCount() : 0, textColor, fontStyle);
}

int DpListWindow::InsertItemAt(const std::string& text, int index, std::int32_t textColor, std::int32_t fontStyle) {
    // An index equal to the row count appends; one outside the range inserts nothing and gives -1.
    if (index < 0 || index > GetRowCount()) return -1;
    Row row;
    row.texts.push_back(text);
    // -1 and 1 are the default colour and style, so a row with both needs no record.
    if (textColor != -1 || fontStyle != 1) {
        row.record = std::make_unique<RowRecord>();
        row.record->textColor.fill(textColor);
        row.record->fontStyle.fill(fontStyle);
    }
    return Insert(index, std::move(row));
}

// The first cell gets an empty text, with the bitmap shown in its place.
int DpListWindow::InsertBitmapItem(std::uint32_t bitmapId, std::int32_t maskColor, int position) {
    Row row;
    row.texts.emplace_back();
    row.record = std::make_unique<RowRecord>();
    row.record->bitmapMask = Bit(0);
    row.record->bitmapId[0] = bitmapId;
    row.record->bitmapMaskColor[0] = maskColor;
    return Insert(position == kAppend ? GetRowCount() : 0, std::move(row));
}

bool DpListWindow::DeleteItem(int row) {
    if (row < 0 || row >= GetRowCount()) return false;
    BeginRemoveRows(row, row);
    rows_.erase(rows_.begin() + row);
    EndRemoveRows();
    return true;
}

bool DpListWindow::DeleteAllItems() {
    rows_.clear();
    RowsChanged();
    return true;
}

bool DpListWindow::SetCellBitmap(int row, int column, std::uint32_t bitmapId, std::int32_t maskColor) {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    // This must come first: SetCellText clears the cell's bitmap bit and would undo the line below
    // that sets it.
    SetCellText(row, column, std::string());
    RowRecord* record = Record(row);
    record->bitmapMask |= Bit(column);
    record->bitmapId[static_cast<std::size_t>(column)] = bitmapId;
    record->bitmapMaskColor[static_cast<std::size_t>(column)] = maskColor;
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetRowTextColor(int row, std::int32_t color) {
    if (row < 0 || row >= GetRowCount()) return false;
    // Fills the 32 attributed columns, so colours set earlier for single cells are replaced.
    Record(row)->textColor.fill(color);
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetCellTextColor(int row, int column, std::int32_t color) {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    Record(row)->textColor[static_cast<std::size_t>(column)] = color;
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetRowBackColor(int row, std::int32_t color) {
    if (row < 0 || row >= GetRowCount()) return false;
    Record(row)->backColor.fill(color);
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetCellBackColor(int row, int column, std::int32_t color) {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    Record(row)->backColor[static_cast<std::size_t>(column)] = color;
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetRowFontStyle(int row, std::int32_t style) {
    if (row < 0 || row >= GetRowCount()) return false;
    Record(row)->fontStyle.fill(style);
    RepaintRow(row);
    return true;
}

bool DpListWindow::SetCellFontStyle(int row, int column, std::int32_t style) {
    if (!ValidCell(row, column) || !Attributed(column)) return false;
    Record(row)->fontStyle[static_cast<std::size_t>(column)] = style;
    RepaintRow(row);
    return true;
}

// Fails for a cell that shows a bitmap, whatever editable says. There is no repaint, as the flag
// is looked at on a click and not drawn.
bool DpListWindow::SetCellEditable(int row, int column, bool editable) {
    if (!ValidCell(row, column) || !Attributed(column) || ShowsBitmap(row, column)) return false;
    RowRecord* record = Record(row);
    record->editableMask = editable ? record->editableMask | Bit(column) : record->editableMask & ~Bit(column);
    return true;
}

// If a cell has both flags, a click opens the text box unless one is already open, because the
// base tests for it first.
bool DpListWindow::SetCellListEdited(int row, int column, bool listEdited) {
    if (!ValidCell(row, column) || !Attributed(column) || ShowsBitmap(row, column)) return false;
    RowRecord* record = Record(row);
    record->listEditMask = listEdited ? record->listEditMask | Bit(column) : record->listEditMask & ~Bit(column);
    return true;
}
