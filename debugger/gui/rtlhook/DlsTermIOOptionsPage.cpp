/*
 * Builds the input form from the settings, keeps its fields enabled to match the chosen source,
 * and writes the widgets back to the settings. The constructor reads the settings once, and edits
 * then live in the widgets alone until OnOK stores them. Validate has to run before OnOK, because
 * OnOK stores the file name without testing it; the dialog's Confirm keeps that order. The name
 * last loaded or stored is remembered, so that OnOK can tell whether the input file must be
 * closed.
 */
#include "debugger/gui/rtlhook/DlsTermIOOptionsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <boost/format.hpp>
#include <fstream>

#include "common/shellkit/IfArgVars.h"
#include "debugger/plugins/libsupport/DlsTermIOSettings.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

constexpr unsigned kExclamation = 0x30;
constexpr unsigned kFileMustExist = 0x1000;

// Expands the argument variables in a copy, so the field and the settings keep the name with its
// variables. What the expansion reports in `failed` is dropped, and callers get the text as it
// stands afterwards.
std::string Expanded(const std::string& name) {
    std::string text = name, failed;
    IfExpandSingleArgVars(text, false, failed);
    return text;
}

}  // namespace

DlsTermIOOptionsPage::DlsTermIOOptionsPage(DlsTermIOSettings& settings, bool optionsPage,
                                           std::function<void()> closeInputFile, QWidget* parent)
    : IfPropertyPage("Terminal I/O", parent), settings_(settings), optionsPage_(optionsPage),
      closeInputFile_(std::move(closeInputFile)) {
    setObjectName(optionsPage ? "26630" : "26628");
    auto* layout = new QVBoxLayout(this);
    auto* sources = new QGroupBox("Input source");
    auto* grid = new QGridLayout(sources);
    keyboard_ = Radio("&Keyboard", 52256);
    file_ = Radio("&File", 52257);
    buffered_ = Radio("&Buffered", 52248);
    direct_ = Radio("&Direct", 52249);
    text_ = Radio("&Text", 52250);
    binary_ = Radio("B&inary", 52251);
    // Qt makes radio buttons with the same parent exclusive among themselves, and all six sit in
    // one group box. Without the three button groups, choosing File would clear the choice between
    // Buffered and Direct.
    auto* sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(keyboard_);
    sourceGroup->addButton(file_);
    auto* keyGroup = new QButtonGroup(this);
    keyGroup->addButton(buffered_);
    keyGroup->addButton(direct_);
    auto* fileGroup = new QButtonGroup(this);
    fileGroup->addButton(text_);
    fileGroup->addButton(binary_);
    grid->addWidget(keyboard_, 0, 0);
    grid->addWidget(buffered_, 0, 1);
    grid->addWidget(direct_, 0, 2);
    grid->addWidget(file_, 1, 0);
    grid->addWidget(text_, 1, 1);
    grid->addWidget(binary_, 1, 2);
    name_ = new QLineEdit;
    name_->setObjectName("52244");
    browse_ = new QPushButton("&...");
    browse_->setObjectName("52243");
    auto* row = new QHBoxLayout;
    row->addWidget(name_, 1);
    row->addWidget(browse_);
    grid->addLayout(row, 2, 0, 1, 3);
    layout->addWidget(sources);
    // In the dialog these three boxes are not made and their pointers stay null, so each use of
    // them must be guarded by `optionsPage_`.
    if (optionsPage_) {
        auto* echo = new QGroupBox("Echo input in");
        auto* echoLayout = new QHBoxLayout(echo);
        echoLog_ = Box("&Log file", 52246);
        echoWindow_ = Box("Terminal I/O window", 52247);
        echoLayout->addWidget(echoLog_);
        echoLayout->addWidget(echoWindow_);
        layout->addWidget(echo);
        showReset_ = Box("&Show target reset in Terminal I/O window", 52253);
        layout->addWidget(showReset_);
    }
    layout->addStretch();

    const std::string name = settings_.Filename();
    // With no stored name the default is shown and also remembered as the shown name. Accepting it
    // unchanged therefore stores it without calling `closeInputFile_`.
    shownName_ = name.empty() ? kDefaultName : name;
    name_->setText(QString::fromStdString(shownName_));
    // Only the direct and binary bits are tested, so a mode with neither of them selects Buffered
    // and Text.
    const int mode = settings_.InputMode();
    (settings_.InputSource() == DlsTermIOSettings::kFile ? file_ : keyboard_)->setChecked(true);
    (mode & DlsTermIOSettings::kDirectKeyboard ? direct_ : buffered_)->setChecked(true);
    (mode & DlsTermIOSettings::kBinaryFile ? binary_ : text_)->setChecked(true);
    if (optionsPage_) {
        echoLog_->setChecked(settings_.InputEcho() & DlsTermIOSettings::kEchoToLog);
        echoWindow_->setChecked(settings_.InputEcho() & DlsTermIOSettings::kEchoToWindow);
        showReset_->setChecked(settings_.ShowReset());
    }
    // Listening to one button is enough: the group is exclusive, so choosing File unchecks
    // Keyboard and that emits `toggled` too.
    connect(keyboard_, &QRadioButton::toggled, this, [this] { SourceChanged(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    // The initial choice was made before the signal was connected, so the enabled states have to
    // be set once by hand.
    SourceChanged();
}

QRadioButton* DlsTermIOOptionsPage::Radio(const char* text, int id) {
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::number(id));
    return button;
}

QCheckBox* DlsTermIOOptionsPage::Box(const char* text, int id) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::number(id));
    return box;
}

// Disabling a button leaves its check mark alone, so the mode of the source not in use survives
// switching back and forth.
void DlsTermIOOptionsPage::SourceChanged() {
    const bool keyboard = keyboard_->isChecked();
    buffered_->setEnabled(keyboard);
    direct_->setEnabled(keyboard);
    for (QWidget* w : std::initializer_list<QWidget*>{text_, binary_, name_, browse_}) w->setEnabled(!keyboard);
}

void DlsTermIOOptionsPage::Browse() {
    // The dialog starts from the expanded path, while the field goes on showing the variables.
    IfFileDialog dialog(true, "txt", Expanded(name_->text().toStdString()).c_str(), kFileMustExist,
                        "Text files (*.txt)|*.txt| All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != QDialog::Accepted || dialog.Selection().isEmpty()) return;
    std::string stored;
    // The old text goes in with its variables unexpanded, next to the picked path, and the field
    // takes the form that comes back in `stored`. Cancelling has already returned, with the field
    // unchanged.
    IfParamOfBrowsedFiles(name_->text().toStdString(), dialog.Selection().front().toStdString(), stored);
    name_->setText(QString::fromStdString(stored));
}

bool DlsTermIOOptionsPage::Validate() {
    // The name matters only for a file source, so with Keyboard chosen an empty or unreadable name
    // does not hold up the page.
    if (!file_->isChecked()) return true;
    const std::string name = name_->text().toStdString();
    if (name.empty()) {
        IfMessageBox(kNoFile, kExclamation);
        return false;
    }
    // Tries to open the expanded path for reading; the temporary stream closes again at the end of
    // the condition. The message shows the name as typed.
    if (!std::ifstream(Expanded(name)).good()) {
        IfMessageBox((boost::format(kCannotOpen) % name).str().c_str(), kExclamation);
        return false;
    }
    return true;
}

void DlsTermIOOptionsPage::OnOK() {
    // Both pairs are stored whichever source is active, one bit from each. Direct with Text, for
    // example, gives kDirectKeyboard | kTextFile.
    settings_.SetInputMode((binary_->isChecked() ? DlsTermIOSettings::kBinaryFile : 0) |
                           (text_->isChecked() ? DlsTermIOSettings::kTextFile : 0) |
                           (direct_->isChecked() ? DlsTermIOSettings::kDirectKeyboard : 0) |
                           (buffered_->isChecked() ? DlsTermIOSettings::kBufferedKeyboard : 0));
    if (optionsPage_) {
        settings_.SetInputEcho((echoLog_->isChecked() ? DlsTermIOSettings::kEchoToLog : 0) |
                               (echoWindow_->isChecked() ? DlsTermIOSettings::kEchoToWindow : 0));
        settings_.SetShowReset(showReset_->isChecked());
    }
    // With the keyboard as source the method ends here: an edited file name is not stored, and the
    // remembered name stays as it was.
    if (keyboard_->isChecked()) {
        settings_.SetInputSource(DlsTermIOSettings::kKeyboard);
        return;
    }
    const std::string name = name_->text().toStdString();
    settings_.SetInputSource(DlsTermIOSettings::kFile);
    settings_.SetFilename(name);
    // The names are compared as typed, not expanded. The callback runs after the settings have the
    // new name, so whatever it triggers finds that name there, and an empty callback is skipped.
    // Updating `shownName_` afterwards keeps a second OK with the same name from closing the file
    // again.
    if (name != shownName_ && closeInputFile_) closeInputFile_();
    shownName_ = name;
}

DlsTermIOInputDlg::DlsTermIOInputDlg(DlsTermIOSettings& settings, std::function<void()> closeInputFile, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Input Mode");
    auto* layout = new QVBoxLayout(this);
    // The page is made without a parent; adding it to the layout makes the dialog its parent and
    // owner.
    page_ = new DlsTermIOOptionsPage(settings, false, std::move(closeInputFile));
    layout->addWidget(page_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool DlsTermIOInputDlg::Confirm() {
    // A failed check returns before anything is written, so the settings keep their old values
    // while the user corrects the input.
    if (!page_->Validate()) return false;
    page_->OnOK();
    return true;
}
