#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/plugins/profiling/PrNotifyDispatcher.h"
#include "debugger/plugins/profiling/PrProfiling.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfFileDialog.h"

class IfContentStorage;
class QToolButton;

// The column descriptors of the Profiling window: name, calls, flat time and percent,
// accumulated time and percent. When profiling can only count calls, the time columns go.
class PrColumnTable {
public:
    struct Column {
        std::string header;
        int width = 125;
        int subItem = 0;
    };
    static PrColumnTable& Instance();
    int Count() const { return static_cast<int>(columns_.size()); }
    bool Get(int i, Column& column) const;
    bool Remove(int i);
    // All six again (profiling reset).
    void Restore();

private:
    PrColumnTable() { Restore(); }
    std::vector<Column> columns_;
};

// The link from the table to the windows: a stop and a reset become the table's events.
class PrInfoTableHandler : public PrNotifyDispatcher::Handler {
public:
    void OnNotify(int code) override;
};

// The Profiling window: one row for the time outside every profiled function and one per
// function, with calls, flat and accumulated cycles and their shares of all cycles; its bar
// switches profiling on and off, clears the data, shows the shares as bars, refreshes at once or
// at every stop, and opens the details window. Sorting by any column; the rows are made once
// and only recomputed afterwards, so the order chosen survives refreshes. Runs on the GUI thread
// but for ReportError, which the kernel's thread calls.
class PrProfilingView : public QTreeWidget, public GeEvent<PrInfoTableEvent>::Handler, public IfFontDbEvent::Handler {
public:
    enum Command : std::uint32_t {
        kToggle = 9987,
        kClear = 9988,
        kGraph = 9989,
        kAutoRefresh = 9986,
        kDetails = 9985,
        kRefresh = 9984,
        kSave = 57603,
        kSaveAs = 57604,
    };

    // `bar` receives the window's buttons.
    PrProfilingView(QWidget* bar, QWidget* parent = nullptr);
    ~PrProfilingView() override;
    // The plug-in's Profiling window, null while none exists.
    static PrProfilingView* Current();

    void HandleEvent(const PrInfoTableEvent& event) override;
    void HandleEvent(const IfFontDbEvent& event) override;

    void OnCommand(std::uint32_t id);
    bool ToggleEnable();
    void UpdateControls();
    void FillList();
    void RefreshList();
    void SortBy(int column);
    // The texts of a row's cells, as the window shows and the report writes them.
    static std::string CellText(const PrFunctionRow& row, int column);
    // <0, 0, >0 by the column's value, ascending.
    static int CompareRows(const PrFunctionRow& a, const PrFunctionRow& b, int column);
    // Queues a failure's text (any thread); the GUI thread shows it once.
    void ReportError(const std::string& text);
    // The same for the Profiling window, from any thread, while the window cannot go
    // meanwhile; false when none is open.
    static bool ReportToCurrent(const std::string& text);
    // Writes the rows as the report; a failure shows the path and the system's reason.
    bool SaveReportTo(const std::string& path);

    bool SaveContent(IfContentStorage& storage) const;
    bool RestoreContent(IfContentStorage& storage);
    bool SaveState(IfContentStorage& storage) const { return SaveContent(storage); }
    bool LoadState(IfContentStorage& storage) { return RestoreContent(storage); }

    bool Enabled() const { return enabled_; }
    bool Graph() const { return graph_; }
    bool AutoRefresh() const { return autoRefresh_; }
    bool Timing() const { return timing_; }
    bool Usable() const { return usable_; }
    bool Filled() const { return filled_; }
    bool Ascending() const { return ascending_; }
    int SortColumn() const { return sortColumn_; }
    bool IsInitialised() const { return initialised_; }
    // The row of an item of the list.
    static const PrFunctionRow* RowOf(const QTreeWidgetItem* item);

private:
    void Initialise();
    void MakeBar(QWidget* bar);
    void ShowQueuedError();
    void SaveReport();
    void SetButton(std::uint32_t id, bool enabled, bool checked);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    bool ascending_ = true;
    bool graph_ = false;
    bool enabled_ = false;
    bool autoRefresh_ = false;
    bool timing_ = true;
    bool usable_ = true;
    bool filled_ = false;
    bool initialised_ = false;
    int sortColumn_ = -1;
    QWidget* bar_ = nullptr;
    QTimer sessionPoll_;
    QTimer commandStates_;
    std::mutex errorsMutex_;
    std::deque<std::string> errors_;
};

// The details window: the selected row's times, which functions called it and how often, and
// which it called.
class PrFunctionDetailsView : public QPlainTextEdit,
                              public GeEvent<PrInfoTableEvent>::Handler,
                              public IfFontDbEvent::Handler {
public:
    explicit PrFunctionDetailsView(QWidget* parent = nullptr);
    void HandleEvent(const PrInfoTableEvent& event) override;
    void HandleEvent(const IfFontDbEvent& event) override;
    void Refresh();
    // The text for the selected row (or the hint when there is none).
    static std::string DetailsText();
    bool SaveState(IfContentStorage&) const { return true; }
    bool LoadState(IfContentStorage&) { return true; }
};
