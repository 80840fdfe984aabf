/*
 * Lets the user choose an address range and a file, then has the driver upload that range under
 * the pod's access lock. The button path, ReadEeprom, checks strictly, stores the set-up, asks
 * before overwriting and runs the upload behind a progress window. The OK path, accept, just
 * remembers the fields and closes without touching the pod. The file chooser and the progress
 * helper at the top are shared with the EEPROM Write dialog.
 */
#include "debugger/emulator/gui/CEs8EepromRead.h"

#include <filesystem>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include "debugger/emulator/gui/CGmNumEdit.h"

namespace emugui {

// Save mode lets the user name a file that does not exist yet. The dialog's own overwrite question
// is off because ReadEeprom asks it, which also covers names typed straight into the field.
std::string ChooseEepromFile(QWidget* parent, const std::string& start) {
    QFileDialog dialog(parent, QString(), QString::fromStdString(start.substr(0, 250)), "All Files (*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

bool WithProgress(QWidget* parent, const char* title, const char* text, const std::function<bool()>& work) {
    // The null cancel text leaves out the cancel button, and the range 0 to 0 gives a busy bar
    // without a percentage.
    QProgressDialog progress(text, QString(), 0, 0, parent);
    progress.setObjectName("EepromProgress");
    progress.setWindowTitle(title);
    progress.setMinimumDuration(0);
    progress.show();
    // The work runs on this same thread and blocks it, so the window must get its events now or it
    // may stay unpainted until the work is over.
    QApplication::processEvents();
    return work();
}

}  // namespace emugui

CEs8EepromRead::CEs8EepromRead(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent)
    : SetupDialog("EEPROM Read", "HelpTag_Emu_EepromRead", parent), features_(features), access_(std::move(access)) {
    setObjectName("415");
    const EmuEepromRead setup = features_.EepromReadSetup();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Start Address", this), 0, 0);
    start_ = new CGmNumEdit(16, this);
    start_->setObjectName("StartAddress");
    start_->SetValue(setup.start);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(new QLabel("Length", this), 1, 0);
    length_ = new CGmNumEdit(10, this);
    length_->setObjectName("Length");
    length_->SetValue(setup.count);
    grid->addWidget(length_, 1, 1);
    grid->addWidget(new QLabel("Upload file name", this), 2, 0);
    file_ = new QLineEdit(QString::fromStdString(setup.file), this);
    file_->setObjectName("UploadFile");
    grid->addWidget(file_, 2, 1);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("Browse");
    // Push buttons in a dialog are auto-default, so without this Enter in a field could press the
    // button.
    browse->setAutoDefault(false);
    grid->addWidget(browse, 2, 2);
    auto* read = new QPushButton("Read EEPROM", this);
    read->setObjectName("ReadEeprom");
    read->setAutoDefault(false);
    grid->addWidget(read, 3, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 4, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8EepromRead::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8EepromRead::reject);
    connect(read, &QPushButton::clicked, this, [this] { ReadEeprom(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const std::string start = file_->text().toStdString();
        // chooseFile is looked at on each click, so it may be set after construction. An empty
        // answer means cancelled and keeps the old text.
        const std::string chosen = chooseFile ? chooseFile(start) : emugui::ChooseEepromFile(this, start);
        if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
    });
}

bool CEs8EepromRead::ReadEeprom() {
    EmuEepromRead setup = features_.EepromReadSetup();
    const auto start = emugui::CheckRange(*start_, 0, 0xFFFF);
    if (!start) return start_->setFocus(), false;
    const auto length = emugui::CheckRange(*length_, 1, 0xFFFF);
    if (!length) return length_->setFocus(), false;
    setup.start = static_cast<std::uint16_t>(*start);
    setup.count = static_cast<std::uint16_t>(*length);
    setup.file = file_->text().toStdString();
    // Stored before the file checks, so the range and name are kept even when the user is sent
    // back to the file field.
    features_.SetEepromReadSetup(setup);
    if (setup.file.empty()) {
        emugui::Warn("No upload file name !");
        return file_->setFocus(), false;
    }
    std::error_code error;
    // The error_code form does not throw; a path that cannot be examined counts as not existing,
    // and no question is asked.
    if (std::filesystem::exists(setup.file, error) && !emugui::AskYesNo("Upload file exists !\n\nOverwrite ?"))
        return file_->setFocus(), false;
    features_.SetEepromReadSetup(setup);
    // The access function returns nothing, so the result comes out through this flag. It stays
    // false if a pod error ends the work early.
    bool done = false;
    emugui::WithProgress(this, "EEPROM Read", "Uploading from memory", [&] {
        access_([&] { done = features_.ReadEeprom(setup); });
        return done;
    });
    if (!done) emugui::Warn("EEPROM Read failed !");
    return done;
}

// Closes without a warning whatever the fields hold: a number that is missing or out of range
// leaves its stored value in place. With a stored length of 256 and 0 in the field, 256 is kept
// while the file name is still updated.
void CEs8EepromRead::accept() {
    EmuEepromRead setup = features_.EepromReadSetup();
    if (const auto start = start_->Value(); start && *start <= 0xFFFF) setup.start = static_cast<std::uint16_t>(*start);
    if (const auto length = length_->Value(); length && *length >= 1 && *length <= 0xFFFF)
        setup.count = static_cast<std::uint16_t>(*length);
    setup.file = file_->text().toStdString();
    features_.SetEepromReadSetup(setup);
    QDialog::accept();
}
