/*
 * Fills or loads a range of EEPROM through the driver, with the source chosen by two radio buttons
 * that also decide which fields are open. WriteEeprom takes range, source and file name from
 * Fields, checks what the chosen source needs, then runs the driver call under the access lock and
 * a progress window. The set-up kept in the driver is the shared state: the constructor shows it,
 * and both WriteEeprom and accept update it. accept stores without writing to the pod.
 */
#include "debugger/emulator/gui/CEs8EepromWrite.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "debugger/emulator/gui/CEs8EepromRead.h"
#include "debugger/emulator/gui/CGmNumEdit.h"
#include "platform/InputFile.h"

CEs8EepromWrite::CEs8EepromWrite(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent)
    : SetupDialog("EEPROM Write", "HelpTag_Emu_EepromWrite", parent), features_(features), access_(std::move(access)) {
    setObjectName("413");
    const EmuEepromWrite setup = features_.EepromWriteSetup();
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
    fill_ = new QRadioButton("Fill with value", this);
    fill_->setObjectName("FillWithValue");
    download_ = new QRadioButton("Download from file", this);
    download_->setObjectName("DownloadFromFile");
    (setup.fromFile ? download_ : fill_)->setChecked(true);
    grid->addWidget(fill_, 2, 0);
    grid->addWidget(download_, 2, 1);
    grid->addWidget(new QLabel("Fill value", this), 3, 0);
    value_ = new CGmNumEdit(16, this);
    value_->setObjectName("FillValue");
    value_->SetValue(setup.fill);
    grid->addWidget(value_, 3, 1);
    grid->addWidget(new QLabel("Download file name", this), 4, 0);
    file_ = new QLineEdit(QString::fromStdString(setup.file), this);
    file_->setObjectName("DownloadFile");
    grid->addWidget(file_, 4, 1);
    browse_ = new QPushButton("...", this);
    browse_->setObjectName("Browse");
    // Keeps Enter in a field from pressing this button, as for the write button below, where it
    // would start a write.
    browse_->setAutoDefault(false);
    grid->addWidget(browse_, 4, 2);
    auto* write = new QPushButton("Write EEPROM", this);
    write->setObjectName("WriteEeprom");
    write->setAutoDefault(false);
    grid->addWidget(write, 5, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 6, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8EepromWrite::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8EepromWrite::reject);
    connect(write, &QPushButton::clicked, this, [this] { WriteEeprom(); });
    // The two radio buttons share a parent and exclude each other, so any switch toggles fill_ and
    // one connection is enough.
    connect(fill_, &QRadioButton::toggled, this, &CEs8EepromWrite::UpdateEnabling);
    connect(browse_, &QPushButton::clicked, this, [this] {
        const std::string start = file_->text().toStdString();
        const std::string chosen = chooseFile ? chooseFile(start) : emugui::ChooseEepromFile(this, start);
        if (!chosen.empty()) file_->setText(QString::fromStdString(chosen));
    });
    // The radio button was checked before the connect, so the opening state needs this call.
    UpdateEnabling();
}

void CEs8EepromWrite::UpdateEnabling() {
    const bool fill = fill_->isChecked();
    value_->setEnabled(fill);
    file_->setEnabled(!fill);
    browse_->setEnabled(!fill);
}

// Stops at the first bad number, after CheckRange has warned, with the focus on that field and
// valid still false; the caller then drops the record. The fill value is not read here, because it
// matters for one source only and WriteEeprom checks it there.
EmuEepromWrite CEs8EepromWrite::Fields(bool& valid) {
    EmuEepromWrite setup = features_.EepromWriteSetup();
    valid = false;
    const auto start = emugui::CheckRange(*start_, 0, 0xFFFF);
    if (!start) return start_->setFocus(), setup;
    setup.start = static_cast<std::uint16_t>(*start);
    const auto length = emugui::CheckRange(*length_, 1, 0xFFFF);
    if (!length) return length_->setFocus(), setup;
    setup.count = static_cast<std::uint16_t>(*length);
    setup.fromFile = download_->isChecked();
    setup.file = file_->text().toStdString();
    valid = true;
    return setup;
}

bool CEs8EepromWrite::WriteEeprom() {
    bool valid = false;
    EmuEepromWrite setup = Fields(valid);
    if (!valid) return false;
    // Keeps the range, source and name even if a check below refuses. The fill value in this
    // record is still the stored one.
    features_.SetEepromWriteSetup(setup);
    if (setup.fromFile) {
        const auto refuse = [this](const char* text) {
            emugui::Warn(text);
            file_->setFocus();
            return false;
        };
        std::string bytes, reason;
        // An empty name is refused before the reader is called, with the same message as a file
        // that cannot be read.
        if (setup.file.empty() || !platform::ReadInputFile(setup.file, bytes, reason))
            return refuse("Could not open download file !");
        // Intel HEX records begin with a colon, so the first character must be one; a file
        // starting with a blank line is refused. The bytes read here serve this test alone: the
        // driver gets the set-up with the file name.
        if (bytes.empty() || bytes[0] != ':') return refuse("Download file has not Intel Hex Format !");
    } else {
        // Checked just when filling, so a bad value in the greyed field cannot block a download.
        const auto value = emugui::CheckRange(*value_, 0, 255);
        if (!value) return value_->setFocus(), false;
        setup.fill = static_cast<std::uint16_t>(*value);
    }
    // Stores again because the fill value may have changed since the first time.
    features_.SetEepromWriteSetup(setup);
    // Set inside the locked work, since the access function returns nothing; it stays false if the
    // work ends early.
    bool done = false;
    emugui::WithProgress(this, "EEPROM Write", setup.fromFile ? "Downloading into memory" : "Filling memory", [&] {
        access_([&] { done = features_.WriteEeprom(setup); });
        return done;
    });
    if (!done) emugui::Warn("EEPROM Write failed !");
    return done;
}

// Unlike WriteEeprom this gives no warning: each number is taken over only if it fits, else the
// stored one stays, and the dialog closes either way. A fill value of 256 is dropped, for example,
// while 255 is stored.
void CEs8EepromWrite::accept() {
    EmuEepromWrite setup = features_.EepromWriteSetup();
    if (const auto start = start_->Value(); start && *start <= 0xFFFF) setup.start = static_cast<std::uint16_t>(*start);
    if (const auto length = length_->Value(); length && *length >= 1 && *length <= 0xFFFF)
        setup.count = static_cast<std::uint16_t>(*length);
    if (const auto value = value_->Value(); value && *value <= 255) setup.fill = static_cast<std::uint16_t>(*value);
    setup.fromFile = download_->isChecked();
    setup.file = file_->text().toStdString();
    features_.SetEepromWriteSetup(setup);
    QDialog::accept();
}
