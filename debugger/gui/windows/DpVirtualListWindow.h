#pragma once
#include "debugger/gui/windows/DpListWindowBase.h"

// A list whose rows a subclass supplies on demand (GetRowCount and GetRowData), for tables too
// long to copy into the control. It draws a check-box column when asked to but keeps no check
// state: a subclass that needs one answers it itself.
class DpVirtualListWindow : public DpListWindowBase {
    Q_OBJECT
public:
    explicit DpVirtualListWindow(QWidget* parent = nullptr);

    void SetCheckboxes(bool on) override { checkboxes_ = on; }
    bool HasCheckboxes() const override { return checkboxes_; }
    void SetCheck(int row, bool checked) override {}
    bool GetCheck(int row) const override { return false; }
    bool SetCellText(int row, int column, const std::string& text) override { return false; }
    bool GetCellText(int row, int column, std::string& text) const override;
    bool IsCellEditable(int row, int column) const override;

    // The subclass's rows changed: the view asks for them again.
    void UpdateRows() { RowsChanged(); }

private:
    bool checkboxes_ = false;
};
