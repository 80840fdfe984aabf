#pragma once
#include <cstdint>

#include "debugger/gui/trace/DbuTraceListWindow.h"

// The Function Trace window: the call structure of the instruction trace, one line per first
// instruction after a call, after a return or at an entry address, indented by its call depth
// and labelled with the function that holds it, beside the Trace window's provider columns.
// While the view model builds the function trace in idle time it shows the work that remains.
class DbuFuncTraceWindow : public DbuTraceListWindow {
    Q_OBJECT
public:
    static constexpr std::uint16_t kToolbarWithExpressions = 5134;
    static constexpr std::uint16_t kToolbar = 5135;

    explicit DbuFuncTraceWindow(DbuTraceHelper& helper, QWidget* parent = nullptr);
    ~DbuFuncTraceWindow() override;

    bool GetRowData(int row, std::vector<std::string>& texts, std::vector<DpCellAttributes>& attributes) const override;
    void IdleWork() override;
    bool BrowseRow(int row) override;
    void SelectRecord(std::uint32_t record, bool programmatic) override;
    std::uint32_t RecordOfSearchRow(int row) override;
    bool SearchRecountsRows() const override { return false; }

    static std::vector<std::uint32_t> ToolBarCommands();

protected:
    int ModelRowCount() const override;
    bool IsBuilding() const override;
    const char* SaveFileName() const override { return "function_trace.txt"; }
    bool ConsultsHandleSave() const override { return false; }
    void OtherWindowUpdateBrowseLook(bool on, bool withoutRepaint) override;
    void OtherWindowReload() override;
    void OtherWindowSetRefreshPending() override;

private:
    std::int64_t lastRefresh_ = 0;
};
