#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "debugger/gui/windows/DpProbixWindowMixin.h"
#include "debugger/gui/windows/DpVirtualListWindow.h"
#include "ide/framework/gui/IfDockableFrame.h"

class DbuTraceHelper;
class QAction;
class QToolBar;

// What the Trace and the Function Trace window share: the view model's columns with the trace
// column among them, browse mode (the debugger's windows show a selected record's state, in
// both trace windows at once), the commands both offer and their tool bar, and the row count
// the list knows, which follows the view model's rows outside painting (rows grow while records
// are expanded as they are drawn).
class DbuTraceListWindow : public DpVirtualListWindow, public DpProbixWindowMixin, public IfCmdTarget {
    Q_OBJECT
public:
    explicit DbuTraceListWindow(DbuTraceHelper& helper, QWidget* parent = nullptr);
    ~DbuTraceListWindow() override;

    void InitColumns() override;
    void OnRowDoubleClick(int row) override;
    void OnRowSelected(int row) override;
    int GetRowCount() const override { return itemCount_; }
    void Refresh() override;
    void IdleWork() override;

    bool OnCmdMsg(std::uint32_t id) override;
    virtual bool IsCommandEnabled(std::uint32_t id) const;
    virtual bool IsCommandChecked(std::uint32_t id) const;

    // Previous state.
    bool SetBrowseMode(bool on, bool withoutRepaint);
    bool IsBrowsing() const;
    void ToggleBrowse(int row);
    virtual bool BrowseRow(int row) = 0;
    void UpdateBrowseLook(bool on, bool withoutRepaint);
    virtual void SelectRecord(std::uint32_t record, bool programmatic) = 0;
    void Reload();
    void BuildColumns();
    // Searches every row and shows the records found in the results window.
    void Find(bool useRange, std::uint64_t start, std::uint64_t end, bool useText, int column, bool matchCase,
              bool wholeWord, const std::string& text);
    // The record of a row as the search sees it.
    virtual std::uint32_t RecordOfSearchRow(int row) = 0;
    // Whether the search reads the row count again for every row (it grows while rows expand).
    virtual bool SearchRecountsRows() const = 0;

    // The list's item count (the view asks again for the rows it shows).
    void SetItemCount(int count);
    int TopIndex() const;
    int RowsPerPage() const;
    void MakeRowVisible(int row);
    void SelectRow(int row);
    int FirstSelectedRow() const;

    // The tool bar of a pane: one button per command id (0 a separator), enabled and checked as
    // the window's commands are.
    void AddToolBar(QToolBar& bar, const std::vector<std::uint32_t>& commands);
    void UpdateToolBar();

protected:
    // The rows the view model has for this window now.
    virtual int ModelRowCount() const = 0;
    virtual bool IsBuilding() const { return false; }
    virtual const char* SaveFileName() const = 0;
    virtual bool ConsultsHandleSave() const = 0;
    virtual void OtherWindowUpdateBrowseLook(bool on, bool withoutRepaint) = 0;
    virtual void OtherWindowReload() = 0;
    virtual void OtherWindowSetRefreshPending() = 0;
    // The row's placeholder text while the target executes or the data is not ready.
    void PlaceholderRow(int row, const std::string& text, std::vector<std::string>& texts,
                        std::vector<DpCellAttributes>& attributes) const;
    void FillAttributes(std::vector<DpCellAttributes>& attributes, std::int32_t textColor,
                        std::int32_t backColor) const;
    std::vector<std::string> CellsWithTraceText(std::vector<std::string> cells, const std::string& text) const;
    void Save();
    bool SaveAsText(const std::string& path) override;
    void ClearTrace();

    DbuTraceHelper& helper_;
    bool programmatic_ = false;
    bool running_ = false;
    int itemCount_ = 0;

private:
    std::vector<std::pair<QAction*, std::uint32_t>> actions_;
};

// The light grey of every other row and the grey of source lines (0x00bbggrr).
inline constexpr std::int32_t kDbuTraceLightGrey = 0x00E6E6E6;
inline constexpr std::int32_t kDbuTraceSourceGrey = 0x00969696;
inline constexpr std::int32_t kDbuTraceWhite = 0x00FFFFFF;
