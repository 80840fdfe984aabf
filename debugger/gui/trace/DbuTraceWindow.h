#pragma once
#include "debugger/gui/trace/DbuTraceListWindow.h"

// The Trace window: one line per executed instruction (its disassembly in the trace column, the
// record number and the sampled trace expressions in the provider's columns), optionally after
// the source lines of the statement the instruction starts. From it the user switches recording
// on and off, clears, saves and searches the trace, and browses it: while browsing, Up and Down
// walk the trace an instruction at a time.
class DbuTraceWindow : public DbuTraceListWindow {
    Q_OBJECT
public:
    static constexpr std::uint16_t kToolbar = 5126;
    static constexpr std::uint16_t kToolbarWithExpressions = 5133;

    explicit DbuTraceWindow(DbuTraceHelper& helper, QWidget* parent = nullptr);
    ~DbuTraceWindow() override;

    bool GetRowData(int row, std::vector<std::string>& texts, std::vector<DpCellAttributes>& attributes) const override;
    void IdleWork() override;
    bool IsCommandEnabled(std::uint32_t id) const override;
    bool IsCommandChecked(std::uint32_t id) const override;
    bool OnCmdMsg(std::uint32_t id) override;

    bool BrowseRow(int row) override;
    void SelectRecord(std::uint32_t record, bool programmatic) override;
    void SetShowSource(bool on);
    bool IsShowSource() const;
    std::uint32_t RecordOfSearchRow(int row) override;
    bool SearchRecountsRows() const override { return true; }

    // The commands of the window's tool bar.
    static std::vector<std::uint32_t> ToolBarCommands();

protected:
    int ModelRowCount() const override;
    const char* SaveFileName() const override { return "trace.txt"; }
    bool ConsultsHandleSave() const override { return true; }
    void OtherWindowUpdateBrowseLook(bool on, bool withoutRepaint) override;
    void OtherWindowReload() override;
    void OtherWindowSetRefreshPending() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Expansion while painting changed the rows: the list learns the new count afterwards.
    void SyncItemCountLater() const;

    mutable bool syncPending_ = false;
};
