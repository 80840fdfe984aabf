#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <QComboBox>
#include <QWidget>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/windows/DpListWindow.h"
#include "debugger/gui/windows/DpProbixWindowMixin.h"
#include "debugger/plugins/stack/StackData.h"
#include "debugger/plugins/stack/StackRows.h"
#include "debugger/plugins/stack/StackSettings.h"

class StackWindow;

// The bar above the stack window: the stack selector and the usage bar, whose fill is the
// used part of the stack (red above the warning threshold) and whose green line is where the
// stack pointer is.
class StackDialogBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarId = 51248;

    class Progress : public QWidget {
    public:
        explicit Progress(QWidget* parent);
        void Set(double sp, double usage, const StackInfo& info);
        double Sp() const { return sp_; }
        double Usage() const { return usage_; }
        // The tooltip: used bytes, size, percentage and the stack's ends, at most 256 characters.
        std::string GetToolTipText() const;
        // The colour the used part is painted in (none while the analysis is off).
        QColor FillColour() const;

    protected:
        void paintEvent(QPaintEvent* event) override;
        bool event(QEvent* event) override;

    private:
        double sp_ = -1.0, usage_ = -1.0;
        StackInfo info_;
    };

    StackDialogBar(StackWindow& window, QWidget* parent);
    void Init(int selected);
    void Update();
    QComboBox* Selector() const { return selector_; }
    Progress* Bar() const { return progress_; }

private:
    StackWindow& window_;
    QComboBox* selector_;
    Progress* progress_;
};

// The stack window: one target stack at a time, a row per byte or unit of its live part with
// its offset from the stack pointer (or its address) and contents, and, when asked, the local
// variables of every frame that occupy it. Memory and variables are edited in place. Rebuilt
// from the analysis at every stop and settings change, while the target is stopped.
class StackWindow : public DpListWindow, public DpProbixWindowMixin, public GeEvent<StackSettingsEvent>::Handler {
    Q_OBJECT
public:
    enum Command : std::uint32_t {
        kShowVariables = 54795,
        kShowOffsets = 54796,
        kUnitWidth1 = 54798,
        kUnitWidth2 = 54801,
        kUnitWidth4 = 54802,
        kOptions = 54803,
    };

    explicit StackWindow(QWidget* parent = nullptr);
    ~StackWindow() override;
    // The window with its bar above it, as the desktop shows it.
    static QWidget* CreatePane(StackWindow** window = nullptr);

    void InitColumns() override;
    void Refresh() override;
    bool AcceptCellEdit(int row, int column, const std::string& text) override;
    bool OnContextMenu(int row, const QPoint& point) override;
    bool SaveState(IfContentStorage& storage) override;
    bool LoadState(IfContentStorage& storage) override;
    void HandleEvent(const StackSettingsEvent& event) override;

    void RebuildColumns();
    void SelectStack(int stack);
    int GetStackNames(std::vector<std::string>& names) const;
    void OnCommand(std::uint32_t id);
    bool IsChecked(std::uint32_t id) const;

    int SelectedStack() const { return selected_; }
    bool ShowVariables() const { return options_.ShowVariables; }
    bool ShowOffsets() const { return options_.ShowOffsets; }
    int UnitWidth() const { return options_.UnitWidth; }
    const std::vector<StackRow>& Rows() const { return rows_; }
    StackDialogBar* Bar() const { return bar_; }
    // The column numbers of Location, Data, Variable, Value and Frame (-1: not shown).
    int ColumnOf(int kind) const { return columns_[kind]; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int columns_[5] = {-1, -1, -1, -1, -1};
    int widths_[5] = {95, 95, 90, 60, 60};
    StackDialogBar* bar_ = nullptr;
    int selected_ = 0;
    StackRowOptions options_;
    bool descending_ = true;
    std::vector<StackRow> rows_;
};
