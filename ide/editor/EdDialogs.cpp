/*
 * Builds the editor's dialogs from Qt widgets and runs them through one entry point. The search
 * dialogs don't touch the text themselves: they read their boxes, keep histories and hand the work
 * to the EdFindServices view that opened them. The other dialogs take their data in the
 * constructor and give the result back through getters or, for a template, by writing into the
 * caller's object. Texts, histories and placements that outlive a dialog sit in one static Kept
 * object, read by the constructors and written by searches, destructors or accept().
 */
#include "ide/editor/EdDialogs.h"
#include "ide/framework/gui/IfHelpLauncher.h"

#include <QKeyEvent>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/resources/ResFormat.h"
#include "ide/editor/EdPrompt.h"
#include "ide/editor/EdResources.h"
#include "ide/editor/core/EdFileIO.h"

namespace {

// What the dialogs keep between openings, for as long as the module runs.
struct Kept {
    std::string findText, replaceFind, replaceWith;
    std::vector<std::string> replaceHistory, incrementalHistory;
    QByteArray findPlacement, incrementalPlacement;
    QPoint replaceCorner{-1, -1};
    QByteArray templatePlacement;
};

// Built on the first call and kept until the program ends, so the references to histories that the
// dialogs hand out stay valid after the dialog is gone.
Kept& State()
{
    static Kept kept;
    return kept;
}

std::function<int(QDialog&)>& Runner()
{
    static std::function<int(QDialog&)> run;
    return run;
}

// Lowers byte by byte. The lambda takes unsigned char because tolower is undefined for negative
// values, which the bytes of UTF-8 multibyte characters would be where char is signed.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

QComboBox* MakeCombo(QWidget* parent, unsigned id, const std::vector<std::string>& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : items)
        combo->addItem(Q(item));
    // Adding the first item makes it current and puts its text into the edit field; -1 takes it
    // out again, so the field is empty unless the dialog prefills it.
    combo->setCurrentIndex(-1);
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, unsigned id, const char* text, bool on)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::number(id));
    check->setChecked(on);
    return check;
}

// ActionRole keeps the button box from emitting accepted or rejected, so a click does just what
// its connected handler does and the dialog may stay open after it.
QPushButton* MakeButton(QDialogButtonBox* box, unsigned id, const char* text, bool isDefault = false)
{
    QPushButton* button = box->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(QString::number(id));
    button->setDefault(isDefault);
    return button;
}

// Applies the rule of EdAddToFindList to the visible list: with "Foobar" listed, "foo" is dropped,
// while "foobar2" goes to the top.
void AddToCombo(QComboBox* combo, const std::string& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (Lower(S(combo->itemText(i))).rfind(Lower(text), 0) == 0)
            return;
    combo->insertItem(0, Q(text));
}

}  // namespace

namespace {

// F1 in an editor dialog opens the help topic named like the dialog.
class HelpKey : public QObject {
protected:
    // The filter sits on the dialog and also sees keys that a focused child leaves unhandled,
    // because Qt passes those on to the parent. Returning true ends the handling of F1.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        IfHelpLauncher::Instance().ContextHelpLookup(watched->objectName().toStdString());
        return true;
    }
};

}  // namespace

int EdDialogRunner::Run(QDialog& dialog)
{
    HelpKey help;
    dialog.installEventFilter(&help);
    const int result = Runner() ? Runner()(dialog) : dialog.exec();
    dialog.removeEventFilter(&help);
    return result;
}
void EdDialogRunner::Set(std::function<int(QDialog&)> run) { Runner() = std::move(run); }

// Both sides are lowered and compared from position 0, so "Find" is refused when "finder" is
// listed, but "finder" is added when just "find" is. An empty text begins every entry and so gets
// in only when the list is empty.
bool EdAddToFindList(std::vector<std::string>& list, const std::string& text)
{
    const std::string lower = Lower(text);
    for (const std::string& entry : list)
        if (Lower(entry).rfind(lower, 0) == 0)
            return false;
    list.insert(list.begin(), text);
    return true;
}

// ---- Find

EdFindDlg::EdFindDlg(EdFindServices& view, int findFlags, std::vector<std::string> history, QWidget* parent)
    : QDialog(parent), view_(view), history_(std::move(history))
{
    setObjectName("ED_DLG_FIND");
    setWindowTitle("Find");
    auto* layout = new QGridLayout(this);
    text_ = MakeCombo(this, 1538, history_);
    // Bit 0 of the flags is whole word and bit 1 match case, so 3 ticks both; Flags() writes them
    // back the same way.
    wholeWord_ = MakeCheck(this, 1539, "Match &whole word", findFlags & 1);
    matchCase_ = MakeCheck(this, 1540, "Match &case", findFlags & 2);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    connect(MakeButton(buttons, 1, "Find &Next", true), &QPushButton::clicked, this, [this] { Find(true); });
    connect(MakeButton(buttons, 1709, "Find &Previous"), &QPushButton::clicked, this, [this] { Find(false); });
    connect(buttons->addButton(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(new QLabel("Fi&nd what:", this), 0, 0);
    layout->addWidget(text_, 0, 1);
    layout->addWidget(wholeWord_, 1, 1);
    layout->addWidget(matchCase_, 2, 1);
    layout->addWidget(buttons, 0, 2, 3, 1);
    std::string selection;
    SetText(view_.SelectedTextForSearch(selection) ? selection : State().findText);
    if (!State().findPlacement.isEmpty())
        restoreGeometry(State().findPlacement);
}

EdFindDlg::~EdFindDlg() { State().findPlacement = saveGeometry(); }

std::string EdFindDlg::Text() const { return S(text_->currentText()); }
void EdFindDlg::SetText(const std::string& text) { text_->setEditText(Q(text)); }

// Clears bits 0 and 1 and sets them from the checks, leaving the caller's other bits alone. With
// flags 21, whole word off and match case on, 21 & ~3 is 20 and the result is 22.
int EdFindDlg::Flags(int flags) const { return (flags & ~3) | (wholeWord_->isChecked() ? 1 : 0) | (matchCase_->isChecked() ? 2 : 0); }

bool EdFindDlg::Find(bool forward)
{
    searched_ = true;
    const std::string text = Text();
    if (text.empty()) {
        EdPrompt::Beep(1);
        return false;
    }
    if (EdAddToFindList(history_, text))
        text_->insertItem(0, Q(text));
    SetText(text);
    // Stored before the search, so a text that isn't found is offered again at the next opening as
    // well.
    State().findText = text;
    if (!view_.SearchText(text, forward, wholeWord_->isChecked(), matchCase_->isChecked()))
        return false;
    accept();
    return true;
}

// ---- Replace

EdReplaceDlg::EdReplaceDlg(EdFindServices& view, int findFlags, std::vector<std::string> history, QWidget* parent)
    : QDialog(parent), view_(view), history_(std::move(history))
{
    setObjectName("ED_DLG_REPLACE");
    setWindowTitle("Replace");
    auto* layout = new QGridLayout(this);
    find_ = MakeCombo(this, 1575, history_);
    with_ = MakeCombo(this, 1576, State().replaceHistory);
    wholeWord_ = MakeCheck(this, 1577, "Match &whole word", findFlags & 1);
    matchCase_ = MakeCheck(this, 1578, "Match &case", findFlags & 2);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    connect(MakeButton(buttons, 1, "Find &Next", true), &QPushButton::clicked, this, [this] { FindNext(); });
    connect(MakeButton(buttons, 1579, "&Replace"), &QPushButton::clicked, this, [this] { Replace(); });
    connect(MakeButton(buttons, 1580, "Replace &All"), &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(new QLabel("Fi&nd what:", this), 0, 0);
    layout->addWidget(find_, 0, 1);
    layout->addWidget(new QLabel("Re&place with:", this), 1, 0);
    layout->addWidget(with_, 1, 1);
    layout->addWidget(wholeWord_, 2, 1);
    layout->addWidget(matchCase_, 3, 1);
    layout->addWidget(buttons, 0, 2, 4, 1);
    std::string selection;
    // With a selection the replace box starts empty; the remembered replacement belongs to the
    // remembered find text, and the two are restored together.
    if (view_.SelectedTextForSearch(selection)) {
        find_->setEditText(Q(selection));
    } else {
        find_->setEditText(Q(State().replaceFind));
        with_->setEditText(Q(State().replaceWith));
    }
    if (State().replaceCorner.x() >= 0) {
        // The remembered corner, kept inside the work area.
        const QRect area = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // Holds each coordinate between 0 and the area's size less one title bar height: with an
        // area 1920 wide and a caption of 30, a stored x of 1910 becomes 1890.
        move(std::max(0, std::min(State().replaceCorner.x(), area.width() - caption)),
             std::max(0, std::min(State().replaceCorner.y(), area.height() - caption)));
    }
}

EdReplaceDlg::~EdReplaceDlg() { State().replaceCorner = pos(); }

const std::vector<std::string>& EdReplaceDlg::ReplaceHistory() { return State().replaceHistory; }

int EdReplaceDlg::Flags(int flags) const { return (flags & ~3) | (wholeWord_->isChecked() ? 1 : 0) | (matchCase_->isChecked() ? 2 : 0); }

void EdReplaceDlg::SetTexts(const std::string& find, const std::string& with)
{
    find_->setEditText(Q(find));
    with_->setEditText(Q(with));
}

// First step of Replace and ReplaceAll: checks the find text, updates the lists and stores both
// texts in State(), from which the callers then read them. False means the find box was empty and
// neither text was stored.
bool EdReplaceDlg::TakeTexts()
{
    used_ = true;
    const std::string find = S(find_->currentText()), with = S(with_->currentText());
    if (find.empty()) {
        EdPrompt::Beep(1);
        return false;
    }
    AddToCombo(find_, find);
    EdAddToFindList(history_, find);
    // An empty replacement is allowed and is stored below, but gets no history entry. The combo
    // holds its own copy of the history, so it has to be updated separately.
    if (!with.empty() && EdAddToFindList(State().replaceHistory, with))
        AddToCombo(with_, with);
    find_->setEditText(Q(find));
    with_->setEditText(Q(with));
    State().replaceFind = find;
    State().replaceWith = with;
    return true;
}

// Searches forward without replacing and leaves the dialog open whatever the result. It doesn't go
// through TakeTexts, so the replacement is remembered for the next opening but doesn't enter the
// replace history.
bool EdReplaceDlg::FindNext()
{
    used_ = true;
    const std::string find = S(find_->currentText());
    if (find.empty()) {
        EdPrompt::Beep(1);
        return false;
    }
    AddToCombo(find_, find);
    find_->setEditText(Q(find));
    State().replaceFind = find;
    State().replaceWith = S(with_->currentText());
    return view_.SearchText(find, true, wholeWord_->isChecked(), matchCase_->isChecked());
}

// The result tells whether the search at the end found something, not whether a replacement took
// place.
bool EdReplaceDlg::Replace()
{
    if (!TakeTexts())
        return false;
    // The selection is replaced only when it equals the find text, so a press with something else
    // selected just moves to a match, and the next press replaces it.
    if (view_.SelectionEquals(State().replaceFind, matchCase_->isChecked()))
        view_.ReplaceSelection(State().replaceWith);
    return view_.SearchText(State().replaceFind, true, wholeWord_->isChecked(), matchCase_->isChecked());
}

bool EdReplaceDlg::ReplaceAll()
{
    if (!TakeTexts())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = view_.ReplaceAllText(State().replaceFind, State().replaceWith, wholeWord_->isChecked(), matchCase_->isChecked());
    QApplication::restoreOverrideCursor();
    return ok;
}

// ---- Incremental search

EdIncrementalSearchDlg::EdIncrementalSearchDlg(EdFindServices& view, QWidget* parent) : QDialog(parent), view_(view)
{
    setObjectName("ED_DLG_INCREMENTAL_SEARCH");
    setWindowTitle("Incremental Search");
    auto* layout = new QGridLayout(this);
    text_ = MakeCombo(this, 1538, State().incrementalHistory);
    matchCase_ = MakeCheck(this, 1540, "Match &case", false);
    notFound_ = new QLabel("Not found", this);
    notFound_->setObjectName("1591");
    notFound_->hide();
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    connect(MakeButton(buttons, 1590, "&Next", true), &QPushButton::clicked, this, [this] { Next(); });
    connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(text_, 0, 0);
    layout->addWidget(matchCase_, 1, 0);
    layout->addWidget(notFound_, 2, 0);
    layout->addWidget(buttons, 0, 1, 3, 1);
    view_.PrepareIncrementalSearch();
    std::string selection;
    if (view_.SelectedTextForSearch(selection)) {
        text_->setEditText(Q(selection));
        length_ = static_cast<int>(selection.size());
        text_->lineEdit()->selectAll();
    }
    // Connected after the prefill, so opening the dialog doesn't start a search. An edit is turned
    // into a change of length in UTF-8 bytes: "ab" to "abc" gives 1 and lets the current match
    // grow from its start, back to "ab" gives -1 and searches from the origin.
    connect(text_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const int length = static_cast<int>(S(text).size());
        const int change = length - length_;
        length_ = length;
        // An edit of equal length, such as "cat" pasted over "dog", gives 0, which Search would
        // take as a request for the next match; 1 makes it start at the current selection instead.
        Search(change == 0 ? 1 : change);
    });
    if (!State().incrementalPlacement.isEmpty())
        restoreGeometry(State().incrementalPlacement);
}

EdIncrementalSearchDlg::~EdIncrementalSearchDlg()
{
    // The text, an empty one too, goes to the front of the history.
    const std::string text = S(text_->currentText());
    auto& history = State().incrementalHistory;
    // Equal entries are taken out first, so a text stands in the history once, at its newest
    // place. The comparison is exact: "Foo" and "foo" are kept as two entries.
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    State().incrementalPlacement = saveGeometry();
}

const std::vector<std::string>& EdIncrementalSearchDlg::History() { return State().incrementalHistory; }

void EdIncrementalSearchDlg::SetText(const std::string& text) { text_->setEditText(Q(text)); }

// isHidden asks for the label's own state; isVisible would also be false while the dialog isn't on
// the screen.
bool EdIncrementalSearchDlg::NotFoundShown() const { return !notFound_->isHidden(); }

void EdIncrementalSearchDlg::Search(int lengthChange)
{
    const std::string text = S(text_->currentText());
    if (text.empty()) {
        notFound_->hide();
        return;
    }
    const bool found = view_.SearchIncremental(text, matchCase_->isChecked(), lengthChange == 0 ? 0 : lengthChange > 0 ? 1 : -1);
    notFound_->setVisible(!found);
}

void EdIncrementalSearchDlg::Next()
{
    if (!text_->currentText().isEmpty()) {
        Search(0);
        return;
    }
    const auto& history = State().incrementalHistory;
    // The destructor stores empty texts too, so the front entry may be empty and has to be
    // skipped.
    const auto newest = std::find_if(history.begin(), history.end(), [](const std::string& t) { return !t.empty(); });
    if (newest == history.end()) {
        EdPrompt::Beep(1);
        return;
    }
    // Changing the text fires editTextChanged, whose handler does the search; calling Search here
    // as well would run it twice. length_ is 0 at this point, so the handler sees growth.
    text_->setEditText(Q(*newest));
}

// ---- Go to line

EdGotoDlg::EdGotoDlg(unsigned line, unsigned column, QWidget* parent) : QDialog(parent)
{
    setObjectName("ED_DLG_GOTO_LINE");
    setWindowTitle("Go to Line");
    auto* layout = new QGridLayout(this);
    line_ = new QSpinBox(this);
    line_->setObjectName("1581");
    column_ = new QSpinBox(this);
    column_->setObjectName("1582");
    for (QSpinBox* box : {line_, column_})
        box->setRange(1, INT32_MAX);
    line_->setValue(static_cast<int>(std::max(1u, line)));
    column_->setValue(static_cast<int>(std::max(1u, column)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(new QLabel("&Line:", this), 0, 0);
    layout->addWidget(line_, 0, 1);
    layout->addWidget(new QLabel("&Column:", this), 1, 0);
    layout->addWidget(column_, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

unsigned EdGotoDlg::Line() const { return static_cast<unsigned>(line_->value()); }
unsigned EdGotoDlg::Column() const { return static_cast<unsigned>(column_->value()); }

// ---- Go to function

EdGotoFunctionDlg::EdGotoFunctionDlg(const std::vector<EdFunctionRecord>& records, unsigned caretLine, QWidget* parent)
    : QDialog(parent), records_(records)
{
    setObjectName("ED_DLG_GOTO_FUNCTION");
    setWindowTitle("Go to Function");
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("1555");
    int preselect = -1;
    for (size_t i = 0; i < records_.size(); ++i) {
        list_->addItem(Q(EdEncodeUtf8(records_[i].text)));
        // The first record whose lines from name to end contain the caret is preselected and later
        // ones are passed over. With records 10 to 20 and 15 to 18 and the caret at 16, it is the
        // first.
        if (preselect < 0 && records_[i].nameLine <= static_cast<int>(caretLine) && static_cast<int>(caretLine) <= records_[i].endLine)
            preselect = static_cast<int>(i);
    }
    Select(preselect);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK without a current row counts as Cancel, which spares the caller a BodyLine() of -1 after
    // an accepted dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Selected() >= 0 ? accept() : reject(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    // At the pointer: the left edge there, the bottom edge at its height.
    const QPoint at = QCursor::pos();
    // The size must be settled before height() is read. With the pointer at y 700 and a height of
    // 300, the top edge goes to 400.
    adjustSize();
    move(at.x(), at.y() - height());
    // Installed on the application because presses in other windows don't reach the dialog; the
    // filter then sees the events of all objects in the main thread until the destructor removes
    // it.
    qApp->installEventFilter(this);
}

EdGotoFunctionDlg::~EdGotoFunctionDlg() { qApp->removeEventFilter(this); }

int EdGotoFunctionDlg::Selected() const { return list_->currentRow(); }
void EdGotoFunctionDlg::Select(int index) { list_->setCurrentRow(index); }
int EdGotoFunctionDlg::BodyLine() const { return Selected() >= 0 ? records_[static_cast<size_t>(Selected())].bodyLine : -1; }

bool EdGotoFunctionDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A press in another window (its title bar, a border, a scroll bar) ends the dialog.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() != this)
            reject();
    }
    // False even after reject(), so the press still reaches the window it was meant for.
    return false;
}

// ---- Clipboard history

EdClipBoardHistoryDlg::EdClipBoardHistoryDlg(const std::vector<std::string>& texts, QWidget* parent) : QDialog(parent)
{
    setObjectName("ED_DLG_CLIPBOARD_HISTORY");
    setWindowTitle("Clipboard History");
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("1537");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One item for each text, in the same order, so that Chosen() can return row numbers as
    // indices into the caller's texts. Just the first 250 bytes of a text are handed on for
    // display.
    for (const std::string& text : texts)
        list_->addItem(Q(EdClipboardHistoryEntryText(text.substr(0, 250))));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ok_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { if (list_->count() > 0) accept(); });
    layout->addWidget(list_);
    layout->addWidget(buttons);
    if (list_->count() > 0)
        list_->setCurrentRow(list_->count() - 1);
    // Needed for an empty list, where no selection signal comes and OK must be disabled from the
    // start.
    ok_->setEnabled(!list_->selectedItems().isEmpty());
}

// Goes through the rows from the top, so the indices rise whatever the order in which the entries
// were clicked.
std::vector<int> EdClipBoardHistoryDlg::Chosen() const
{
    std::vector<int> chosen;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            chosen.push_back(i);
    return chosen;
}

bool EdClipBoardHistoryDlg::OkEnabled() const { return ok_->isEnabled(); }

// ---- Indentation

EdConfigureIndentDlg::EdConfigureIndentDlg(int brace, int body, int label, QWidget* parent)
    : QDialog(parent), brace_(brace), body_(body), label_(label)
{
    setObjectName("ED_DLG_CONFIGURE_INDENT");
    setWindowTitle("Configure Auto Indent");
    auto* layout = new QGridLayout(this);
    const unsigned ids[3] = {1595, 1593, 1594};
    const char* names[3] = {"&Brace (a):", "B&ody (b):", "&Label (c):"};
    const int values[3] = {brace, body, label};
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 3; ++i) {
        fields_[i] = new QLineEdit(QString::number(values[i]), this);
        fields_[i]->setObjectName(QString::number(ids[i]));
        layout->addWidget(new QLabel(names[i], this), i, 0);
        layout->addWidget(fields_[i], i, 1);
        // The text is already set when the connection is made, so Update doesn't run before the
        // sample exists.
        connect(fields_[i], &QLineEdit::textChanged, this, [this] { Update(); });
    }
    sample_ = new QPlainTextEdit(this);
    sample_->setObjectName("1596");
    legend_ = new QPlainTextEdit(this);
    legend_->setObjectName("1597");
    for (QPlainTextEdit* edit : {sample_, legend_}) {
        edit->setReadOnly(true);
        edit->setFont(fixed);
    }
    legend_->setPlainText("\na\nb\na\nc\nb\nc\nb\n");
    legend_->setFixedWidth(40);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(sample_, 3, 0);
    layout->addWidget(legend_, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    Update();
}

void EdConfigureIndentDlg::SetField(int which, const std::string& text) { fields_[which]->setText(Q(text)); }

// Reads the three fields again, handing in each former amount along with the text, and redraws the
// sample. The members follow every edit, so after Cancel they hold the edited amounts too, and
// callers must go by the dialog's result.
void EdConfigureIndentDlg::Update()
{
    brace_ = EdIndentAmount(S(fields_[0]->text()), brace_);
    body_ = EdIndentAmount(S(fields_[1]->text()), body_);
    label_ = EdIndentAmount(S(fields_[2]->text()), label_);
    sample_->setPlainText(Q(EdIndentSample(brace_, body_, label_)));
}

std::string EdConfigureIndentDlg::Sample() const { return S(sample_->toPlainText()); }
std::string EdConfigureIndentDlg::Legend() const { return S(legend_->toPlainText()); }

// ---- Code template fields

EdTemplateDlg::EdTemplateDlg(EdTemplate& tpl, QWidget* parent) : QDialog(parent), tpl_(tpl)
{
    setObjectName("ED_DLG_CODE_TEMPLATE");
    setWindowTitle(Q(ResFormatStr(ResFormat(EdRes::kStrTemplateTitle) % EdTemplateDb::DisplayName(tpl.name))));
    auto* layout = new QGridLayout(this);
    // edits_ grows in step with the fields, so edits_[i] belongs to fields[i]. The ids run along:
    // the field at index 2 has the label 1656 and the edit 1605.
    for (size_t i = 0; i < tpl_.fields.size(); ++i) {
        auto* label = new QLabel(Q(tpl_.fields[i].name), this);
        label->setObjectName(QString::number(1654 + i));
        auto* edit = new QLineEdit(Q(tpl_.fields[i].defaultValue), this);
        edit->setObjectName(QString::number(1603 + i));
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
        layout->addWidget(label, static_cast<int>(i), 0);
        layout->addWidget(edit, static_cast<int>(i), 1);
        edits_.push_back(edit);
    }
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName("1704");
    preview_->setReadOnly(true);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(preview_->font());
    const int screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry().height() : 768;
    // Room for the body plus one line and a small margin, but at most half the screen: a body size
    // of 10 with a spacing of 16 gives 11 * 16 + 8 = 184, a size of 60 gives 984, which a screen
    // height of 1080 cuts to 540.
    preview_->setFixedHeight(std::min(static_cast<int>(tpl_.body.size() + 1) * metrics.lineSpacing() + 8, screen / 2));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const int rows = static_cast<int>(tpl_.fields.size());
    layout->addWidget(preview_, rows, 0, 1, 2);
    layout->addWidget(buttons, rows + 1, 0, 1, 2);
    if (!State().templatePlacement.isEmpty())
        restoreGeometry(State().templatePlacement);
    if (!edits_.empty()) {
        edits_[0]->setFocus();
        edits_[0]->selectAll();
    }
    UpdatePreview();
}

void EdTemplateDlg::SetField(size_t index, const std::string& text) { edits_[index]->setText(Q(text)); }

std::string EdTemplateDlg::Preview() const { return S(preview_->toPlainText()); }

void EdTemplateDlg::UpdatePreview()
{
    // Expands a copy, so typing changes nothing in the caller's template until accept().
    EdTemplate copy = tpl_;
    for (size_t i = 0; i < edits_.size(); ++i)
        copy.fields[i].value = S(edits_[i]->text());
    int line = 0, column = 0;
    std::string shown;
    for (const std::string& l : EdTemplateDb::Expand(copy, line, column))
        shown += l + "\n";
    // Drops the newline after the last line, which would show as an extra empty line; an expansion
    // without lines has none to drop.
    if (!shown.empty())
        shown.pop_back();
    preview_->setPlainText(Q(shown));
}

// Writes into the caller's template, which must outlive the dialog, before QDialog::accept ends
// the run, so the values are there when the caller goes on. Cancel leaves both the template and
// the stored placement as they were.
void EdTemplateDlg::accept()
{
    State().templatePlacement = saveGeometry();
    for (size_t i = 0; i < edits_.size(); ++i)
        tpl_.fields[i].value = S(edits_[i]->text());
    QDialog::accept();
}
