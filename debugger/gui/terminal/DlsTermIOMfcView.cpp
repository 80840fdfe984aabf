/*
 * Shows the target's output in a Qt widget and turns typing into input for the target. Output
 * events add text to pending_, and ShowPending moves it into the read-only control on each timer
 * tick. Input goes the other way: eventFilter and SendControlCode put bytes into the shared keeper
 * in buffered mode, or pass a single key to the provider in direct mode. textLock_ guards the
 * pending text and the refresh flags, while the widgets are used outside HandleEvent. SetProvider
 * has to run before direct keys can go anywhere, since provider_ starts as null.
 */
#include "debugger/gui/terminal/DlsTermIOMfcView.h"

#include <QTextDocument>

#include "common/shellkit/IfContentStorage.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>

#include "debugger/gui/terminal/DlsTermIOInputProvider.h"
#include "ide/framework/gui/IfFileDialog.h"

namespace {

// The ASCII names of the control codes 0x00 to 0x1F.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
// A control code's action is named by this base plus the code, so 0x03 becomes "55303" and 0x1F
// "55331". EOF takes the next number, 55332, and the two ranges must not overlap because actions
// are looked up by name.
constexpr unsigned kFirstControlCommand = 55300;
constexpr unsigned kEofCommand = 55332;

std::string WithoutNul(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\0') out += c;
    return out;
}

// The handler keeps "\r\n"; the window's control shows a line break for either.
QString Shown(const std::string& text) {
    // Latin-1 maps each byte to exactly one character, so bytes from 0x80 up survive and character
    // counts equal byte counts. Each '\r' is then dropped, which turns "\r\n" into a single '\n'.
    QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

// The content storage level of the view's own values (the settings take level 3).
constexpr int kViewLevel = 1;

}  // namespace

DlsTermIOMfcView::DlsTermIOMfcView(DlsTermIOHandler& handler, DlsTermIOSettings& settings, DlsInputKeeper& keeper,
                                   QWidget* parent)
    : QWidget(parent), handler_(handler), settings_(settings), keeper_(keeper) {
    setObjectName("TerminalIO");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    auto* outputLabel = new QLabel("Output:", this);
    outputLabel->setObjectName("52226");
    output_ = new QPlainTextEdit(this);
    output_->setObjectName("52224");
    output_->setReadOnly(true);
    // Zero means no limit on the number of lines; ShowPending does the trimming, by characters.
    output_->setMaximumBlockCount(0);
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) output_->setFont(*font);
    inputLabel_ = new QLabel("Input:", this);
    inputLabel_->setObjectName("52227");
    input_ = new QLineEdit(this);
    input_->setObjectName("52225");
    // The filter sees key presses before the line edit does, which lets eventFilter hold back
    // Enter and directly delivered keys.
    input_->installEventFilter(this);
    auto* sizeLabel = new QLabel("Buffer size:", this);
    sizeLabel->setObjectName("52260");
    bufferSize_ = new QLabel("0", this);
    bufferSize_->setObjectName("52262");
    grid->addWidget(outputLabel, 0, 0, 1, 3);
    grid->addWidget(output_, 1, 0, 1, 3);
    grid->addWidget(inputLabel_, 2, 0);
    grid->addWidget(input_, 3, 0);
    grid->addWidget(sizeLabel, 3, 1);
    grid->addWidget(bufferSize_, 3, 2);
    auto* controlCodes = new QPushButton("&Ctrl codes", this);
    controlCodes->setObjectName("52259");
    grid->addWidget(controlCodes, 2, 2);
    inputMode_ = new QPushButton("Input &Mode...", this);
    inputMode_->setObjectName("52237");
    grid->addWidget(inputMode_, 2, 1);
    connect(controlCodes, &QPushButton::clicked, this, [this, controlCodes] {
        // exec blocks until the menu closes, so the local pointer keeps the menu and its actions
        // alive while a choice is handled.
        std::unique_ptr<QMenu> menu = BuildControlCodeMenu();
        menu->exec(controlCodes->mapToGlobal(QPoint(0, 0)));
    });
    SetTitle(kTitle);

    // Everything written before the window existed. Read before the text lock is taken: the
    // kernel thread holds the handler's lock when it takes the text lock.
    std::string earlier = WithoutNul(handler_.Output());
    {
        std::lock_guard<std::mutex> guard(textLock_);
        // Events may have stored text already, so the earlier output goes in front of it instead
        // of replacing it.
        pending_ = earlier + pending_;
    }
    connect(&timer_, &QTimer::timeout, this, &DlsTermIOMfcView::ShowPending);
    timer_.start(500);
    // Shows the earlier output at once instead of after the first 500 ms.
    ShowPending();
    input_->setFocus();
}

DlsTermIOMfcView::~DlsTermIOMfcView() { timer_.stop(); }

void DlsTermIOMfcView::SetTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
}

void DlsTermIOMfcView::HandleEvent(const DlsTermIOHandlerEvent& event) {
    // The handler's output is read before the text lock is taken: its lock always comes first.
    std::string all;
    if (event.kind == DlsTermIOHandlerEvent::kOutputAppended || event.kind == DlsTermIOHandlerEvent::kOutputTrimmed)
        all = handler_.Output();
    std::lock_guard<std::mutex> guard(textLock_);
    switch (event.kind) {
    case DlsTermIOHandlerEvent::kOutputAppended:
        // first and last delimit the new bytes as a half-open range in the handler's output: 4
        // bytes added after 10 give first 10, last 14 and substr(10, 4). The check matters because
        // substr throws when the start lies past the end of the copy.
        if (event.first <= all.size()) pending_ += WithoutNul(all.substr(event.first, event.last - event.first));
        break;
    case DlsTermIOHandlerEvent::kOutputTrimmed:
        // The complete output replaces the pending text, since it is to be shown instead of what
        // the control holds. Bytes appended before the next tick still join it, and fullRefresh_
        // stays set until ShowPending uses it.
        pending_ = WithoutNul(all);
        fullRefresh_ = true;
        break;
    case DlsTermIOHandlerEvent::kInputTaken:
        // InputEcho is a set of bits, so echoing to the window can be combined with other echo
        // targets.
        if (settings_.InputEcho() & DlsTermIOSettings::kEchoToWindow) pending_ += event.character;
        break;
    case DlsTermIOHandlerEvent::kInputChanged: bufferChanged_ = true; break;
    case DlsTermIOHandlerEvent::kReset:
        if (settings_.ShowReset()) pending_ += "\r\n<Target Reset>\r\n";
        titleReset_ = true;
        break;
    }
}

void DlsTermIOMfcView::ShowPending() {
    std::string text;
    bool full = false;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        // Swapping takes the text and empties pending_ in one step, so the slow widget work below
        // runs without the lock and does not hold up the thread that reports output.
        text.swap(pending_);
        full = fullRefresh_;
        fullRefresh_ = false;
        bufferChanged_ = false;
        if (titleReset_) SetTitle(kTitle);
        titleReset_ = false;
    }
    // With nothing new the control is left alone, so a selection or scroll position survives idle
    // ticks. A full refresh goes ahead even with empty text, which clears the control.
    if (full || !text.empty()) {
        QString pending = Shown(text);
        QString shown = output_->toPlainText();
        if (full) {
            // A trimmed buffer: the whole output again, without the line ends it begins with.
            qsizetype start = 0;
            while (start < pending.size() && pending[start] == QLatin1Char('\n')) ++start;
            shown = pending.mid(start);
        } else if (shown.size() + pending.size() < kOutputLimit) {
            shown += pending;
        } else if (pending.size() >= kOutputLimit) {
            // One burst longer than the window keeps: its tail, from a line start.
            qsizetype from = pending.size() - kOutputLimit;
            // For a burst of 20,000 characters in lines of 100, from is 4,000, the next line end
            // is at 4,099, and the 15,900 characters from 4,100 on are kept. Without a line end
            // the tail starts at from itself.
            qsizetype line = pending.indexOf(QLatin1Char('\n'), from);
            shown = pending.mid(line >= 0 ? line + 1 : from);
        } else {
            // The oldest text goes, up to a line end after the first 2,000 characters.
            qsizetype cut = 0;
            if (shown.size() > kTrimAt) {
                // With 11,800 characters shown in lines of 100 and 4,500 pending, the line end
                // found is at 2,099, so cut is 2,100 and 9,700 + 4,500 = 14,200 remain.
                qsizetype line = shown.indexOf(QLatin1Char('\n'), kTrimAt);
                cut = line >= 0 ? line + 1 : kTrimAt;
                // When the first line end is very far on, cutting there would throw away nearly
                // everything, so the cut falls back to 2,000 and may split a line.
                if (cut >= kOutputLimit) cut = kTrimAt;
            }
            shown = shown.mid(cut) + pending;
        }
        output_->setPlainText(shown);
        // setPlainText puts the cursor back at the start, so the cursor and the scroll bar are
        // moved to the end to keep the newest output in view.
        output_->moveCursor(QTextCursor::End);
        output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
    }
    RefreshStatus();
}

// Runs on every tick as well as after loading, so changes to the source, file name or buffer size
// made elsewhere show up without an event of their own.
void DlsTermIOMfcView::RefreshStatus() {
    bool keyboard = settings_.InputSource() == DlsTermIOSettings::kKeyboard;
    input_->setEnabled(keyboard);
    inputLabel_->setText(keyboard ? QString("Input:")
                                  : QString("Input: %1").arg(QString::fromStdString(settings_.Filename())));
    bufferSize_->setText(QString::number(static_cast<int>(handler_.InputSize())));
}

void DlsTermIOMfcView::Prompt(bool inputNeeded) {
    SetTitle(inputNeeded ? kInputNeededTitle : kTitle);
    if (inputNeeded) {
        QApplication::beep();
        input_->setFocus();
    }
}

// Prompts first, then removes one character from the front of the field: "abc" returns "a" and
// leaves "bc". An empty field returns an empty string and leaves the title asking for input.
std::string DlsTermIOMfcView::TakeFirstCharacter() {
    Prompt(true);
    QString text = input_->text();
    if (text.isEmpty()) return std::string();
    input_->setText(text.mid(1));
    SetTitle(kTitle);
    return text.left(1).toStdString();
}

bool DlsTermIOMfcView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != input_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool keyboard = settings_.InputSource() == DlsTermIOSettings::kKeyboard;
    int mode = settings_.InputMode();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Buffered mode is tested before direct mode, so it wins when both bits are set. "abc" is
        // kept as "abc\n" for the provider's idle step to collect. Without the buffered bit, Enter
        // only clears the field.
        if (mode & DlsTermIOSettings::kBufferedKeyboard) {
            keeper_.Add(input_->text().toStdString() + "\n");
            SetTitle(kTitle);
        }
        input_->clear();
        return true;
    }
    // Keys such as Shift carry no text; requiring some keeps at(0) valid and leaves the wait for a
    // key in place. A key handed on is consumed here and never appears in the field.
    if (keyboard && !(mode & DlsTermIOSettings::kBufferedKeyboard) && (mode & DlsTermIOSettings::kDirectKeyboard) &&
        keeper_.AwaitingKey() && !key->text().isEmpty()) {
        if (provider_) provider_->KeyTyped(key->text().toLatin1().at(0));
        SetTitle(kTitle);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The caller owns the menu, yet the view is also its Qt parent, so the menu must be destroyed
// before the view.
std::unique_ptr<QMenu> DlsTermIOMfcView::BuildControlCodeMenu() {
    auto menu = std::make_unique<QMenu>(this);
    for (unsigned half = 0; half < 2; ++half) {
        QMenu* submenu = menu->addMenu(half == 0 ? "0x00-0x0f" : "0x10-0x1f");
        for (unsigned code = half * 16; code < half * 16 + 16; ++code) {
            QAction* action =
                submenu->addAction(QString("(0x%1) %2").arg(code, 2, 16, QLatin1Char('0')).arg(kControlNames[code]));
            action->setObjectName(QString::number(kFirstControlCommand + code));
            connect(action, &QAction::triggered, this,
                    [this, code] { SendControlCode(static_cast<unsigned char>(code)); });
        }
    }
    QAction* eof = menu->addAction("EOF");
    eof->setObjectName(QString::number(kEofCommand));
    connect(eof, &QAction::triggered, this, [this] { SendControlCode(0xff); });
    return menu;
}

void DlsTermIOMfcView::SendControlCode(unsigned char code) {
    if (settings_.InputSource() != DlsTermIOSettings::kKeyboard) return;
    int mode = settings_.InputMode();
    if (mode & DlsTermIOSettings::kBufferedKeyboard) {
        // The count-and-character constructor keeps code 0x00 as a real one-byte string.
        keeper_.Add(std::string(1, static_cast<char>(code)));
    } else if ((mode & DlsTermIOSettings::kDirectKeyboard) && keeper_.AwaitingKey() && provider_) {
        provider_->KeyTyped(static_cast<char>(code));
        SetTitle(kTitle);
    }
}

bool DlsTermIOMfcView::SaveState(IfContentStorage& storage) {
    settings_.Save(storage);
    const QTextCursor cursor = output_->textCursor();
    // Without a selection both values are the cursor position, so loading then restores just the
    // cursor.
    storage.Save(kViewLevel, "SelectionStart", cursor.selectionStart());
    storage.Save(kViewLevel, "SelectionEnd", cursor.selectionEnd());
    storage.Save(kViewLevel, "InputString", input_->text().toStdString());
    return true;
}

bool DlsTermIOMfcView::LoadState(IfContentStorage& storage) {
    // The settings come first because RefreshStatus derives the field's enabled state and label
    // from them.
    settings_.Restore(storage);
    RefreshStatus();
    int start = -1, end = -1;
    storage.Restore("SelectionStart", start, -1);
    storage.Restore("SelectionEnd", end, -1);
    // characterCount includes the document's final separator, so one less is the last valid
    // position: 4 for "Hi!\n". A saved selection that no longer fits the current output is
    // ignored, as is the default of -1.
    const int length = output_->document()->characterCount() - 1;
    if (start >= 0 && end >= 0 && start <= length && end <= length) {
        QTextCursor cursor = output_->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        output_->setTextCursor(cursor);
        output_->ensureCursorVisible();
    }
    std::string text;
    storage.Restore("InputString", text, std::string());
    input_->setText(QString::fromStdString(text));
    return true;
}
