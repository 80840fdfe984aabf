/*
 * Shows a modal message box and returns the id of the button that answered it. IfMessageBox first
 * lets a category answer, resolves text and caption, and deals with a missing application or a
 * call from another thread; then it runs a MessageDialog. The dialog takes its buttons, default,
 * check box and times from an IfMessageBoxModel, and leads clicks, Escape, Close and the countdown
 * to QDialog::done, whose value exec returns. MessageBoxReporter turns library prompts into the
 * same call and the returned ids back into answers.
 */
#include "ide/framework/gui/IfMessageBox.h"

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "common/resources/ResFrameworkServices.h"
#include "ide/framework/gui/IfGuiStrings.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

struct SetButton {
    int id;
    unsigned caption;
};

// The button rows of the button sets 0 to 9 (19 and 20 are added after Yes and No).
const std::vector<SetButton>& SetButtons(unsigned set)
{
    // The index is the button set in the low four bits of the type word, so the order of the rows
    // matters. The model's hasCancel_ test names the same indexes and has to change with them.
    static const std::vector<SetButton> sets[] = {
        {{IF_IDOK, IDS_IF_OK}},
        {{IF_IDOK, IDS_IF_OK}, {IF_IDCANCEL, IDS_IF_CANCEL}},
        {{IF_IDABORT, IDS_IF_ABORT}, {IF_IDRETRY, IDS_IF_RETRY}, {IF_IDIGNORE, IDS_IF_IGNORE}},
        {{IF_IDYES, IDS_IF_YES}, {IF_IDNO, IDS_IF_NO}, {IF_IDCANCEL, IDS_IF_CANCEL}},
        {{IF_IDYES, IDS_IF_YES}, {IF_IDNO, IDS_IF_NO}},
        {{IF_IDRETRY, IDS_IF_RETRY}, {IF_IDCANCEL, IDS_IF_CANCEL}},
        {{IF_IDCANCEL, IDS_IF_CANCEL}, {IF_IDTRYAGAIN, IDS_IF_TRY_AGAIN}, {IF_IDCONTINUE, IDS_IF_CONTINUE}},
        {{IF_IDCONTINUE, IDS_IF_CONTINUE}, {IF_IDABORT, IDS_IF_ABORT}},
        {{14, IDS_IF_BUTTON14}, {15, IDS_IF_BUTTON15}, {IF_IDCANCEL, IDS_IF_CANCEL}},
        {{IF_IDIGNORE, IDS_IF_IGNORE}, {16, IDS_IF_SKIP}, {IF_IDCANCEL, IDS_IF_CANCEL}},
    };
    // The mask also lets 10 to 15 through; they have no row and get the single OK button.
    return set < 10 ? sets[set] : sets[0];
}

// Tells an id from a pointer by its value: up to 0xFFFF it is looked up as a string id, above that
// it is read as a C string. Null would count as id 0, so IfMessageBox tests for null first. An id
// that is not found gives an empty string.
std::string LoadText(const char* textOrId, ResHandle instance)
{
    const auto value = reinterpret_cast<uintptr_t>(textOrId);
    if (value > 0xFFFF)
        return textOrId;
    const unsigned id = static_cast<unsigned>(value);
    if (instance) {
        auto text = instance->FindString(id);
        return text ? std::string(*text) : std::string();
    }
    return ResCurrentFrameworkServices().ClassLibraryLoadString(id).value_or(std::string());
}

// 999 stays 999 and 1000 becomes 10. A negative value passes through, and the dialog's > 0 tests
// then start no timer for it. Applying it twice changes nothing.
int Clamp(int seconds) { return seconds >= 1000 ? 10 : seconds; }

// The dialog over a model: buttons named by their ids, the countdown on the default button.
class MessageDialog : public QDialog {
public:
    MessageDialog(QWidget* owner, const std::string& text, const std::string& caption, uint32_t type,
                  const XMSGBOXPARAMS& params, IfDontAskMgr::Category* category)
        : QDialog(owner), model_(type, params), params_(params), category_(category), text_(text)
    {
        setObjectName("IfMessageBox");
        setWindowTitle(QString::fromStdString(caption));
        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                                QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation};
        const unsigned icon = (type & IF_MB_ICON_MASK) >> 4;
        if (icon) {
            auto* picture = new QLabel(this);
            picture->setObjectName(QString::number(IF_IDICON));
            // Icon bits 0x10 to 0x40 give 1 to 4 and pick entries 0 to 3; a larger value such as
            // 0x50 falls back to the warning picture at index 2.
            picture->setPixmap(style()->standardIcon(icons[icon >= 1 && icon <= 4 ? icon - 1 : 2]).pixmap(32, 32));
            top->addWidget(picture, 0, Qt::AlignTop);
        }
        auto* message = new QLabel(QString::fromStdString(text), this);
        message->setObjectName(QString::number(IF_IDTEXT));
        // Keeps Qt from rendering a message that happens to contain markup as rich text.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        top->addWidget(message, 1);
        layout->addLayout(top);
        auto* row = new QHBoxLayout;
        if (!(params.options & 1))
            row->addStretch();
        else
            row->addStretch();
        for (const auto& button : model_.Buttons()) {
            auto* push = new QPushButton(QString::fromStdString(button.caption), this);
            push->setObjectName(QString::number(button.id));
            push->setMinimumWidth(model_.Countdown() ? 100 : 78);
            // Push buttons in a QDialog are auto-default, so one that gets the focus would take
            // over Enter from the model's default button.
            push->setAutoDefault(false);
            if (button.id == model_.DefaultId()) {
                push->setDefault(true);
                push->setFocus();
                defaultButton_ = push;
            }
            connect(push, &QPushButton::clicked, this, [this, id = button.id] { Pressed(id); });
            row->addWidget(push);
        }
        // With a stretch on both sides the row is centred; leaving this one out pushes the buttons
        // to the right.
        if (!(params.options & 1))
            row->addStretch();
        layout->addLayout(row);
        if (!model_.CheckBox().empty()) {
            check_ = new QCheckBox(QString::fromStdString(model_.CheckBox()), this);
            check_->setObjectName(QString::number(IF_IDCHECKBOX));
            layout->addWidget(check_);
        }
        if (type & IF_MB_TOPMOST)
            setWindowFlag(Qt::WindowStaysOnTopHint);
        if (params.x || params.y)
            move(params.x, params.y);
        if (model_.DisabledTime() > 0) {
            SetButtonsEnabled(false);
            // The dialog is the timer's context object, so the call is dropped if the box is gone
            // before the time is up.
            QTimer::singleShot(model_.DisabledTime() * 1000, this, [this] { SetButtonsEnabled(true); });
        }
        remaining_ = model_.Countdown();
        if (remaining_ > 0 && defaultButton_) {
            defaultCaption_ = defaultButton_->text().left(100);
            ShowRemaining();
            connect(&countdown_, &QTimer::timeout, this, [this] { Tick(); });
            countdown_.start(1000);
        }
    }

    // Escape and closeEvent both arrive here. The countdown stops even when the box then stays
    // open, which happens while the buttons are disabled or when EscapeAnswer is 0, as for a
    // Yes/No box.
    void reject() override
    {
        StopCountdown();
        if (!buttonsEnabled_)
            return;
        if (const int answer = model_.EscapeAnswer())
            done(answer);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The event is refused so that reject alone decides whether the box may close.
        event->ignore();
        reject();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        StopCountdown();
        QDialog::mousePressEvent(event);
    }

private:
    void Pressed(int id)
    {
        StopCountdown();
        if (id == IF_IDHELP) {
            // The box's help context names its topic; without one the help index opens. The
            // box stays open.
            if (params_.helpContext)
                IfHelpLauncher::Instance().ContextHelpLookup(std::to_string(params_.helpContext));
            else
                IfHelpLauncher::Instance().KeywordLookup(std::string());
            return;
        }
        if (id == IF_IDREPORT) {
            if (params_.reportCallback)
                params_.reportCallback(text_.c_str(), params_.reportData);
            return;
        }
        // The check box counts only when a button closes the box; Escape and the end of the
        // countdown go straight to done and leave the category as it was.
        if (check_ && check_->isChecked() && category_)
            category_->SetShouldAsk(false);
        done(id);
    }

    void ShowRemaining() { defaultButton_->setText(QStringLiteral("%1 = %2").arg(defaultCaption_).arg(remaining_)); }

    // Runs once a second. A countdown of 3 shows 3, 2 and 1, and the third tick answers.
    void Tick()
    {
        if (--remaining_ > 0) {
            ShowRemaining();
            return;
        }
        countdown_.stop();
        // The added bit lets the caller tell a timeout from a click: OK comes back as 0x80000001
        // instead of 1.
        done(static_cast<int>(static_cast<uint32_t>(model_.DefaultId()) | kIfCountdownBit));
    }

    // Any reaction of the user ends the countdown for good. The early return also protects
    // defaultButton_, since the timer is started only when that pointer is set.
    void StopCountdown()
    {
        if (!countdown_.isActive())
            return;
        countdown_.stop();
        defaultButton_->setText(defaultCaption_);
    }

    void SetButtonsEnabled(bool on)
    {
        // Remembered for reject, because Escape and Close do not go through the disabled buttons.
        // The check box stays usable.
        buttonsEnabled_ = on;
        for (QPushButton* button : findChildren<QPushButton*>())
            button->setEnabled(on);
    }

    IfMessageBoxModel model_;
    XMSGBOXPARAMS params_;
    IfDontAskMgr::Category* category_;
    std::string text_;
    QPushButton* defaultButton_ = nullptr;
    QCheckBox* check_ = nullptr;
    QTimer countdown_;
    QString defaultCaption_;
    int remaining_ = 0;
    bool buttonsEnabled_ = true;
};

// The framework's reporter: prompts of library code become message boxes.
class MessageBoxReporter : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override
    {
        static const uint32_t kButtons[] = {0, 1, 2, 3, 4, 5};
        static const uint32_t kIcons[] = {0, 0x10, 0x20, 0x30, 0x40};
        // Builds the type word from the prompt: buttons 4, icon 2 and default button 1 give 0x124.
        // The two enums index the tables unchecked, so their values must stay within them.
        const uint32_t type = kButtons[static_cast<int>(prompt.buttons)] | kIcons[static_cast<int>(prompt.icon)] |
                              (static_cast<uint32_t>(std::clamp(prompt.defaultButton, 0, 5)) << 8);
        const int answer = IfMessageBox(nullptr, prompt.text.c_str(), prompt.caption.c_str(), type, nullptr, nullptr);
        const int id = static_cast<int>(static_cast<uint32_t>(answer) & ~kIfCountdownBit);
        // Ids 1 to 7 are cast directly, so Answer has to keep the numbering of the button ids.
        return id >= 1 && id <= 7 ? static_cast<Answer>(id) : platform::DefaultAnswer(prompt);
    }
};

}  // namespace

IfMessageBoxModel::IfMessageBoxModel(uint32_t type, const XMSGBOXPARAMS& params)
{
    const unsigned set = type & IF_MB_BUTTONS_MASK;
    std::string custom = params.customButtonsId ? LoadText(reinterpret_cast<const char*>(static_cast<uintptr_t>(params.customButtonsId)), params.stringInstance)
                                                : std::string();
    // The loaded string wins over the fixed buffer. strnlen bounds the read in case the buffer is
    // full and has no terminator.
    if (custom.empty())
        custom.assign(params.customButtons, strnlen(params.customButtons, sizeof params.customButtons));
    if (!custom.empty()) {
        size_t start = 0;
        // "A\nB" gives button 23 "A" and 24 "B". Captions after the fourth are dropped, and a
        // trailing newline adds a button with an empty caption. Custom rows leave hasCancel_ and
        // okOnly_ false, so Escape is ignored.
        for (int id = IF_IDCUSTOM1; id < IF_IDCUSTOM1 + 4 && start <= custom.size(); ++id) {
            const size_t end = custom.find('\n', start);
            buttons_.push_back({id, custom.substr(start, end == std::string::npos ? std::string::npos : end - start)});
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    } else {
        for (const SetButton& b : SetButtons(set)) {
            buttons_.push_back({b.id, IfGuiString(b.caption)});
            if (set == 3 || set == 4) {
                if (b.id == IF_IDYES && (type & IF_MB_YESTOALL))
                    buttons_.push_back({IF_IDYESTOALL, IfGuiString(IDS_IF_YES_TO_ALL)});
                if (b.id == IF_IDNO && (type & IF_MB_NOTOALL))
                    buttons_.push_back({IF_IDNOTOALL, IfGuiString(IDS_IF_NO_TO_ALL)});
            }
        }
        hasCancel_ = set == 1 || set == 3 || set == 5 || set == 6 || set == 8 || set == 9;
        okOnly_ = set == 0;
    }
    if (type & IF_MB_HELP)
        buttons_.push_back({IF_IDHELP, IfGuiString(IDS_IF_HELP)});
    if (params.reportCallback)
        buttons_.push_back({IF_IDREPORT, params.reportCaptionId ? LoadText(reinterpret_cast<const char*>(static_cast<uintptr_t>(params.reportCaptionId)), params.stringInstance)
                                                                 : IfGuiString(IDS_IF_REPORT)});
    // Counts the finished row, with the inserted and appended buttons: Yes/No with IF_MB_YESTOALL
    // and default bits 0x100 gives number 2, Yes to All. A number past the end falls back to the
    // first button; the row is never empty here.
    const size_t number = ((type & IF_MB_DEFAULT_MASK) >> 8) + 1;
    defaultId_ = buttons_[number <= buttons_.size() ? number - 1 : 0].id;
    // One check box at most: with several bits set, the first in this order gives the caption.
    if (type & IF_MB_DONOTASKAGAIN)
        checkBox_ = IfGuiString(IDS_IF_DONT_ASK);
    else if (type & IF_MB_DONOTSHOWAGAIN)
        checkBox_ = IfGuiString(IDS_IF_DONT_SHOW);
    else if (type & IF_MB_DONOTTELLAGAIN)
        checkBox_ = IfGuiString(IDS_IF_DONT_TELL);
    countdown_ = Clamp(params.countdown);
    disabledTime_ = Clamp(params.disabledTime);
}

int IfMessageBox(QWidget* owner, const char* text, const char* caption, uint32_t type, const XMSGBOXPARAMS* params,
                 IfDontAskMgr::Category* category)
{
    if (category && !category->ShouldAsk())
        return category->AutoAnswer();
    XMSGBOXPARAMS block;
    if (params)
        block = *params;
    block.countdown = Clamp(block.countdown);
    block.disabledTime = Clamp(block.disabledTime);
    // Resolved before the thread switch, so the nested call receives real strings and not ids.
    const std::string message = text ? LoadText(text, block.stringInstance) : std::string();
    std::string title = caption ? LoadText(caption, block.stringInstance) : std::string();
    if (title.empty())
        title = "Error";

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        // No screen to show a box on: the text goes to standard error, the default answers.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        return IfMessageBoxModel(type, block).DefaultId();
    }
    // A blocking queued call to the caller's own thread would deadlock, hence the test. The lambda
    // may capture by reference because this thread waits until it has run.
    if (QThread::currentThread() != app->thread()) {
        int answer = IF_IDCANCEL;
        QMetaObject::invokeMethod(app, [&] { answer = IfMessageBox(owner, message.c_str(), title.c_str(), type, &block, category); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }
    if (!owner)
        owner = QApplication::activeWindow();
    // This combination takes a plain box with only OK: the button set, countdown, check box and
    // help do not apply, and the answer is IF_IDOK however it is closed.
    if ((type & 0x10) && (type & IF_MB_SYSTEMMODAL)) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(message), QMessageBox::Ok, owner);
        box.exec();
        return IF_IDOK;
    }
    if (!(type & IF_MB_NOSOUND) && (type & IF_MB_ICON_MASK))
        QApplication::beep();
    MessageDialog dialog(owner, message, title, type, block, category);
    return dialog.exec();
}

int IfMessageBox(const char* text, const char* caption, uint32_t type, IfDontAskMgr::Category* category)
{
    return IfMessageBox(nullptr, text, caption, type, nullptr, category);
}

int IfMessageBox(const char* text, uint32_t type, IfDontAskMgr::Category* category)
{
    // An empty application name ends up as the title "Error".
    const std::string name = QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString() : std::string();
    return IfMessageBox(nullptr, text, name.c_str(), type, nullptr, category);
}

void IfInstallMessageBoxReporter()
{
    // Static, because the installed pointer must stay valid after this function returns.
    static MessageBoxReporter reporter;
    IfInstallReporter(&reporter);
}
