/*
 * Runs a search over the recorded trace from dialog to result list. DbuRunTraceFind shows the
 * dialog, which stores accepted settings in DbuTraceFindState, and passes them to the list window
 * that does the searching. Record numbers given to DbuShowFindResults are appended to a model that
 * lives apart from the results window, so hits outlast the window being closed. The window fetches
 * each row's text from the provider on demand, and a double click leads back to the record in the
 * trace windows. The window, model, menu and factory hang on one module object, set up by
 * DbuRegisterTraceFind and taken down in a fixed order by DbuUnregisterTraceFind.
 */
#include "debugger/gui/trace/DbuTraceFind.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/trace/DbuFuncTraceWindow.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindow.h"
#include "debugger/gui/trace/DbuTraceWindows.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkNotify.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

using dkit::DcLocation;

namespace {

constexpr std::uint32_t kNotifyLoaded = 7;

// Shows the View menu's Find In Trace entry once an application is loaded. The notification may
// come on the kernel's thread: it only sets a flag, which the GUI thread's idle time takes (a
// queued call of this library's code could outlive the library in the queue).
class FindSubscriber : public DkNotifySubscriber, public IfIdleChore {
public:
    explicit FindSubscriber(IfMenuPartImpl& menu)
        : DkNotifySubscriber(kDkSubscribeLater), IfIdleChore(false), menu_(menu) {
        // Subscribed in the body, when menu_ and show_ already exist, since a notification may
        // arrive on another thread at once.
        Subscribe();
    }
    ~FindSubscriber() override { Unsubscribe(); }
    void OnNotify(std::uint32_t code) override {
        if (code != kNotifyLoaded) return;
        show_.store(true, std::memory_order_release);
        // The empty event only wakes the GUI thread's event loop so that idle time comes round.
        // postEvent may be called from any thread and takes ownership of the event.
        if (QCoreApplication* application = QCoreApplication::instance())
            QCoreApplication::postEvent(application, new QEvent(QEvent::User));
    }
    bool DoIdleWork() override {
        // The exchange takes the flag and clears it in one step: several notifications before an
        // idle pass show the menu once, and one that comes later is not lost.
        if (show_.exchange(false, std::memory_order_acq_rel)) menu_.Show();
        return false;
    }

private:
    IfMenuPartImpl& menu_;
    std::atomic<bool> show_{false};
};

// The subscriber holds a reference to the menu. It is declared after it, so it is also destroyed
// before it. The window pointer does not own: the window's constructor sets it and its destructor
// clears it.
struct FindModule {
    std::unique_ptr<DpWindowFactory<DbuTraceFindResults>> factory;
    std::unique_ptr<DbuTraceFindModel> model;
    std::unique_ptr<IfMenuPartImpl> menu;
    std::unique_ptr<FindSubscriber> subscriber;
    DbuTraceFindResults* window = nullptr;
};

FindModule& Find() {
    // The result is not used. Because the call comes before the static below, any function static
    // it sets up is complete first, and is therefore destroyed after the module.
    IfPersistentWndFactory::Find(std::string());
    static FindModule module;
    return module;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which plain char can produce.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// One set of settings shared by successive dialogs: each starts from it, and accept writes the new
// values back.
DbuTraceFindSettings& DbuTraceFindState() {
    static DbuTraceFindSettings settings;
    return settings;
}

// Skips leading space and an optional 0x, then reads hex digits up to the first other character: "
// 0x1Fz" gives 0x1F. Without a digit, as in "0x", there is no value.
std::optional<std::uint64_t> DbuParseTraceHex(const std::string& text) {
    const std::string lower = Lower(text);
    std::size_t i = 0;
    while (i < lower.size() && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
    if (lower.compare(i, 2, "0x") == 0) i += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < lower.size() && std::isxdigit(static_cast<unsigned char>(lower[i])); ++i, ++digits)
        value = value << 4 |
                static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(lower[i])) ? lower[i] - '0'
                                                                                              : lower[i] - 'a' + 10);
    if (digits == 0) return std::nullopt;
    // Only the low 32 bits are kept: "100000010" gives 0x10.
    return value & 0xFFFFFFFFu;
}

// Writes lower case digits without a prefix, which DbuParseTraceHex reads back. 64 bits need at
// most 16 digits and a terminator, well within the buffer.
std::string DbuFormatTraceHex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIx64, value);
    return text;
}

boost::regex DbuTraceSearchPattern(const std::string& text, bool matchCase, bool wholeWord) {
    // Quoted, the text is never a pattern; a "\E" inside it would end the quote, so it is
    // closed, written as an escaped backslash and "E", and the quote reopened.
    std::string quoted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'E') {
            // For the input a\Eb the whole pattern becomes \Qa\E\\E\Qb\E, which matches exactly
            // those four characters. The extra step of i passes over the E already written.
            quoted += "\\E\\\\E\\Q";
            ++i;
        } else {
            quoted += text[i];
        }
    }
    std::string pattern = "\\Q" + quoted + "\\E";
    // The word anchors stand outside the quote; inside it they would be searched for as plain
    // characters.
    if (wholeWord) pattern = "\\<" + pattern + "\\>";
    return boost::regex(pattern, matchCase ? boost::regex::perl : boost::regex::perl | boost::regex::icase);
}

DbuTraceGenericFindDlg::DbuTraceGenericFindDlg(std::vector<std::string> columns, QWidget* parent)
    : QDialog(parent), columns_(std::move(columns)) {
    setObjectName("5128");
    setWindowTitle("Find in Trace");
    const DbuTraceFindSettings& state = DbuTraceFindState();
    auto* grid = new QGridLayout(this);
    textSearch_ = new QCheckBox("&Text Search", this);
    textSearch_->setObjectName("11593");
    text_ = new QComboBox(this);
    text_->setEditable(true);
    text_->setObjectName("11592");
    matchCase_ = new QCheckBox("Match &Case", this);
    matchCase_->setObjectName("11595");
    wholeWord_ = new QCheckBox("Match whole &word", this);
    wholeWord_->setObjectName("11596");
    oneColumn_ = new QCheckBox("&Only search in one column", this);
    oneColumn_->setObjectName("11607");
    columnBox_ = new QComboBox(this);
    columnBox_->setObjectName("11599");
    addressRange_ = new QCheckBox("Address &Range", this);
    addressRange_->setObjectName("11594");
    start_ = new QLineEdit(this);
    start_->setObjectName("11597");
    end_ = new QLineEdit(this);
    end_->setObjectName("11598");
    find_ = new QPushButton("&Find", this);
    find_->setObjectName("1");
    find_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    grid->addWidget(textSearch_, 0, 0);
    grid->addWidget(text_, 0, 1, 1, 3);
    grid->addWidget(matchCase_, 1, 1);
    grid->addWidget(wholeWord_, 2, 1);
    grid->addWidget(oneColumn_, 3, 1);
    grid->addWidget(columnBox_, 3, 2, 1, 2);
    grid->addWidget(addressRange_, 4, 0);
    grid->addWidget(start_, 4, 1);
    grid->addWidget(new QLabel("-", this), 4, 2);
    grid->addWidget(end_, 4, 3);
    grid->addWidget(find_, 0, 4);
    grid->addWidget(cancel, 1, 4);

    // The stored state goes into the controls before any signal is connected, so UpdateEnabling
    // first runs when they are all filled.
    textSearch_->setChecked(state.textSearch);
    matchCase_->setChecked(state.matchCase);
    wholeWord_->setChecked(state.wholeWord);
    oneColumn_->setChecked(state.oneColumn);
    addressRange_->setChecked(state.addressRange);
    start_->setText(QString::fromStdString(DbuFormatTraceHex(state.rangeStart)));
    end_->setText(QString::fromStdString(DbuFormatTraceHex(state.rangeEnd)));
    // Titles are compared without regard to case. If the last used column is not among them, the
    // first one is preselected.
    int chosen = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columnBox_->addItem(QString::fromStdString(columns_[i]));
        if (!state.lastColumn.empty() && chosen == 0 && Lower(columns_[i]) == Lower(state.lastColumn))
            chosen = static_cast<int>(i);
    }
    if (!columns_.empty()) columnBox_->setCurrentIndex(chosen);
    for (const std::string& entry : state.history) text_->addItem(QString::fromStdString(entry));
    // Set after the history is added, because filling an empty editable combo box puts its first
    // item into the edit field.
    text_->setEditText(QString::fromStdString(state.text));

    for (QCheckBox* box : {textSearch_, matchCase_, wholeWord_, oneColumn_, addressRange_})
        connect(box, &QCheckBox::toggled, this, &DbuTraceGenericFindDlg::UpdateEnabling);
    connect(text_, &QComboBox::editTextChanged, this, &DbuTraceGenericFindDlg::UpdateEnabling);
    connect(start_, &QLineEdit::textChanged, this, &DbuTraceGenericFindDlg::UpdateEnabling);
    connect(end_, &QLineEdit::textChanged, this, &DbuTraceGenericFindDlg::UpdateEnabling);
    connect(find_, &QPushButton::clicked, this, &DbuTraceGenericFindDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &DbuTraceGenericFindDlg::reject);
    UpdateEnabling();
    if (state.textSearch)
        text_->setFocus();
    else if (state.addressRange)
        start_->setFocus();
}

// Copies the controls into the settings one by one and stops at the first range field that does
// not parse. On false the settings are partly overwritten, so both callers pass a copy of the
// shared state.
bool DbuTraceGenericFindDlg::ReadControls(DbuTraceFindSettings& into, bool focusOnError) {
    into.text = text_->currentText().toStdString();
    into.textSearch = textSearch_->isChecked();
    into.matchCase = matchCase_->isChecked();
    into.wholeWord = wholeWord_->isChecked();
    into.oneColumn = oneColumn_->isChecked();
    into.addressRange = addressRange_->isChecked();
    for (QLineEdit* edit : {start_, end_}) {
        const std::optional<std::uint64_t> value = DbuParseTraceHex(edit->text().toStdString());
        if (!value) {
            if (focusOnError) edit->setFocus();
            return false;
        }
        (edit == start_ ? into.rangeStart : into.rangeEnd) = *value;
    }
    return true;
}

void DbuTraceGenericFindDlg::UpdateEnabling() {
    // Works on a throwaway copy: typing in the dialog must not alter the shared settings before
    // they are accepted.
    DbuTraceFindSettings values = DbuTraceFindState();
    const bool read = ReadControls(values, false);
    const bool text = textSearch_->isChecked();
    text_->setEnabled(text);
    matchCase_->setEnabled(text);
    wholeWord_->setEnabled(text);
    oneColumn_->setEnabled(text);
    columnBox_->setEnabled(text && oneColumn_->isChecked());
    start_->setEnabled(addressRange_->isChecked());
    end_->setEnabled(addressRange_->isChecked());
    const bool byText = text && !text_->currentText().isEmpty();
    // Equal ends are allowed and mean a single address; a reversed or unreadable range does not
    // enable Find.
    const bool byRange = addressRange_->isChecked() && read && values.rangeStart <= values.rangeEnd;
    find_->setEnabled(byText || byRange);
}

void DbuTraceGenericFindDlg::accept() {
    DbuTraceFindSettings& state = DbuTraceFindState();
    DbuTraceFindSettings values = state;
    // On a bad range field the dialog stays open, with the shared settings untouched.
    if (!ReadControls(values, true)) return;
    column_ = columnBox_->currentIndex();
    // The title is remembered even when the search covers all columns, so the box shows it again
    // next time. The column index becomes -1 in that case.
    values.lastColumn = column_ >= 0 ? columnBox_->currentText().toStdString() : std::string();
    if (!values.oneColumn) column_ = -1;
    // Removing the text before inserting it keeps the history free of duplicates, newest first:
    // searching c with history a, b, c gives c, a, b.
    values.history.erase(std::remove(values.history.begin(), values.history.end(), values.text), values.history.end());
    values.history.insert(values.history.begin(), values.text);
    state = std::move(values);
    QDialog::accept();
}

// The layout gets its default trace column before the provider is asked, so whatever the provider
// leaves alone keeps a usable value. The model refers to the provider and must not be used after
// it is gone.
DbuTraceFindModel::DbuTraceFindModel(DbuTraceDataProvider& p) : provider(p) {
    layout.traceColumn = 0;
    layout.traceTitle = "Trace";
    layout.traceWidth = 300;
    provider.GetLayout(layout);
}

DbuTraceFindResults::DbuTraceFindResults(QWidget* parent)
    : DpVirtualListWindow(parent), DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)) {
    setObjectName("Find-In-Trace");
    DgInstallHelpKey(this, "DBU_WND_FIND_IN_TRACE");
    FindModule& module = Find();
    // Registers the window with the module, then makes the model if there is none yet. A model
    // left by an earlier window is taken over with its hits.
    module.window = this;
    if (!module.model && DbuTraceState().provider)
        module.model = std::make_unique<DbuTraceFindModel>(*DbuTraceState().provider);
}

// Clearing the pointer makes the module's functions see that no window is open, so the next
// results create one.
DbuTraceFindResults::~DbuTraceFindResults() { Find().window = nullptr; }

void DbuTraceFindResults::BuildColumns() {
    while (GetColumnCount() > 0) DeleteColumn(GetColumnCount() - 1);
    DbuTraceFindModel* model = Find().model.get();
    if (!model) return;
    model->columns.clear();
    model->provider.GetColumns(model->columns);
    // Runs one past the last provider column so that the trace column can also stand at the end.
    // With two columns and traceColumn 1 the order is first, trace, second.
    for (std::size_t i = 0; i <= model->columns.size(); ++i) {
        if (static_cast<std::int32_t>(i) == model->layout.traceColumn)
            InsertColumn(model->layout.traceTitle, model->layout.traceWidth, kLeft);
        if (i < model->columns.size()) InsertColumn(model->columns[i].title, model->columns[i].width, kLeft);
    }
}

void DbuTraceFindResults::InitColumns() {
    BuildColumns();
    DbuTraceFindModel* model = Find().model.get();
    if (!model) return;
    // The rows are taken from the model right here, so the next Refresh has nothing left to do.
    model->changed = false;
    itemCount_ = static_cast<int>(model->found.size());
    RowsChanged();
}

bool DbuTraceFindResults::GetRowData(int row, std::vector<std::string>& texts,
                                     std::vector<DpCellAttributes>& attributes) const {
    texts.clear();
    attributes.clear();
    DbuTraceFindModel* model = Find().model.get();
    if (!model || row < 0 || static_cast<std::size_t>(row) >= model->found.size()) return false;
    const std::uint32_t r = model->found[static_cast<std::size_t>(row)];
    // A hit stores only a record number. If the trace now holds fewer records, the row has no
    // data.
    if (r >= model->provider.GetRecordCount()) return false;
    DcLocation location;
    std::vector<std::string> cells;
    bool notAnInstruction = false;
    if (!model->provider.GetRecord(r, &location, &cells, &notAnInstruction)) return false;
    std::string text;
    // A record that is not an instruction leaves the trace cell empty but still shows the
    // provider's cells.
    if (!notAnInstruction) {
        DbuTraceTarget* target = DbuTraceState().helper ? &DbuTraceState().helper->Target() : nullptr;
        std::string disassembly;
        if (target && target->Disassemble(location, model->layout.disassembly, disassembly) == 0) {
            // The disassembly may have several lines; only the text after the last newline is
            // shown, so "a\nb" gives b. If disassembling fails, the plain location stands in.
            const std::size_t newline = disassembly.rfind('\n');
            text = newline == std::string::npos ? disassembly : disassembly.substr(newline + 1);
        } else {
            text = location.ToString();
        }
    }
    const auto at = static_cast<std::size_t>(std::max(model->layout.traceColumn, 0));
    // The trace text goes to the trace column's place among the cells, limited to their number so
    // that the insert position is valid.
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(std::min(at, cells.size())), text);
    texts = std::move(cells);
    // Walks the columns in the same order as BuildColumns, so that attributes, texts and headings
    // line up.
    for (std::size_t i = 0; i <= model->columns.size(); ++i) {
        DpCellAttributes cell;
        cell.textColor = 0;
        cell.backColor = row % 2 ? kDbuTraceWhite : kDbuTraceLightGrey;
        if (static_cast<std::int32_t>(i) == model->layout.traceColumn) {
            cell.fontStyle = 4;
            attributes.push_back(cell);
        }
        if (i < model->columns.size()) {
            cell.fontStyle = model->columns[i].proportional ? 1 : 4;
            attributes.push_back(cell);
        }
    }
    return true;
}

void DbuTraceFindResults::OnRowDoubleClick(int row) {
    DbuTraceFindModel* model = Find().model.get();
    if (!model || row < 0 || static_cast<std::size_t>(row) >= model->found.size()) return;
    const std::uint32_t r = model->found[static_cast<std::size_t>(row)];
    if (DbuFuncTraceWindow* window = DbuTraceState().functionWindow) window->SelectRecord(r, false);
    // The Function Trace window is only updated if open, but the Trace window is requested first,
    // and its pointer is read afterwards so that a newly made window is found.
    IfDesktop::Instance().CreateWnd("Driver-Trace", true);
    if (DbuTraceWindow* window = DbuTraceState().traceWindow) window->SelectRecord(r, false);
}

void DbuTraceFindResults::Refresh() {
    DbuTraceFindModel* model = Find().model.get();
    // The flag makes repeated calls cheap; whoever alters the hits must set it, or the new rows
    // will not appear.
    if (!model || !model->changed) return;
    model->changed = false;
    const QModelIndex top = indexAt(QPoint(1, 1));
    const int t = top.isValid() ? top.row() : 0;
    // sizeHintForRow gives -1 for an empty list, so the row height, like the page size, is held to
    // at least 1.
    const int p = std::max(viewport()->height() / std::max(sizeHintForRow(0), 1), 1);
    // Measured against the old count, before the new rows come in. With 100 rows, 80 on top and 20
    // to a page, the end was in view and the list follows the new hits; scrolled further up, it
    // stays put.
    const bool atEnd = t + p >= itemCount_;
    itemCount_ = static_cast<int>(model->found.size());
    RowsChanged();
    if (atEnd && itemCount_ > 0) scrollTo(this->model()->index(itemCount_ - 1, 0));
}

DbuTraceFindResults* DbuTraceFindResultsWindow() { return Find().window; }
DbuTraceFindModel* DbuTraceFindResultsModel() { return Find().model.get(); }

void DbuRegisterTraceFind(ResHandle module) {
    FindModule& find = Find();
    IfMenu menu;
    menu.items.push_back(IfMenuItem::Command("Find In Trace", kDbuTraceOpenFindResults));
    find.menu = std::make_unique<IfMenuPartImpl>(module, "IP_VIEW_MESSAGES", std::make_unique<IfMenu>(menu));
    // Needs the menu above, to which it keeps a reference. The View menu entry is shown later,
    // from the subscriber's idle work.
    find.subscriber = std::make_unique<FindSubscriber>(*find.menu);
    // Static because the factory receives its address, which has to stay valid after this function
    // returns.
    static const std::vector<std::string> partners = {"Find-In-Files", "Build", "Debug-Log"};
    find.factory = std::make_unique<DpWindowFactory<DbuTraceFindResults>>(
        1, [] { return new DbuTraceFindResults; }, kDbuTraceOpenFindResults, true, "Find-In-Trace", "Find In Trace",
        IfPosBottom, &partners, module);
}

void DbuUnregisterTraceFind() {
    FindModule& find = Find();
    // The order matters. The factory goes first, so it can make no new window; then the window,
    // which reads the model; then the model. The subscriber goes before the menu it refers to. The
    // window's destructor clears find.window, and deleting a null pointer does nothing.
    find.factory.reset();
    delete find.window;
    find.model.reset();
    find.subscriber.reset();
    if (find.menu) find.menu->Hide();
    find.menu.reset();
}

void DbuClearFindResults() {
    FindModule& find = Find();
    if (!find.model) return;
    find.model->found.clear();
    // Without the flag, Refresh would return early and leave the old rows on screen.
    find.model->changed = true;
    if (find.window) find.window->Refresh();
}

void DbuShowFindResults(const std::vector<std::uint32_t>& records) {
    FindModule& find = Find();
    if (!find.window) IfDesktop::Instance().CreateWnd("Find-In-Trace", true);
    // The window's constructor normally makes the model. This covers a window that was opened
    // before there was a provider.
    if (!find.model && DbuTraceState().provider)
        find.model = std::make_unique<DbuTraceFindModel>(*DbuTraceState().provider);
    if (!find.model) return;
    // Hits are appended, so a search can deliver them in portions; DbuClearFindResults empties the
    // list.
    find.model->found.insert(find.model->found.end(), records.begin(), records.end());
    find.model->changed = true;
    if (find.window) find.window->Refresh();
}

void DbuReportNothingFound() {
    QApplication::beep();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<QMainWindow*>(widget)) {
            // The message goes to the first main window found among the top level widgets; without
            // one, only the beep remains.
            frame->statusBar()->showMessage(QString::fromStdString(DbuTraceText(25666)));
            return;
        }
    }
}

void DbuRunTraceFind(DbuTraceListWindow& window) {
    DbuTraceHelper* helper = DbuTraceState().helper.get();
    if (!helper) return;
    std::vector<std::string> titles;
    for (const DbuTraceColumn& column : helper->Columns()) titles.push_back(column.title);
    const auto at = static_cast<std::size_t>(std::max(helper->Layout().traceColumn, 0));
    // The trace title is placed among the provider's as in the lists, so the index chosen in the
    // dialog is a displayed column: with traceColumn 1, index 1 is the trace itself.
    titles.insert(titles.begin() + static_cast<std::ptrdiff_t>(std::min(at, titles.size())),
                  helper->Layout().traceTitle);
    DbuTraceGenericFindDlg dialog(titles, &window);
    if (dialog.exec() != QDialog::Accepted) return;
    const DbuTraceFindSettings& s = DbuTraceFindState();
    // The dialog has already stored its values in the shared settings, so they are read from
    // there; only the chosen column, -1 for all, comes from the dialog.
    window.Find(s.addressRange, s.rangeStart, s.rangeEnd, s.textSearch, dialog.ChosenColumn(), s.matchCase, s.wholeWord,
                s.text);
}
