#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/gui/trace/DbuTraceTarget.h"
#include "debugger/kit/DbProcFunctions.h"
#include "ide/framework/gui/IfIdleChore.h"

class IfPersistentStorage;

// What the Trace and the Function Trace window share over the active trace provider: browse
// mode, whether source lines are interleaved, the column layout, the Trace window's display rows
// (a record takes one line per source line and per disassembly line, expanded only when it is
// drawn, searched or saved), the function-trace entries with their call depths, and bringing
// both up to date after a stop. As an idle chore it finishes fetches the provider reports as not
// ready and builds the function trace in batches, so a long trace never blocks the GUI.
// GUI thread only; the provider is touched only while the target is stopped.
class DbuTraceHelper : public IfIdleChore {
public:
    struct FunctionEntry {
        std::uint32_t record;
        std::int32_t depth;
    };

    // Restores the settings when the session storage exists; `target` defaults to the kernel.
    explicit DbuTraceHelper(DbuTraceDataProvider& provider, std::unique_ptr<DbuTraceTarget> target = nullptr);
    ~DbuTraceHelper() override;

    // After a stop: polls the provider and applies what changed; true when anything did.
    bool Update();
    // Every record unexpanded again; with `restart` the function trace is built from the start.
    void Reset(bool restart);
    // The record of a display row (a row beyond the last is the last), expanding it and up to 15
    // unexpanded rows after it; the rows that expansion added and the row's line within its
    // record.
    std::uint32_t RecordOfRow(std::int32_t row, std::int32_t* added = nullptr, std::int32_t* line = nullptr);
    // The lines a record at the location takes, and how many of them are source lines.
    std::uint32_t CountLines(const dkit::DcLocation& location, std::uint32_t* sourceLines = nullptr);
    // The same count with the texts.
    std::uint32_t BuildLines(const dkit::DcLocation& location, std::vector<std::string>* lines,
                             std::uint32_t* sourceLines = nullptr);
    // Shows the state of record r (the nearest instruction record) in every window that reads
    // the current context.
    bool BrowseTo(std::uint32_t record);
    // The stop context current again.
    void LeaveBrowse();
    std::uint32_t FunctionEntryOf(std::int32_t row, std::int32_t& depth) const;
    // The last function entry at or before the record; -1 when every entry is later.
    std::int32_t FunctionRowOfRecord(std::uint32_t record) const;
    std::string FunctionLabel(const dkit::DcLocation& location, std::int32_t depth);
    std::int32_t RowOfPreviousRecord(std::int32_t row);
    std::int32_t RowOfNextRecord(std::int32_t row);
    // The last display row whose record is at most r.
    std::int32_t LastRowOfRecord(std::uint32_t record) const;
    std::uint32_t RemainingRecords();
    // One function-trace step for the record.
    void ProcessRecord(std::uint32_t record);
    bool DoIdleWork() override { return OnIdle(); }
    bool OnIdle();

    // The rows the Trace window and the Function Trace window show.
    std::int32_t TraceRowCount() const;
    std::int32_t FunctionRowCount() const;

    DbuTraceDataProvider& Provider() const { return provider_; }
    DbuTraceTarget& Target() const { return *target_; }
    bool IsBrowsing() const { return browsing_; }
    void SetBrowsing(bool on) { browsing_ = on; }
    bool ShowSource() const { return showSource_; }
    void SetShowSource(bool on) { showSource_ = on; }
    bool TraceParity() const { return traceParity_; }
    bool FunctionParity() const { return functionParity_; }
    std::vector<DbuTraceColumn>& Columns() { return columns_; }
    const DbuTraceLayout& Layout() const { return layout_; }
    const DbuTraceTraits& Traits() const { return traits_; }
    bool FetchPending() const { return fetchPending_; }
    bool RefreshWhenFetched() const { return refreshWhenFetched_; }
    void ClearRefreshWhenFetched() { refreshWhenFetched_ = false; }
    bool FunctionTraceBuilding() const { return building_; }
    bool FunctionTraceChanged() const { return functionChanged_; }
    void ClearFunctionTraceChanged() { functionChanged_ = false; }
    const std::vector<std::int32_t>& DisplayRows() const { return rows_; }
    const std::deque<FunctionEntry>& FunctionEntries() const { return entries_; }
    std::int32_t CurrentDepth() const { return depth_; }

    // Called on every reload and incremental change, when the find results go stale.
    void SetFindResultsClearer(void (*clear)()) { clearFindResults_ = clear; }

    void RestoreSettings(const IfPersistentStorage& storage);
    void StoreSettings(IfPersistentStorage& storage);

private:
    void ApplyChanges(std::uint32_t added, std::uint32_t dropped);
    void ClearFindResults() {
        if (clearFindResults_) clearFindResults_();
    }
    static std::uint32_t RecordOf(std::int32_t value) {
        return static_cast<std::uint32_t>(value >= 0 ? value : ~value);
    }

    DbuTraceDataProvider& provider_;
    std::unique_ptr<DbuTraceTarget> target_;
    bool browsing_ = false;
    bool showSource_ = true;
    bool traceParity_ = true;
    bool functionParity_ = true;
    std::vector<DbuTraceColumn> columns_;
    DbuTraceLayout layout_;
    DbuTraceTraits traits_;
    bool fetchPending_ = false;
    bool refreshWhenFetched_ = false;
    bool fetched_ = false;
    std::uint32_t fetchedAdded_ = 0;
    std::uint32_t fetchedDropped_ = 0;
    std::uint32_t fetchedResult_ = 0;
    bool building_ = false;
    bool functionChanged_ = false;
    std::vector<std::int32_t> rows_;
    std::deque<FunctionEntry> entries_;
    std::int32_t depth_ = 0;
    std::uint32_t previousKind_ = kDbuTraceNoRecord;
    std::uint32_t processed_ = 0;
    DkLocationRemapper* remapper_ = nullptr;
    void (*clearFindResults_)() = nullptr;
};

// The texts of the trace windows, by the ids the windows and dialogs name them with.
std::string DbuTraceText(std::uint32_t id);
