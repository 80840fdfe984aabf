/*
 * Lists the function entries found in the trace, one per row, with the enclosing list window doing
 * the general work. The helper owns the entries and maps rows to trace records and back;
 * GetRowData turns a record into cell texts and colours. IdleWork decides when the list needs
 * refreshing. The window registers itself in the shared DbuTraceState, through which it also
 * reaches the trace window to keep selection and browse look in step.
 */
#include "debugger/gui/trace/DbuFuncTraceWindow.h"

#include <ctime>

#include <boost/format.hpp>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindow.h"
#include "debugger/gui/trace/DbuTraceWindows.h"

using dkit::DcLocation;

DbuFuncTraceWindow::DbuFuncTraceWindow(DbuTraceHelper& helper, QWidget* parent) : DbuTraceListWindow(helper, parent) {
    setObjectName("Function-Trace");
    DgInstallHelpKey(this, "DBU_WND_FUNCTION_TRACE");
    DbuTraceState().functionWindow = this;
    // The toolbar is chosen by the same test that ToolBarCommands uses to add the expressions
    // command, so the two must change together.
    SetToolbarId(DbuHasTraceExpressionsFactory() ? kToolbarWithExpressions : kToolbar);
}

DbuFuncTraceWindow::~DbuFuncTraceWindow() {
    DbuTraceModule& module = DbuTraceState();
    // Browse mode is shared with the trace window, so it is switched off only when that window is
    // not open either.
    if (!module.traceWindow) SetBrowseMode(false, true);
    module.functionWindow = nullptr;
}

std::vector<std::uint32_t> DbuFuncTraceWindow::ToolBarCommands() {
    std::vector<std::uint32_t> commands = {kDbuTraceClear,       kDbuTraceBrowse, kDbuTraceFind, kDbuTraceSave, 0,
                                           kDbuTraceEditSettings};
    if (DbuHasTraceExpressionsFactory()) commands.push_back(kDbuTraceEditExpressions);
    return commands;
}

int DbuFuncTraceWindow::ModelRowCount() const { return helper_.FunctionRowCount(); }

bool DbuFuncTraceWindow::IsBuilding() const { return helper_.FunctionTraceBuilding(); }

bool DbuFuncTraceWindow::GetRowData(int row, std::vector<std::string>& texts,
                                    std::vector<DpCellAttributes>& attributes) const {
    texts.clear();
    attributes.clear();
    const bool executing = helper_.Target().IsExecuting();
    // While the target runs or the list is being built, the row holds a progress text instead of
    // trace data. Execution takes precedence, then a pending fetch, then the count of records
    // still to process.
    if (helper_.FunctionTraceBuilding() || executing) {
        std::string text;
        if (executing)
            text = DbuTraceText(25663);
        else if (helper_.FetchPending())
            text = DbuTraceText(25669);
        else
            text = (boost::format(DbuTraceText(25670)) % helper_.RemainingRecords()).str();
        PlaceholderRow(row, text, texts, attributes);
        return true;
    }
    // Must precede FunctionEntryOf, which has no entry to look up in an empty list.
    if (helper_.FunctionEntries().empty()) return false;
    std::int32_t depth = 0;
    const std::uint32_t r = helper_.FunctionEntryOf(row, depth);
    DcLocation location;
    std::vector<std::string> cells;
    bool notAnInstruction = false;
    if (!helper_.Provider().GetRecord(r, &location, &cells, &notAnInstruction)) return false;
    texts =
        CellsWithTraceText(std::move(cells), notAnInstruction ? std::string() : helper_.FunctionLabel(location, depth));
    // Rows alternate in colour, and the parity picks which half is grey: when true, rows 0, 2 and
    // 4 are grey; when false, rows 1, 3 and 5.
    FillAttributes(attributes, 0, helper_.FunctionParity() == (row % 2 == 0) ? kDbuTraceLightGrey : kDbuTraceWhite);
    return true;
}

void DbuFuncTraceWindow::IdleWork() {
    DbuTraceModule& module = DbuTraceState();
    // exchange reads and clears the flag in one atomic step, so a request arriving just afterwards
    // stays set for the next pass.
    if (module.refreshFunction.exchange(false)) SetRefreshPending();
    if (helper_.FunctionTraceBuilding()) {
        // The progress text changes at most once a second.
        const std::int64_t now = std::time(nullptr);
        if (now > lastRefresh_) {
            SetRefreshPending();
            lastRefresh_ = now;
        }
    } else if (helper_.FunctionTraceChanged()) {
        // Cleared before the refresh is requested, so one finished build causes one refresh and
        // not one per idle pass.
        helper_.ClearFunctionTraceChanged();
        SetRefreshPending();
    }
    DbuTraceListWindow::IdleWork();
}

bool DbuFuncTraceWindow::BrowseRow(int row) {
    if (row < 0) return false;
    std::int32_t depth = 0;
    const std::uint32_t r = helper_.FunctionEntryOf(row, depth);
    // If the helper cannot browse to the record, neither window's selection moves.
    if (!helper_.BrowseTo(r)) return false;
    SelectRecord(r, true);
    if (DbuTraceWindow* other = DbuTraceState().traceWindow) other->SelectRecord(r, true);
    return true;
}

void DbuFuncTraceWindow::SelectRecord(std::uint32_t record, bool programmatic) {
    // A record before the first entry has no row: the selection stays as it is.
    const int row = helper_.FunctionRowOfRecord(record);
    if (row < 0) return;
    // The flag covers only the SelectRow call and is reset straight after, so a later selection by
    // the user is not taken for a programmatic one.
    programmatic_ = programmatic;
    SelectRow(row);
    programmatic_ = false;
    MakeRowVisible(row);
}

std::uint32_t DbuFuncTraceWindow::RecordOfSearchRow(int row) {
    std::int32_t depth = 0;
    return helper_.FunctionEntryOf(row, depth);
}

// This and the two methods below forward to the trace window, looked up afresh on each call
// because it may be closed; then they do nothing.
void DbuFuncTraceWindow::OtherWindowUpdateBrowseLook(bool on, bool withoutRepaint) {
    if (DbuTraceWindow* other = DbuTraceState().traceWindow) other->UpdateBrowseLook(on, withoutRepaint);
}

void DbuFuncTraceWindow::OtherWindowReload() {
    if (DbuTraceWindow* other = DbuTraceState().traceWindow) other->Reload();
}

void DbuFuncTraceWindow::OtherWindowSetRefreshPending() {
    if (DbuTraceWindow* other = DbuTraceState().traceWindow) other->SetRefreshPending();
}
