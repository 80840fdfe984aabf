/*
 * Shared behaviour of the list windows over a DbuTraceHelper: columns, row count, browse mode,
 * commands, saving and searching. Refresh lets the helper update and then brings itemCount_, the
 * count announced to the Qt view, into line with ModelRowCount. Commands pass through OnCmdMsg,
 * which checks IsCommandEnabled before acting. Browse mode lives in the helper, so a change made
 * here is also passed to the other window. Reading row data can expand records and add rows, which
 * is why saving and searching finish by setting the item count again.
 */
#include "debugger/gui/trace/DbuTraceListWindow.h"

#include <algorithm>
#include <memory>

#include <boost/regex.hpp>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolBar>

#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/gui/session/DbuDelayedProgressBar.h"
#include "debugger/gui/trace/DbuTraceFind.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindows.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "platform/OutputFile.h"

using dkit::DcLocation;

namespace {

constexpr unsigned kSaveFlags = 0x8806;  // overwrite prompt, no read-only box, path must exist

// The text box of a tool button: the tip's second part.
QString ButtonText(std::uint32_t id) {
    // A text without a line feed serves as both the button's text and its tip.
    const std::string text = DbuTraceText(id);
    const std::size_t newline = text.find('\n');
    return QString::fromStdString(newline == std::string::npos ? text : text.substr(newline + 1));
}

QString ButtonTip(std::uint32_t id) {
    const std::string text = DbuTraceText(id);
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

}  // namespace

DbuTraceListWindow::DbuTraceListWindow(DbuTraceHelper& helper, QWidget* parent)
    : DpVirtualListWindow(parent), DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)), helper_(helper) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

DbuTraceListWindow::~DbuTraceListWindow() = default;

// While the target runs the window is disabled and the helper is not polled; the row count then
// reflects what the helper already holds.
void DbuTraceListWindow::InitColumns() {
    running_ = helper_.Target().IsExecuting();
    setEnabled(!running_);
    BuildColumns();
    if (!running_) {
        UpdateBrowseLook(helper_.IsBrowsing(), false);
        helper_.Update();
    }
    SetItemCount(ModelRowCount());
}

void DbuTraceListWindow::BuildColumns() {
    while (GetColumnCount() > 0) DeleteColumn(GetColumnCount() - 1);
    std::vector<DbuTraceColumn>& columns = helper_.Columns();
    columns.clear();
    helper_.Provider().GetColumns(columns);
    const DbuTraceLayout& layout = helper_.Layout();
    // The loop goes one past the provider's columns so that the trace column can also come last.
    // With trace column 1 and columns A and B the order is A, trace, B.
    for (std::size_t i = 0; i <= columns.size(); ++i) {
        if (static_cast<std::int32_t>(i) == layout.traceColumn)
            InsertColumn(layout.traceTitle, layout.traceWidth, kLeft);
        if (i < columns.size()) InsertColumn(columns[i].title, columns[i].width, kLeft);
    }
}

// Qt requires row changes to be announced around the moment the count changes, with inclusive
// ranges: growing from 3 to 5 inserts rows 3 to 4, and shrinking back removes the same rows.
void DbuTraceListWindow::SetItemCount(int count) {
    if (count == itemCount_) {
        viewport()->update();
        return;
    }
    if (count > itemCount_) {
        BeginInsertRows(itemCount_, count - 1);
        itemCount_ = count;
        EndInsertRows();
    } else {
        BeginRemoveRows(count, itemCount_ - 1);
        itemCount_ = count;
        EndRemoveRows();
    }
    viewport()->update();
}

// An empty list has no item at that point and gives 0.
int DbuTraceListWindow::TopIndex() const {
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int DbuTraceListWindow::RowsPerPage() const {
    // The size hint is -1 when there is no row to measure; the lower limit keeps the division
    // valid.
    const int height = std::max(sizeHintForRow(0), 1);
    return std::max(viewport()->height() / height, 1);
}

void DbuTraceListWindow::MakeRowVisible(int row) {
    if (row < 0 || row >= itemCount_) return;
    scrollTo(model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

// A row outside the list, such as the -1 of FirstSelectedRow, leaves the selection unchanged.
void DbuTraceListWindow::SelectRow(int row) {
    if (row < 0 || row >= itemCount_) return;
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives -1 when nothing is selected or no selection model exists yet.
int DbuTraceListWindow::FirstSelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int first = -1;
    for (const QModelIndex& index : rows) first = first < 0 ? index.row() : std::min(first, index.row());
    return first;
}

void DbuTraceListWindow::Refresh() {
    running_ = helper_.Target().IsExecuting();
    setEnabled(!running_);
    if (running_) {
        viewport()->update();
        return;
    }
    // The position is taken before the update, because afterwards the old end of the list is no
    // longer known. With top row 80, 20 rows per page and 100 rows the view is at the end and will
    // follow new records.
    const int t = TopIndex(), p = RowsPerPage(), c = itemCount_;
    const bool changed = helper_.Update();
    const int rows = ModelRowCount();
    const bool atEnd = t + p >= c;
    // The helper is shared and reports a change only to the caller whose Update applied it.
    // Comparing the row counts lets a window notice growth that the other one has already
    // consumed.
    if (changed || helper_.FetchPending() || IsBuilding() || itemCount_ != rows) {
        SetItemCount(rows);
        if (atEnd) MakeRowVisible(itemCount_ - 1);
    }
    if (changed && atEnd) MakeRowVisible(itemCount_ - 1);
}

void DbuTraceListWindow::IdleWork() {
    DbuTraceModule& module = DbuTraceState();
    // The flag is read and cleared in one step, so a request set in the meantime is not lost.
    if (module.leaveBrowse.exchange(false)) {
        // Both windows leave browse mode once, whichever sees the stop first.
        SetBrowseMode(false, true);
    }
    // Enabling depends on the selection and on background building, which change without a
    // command, so the buttons are brought up to date on each idle pass.
    UpdateToolBar();
}

bool DbuTraceListWindow::IsBrowsing() const { return helper_.IsBrowsing(); }

// Returns the previous mode. The looks and the stop context are touched only on a real change, so
// switching off twice does no harm.
bool DbuTraceListWindow::SetBrowseMode(bool on, bool withoutRepaint) {
    const bool previous = helper_.IsBrowsing();
    helper_.SetBrowsing(on);
    if (previous != on) {
        UpdateBrowseLook(on, withoutRepaint);
        OtherWindowUpdateBrowseLook(on, withoutRepaint);
        if (!on) helper_.LeaveBrowse();
    }
    return previous;
}

void DbuTraceListWindow::UpdateBrowseLook(bool on, bool withoutRepaint) {
    if (on)
        SetHighlightColor(QColor(255, 255, 0));
    else
        ResetHighlightColor();
    // With single selection only one row carries the highlight, so one row is enough to repaint.
    if (!withoutRepaint) RepaintRow(FirstSelectedRow());
}

// Switching off ignores the row, which may then be -1. Switching on happens only after BrowseRow
// has succeeded, so a failed attempt leaves the mode off.
void DbuTraceListWindow::ToggleBrowse(int row) {
    if (helper_.IsBrowsing())
        SetBrowseMode(false, false);
    else if (BrowseRow(row))
        SetBrowseMode(true, false);
}

void DbuTraceListWindow::OnRowDoubleClick(int row) {
    // Until building and fetching are finished the rows do not stand for records.
    if (IsBuilding() || helper_.FetchPending()) return;
    ToggleBrowse(row);
}

// In browse mode the shown state follows the selection; if the new row cannot be browsed to, the
// mode ends rather than leaving another record's state under the highlight. Changes made while
// programmatic_ is set are ignored.
void DbuTraceListWindow::OnRowSelected(int row) {
    if (programmatic_) return;
    if (helper_.IsBrowsing() && !BrowseRow(row)) SetBrowseMode(false, false);
}

void DbuTraceListWindow::Reload() {
    BuildColumns();
    SetRefreshPending();
}

// Leaving browse mode skips the repaint, since both windows are marked for a refresh right after
// it.
void DbuTraceListWindow::ClearTrace() {
    helper_.Provider().Clear();
    SetBrowseMode(false, true);
    SetRefreshPending();
    OtherWindowSetRefreshPending();
    DbuClearFindResults();
}

// Nothing is enabled while the target runs. Browse stays available without a selection while
// browsing, so that the mode can be left.
bool DbuTraceListWindow::IsCommandEnabled(std::uint32_t id) const {
    if (DbuTraceState().running.load(std::memory_order_acquire)) return false;
    switch (id) {
    case kDbuTraceClear: return true;
    case kDbuTraceBrowse: return !IsBuilding() && (helper_.IsBrowsing() || FirstSelectedRow() >= 0);
    case kDbuTraceFind:
    case kDbuStandardFind: return !IsBuilding() && itemCount_ > 0 && !helper_.FetchPending();
    case kDbuTraceSave:
    case kDbuStandardSave:
    case kDbuStandardSaveAs: return !IsBuilding();
    case kDbuTraceEditSettings: return helper_.Traits().hasSettings;
    case kDbuTraceEditExpressions: return DbuHasTraceExpressionsFactory();
    default: return false;
    }
}

bool DbuTraceListWindow::IsCommandChecked(std::uint32_t id) const {
    return id == kDbuTraceBrowse && helper_.IsBrowsing();
}

bool DbuTraceListWindow::OnCmdMsg(std::uint32_t id) {
    // Five of the trace commands count as handled even when disabled, so they end here. The
    // standard find and save commands and the expressions command return false instead.
    if (!IsCommandEnabled(id))
        return id == kDbuTraceClear || id == kDbuTraceBrowse || id == kDbuTraceFind || id == kDbuTraceSave ||
               id == kDbuTraceEditSettings;
    switch (id) {
    case kDbuTraceClear: ClearTrace(); return true;
    case kDbuTraceBrowse: {
        const int row = FirstSelectedRow();
        if (row >= 0 || helper_.IsBrowsing()) ToggleBrowse(row);
        return true;
    }
    case kDbuTraceFind:
    case kDbuStandardFind:
        // The provider may handle the search itself; the dialog opens only if it declines. Saving
        // works the same way, but asks the provider only when ConsultsHandleSave agrees.
        if (!helper_.Provider().HandleFind()) DbuRunTraceFind(*this);
        return true;
    case kDbuTraceSave:
    case kDbuStandardSave:
    case kDbuStandardSaveAs:
        if (!ConsultsHandleSave() || !helper_.Provider().HandleSave()) Save();
        return true;
    case kDbuTraceEditSettings:
        // New settings can change the columns, so both windows rebuild theirs, and the find
        // results are dropped; a false result leaves everything as it was.
        if (helper_.Traits().hasSettings && helper_.Provider().EditSettings()) {
            Reload();
            OtherWindowReload();
            DbuClearFindResults();
        }
        return true;
    case kDbuTraceEditExpressions: IfDesktop::Instance().CreateWnd("TRACEEXPRESSIONS", true); return true;
    default: return false;
    }
}

void DbuTraceListWindow::Save() {
    IfFileDialog dialog(false, "txt", SaveFileName(), kSaveFlags, DbuTraceText(25667).c_str(), this);
    dialog.setWindowTitle(QString::fromStdString(DbuTraceText(25668)));
    if (dialog.DoModal() != QDialog::Accepted || dialog.Selection().isEmpty()) return;
    SaveAsText(dialog.Selection().front().toStdString());
}

bool DbuTraceListWindow::SaveAsText(const std::string& path) {
    std::string reason;
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::Create(path, nullptr, reason);
    if (!file) return false;
    // The rows grow while records are expanded on the way, source lines included.
    for (int row = 0; row < ModelRowCount(); ++row) {
        std::vector<std::string> texts;
        std::vector<DpCellAttributes> attributes;
        GetRowData(row, texts, attributes);
        std::string line;
        // Cells are separated by tabs, with none after the last: cells a and b give "a", a tab,
        // "b" and a line feed.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i) line += '\t';
            line += texts[i];
        }
        line += '\n';
        file->Write(line);
    }
    // Tells the view about the rows that expansion added during the loop.
    SetItemCount(ModelRowCount());
    return file->Commit(reason);
}

// The text goes into the trace column of the topmost visible row only, so the message appears once
// and stays in view while scrolling. With trace column 2 the cells are two empty ones and then the
// text.
void DbuTraceListWindow::PlaceholderRow(int row, const std::string& text, std::vector<std::string>& texts,
                                        std::vector<DpCellAttributes>& attributes) const {
    texts.assign(static_cast<std::size_t>(std::max(helper_.Layout().traceColumn, 0)), std::string());
    texts.push_back(row == TopIndex() ? text : std::string());
    DpCellAttributes cell;
    cell.fontStyle = 1;
    cell.textColor = 0;
    cell.backColor = kDbuTraceWhite;
    attributes.assign(1, cell);
}

void DbuTraceListWindow::FillAttributes(std::vector<DpCellAttributes>& attributes, std::int32_t textColor,
                                        std::int32_t backColor) const {
    const std::vector<DbuTraceColumn>& columns = helper_.Columns();
    const std::int32_t traceColumn = helper_.Layout().traceColumn;
    attributes.clear();
    // Walks the columns in the same order as BuildColumns, so each attribute lands on its own
    // column. With trace column 1 and a proportional and a fixed column the styles are 1, 4, 4.
    for (std::size_t i = 0; i <= columns.size(); ++i) {
        DpCellAttributes cell;
        cell.textColor = textColor;
        cell.backColor = backColor;
        if (static_cast<std::int32_t>(i) == traceColumn) {
            cell.fontStyle = 4;
            attributes.push_back(cell);
        }
        if (i < columns.size()) {
            cell.fontStyle = columns[i].proportional ? 1 : 4;
            attributes.push_back(cell);
        }
    }
}

// With trace column 1, cells A and B become A, text, B. If there are fewer cells than that
// position, the text goes at the end.
std::vector<std::string> DbuTraceListWindow::CellsWithTraceText(std::vector<std::string> cells,
                                                                const std::string& text) const {
    const auto at = static_cast<std::size_t>(std::max(helper_.Layout().traceColumn, 0));
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(std::min(at, cells.size())), text);
    return cells;
}

// An id of 0 stands for a separator, which gets no entry in actions_.
void DbuTraceListWindow::AddToolBar(QToolBar& bar, const std::vector<std::uint32_t>& commands) {
    for (std::uint32_t id : commands) {
        if (id == 0) {
            bar.addSeparator();
            continue;
        }
        QAction* action = bar.addAction(ButtonText(id));
        action->setToolTip(ButtonTip(id));
        action->setObjectName(QString::number(id));
        action->setCheckable(id == kDbuTraceEnable || id == kDbuTraceToggleSource || id == kDbuTraceBrowse);
        // Qt flips a checkable action before triggered is emitted, so the buttons are set again
        // from the real state in case the command did not change it. With this window as context
        // the connection ends when it is destroyed.
        connect(action, &QAction::triggered, this, [this, id] {
            OnCmdMsg(id);
            UpdateToolBar();
        });
        actions_.emplace_back(action, id);
    }
    UpdateToolBar();
}

void DbuTraceListWindow::UpdateToolBar() {
    for (const auto& [action, id] : actions_) {
        action->setEnabled(IsCommandEnabled(id));
        // setChecked does not emit triggered, so this cannot run the command again.
        if (action->isCheckable()) action->setChecked(IsCommandChecked(id));
    }
}

// Tests each row against the address range, the text or both; with neither, every row matches.
// Stopping through the progress bar ends the loop, and what was found until then is still shown.
void DbuTraceListWindow::Find(bool useRange, std::uint64_t start, std::uint64_t end, bool useText, int column,
                              bool matchCase, bool wholeWord, const std::string& text) {
    boost::regex expression;
    if (useText) expression = DbuTraceSearchPattern(text, matchCase, wholeWord);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int startCount = ModelRowCount();
    DbuDelayedProgressBar progress(DbuTraceText(25665), 0, startCount, 2, 100, true);
    std::vector<std::uint32_t> found;
    // Where rows can expand during the search the limit is counted again on each pass, otherwise
    // the added rows at the end would be missed.
    for (int i = 0; i < (SearchRecountsRows() ? ModelRowCount() : startCount); ++i) {
        if (progress.Step(i)) break;
        const std::uint32_t r = RecordOfSearchRow(i);
        // Both ends of the range are included, and a record without a readable instruction never
        // matches. This comes before the text test, so texts are not built for rows already ruled
        // out.
        if (useRange) {
            DcLocation location;
            bool notAnInstruction = false;
            if (!helper_.Provider().GetRecord(r, &location, nullptr, &notAnInstruction) || notAnInstruction ||
                location.GetAddress() < start || location.GetAddress() > end)
                continue;
        }
        if (useText) {
            std::vector<std::string> texts;
            std::vector<DpCellAttributes> attributes;
            GetRowData(i, texts, attributes);
            bool match = false;
            // A negative column accepts a match in any cell; a column beyond the row's texts
            // matches nothing.
            if (column < 0) {
                for (const std::string& cell : texts)
                    if ((match = boost::regex_search(cell, expression))) break;
            } else if (static_cast<std::size_t>(column) < texts.size()) {
                match = boost::regex_search(texts[static_cast<std::size_t>(column)], expression);
            }
            if (!match) continue;
        }
        found.push_back(r);
    }
    QApplication::restoreOverrideCursor();
    // GetRowData may have expanded records, so the view's count is corrected before results are
    // shown.
    SetItemCount(ModelRowCount());
    DbuClearFindResults();
    if (!found.empty())
        DbuShowFindResults(found);
    else
        DbuReportNothingFound();
}
