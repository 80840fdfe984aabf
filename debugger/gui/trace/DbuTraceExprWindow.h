#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "debugger/gui/windows/DpListWindow.h"
#include "ide/framework/gui/IfDockableFrame.h"

// The Trace Expressions window: one row per trace expression with its display format, and a
// trailing empty row in which a new expression is typed. Every change goes straight into the
// trace store's expression list and rebuilds the Trace window's columns (one per expression).
class DbuTraceExprWindow : public DpListWindow, public IfCmdTarget {
    Q_OBJECT
public:
    static constexpr std::uint16_t kToolbar = 5131;
    static constexpr std::uint32_t kMoveUp = 37425;
    static constexpr std::uint32_t kMoveDown = 37426;
    static constexpr std::uint32_t kRemove = 37427;
    static constexpr std::uint32_t kFormatDefault = 37410;  // to 37415, Char

    explicit DbuTraceExprWindow(QWidget* parent = nullptr);

    // The window under its Move Up / Move Down tool bar.
    static QWidget* CreatePane();

    void InitColumns() override;
    bool AcceptCellEdit(int row, int column, const std::string& text) override;
    bool OnContextMenu(int row, const QPoint& point) override;
    bool OnCmdMsg(std::uint32_t id) override;
    bool IsCommandEnabled(std::uint32_t id) const;
    int ContextRow() const { return contextRow_; }
    // The row a context menu was last opened on (-1 none), as the format commands use it.
    void SetContextRow(int row) { contextRow_ = row; }

protected:
    void DrawItem(QPainter& painter, const QStyleOptionViewItem& option, int row) const override;

private:
    int SelectedRow() const;
    void SelectRow(int row);
    void Swap(int a, int b);
    void AppendNewRow();
    void RebuildTraceColumns();

    int contextRow_ = -1;
    std::array<std::string, 6> formatNames_;
};
