/*
 * Declares a list window that owns its rows and offers calls to insert, delete and restyle them on
 * top of the base's drawing and in-place editing. A Row carries its texts, its state image and an
 * optional RowRecord, and the base reads them back through the overridden getters. The calls that
 * change rows also keep the view informed, so rows_ must not be altered behind its back.
 */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/windows/DpListWindowBase.h"

// A list that keeps its rows itself. A row's looks beyond the defaults live in a record of its
// own, made when the row first needs one; a record covers 32 columns, so attributes of later
// columns are ignored.
class DpListWindow : public DpListWindowBase {
    Q_OBJECT
public:
    // One bit per column in the 32-bit masks of RowRecord; a larger value needs wider masks.
    static constexpr int kAttributedColumns = 32;
    // InsertItem's position that appends; any other inserts at the top.
    static constexpr int kAppend = 1;

    explicit DpListWindow(QWidget* parent = nullptr);
    ~DpListWindow() override;

    void SetCheckboxes(bool on) override;
    bool HasCheckboxes() const override { return checkboxes_; }
    void SetCheck(int row, bool checked) override;
    bool GetCheck(int row) const override;
    bool SetCellText(int row, int column, const std::string& text) override;
    bool GetCellText(int row, int column, std::string& text) const override;
    bool IsCellEditable(int row, int column) const override;
    bool IsCellListEdited(int row, int column) const override;
    int GetRowCount() const override { return static_cast<int>(rows_.size()); }
    bool GetRowData(int row, std::vector<std::string>& texts, std::vector<DpCellAttributes>& attributes) const override;

    // The insert calls return the new row's index; a textColor of -1 leaves the list's own colour.
    int InsertItem(const std::string& text, int position, std::int32_t textColor = -1, std::int32_t fontStyle = 1);
    int InsertItemAt(const std::string& text, int index, std::int32_t textColor = -1, std::int32_t fontStyle = 1);
    int InsertBitmapItem(std::uint32_t bitmapId, std::int32_t maskColor, int position);
    bool DeleteItem(int row);
    bool DeleteAllItems();
    bool SetCellBitmap(int row, int column, std::uint32_t bitmapId, std::int32_t maskColor);
    bool SetRowTextColor(int row, std::int32_t color);
    bool SetCellTextColor(int row, int column, std::int32_t color);
    bool SetRowBackColor(int row, std::int32_t color);
    bool SetCellBackColor(int row, int column, std::int32_t color);
    bool SetRowFontStyle(int row, std::int32_t style);
    bool SetCellFontStyle(int row, int column, std::int32_t style);
    bool SetCellEditable(int row, int column, bool editable);
    bool SetCellListEdited(int row, int column, bool listEdited);
    // The row's state image: 0 none, 1 box empty, 2 box ticked.
    int GetStateImage(int row) const;
    // A row outside the list is ignored.
    void SetStateImage(int row, int image);
    bool HasRowRecord(int row) const;

private:
    // Entry c of the arrays and bit c of the masks belong to column c.
    struct RowRecord {
        std::uint32_t editableMask = 0;
        std::uint32_t listEditMask = 0;
        std::array<std::int32_t, kAttributedColumns> textColor;
        std::array<std::int32_t, kAttributedColumns> backColor;
        std::array<std::int32_t, kAttributedColumns> fontStyle;
        std::uint32_t bitmapMask = 0;
        // Counts only where bitmapMask has the column's bit set.
        std::array<std::uint32_t, kAttributedColumns> bitmapId{};
        std::array<std::int32_t, kAttributedColumns> bitmapMaskColor{};
        // These defaults are not zero, so the arrays must be filled: -1 for the list's own
        // colours, 1 for the normal font.
        RowRecord() {
            textColor.fill(-1);
            backColor.fill(-1);
            fontStyle.fill(1);
        }
    };
    struct Row {
        // May be shorter than the column count; missing entries read as empty.
        std::vector<std::string> texts;
        int stateImage = 0;
        std::unique_ptr<RowRecord> record;
    };

    bool ValidCell(int row, int column) const;
    RowRecord* Record(int row);
    bool ShowsBitmap(int row, int column) const;
    int Insert(int index, Row row);

    std::vector<Row> rows_;
    bool checkboxes_ = false;
};
