/*
 * Shows the results of function profiling in two windows: a sortable list with a row for the root
 * and one per function, and a text page on the selected row's callers and callees. The list starts
 * empty and unconfigured until a session is open; FillList then builds the rows and RefreshList
 * reads new numbers into those same items, so order and selection survive. Buttons and context
 * menu both end in OnCommand, which changes the shared profiling state and then brings the buttons
 * back in line. Selecting a row stores its key in PrInfoTable, where the details page picks it up.
 * Failures may arrive from another thread, so they are queued and shown on the GUI thread.
 */
#include "debugger/plugins/profiling/PrProfilingView.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkLog.h"
#include "debugger/plugins/profiling/PrPluginCmdHandler.h"
#include "debugger/plugins/profiling/PrTexts.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/OutputFile.h"

namespace {

// The Profiling window while it exists. The kernel's thread reads it to report a failure, so
// it is read and cleared under the lock.
std::mutex currentMutex;
PrProfilingView* current = nullptr;
// The column of the last sort, for every Profiling window of the process.
int lastSortColumn = -1;

// SaveContent files the sort, the selection and the scroll positions under the first of these
// levels, and the two view flags and the column widths under the second. RestoreContent reads the
// widths back from the second level, so the two methods must agree on it.
constexpr int kIdentityLevel = 1;
constexpr int kViewLevel = 3;

// An item of the list and the row it shows.
class PrRowItem : public QTreeWidgetItem {
public:
    explicit PrRowItem(const PrFunctionRow& row) : row(row) {}
    // A snapshot, not a view of the table: sorting, the report and the cell texts use these
    // numbers until RefreshList fills them in again.
    PrFunctionRow row;
};

std::string Number(std::uint64_t value) {
    char text[32];
    // The largest 64-bit value has 20 digits, so the buffer has room for it and the terminator.
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    return text;
}

std::string Percent(double value) {
    char text[32];
    // PrGraphDelegate parses this text back into a number, so it has to stay a plain decimal:
    // 33.333 becomes 33.33, while an added percent sign would make the bar read it as zero.
    std::snprintf(text, sizeof text, "%0.2f", value);
    return text;
}

// Draws the percentage cells as bars while the graph flag is set.
class PrGraphDelegate : public QStyledItemDelegate {
public:
    // The view is made the Qt parent because setItemDelegate does not take ownership; the delegate
    // is then destroyed together with its view.
    explicit PrGraphDelegate(PrProfilingView& view) : QStyledItemDelegate(&view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Columns 3 and 5 are the flat and accumulated percentages, numbered as in CellText. Other
        // cells, and these too while the flag is off, are drawn as ordinary text.
        if (!view_.Graph() || (index.column() != 3 && index.column() != 5)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect cell = option.rect.adjusted(0, 2, 0, -2);
        painter->fillRect(cell, QColor(192, 192, 192));
        const double percent = index.data().toString().toDouble();
        // The bar starts one pixel in, so its full length is one less than the cell. In a cell 101
        // pixels wide, 50.00 gives 50 * 100 / 100 = 50 pixels, and 100.00 gives 100, which ends at
        // the right edge.
        const int width = static_cast<int>(percent * (option.rect.width() - 1) / 100);
        painter->fillRect(QRect(cell.left() + 1, cell.top(), width, cell.height()), QColor(0, 0, 128));
    }

private:
    PrProfilingView& view_;
};

QIcon BarIcon(std::uint32_t id) {
    // The bar's buttons: small glyphs in place of the resource icons.
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    switch (id) {
    case PrProfilingView::kToggle:
        painter.setBrush(QColor(0, 160, 0));
        painter.drawEllipse(3, 3, 10, 10);
        break;
    case PrProfilingView::kClear:
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    case PrProfilingView::kGraph:
        painter.fillRect(2, 9, 3, 5, QColor(0, 0, 128));
        painter.fillRect(7, 5, 3, 9, QColor(0, 0, 128));
        painter.fillRect(12, 2, 3, 12, QColor(0, 0, 128));
        break;
    case PrProfilingView::kAutoRefresh:
        // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and runs
        // for 300, which leaves a gap of 60.
        painter.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
        break;
    case PrProfilingView::kDetails:
        painter.drawRect(3, 2, 10, 12);
        painter.drawLine(5, 6, 11, 6);
        break;
    // The refresh button lands here and gets the same open circle as automatic refresh, without
    // the letter.
    default: painter.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16); break;
    }
    return QIcon(pixmap);
}

}  // namespace

// ---- columns ----------------------------------------------------------------------------------

PrColumnTable& PrColumnTable::Instance() {
    // One table for the whole process, built on first use. A window reads it in Initialise, so a
    // column removed earlier is missing from windows set up afterwards.
    static PrColumnTable table;
    return table;
}

bool PrColumnTable::Get(int i, Column& column) const {
    if (i < 0 || i >= Count()) return false;
    column = columns_[i];
    return true;
}

bool PrColumnTable::Remove(int i) {
    if (i < 0 || i >= Count()) return false;
    // Later columns move down one position, but each keeps the number that Restore stored with it.
    // After Remove(2) on a full table, position 2 holds the column numbered 3.
    columns_.erase(columns_.begin() + i);
    return true;
}

void PrColumnTable::Restore() {
    columns_.clear();
    // 125 is also the width that SaveContent and RestoreContent fall back on; keep the three the
    // same.
    for (int i = 0; i < 6; ++i) columns_.push_back({kPrColumnHeaders[i], 125, i});
}

// Turns debugger notifications into table events. A changed context becomes code 1, which the list
// follows only with automatic refresh on; a reset becomes code 0, which refreshes it regardless.
// Other notifications are ignored.
void PrInfoTableHandler::OnNotify(int code) {
    if (code == PrNotifyCodes::kContextChanged)
        GeEvent<PrInfoTableEvent>::Notify(PrInfoTableEvent{1});
    else if (code == PrNotifyCodes::kReset)
        GeEvent<PrInfoTableEvent>::Notify(PrInfoTableEvent{0});
}

// ---- the Profiling window ---------------------------------------------------------------------

PrProfilingView* PrProfilingView::Current() { return current; }

// The window can be created before a session exists. It then has a single column and no rows, and
// a timer looks every 100 ms until a session is open and Initialise can run.
PrProfilingView::PrProfilingView(QWidget* bar, QWidget* parent) : QTreeWidget(parent) {
    setObjectName("Profiling");
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemDelegate(new PrGraphDelegate(*this));
    setColumnCount(1);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(this, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // The item is null when the list empties; RowOf then gives null and the table keeps its
        // earlier selection.
        if (const PrFunctionRow* row = RowOf(item)) PrInfoTable::Instance().SetSelection(row->key);
    });
    MakeBar(bar);
    {
        std::lock_guard lock(currentMutex);
        // The window created last receives the error reports, even if an older one is still open.
        current = this;
    }
    if (PrIsSessionOpen()) {
        Initialise();
    } else {
        connect(&sessionPoll_, &QTimer::timeout, this, [this] {
            if (!PrIsSessionOpen()) return;
            // Stopped before Initialise so that the setup runs once and not again on the next
            // tick.
            sessionPoll_.stop();
            Initialise();
        });
        sessionPoll_.start(100);
    }
    // The buttons follow the target, as the framework's idle update would have them.
    connect(&commandStates_, &QTimer::timeout, this, [this] { UpdateControls(); });
    commandStates_.start(250);
}

PrProfilingView::~PrProfilingView() {
    std::lock_guard lock(currentMutex);
    // A newer window may have taken this place, and it must stay reachable when an older one
    // closes.
    if (current == this) current = nullptr;
}

// Null for a null item or one that is not a PrRowItem. SortBy and SaveReportTo dereference the
// result unchecked, which holds as long as top-level items come from FillList.
const PrFunctionRow* PrProfilingView::RowOf(const QTreeWidgetItem* item) {
    const auto* row = dynamic_cast<const PrRowItem*>(item);
    return row ? &row->row : nullptr;
}

void PrProfilingView::MakeBar(QWidget* bar) {
    // The bar is optional. Without one bar_ is not set here, and the code that looks up buttons
    // tests it first.
    if (!bar) return;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    struct Button {
        std::uint32_t id;
        const char* tip;
        bool checkable;
    };
    const Button buttons[] = {
        {kToggle, "Enable or disable profiling", true},
        {kClear, "Clear the profiling data", false},
        {kGraph, "Show percentages as bars", true},
        {kDetails, "Show the function details", false},
        {kRefresh, "Refresh now", false},
        {kAutoRefresh, "Refresh whenever the target stops", true},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(bar);
        // The command number in decimal is the button's name. SetButton, RefreshList and the
        // context menu find the button by it, so it must not change independently of them.
        button->setObjectName(QString::number(b.id));
        button->setIcon(BarIcon(b.id));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(b.tip);
        button->setCheckable(b.checkable);
        button->setAutoRaise(true);
        // Copied because the lambda outlives both the loop variable and the local array.
        const std::uint32_t id = b.id;
        connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(id); });
        layout->addWidget(button);
    }
    layout->addStretch(1);
    bar_ = bar;
}

// Takes its flags from the shared state, since profiling may already be running, or have failed,
// when the window opens.
void PrProfilingView::Initialise() {
    const int state = PrProfilingState::Instance().State();
    enabled_ = state == PrProfilingState::kTiming || state == PrProfilingState::kCallsOnly;
    // Also true before profiling was first enabled: times are assumed until the state says that
    // only calls are counted.
    timing_ = state != PrProfilingState::kCallsOnly;
    usable_ = state != PrProfilingState::kFailed;
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
    const PrColumnTable& columns = PrColumnTable::Instance();
    setColumnCount(columns.Count());
    QStringList headers;
    for (int i = 0; i < columns.Count(); ++i) {
        PrColumnTable::Column column;
        columns.Get(i, column);
        headers << QString::fromStdString(column.header);
        setColumnWidth(i, column.width);
    }
    setHeaderLabels(headers);
    initialised_ = true;
    UpdateControls();
    // After a failure the list is filled as well, so what was gathered can still be read.
    // Otherwise it stays empty until profiling is enabled.
    if (enabled_ || !usable_) FillList();
}

// The one place that ties column numbers to values. The list, the bars and the report rely on this
// numbering, and CompareRows must follow it. An unknown column gives an empty text.
std::string PrProfilingView::CellText(const PrFunctionRow& row, int column) {
    switch (column) {
    case 0: return row.name;
    case 1: return Number(row.calls);
    case 2: return Number(row.flatTime);
    case 3: return Percent(row.flatPercent);
    case 4: return Number(row.accumulatedTime);
    case 5: return Percent(row.accumulatedPercent);
    default: return std::string();
    }
}

void PrProfilingView::FillList() {
    clear();
    PrInfoTable& table = PrInfoTable::Instance();
    // The key has to be in the row before FillRow is called, because it tells the table which row
    // to fill. It stays in the item for later refreshes.
    auto add = [this, &table](const PrCallEntry& key) {
        PrFunctionRow row;
        row.key = key;
        table.FillRow(row);
        auto* item = new PrRowItem(row);
        for (int c = 0; c < columnCount(); ++c) item->setText(c, QString::fromStdString(CellText(row, c)));
        addTopLevelItem(item);
    };
    // The root row comes first and function f lands in row f + 1, until the user sorts. Function
    // keys leave the caller at -1.
    PrCallEntry root;
    root.root = true;
    add(root);
    for (int f = 0; f < table.FunctionCount(); ++f) {
        PrCallEntry key;
        key.callee = f;
        add(key);
    }
    // A grey row is drawn only after the first refresh.
    for (int i = 1; i < topLevelItemCount(); ++i) static_cast<PrRowItem*>(topLevelItem(i))->row.mark = false;
    // From now on ToggleEnable refreshes the existing items instead of rebuilding them, which
    // keeps the user's order and selection.
    filled_ = true;
}

// Updates the numbers in place and does not sort again, so after a refresh the rows may no longer
// follow the sorted column. UpdateControls at the end gives the refresh button its proper state
// back.
void PrProfilingView::RefreshList() {
    if (bar_)
        if (auto* refresh = bar_->findChild<QToolButton*>(QString::number(kRefresh))) refresh->setEnabled(false);
    PrInfoTable& table = PrInfoTable::Instance();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* item = static_cast<PrRowItem*>(topLevelItem(i));
        table.FillRow(item->row);
        // Starts at 1 because the name was set when the item was made.
        for (int c = 1; c < columnCount(); ++c) item->setText(c, QString::fromStdString(CellText(item->row, c)));
        for (int c = 0; c < columnCount(); ++c)
            item->setForeground(c, item->row.mark ? QBrush(grey) : palette().brush(QPalette::Text));
    }
    viewport()->update();
    UpdateControls();
}

// Compares the values and not their texts, so 9 sorts before 10. The result is -1, 0 or 1 for
// ascending order; SortBy reverses its meaning for descending.
int PrProfilingView::CompareRows(const PrFunctionRow& a, const PrFunctionRow& b, int column) {
    // Compares instead of subtracting: the counters are unsigned, and 3 - 5 would wrap to a huge
    // positive number.
    auto order = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case 0: {
        const int c = std::strcmp(a.name.c_str(), b.name.c_str());  // unsigned bytes, as strcmp compares
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 1: return order(a.calls, b.calls);
    case 2: return order(a.flatTime, b.flatTime);
    case 3: return order(a.flatPercent, b.flatPercent);
    case 4: return order(a.accumulatedTime, b.accumulatedTime);
    case 5: return order(a.accumulatedPercent, b.accumulatedPercent);
    default: return 0;
    }
}

void PrProfilingView::SortBy(int column) {
    // Sorting the same column again turns the order round, while another column keeps the current
    // direction. Ascending by column 1, a second click on 1 gives descending, and a click on 4
    // then stays descending.
    if (column == lastSortColumn) ascending_ = !ascending_;
    sortColumn_ = lastSortColumn = column;
    const PrFunctionRow* selected = RowOf(currentItem());
    // The key is copied before the items are taken out, since the current item changes while they
    // leave the list.
    const PrCallEntry selectedKey = selected ? selected->key : PrCallEntry{};
    const bool hadSelection = selected != nullptr;
    std::vector<QTreeWidgetItem*> items;
    while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(0));
    const bool ascending = ascending_;
    // Stable, so rows with equal values keep their previous order: sorting by name and then by
    // calls leaves functions with the same count in name order.
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        const int c = CompareRows(*RowOf(x), *RowOf(y), column);
        return ascending ? c < 0 : c > 0;
    });
    for (QTreeWidgetItem* item : items) addTopLevelItem(item);
    if (!hadSelection) return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const PrFunctionRow& row = *RowOf(topLevelItem(i));
        // Root flag and callee together identify a row here, as FillList gives each function row a
        // different callee. Making it current also stores its key in the table again.
        if (row.key.root == selectedKey.root && row.key.callee == selectedKey.callee) {
            setCurrentItem(topLevelItem(i));
            break;
        }
    }
}

void PrProfilingView::SetButton(std::uint32_t id, bool enabled, bool checked) {
    if (!bar_) return;
    auto* button = bar_->findChild<QToolButton*>(QString::number(id));
    if (!button) return;
    button->setEnabled(enabled);
    // setChecked does not emit clicked, the signal that leads to OnCommand, so bringing a button
    // in line does not run its command.
    if (button->isCheckable() && button->isChecked() != checked) button->setChecked(checked);
}

void PrProfilingView::UpdateControls() {
    // Commands are offered only while the target is stopped, because the profiling data belongs to
    // the kernel's thread while it runs. A failure that clears usable_ disables the whole bar.
    const bool ready = usable_ && initialised_ && !DkIsTargetExecuting();
    // Qt flips a checkable button on the click itself. Setting it from the flag undoes that when
    // enabling was refused.
    SetButton(kToggle, ready, usable_ && enabled_);
    SetButton(kClear, ready && enabled_, false);
    SetButton(kGraph, ready && timing_, graph_);
    SetButton(kAutoRefresh, ready, autoRefresh_);
    SetButton(kDetails, ready, false);
    SetButton(kRefresh, ready, false);
}

// Returns whether profiling is now on, which OnCommand stores in enabled_. Besides that it decides
// whether the window can be used again after a failure.
bool PrProfilingView::ToggleEnable() {
    PrProfilingState& state = PrProfilingState::Instance();
    const int now = state.State();
    // Enable is called only from the two states in which profiling is off and has not failed; in
    // the others the existing state is the answer.
    const int answer = now == PrProfilingState::kNever || now == PrProfilingState::kDisabled ? state.Enable() : now;
    switch (answer) {
    case PrProfilingState::kTiming:
        if (filled_)
            RefreshList();
        else
            FillList();
        return true;
    case PrProfilingState::kCallsOnly:
        // Without cycle counts the percentages mean nothing, so this also disables the graph
        // button.
        timing_ = false;
        setColumnCount(PrColumnTable::Instance().Count());
        if (filled_)
            RefreshList();
        else
            FillList();
        return true;
    case PrProfilingState::kNoCodeBreakpoints: usable_ = false; return false;
    case PrProfilingState::kEntryRefused:
        // Unlike the other failures this one leaves usable_ set, so the user can try again.
        QApplication::beep();
        // The next enable enumerates the functions again.
        PrProfilingState::Destroy();
        return false;
    default:
        IfShowPrompt({.text = kPrEnableFailed, .caption = kPrWindowTitle, .icon = platform::Reporter::Icon::Error});
        DkLogError(kPrEnableFailed);
        usable_ = false;
        return false;
    }
}

void PrProfilingView::OnCommand(std::uint32_t id) {
    switch (id) {
    case kToggle: {
        const bool was = enabled_;
        // Only provisional when switching on: the answer from ToggleEnable replaces it.
        enabled_ = !enabled_;
        if (was)
            PrProfilingState::Instance().Disable();
        else
            enabled_ = ToggleEnable();
        break;
    }
    case kClear:
        PrProfilingState::Instance().Clear(false);
        RefreshList();
        break;
    case kGraph:
        // Tested here as well because without a bar the context menu has no button state to copy
        // and offers the command regardless.
        if (!timing_) break;
        graph_ = !graph_;
        viewport()->update();
        break;
    case kAutoRefresh: {
        const bool was = autoRefresh_;
        autoRefresh_ = !autoRefresh_;
        // Switching it on refreshes at once instead of waiting for the next stop.
        if (!was) RefreshList();
        break;
    }
    case kDetails: IfDesktop::Instance().CreateWnd("Profiling-Details", true); break;
    case kRefresh: RefreshList(); break;
    case kSave:
    case kSaveAs: SaveReport(); break;
    default: break;
    }
    // Runs after each command, whether it succeeded or not, so that the buttons show the flags and
    // not merely the click.
    UpdateControls();
}

void PrProfilingView::HandleEvent(const PrInfoTableEvent& event) {
    // Code 0 refreshes regardless of the flags and code 1 only with automatic refresh on. Code 2,
    // a new selection, changes no numbers and is ignored.
    if (event.code == 0 || (event.code == 1 && autoRefresh_ && usable_)) RefreshList();
}

void PrProfilingView::HandleEvent(const IfFontDbEvent& event) {
    if (event.Type() != IfFontDbEvent::Changed) return;
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
}

// May run on the kernel's thread, so it touches no widget. It stores the text and posts one
// ShowQueuedError for it to the GUI thread; Qt drops the post if the window is destroyed first.
void PrProfilingView::ReportError(const std::string& text) {
    {
        std::lock_guard lock(errorsMutex_);
        errors_.push_back(text);
    }
    QMetaObject::invokeMethod(
        this, [this] { ShowQueuedError(); }, Qt::QueuedConnection);
}

bool PrProfilingView::ReportToCurrent(const std::string& text) {
    // Held until ReportError returns. The destructor needs the same lock, so the window cannot go
    // away in the middle of a report.
    std::lock_guard lock(currentMutex);
    if (!current) return false;
    current->ReportError(text);
    // True means the text was queued, not that it has been shown. With no window the result is
    // false and the caller has to report it some other way.
    return true;
}

void PrProfilingView::ShowQueuedError() {
    std::string text = kPrErrorFallback;
    {
        // The lock covers only the queue and is released before the prompt, so the other thread
        // can add a further failure while the message is on screen.
        std::lock_guard lock(errorsMutex_);
        if (errors_.empty()) return;
        text = errors_.front();
        // Each failure is shown once: a second one shows its own text, not the first again.
        errors_.pop_front();
    }
    IfShowPrompt({.text = text, .caption = kPrWindowTitle, .icon = platform::Reporter::Icon::Error});
    DkLogError(text.c_str());
    // Set before the refresh, so the numbers up to the failure are shown while the controls become
    // disabled.
    usable_ = false;
    RefreshList();
    UpdateControls();
}

// The report: a heading, then a line per row in the window's order, tab-separated and ended
// by carriage return and line feed; with the time columns only while profiling is timing.
bool PrProfilingView::SaveReportTo(const std::string& path) {
    // Asks the shared state and not timing_, so a report saved after profiling was disabled has no
    // time columns. The values are those of the last refresh, not fresh ones from the table.
    const bool timing = PrProfilingState::Instance().State() == PrProfilingState::kTiming;
    std::string text = kPrReportHeading;
    text += timing ? std::string(kPrReportTimesHeader) + kPrReportCallsHeader : kPrReportCallsOnlyHeader;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const PrFunctionRow& row = *RowOf(topLevelItem(i));
        if (timing)
            for (int c : {2, 3, 4, 5}) text += CellText(row, c) + "\t";
        // Calls and name come last in both layouts. A timed line could read 2000, 50.00, 3000,
        // 75.00, 12, main, with tabs between the fields.
        text += CellText(row, 1) + "\t" + CellText(row, 0) + "\r\n";
    }
    std::string reason;
    std::unique_ptr<platform::OutputFile> file = platform::OutputFile::Create(path, nullptr, reason);
    if (file) {
        file->Write(text);
        // Success is reported only after the commit. A file that cannot be created and one that
        // cannot be committed end in the same warning, with the reason each gave.
        if (file->Commit(reason)) return true;
    }
    IfShowPrompt({.text = ResFormatStr(ResFormat(kPrReportFailed) % path % reason),
                  .caption = kPrWindowTitle,
                  .icon = platform::Reporter::Icon::Warning});
    return false;
}

void PrProfilingView::SaveReport() {
    std::string name = "$PROJ_DIR$", failed;
    // If the project directory cannot be expanded, the dialog is offered the bare file name.
    name = IfExpandSingleArgVars(name, false, failed) ? name + "\\profile1.txt" : "profile1.txt";
    // Hide read-only, overwrite prompt, no read-only return.
    IfFileDialog dialog(false, "*.txt", name.c_str(), 0x8006, kPrReportFilter, this);
    dialog.setWindowTitle(kPrSaveTitle);
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty()) return;
    SaveReportTo(dialog.Selection().front().toStdString());
}

bool PrProfilingView::SaveContent(IfContentStorage& storage) const {
    storage.Save(kViewLevel, "Graph", graph_);
    storage.Save(kViewLevel, "AutoRefresh", autoRefresh_);
    storage.Save(kIdentityLevel, "Sort", ascending_);
    storage.Save(kIdentityLevel, "SortIx", sortColumn_);
    PxXmlNode node;
    if (storage.GetXmlNode(kViewLevel, node) && node) {
        const PxXmlNode widths = node.GetChild("ColumnWidths");
        // Writes six widths even if the window has fewer columns; a column that is not there gets
        // the default width.
        for (int c = 0; c < 6; ++c) {
            char key[24];
            std::snprintf(key, sizeof key, "Column%d", c);
            widths.SetValue(key, c < columnCount() ? columnWidth(c) : 125);
        }
    }
    // Saved as a position in the current order, with -1 for none. It finds the same row again only
    // if the list is sorted the same way first.
    storage.Save(kIdentityLevel, "Selection", currentItem() ? indexOfTopLevelItem(currentItem()) : -1);
    storage.Save(kIdentityLevel, "TopItem", verticalScrollBar()->value());
    storage.Save(kIdentityLevel, "ScrollH", horizontalScrollBar()->value());
    return true;
}

// The order matters: sorting comes first because the stored selection is a position in the sorted
// list, and the scroll positions come last because selecting an item may scroll.
bool PrProfilingView::RestoreContent(IfContentStorage& storage) {
    storage.Restore("Graph", graph_, false);
    storage.Restore("AutoRefresh", autoRefresh_, false);
    storage.Restore("Sort", ascending_, false);
    storage.Restore("SortIx", sortColumn_, -1);
    int selection = -1;
    storage.Restore("Selection", selection, -1);
    if (sortColumn_ != -1) {
        // Sorting flips the direction when the column was the last one sorted: keep the stored one.
        const bool ascending = ascending_;
        // No column has this number, so the following SortBy does not take the sort for a repeated
        // click and leaves the stored direction alone.
        lastSortColumn = -1;
        SortBy(sortColumn_);
        if (ascending_ != ascending) {
            ascending_ = ascending;
            lastSortColumn = -1;
            SortBy(sortColumn_);
        }
    }
    PxXmlNode node;
    // Defaults first, so a column without a stored width does not keep an old one.
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, 125);
    if (storage.GetXmlNode(kViewLevel, node) && node)
        if (const PxXmlNode widths = node.FirstChild("ColumnWidths")) {
            for (int c = 0; c < columnCount(); ++c) {
                char key[24];
                std::snprintf(key, sizeof key, "Column%d", c);
                int width = 125;
                // A width of zero would make the column invisible, so such a value is ignored.
                if (widths.GetValue(key, width) && width > 0) setColumnWidth(c, width);
            }
        }
    int top = 0, scroll = 0;
    storage.Restore("TopItem", top, 0);
    storage.Restore("ScrollH", scroll, 0);
    // The list may be empty or shorter than when the position was saved.
    if (selection >= 0 && selection < topLevelItemCount()) setCurrentItem(topLevelItem(selection));
    horizontalScrollBar()->setValue(scroll);
    verticalScrollBar()->setValue(top);
    UpdateControls();
    return true;
}

void PrProfilingView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DG_WND_PROFILING");
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Builds the menu anew on each request and copies its state from the buttons, so UpdateControls is
// the only place that decides what is allowed.
void PrProfilingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    struct Entry {
        std::uint32_t id;
        const char* text;
    };
    const Entry entries[] = {
        {kToggle, "&Enable"},   {kClear, "&Clear"},     {kGraph, "&Graph"},         {kAutoRefresh, "&Auto Refresh"},
        {kRefresh, "&Refresh"}, {kDetails, "&Details"}, {kSave, "&Save Results..."}};
    for (const Entry& entry : entries) {
        QAction* action = menu.addAction(entry.text);
        // An entry without a button, such as saving, stays enabled.
        if (bar_)
            if (auto* button = bar_->findChild<QToolButton*>(QString::number(entry.id))) {
                action->setEnabled(button->isEnabled());
                action->setCheckable(button->isCheckable());
                action->setChecked(button->isChecked());
            }
        const std::uint32_t id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // Opened from the keyboard, the menu appears at the window's top left corner, not at the
    // mouse.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
    menu.exec(at);
}

// ---- the details window -----------------------------------------------------------------------

PrFunctionDetailsView::PrFunctionDetailsView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("Profiling-Details");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    Refresh();
}

// Describes the selection held in PrInfoTable, which the list sets, so the two windows need not
// know each other.
std::string PrFunctionDetailsView::DetailsText() {
    PrInfoTable& table = PrInfoTable::Instance();
    PrFunctionRow row;
    if (!table.GetSelection(row)) return kPrNoSelection;
    std::string text = ResFormatStr(ResFormat(kPrDetailsName) % row.name);
    // Times are left out only in the calls-only state; after profiling was disabled they are still
    // shown.
    if (PrProfilingState::Instance().State() != PrProfilingState::kCallsOnly)
        text += ResFormatStr(ResFormat(kPrDetailsTimes) % row.flatTime % row.accumulatedTime);
    // The root stands for no single function, so it has no callee index to look up in the matrix.
    if (row.key.root) return text;
    const int f = row.key.callee;
    text += kPrDetailsCalledBy;
    bool caller = false;
    if (row.calls != 0) {
        text += ResFormatStr(ResFormat(kPrDetailsCalls) % row.calls);
        // The matrix is indexed by callee and then caller. Here f is the callee and i runs over
        // its callers; the later loop swaps them to find what f calls.
        for (int i = 0; i < table.FunctionCount(); ++i)
            if (const std::uint64_t count = table.MatrixCell(f, i).count) {
                text += ResFormatStr(ResFormat(kPrDetailsCaller) % count % table.GetName(i));
                caller = true;
            }
    }
    if (const std::uint64_t outside = table.GetOutsideCount(f))
        text += ResFormatStr(ResFormat(kPrDetailsOutside) % outside);
    else if (!caller)
        text += kPrDetailsNoCaller;
    text += "\r\n";
    text += kPrDetailsCallsOut;
    bool callee = false;
    for (int i = 0; i < table.FunctionCount(); ++i)
        if (const std::uint64_t count = table.MatrixCell(i, f).count) {
            // The heading is written with the first callee found, so it does not appear above an
            // empty list.
            if (!callee) text += kPrDetailsCalleesHead;
            text += ResFormatStr(ResFormat(kPrDetailsCallee) % count % table.GetName(i));
            callee = true;
        }
    if (!callee) text += kPrDetailsNoCallee;
    return text;
}

void PrFunctionDetailsView::Refresh() {
    if (QFont* font = IfFontDb::GetFont("DefaultFixed")) setFont(*font);
    std::string text = DetailsText();
    // The edit control's line ends: one newline for each carriage return and line feed.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    setPlainText(QString::fromStdString(text));
}

void PrFunctionDetailsView::HandleEvent(const PrInfoTableEvent& event) {
    // A stop updates this page whenever profiling is active, even if automatic refresh is off in
    // the list, so the two windows can show different numbers for a while.
    if (event.code == 0 || event.code == 2 || (event.code == 1 && PrProfilingState::Instance().IsActive())) Refresh();
}

void PrFunctionDetailsView::HandleEvent(const IfFontDbEvent& event) {
    if (event.Type() != IfFontDbEvent::Changed) return;
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
}
