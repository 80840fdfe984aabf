/*
 * Lets the user search and replace in a hex view, with two dialogs that share the history of
 * search texts and the view's hex setting. The find dialog takes a snapshot on the GUI thread,
 * searches it on a worker thread, and lets a timer collect the result. The replace dialog works on
 * the GUI thread and stays responsive by processing events whenever the running operation asks
 * whether to stop. In both, cancelling during a run only requests a stop, and the dialog stays
 * open.
 */
#include "debugger/gui/hexview/HvFindDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "debugger/gui/hexview/HvMfcView.h"
#include "debugger/gui/session/DgHelpKey.h"

namespace {

constexpr int kPollMs = 10;

QComboBox* HistoryBox(QWidget* parent, const char* id, const std::list<std::string>& history, const std::string& text) {
    auto* box = new QComboBox(parent);
    box->setObjectName(id);
    box->setEditable(true);
    box->lineEdit()->setMaxLength(255);
    for (const std::string& entry : history) box->addItem(QString::fromStdString(entry));
    // Set after the items, because adding the first item to an empty combo box makes it current
    // and puts its text into the edit field.
    box->setEditText(QString::fromStdString(text));
    return box;
}

}  // namespace

HvFindHistory& HvFindHistory::Instance() {
    static HvFindHistory history;
    return history;
}

// Puts new texts at the front and ignores empty ones. A text already in the list keeps its place
// and does not move up.
void HvFindHistory::Remember(std::list<std::string>& list, const std::string& text) {
    if (!text.empty() && std::find(list.begin(), list.end(), text) == list.end()) list.push_front(text);
}

HvFindDialog::HvFindDialog(HvMfcView* parent) : QDialog(parent), view_(parent) {
    setObjectName("1834");
    setWindowTitle("Find");
    DgInstallHelpKey(this, "DG_DLG_BINARY_FIND");
    HvFindHistory& history = HvFindHistory::Instance();
    findBox_ = HistoryBox(this, "4096", history.findTexts, history.lastFind);
    hexBox_ = new QCheckBox("Hex", this);
    hexBox_->setObjectName("4107");
    hexBox_->setChecked(parent->hexFlag != 0);
    backward_ = new QRadioButton("Up", this);
    backward_->setObjectName("4114");
    forward_ = new QRadioButton("Down", this);
    forward_->setObjectName("4115");
    (parent->findForward != 0 ? forward_ : backward_)->setChecked(true);
    findNext_ = new QPushButton("Find Next", this);
    findNext_->setObjectName("1");
    findPrevious_ = new QPushButton("Find Previous", this);
    findPrevious_->setObjectName("4264");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("2");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Find what:", this), 0, 0);
    layout->addWidget(findBox_, 0, 1, 1, 2);
    layout->addWidget(findNext_, 0, 3);
    layout->addWidget(hexBox_, 1, 0);
    layout->addWidget(backward_, 1, 1);
    layout->addWidget(forward_, 1, 2);
    layout->addWidget(findPrevious_, 1, 3);
    layout->addWidget(cancel_, 2, 3);
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(findNext_, &QPushButton::clicked, this, [this] { StartFind(true); });
    connect(findPrevious_, &QPushButton::clicked, this, [this] { StartFind(false); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    findNext_->setDefault(true);
}

// The worker uses this dialog and its snapshot, so it must have ended before the members go away;
// destroying a joinable std::thread would also terminate the program. The stop request comes first
// to keep the wait short.
HvFindDialog::~HvFindDialog() {
    outcome_.store(kStopRequested);
    Join();
    view_->hexFlag = hexBox_->isChecked() ? 1 : 0;
    view_->findForward = forward_->isChecked() ? 1 : 0;
}

void HvFindDialog::Join() {
    // False before the first search and after an earlier join, where join() would throw.
    if (worker_.joinable()) worker_.join();
}

void HvFindDialog::UpdateControls() {
    const bool idle = !busy_.load();
    for (QWidget* control :
         std::initializer_list<QWidget*>{hexBox_, findBox_, backward_, forward_, findNext_, findPrevious_})
        control->setEnabled(idle);
    cancel_->setText(idle ? "Cancel" : "Stop");
    cancel_->setFocus();
}

// The button pressed decides the direction, and the radio buttons are set to match. Texts and
// settings are stored before the search, so they are remembered even if it finds nothing.
void HvFindDialog::StartFind(bool forward) {
    if (busy_.load()) return;
    const std::string text = findBox_->currentText().toStdString();
    HvFindHistory& history = HvFindHistory::Instance();
    HvFindHistory::Remember(history.findTexts, text);
    if (findBox_->findText(QString::fromStdString(text)) < 0 && !text.empty())
        findBox_->insertItem(0, QString::fromStdString(text));
    history.lastFind = text;
    (forward ? forward_ : backward_)->setChecked(true);
    view_->hexFlag = hexBox_->isChecked() ? 1 : 0;
    view_->findForward = forward ? 1 : 0;
    // A finished worker stays joinable until it is joined, and assigning a new thread over it
    // would terminate the program.
    Join();
    // Taken here on the GUI thread, so that the worker searches the snapshot and not the live
    // view. If this fails, the worker skips the search and passes the status on, and OnTimer
    // handles both cases alike.
    searchResult_ = snapshot_.Take(view_->ViewLogic(), {text, view_->hexFlag, this, forward ? 1 : 0});
    // Both values are set before the thread starts; set later, they could overwrite what a quick
    // worker has already reported.
    outcome_.store(kNone);
    busy_.store(true);
    timer_->start();
    worker_ = std::thread([this, ready = searchResult_ == HvAbstractView::kFound] {
        const std::uint32_t result = ready ? snapshot_.Search(this) : searchResult_;
        searchResult_ = result;
        int expected = kNone;
        // Succeeds only while the outcome is still kNone, so a stop request made during the search
        // is not overwritten by its result.
        outcome_.compare_exchange_strong(expected, result == HvAbstractView::kFound ? kFoundIt : kNotFoundIt);
        // Cleared last: once OnTimer sees false, searchResult_ and the outcome are complete.
        busy_.store(false);
    });
    UpdateControls();
}

void HvFindDialog::OnTimer() {
    // Ticks come every 10 ms and do nothing while the worker runs. A search of 25 ms is collected
    // by about the third tick.
    if (busy_.load()) return;
    timer_->stop();
    Join();
    UpdateControls();
    const int outcome = outcome_.load();
    if (outcome == kStopRequested) {
        outcome_.store(kNone);
        return;  // stopped: no message, the selection stays
    }
    // Runs on the GUI thread after the join, so the view can be changed here. The dialog closes
    // only on a match; otherwise it stays open for another try.
    view_->FinishFind(searchResult_, snapshot_.Found(), snapshot_.FoundCount());
    if (outcome == kFoundIt) accept();
}

// Also reached by the Escape key. During a search it only leaves the request in outcome_; the
// timer then enables the controls again.
void HvFindDialog::reject() {
    if (busy_.load()) {
        outcome_.store(kStopRequested);
        return;
    }
    QDialog::reject();
}

HvReplaceDialog::HvReplaceDialog(HvMfcView* parent) : QDialog(parent), view_(parent) {
    setObjectName("1835");
    setWindowTitle("Replace");
    DgInstallHelpKey(this, "DG_DLG_BINARY_REPLACE");
    HvFindHistory& history = HvFindHistory::Instance();
    findBox_ = HistoryBox(this, "4116", history.findTexts, history.lastReplaceFind);
    replaceBox_ = HistoryBox(this, "4099", history.replaceTexts, history.lastReplace);
    hexBox_ = new QCheckBox("Hex", this);
    hexBox_->setObjectName("4108");
    hexBox_->setChecked(parent->hexFlag != 0);
    auto* findNext = new QPushButton("Find Next", this);
    findNext->setObjectName("1");
    auto* replace = new QPushButton("Replace", this);
    replace->setObjectName("4111");
    auto* replaceAll = new QPushButton("Replace All", this);
    replaceAll->setObjectName("4112");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Find what:", this), 0, 0);
    layout->addWidget(findBox_, 0, 1);
    layout->addWidget(findNext, 0, 2);
    layout->addWidget(new QLabel("Replace with:", this), 1, 0);
    layout->addWidget(replaceBox_, 1, 1);
    layout->addWidget(replace, 1, 2);
    layout->addWidget(hexBox_, 2, 0);
    layout->addWidget(replaceAll, 2, 2);
    layout->addWidget(cancel, 3, 2);
    connect(findNext, &QPushButton::clicked, this, [this] { Run(1); });
    connect(replace, &QPushButton::clicked, this, [this] { Run(4111); });
    connect(replaceAll, &QPushButton::clicked, this, [this] { Run(4112); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Called by the running operation. Processing events here lets a click on Cancel reach reject(),
// which sets idle_, and the value returned then ends the operation.
bool HvReplaceDialog::ShouldStop() {
    QApplication::processEvents();
    return idle_;
}

void HvReplaceDialog::Run(int command) {
    // A button can be clicked during a run because ShouldStop processes events. Such a nested call
    // is turned away with a beep, so two operations do not overlap.
    if (!idle_) {
        QApplication::beep();
        return;
    }
    const std::string find = findBox_->currentText().toStdString();
    const std::string replace = replaceBox_->currentText().toStdString();
    HvFindHistory& history = HvFindHistory::Instance();
    HvFindHistory::Remember(history.findTexts, find);
    HvFindHistory::Remember(history.replaceTexts, replace);
    history.lastReplaceFind = find;
    history.lastReplace = replace;
    view_->hexFlag = hexBox_->isChecked() ? 1 : 0;
    // Must be false before the operation starts, or its first call to ShouldStop would end it at
    // once.
    idle_ = false;
    if (command == 1)
        view_->FindText(find, view_->hexFlag, this, true);
    else
        view_->ReplaceText(find, replace, view_->hexFlag, command == 4112, this);
    idle_ = true;
}

void HvReplaceDialog::reject() {
    if (!idle_) {
        idle_ = true;  // asks the running operation to stop
        return;
    }
    QDialog::reject();
}
