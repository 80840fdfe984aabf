/*
 * Draws the trace as rows and turns the user's commands and keys into changes of the provider and
 * the view model. Painting asks for one row at a time; the view model maps the row to a record and
 * a line in it, and may add rows while doing so. The list's own count therefore lags behind and is
 * brought up to date before rows are selected or scrolled to, or just after painting. Browsing and
 * selection are passed on to the function trace window when that one is open.
 */
#include "debugger/gui/trace/DbuTraceWindow.h"

#include <QKeyEvent>
#include <QTimer>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/trace/DbuFuncTraceWindow.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindows.h"

using dkit::DcLocation;

DbuTraceWindow::DbuTraceWindow(DbuTraceHelper& helper, QWidget* parent) : DbuTraceListWindow(helper, parent) {
    setObjectName("Driver-Trace");
    DgInstallHelpKey(this, "DBU_WND_TRACE");
    DbuTraceState().traceWindow = this;
    SetToolbarId(DbuHasTraceExpressionsFactory() ? kToolbarWithExpressions : kToolbar);
}

// Browse mode belongs to both trace windows, so it ends here only when the function window is
// already gone. The shared pointer is cleared last, after SetBrowseMode has run.
DbuTraceWindow::~DbuTraceWindow() {
    DbuTraceModule& module = DbuTraceState();
    if (!module.functionWindow) SetBrowseMode(false, true);
    module.traceWindow = nullptr;
}

std::vector<std::uint32_t> DbuTraceWindow::ToolBarCommands() {
    std::vector<std::uint32_t> commands = {
        kDbuTraceEnable,      kDbuTraceClear, kDbuTraceToggleSource, kDbuTraceBrowse, kDbuTraceFind, kDbuTraceSave, 0,
        kDbuTraceEditSettings};
    if (DbuHasTraceExpressionsFactory()) commands.push_back(kDbuTraceEditExpressions);
    return commands;
}

int DbuTraceWindow::ModelRowCount() const { return helper_.TraceRowCount(); }

// Changing the count in the middle of painting would disturb the list, so it waits for the event
// loop. The pending flag merges requests: a paint that expands ten records queues one update. With
// the window as the timer's context, the call is dropped if the window is destroyed first.
void DbuTraceWindow::SyncItemCountLater() const {
    if (syncPending_) return;
    syncPending_ = true;
    auto* self = const_cast<DbuTraceWindow*>(this);
    QTimer::singleShot(0, self, [self] {
        // Cleared before the count is set, so that an expansion caused by it can queue another
        // update.
        self->syncPending_ = false;
        self->SetItemCount(self->ModelRowCount());
    });
}

bool DbuTraceWindow::GetRowData(int row, std::vector<std::string>& texts,
                                std::vector<DpCellAttributes>& attributes) const {
    texts.clear();
    attributes.clear();
    const bool executing = helper_.Target().IsExecuting();
    // Neither records nor disassembly are read while the target runs or a fetch is pending;
    // running decides the text when both hold.
    if (helper_.FetchPending() || executing) {
        PlaceholderRow(row, DbuTraceText(executing ? 25663 : 25664), texts, attributes);
        return true;
    }
    std::int32_t added = 0, line = 0;
    const std::uint32_t r = helper_.RecordOfRow(row, &added, &line);
    if (added != 0) SyncItemCountLater();
    DcLocation location;
    std::vector<std::string> cells;
    bool notAnInstruction = false;
    if (helper_.DisplayRows().empty() || !helper_.Provider().GetRecord(r, &location, &cells, &notAnInstruction))
        return false;
    // s receives the number of leading lines that are drawn in the source colour.
    std::uint32_t s = 0;
    if (!notAnInstruction) {
        std::vector<std::string> lines;
        helper_.BuildLines(location, &lines, &s);
        const std::string text =
            static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)] : std::string();
        if (static_cast<std::size_t>(line) + 1 < lines.size()) {
            texts.assign(static_cast<std::size_t>(std::max(helper_.Layout().traceColumn, 0)), std::string());
            texts.push_back(text);
        } else {
            texts = CellsWithTraceText(std::move(cells), text);
        }
    } else {
        texts = CellsWithTraceText(std::move(cells), std::string());
    }
    // The shade follows the record's parity, not the row's, so all lines of one record share a
    // background.
    const bool even = r % 2 == 0;
    FillAttributes(attributes, static_cast<std::uint32_t>(line) < s ? kDbuTraceSourceGrey : 0,
                   helper_.TraceParity() == even ? kDbuTraceLightGrey : kDbuTraceWhite);
    return true;
}

void DbuTraceWindow::IdleWork() {
    DbuTraceModule& module = DbuTraceState();
    // The exchange takes the flag and clears it in one step, so a start that arrives afterwards
    // sets it again and is not lost.
    if (module.refreshTrace.exchange(false)) SetRefreshPending();
    if (helper_.RefreshWhenFetched() && !helper_.FetchPending()) {
        helper_.ClearRefreshWhenFetched();
        SetRefreshPending();
    }
    DbuTraceListWindow::IdleWork();
}

bool DbuTraceWindow::IsCommandEnabled(std::uint32_t id) const {
    if (DbuTraceState().running.load(std::memory_order_acquire)) return false;
    if (id == kDbuTraceEnable) return helper_.Provider().CanToggle();
    if (id == kDbuTraceToggleSource) return true;
    return DbuTraceListWindow::IsCommandEnabled(id);
}

bool DbuTraceWindow::IsCommandChecked(std::uint32_t id) const {
    if (id == kDbuTraceEnable) return helper_.Provider().IsEnabled();
    if (id == kDbuTraceToggleSource) return helper_.ShowSource();
    return DbuTraceListWindow::IsCommandChecked(id);
}

bool DbuTraceWindow::OnCmdMsg(std::uint32_t id) {
    // A disabled command still counts as handled and does not reach the base class.
    if (id == kDbuTraceEnable) {
        if (IsCommandEnabled(id)) helper_.Provider().SetEnabled(!helper_.Provider().IsEnabled());
        return true;
    }
    if (id == kDbuTraceToggleSource) {
        if (IsCommandEnabled(id)) SetShowSource(!IsShowSource());
        return true;
    }
    return DbuTraceListWindow::OnCmdMsg(id);
}

// Both windows move their selection only after the view model has accepted the record.
bool DbuTraceWindow::BrowseRow(int row) {
    if (row < 0) return false;
    const std::uint32_t r = helper_.RecordOfRow(row);
    if (!helper_.BrowseTo(r)) return false;
    SelectRecord(r, true);
    if (DbuFuncTraceWindow* other = DbuTraceState().functionWindow) other->SelectRecord(r, true);
    return true;
}

void DbuTraceWindow::SelectRecord(std::uint32_t record, bool programmatic) {
    SetItemCount(ModelRowCount());
    const int row = helper_.LastRowOfRecord(record);
    // The flag is up only during SelectRow, which marks this selection as made by code.
    programmatic_ = programmatic;
    SelectRow(row);
    programmatic_ = false;
    MakeRowVisible(row);
}

void DbuTraceWindow::SetShowSource(bool on) {
    if (on == helper_.ShowSource()) return;
    helper_.SetShowSource(on);
    if (!helper_.FetchPending() && helper_.DisplayRows().empty()) return;
    // The record near the bottom of the page is the anchor: row numbers change when source lines
    // come or go, record numbers do not.
    const std::uint32_t r = helper_.RecordOfRow(TopIndex() + RowsPerPage());
    setUpdatesEnabled(false);
    helper_.Reset(false);
    SetItemCount(ModelRowCount());
    // Called for its effect, not its result: looking the row up can expand the record and add
    // rows. The count and the record's last row are therefore read again below.
    helper_.RecordOfRow(helper_.LastRowOfRecord(r));
    SetItemCount(ModelRowCount());
    MakeRowVisible(helper_.LastRowOfRecord(r));
    setUpdatesEnabled(true);
    viewport()->repaint();
}

bool DbuTraceWindow::IsShowSource() const { return helper_.ShowSource(); }

std::uint32_t DbuTraceWindow::RecordOfSearchRow(int row) { return helper_.RecordOfRow(row); }

void DbuTraceWindow::keyPressEvent(QKeyEvent* event) {
    const int row = FirstSelectedRow();
    // Steps by record rather than by row, so a record's source lines are skipped. Ctrl with an
    // arrow keeps the base class's behaviour. Unlike in SelectRecord, programmatic_ stays false
    // here.
    if (helper_.IsBrowsing() && row >= 0 && !(event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int target = event->key() == Qt::Key_Up ? helper_.RowOfPreviousRecord(row) : helper_.RowOfNextRecord(row);
        SetItemCount(ModelRowCount());
        SelectRow(target);
        MakeRowVisible(target);
        event->accept();
        return;
    }
    DbuTraceListWindow::keyPressEvent(event);
}

void DbuTraceWindow::OtherWindowUpdateBrowseLook(bool on, bool withoutRepaint) {
    if (DbuFuncTraceWindow* other = DbuTraceState().functionWindow) other->UpdateBrowseLook(on, withoutRepaint);
}

void DbuTraceWindow::OtherWindowReload() {
    if (DbuFuncTraceWindow* other = DbuTraceState().functionWindow) other->Reload();
}

void DbuTraceWindow::OtherWindowSetRefreshPending() {
    if (DbuFuncTraceWindow* other = DbuTraceState().functionWindow) other->SetRefreshPending();
}
