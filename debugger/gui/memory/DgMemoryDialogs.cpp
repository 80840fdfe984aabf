/*
 * Runs the Fill, Save and Restore dialogs of a Memory window: the constructors build the controls
 * and propose values, and accept() checks the typed text before the work starts. A refused field
 * gets a message and the focus, and the dialog stays open because QDialog::accept() is reached
 * only at the end. Fill works through the window's buffer, while Save and Restore hand a zone or
 * two locations and a file name to the kernel. Both transfer modes share one remembered file and
 * format, kept for the life of the process.
 */
#include "debugger/gui/memory/DgMemoryDialogs.h"

#include <sys/stat.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <boost/format.hpp>
#include <cctype>
#include <cstdio>

#include "debugger/gui/memory/DgMemoryBuffer.h"
#include "debugger/gui/session/DbuDelayedProgressBar.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "platform/Reporter.h"

namespace {

constexpr std::uint32_t kKernelFailed = 0xFFFFFFFFu;  // the kernel's status -1

// Values proposed by the next transfer dialog. The format is an index into the list from
// DgMemoryImageFormats, and a restore leaves it alone, since it has no format to choose.
struct LastTransfer {
    bool used = false;
    std::string file;
    int format = 0;
};
LastTransfer& Last() {
    static LastTransfer last;
    return last;
}

void Tell(const std::string& text) {
    platform::ShowPrompt({.text = text,
                          .caption = {},
                          .buttons = platform::Reporter::Buttons::Ok,
                          .icon = platform::Reporter::Icon::Warning});
}

// Tells and puts the focus (with the text selected) into the field.
void Refuse(QLineEdit* field, const std::string& text) {
    Tell(text);
    field->setFocus();
    field->selectAll();
}

QLineEdit* Field(QWidget* parent, const char* id) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(id);
    return field;
}

// The list keeps the order of the names, so its index serves as the zone index that the Fill
// dialog passes to its buffer.
QComboBox* ZoneList(QWidget* parent, const std::vector<std::string>& names, int zone) {
    auto* list = new QComboBox(parent);
    list->setObjectName("4127");
    for (const std::string& name : names) list->addItem(QString::fromStdString(name));
    list->setCurrentIndex(zone);
    return list;
}

QWidget* Buttons(QDialog* dialog) {
    auto* row = new QWidget(dialog);
    auto* layout = new QHBoxLayout(row);
    auto* ok = new QPushButton("OK", row);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", row);
    cancel->setObjectName("2");
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // accept and reject are virtual, so a click on OK reaches the derived dialog's own accept()
    // although the base member is named here.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

}  // namespace

// Reads the digits from left to right, multiplying by the base each time: "0x1F" gives 1 * 16 + 15
// = 31. Spaces, signs and empty text give nullopt, so callers must test the result before using
// it.
std::optional<std::uint64_t> DgParseNumber(const std::string& text) {
    // More than two characters are required, so a bare "0x" counts as decimal and is refused at
    // its 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // The length limits keep value from overflowing: 16 hex digits fill exactly 64 bits, and the
    // largest 19-digit decimal, 9999999999999999999, is still below 2^64. Leading zeros count
    // towards the limit.
    if (digits.empty() || digits.size() > (hex ? 16u : 19u)) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return std::nullopt;
        value = value * (hex ? 16 : 10) +
                static_cast<std::uint64_t>(std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10);
    }
    return value;
}

std::string DgFormatNumber(std::uint64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text;
}

DgMemoryFillDlg::DgMemoryFillDlg(DgMemoryBuffer* buffer, int zone, std::uint64_t start, std::uint64_t length,
                                 QWidget* parent)
    : QDialog(parent), buffer_(buffer) {
    setObjectName("1802");
    setWindowTitle("Fill");
    DgInstallHelpKey(this, "DG_DLG_MEMORYFILL");
    std::vector<std::string> names;
    buffer->ZoneNames(names);
    zones_ = ZoneList(this, names, zone);
    start_ = Field(this, "4126");
    start_->setText(QString::fromStdString(DgFormatNumber(start)));
    length_ = Field(this, "4124");
    length_->setText(QString::fromStdString(DgFormatNumber(length)));
    value_ = Field(this, "4125");
    value_->setText("0x");
    operation_ = new QButtonGroup(this);
    auto* operations = new QWidget(this);
    auto* row = new QHBoxLayout(operations);
    const char* labels[] = {"Copy", "AND", "XOR", "OR"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(labels[i], operations);
        radio->setObjectName(QString::number(4128 + i));
        // The id is the value of the matching DgFillOperation, so the order of the labels must
        // follow that enum: XOR is 2 in both.
        operation_->addButton(radio, i);
        row->addWidget(radio);
    }
    operation_->button(0)->setChecked(true);
    auto* form = new QFormLayout(this);
    form->addRow("Zone:", zones_);
    form->addRow("Start address:", start_);
    form->addRow("Length:", length_);
    form->addRow("Value:", value_);
    form->addRow(operations);
    form->addRow(Buttons(this));
    value_->setFocus();
    value_->setCursorPosition(2);
}

// Checks value, start and length in that order and stops at the first bad one. Addresses outside
// the zone are not refused here: DgMemoryFill does nothing for a start above the zone's end and
// shortens a length that runs past it.
void DgMemoryFillDlg::accept() {
    std::vector<std::uint8_t> pattern;
    switch (DgParseFillValue(value_->text().toStdString(), pattern)) {
    case DgFillValueError::kNotANumber: Refuse(value_, DgMemoryText::kNotANumber); return;
    case DgFillValueError::kNoHexPrefix: Refuse(value_, DgMemoryText::kNoHexPrefix); return;
    case DgFillValueError::kOddDigits: Refuse(value_, DgMemoryText::kOddDigits); return;
    case DgFillValueError::kNone: break;
    }
    const auto start = DgParseNumber(start_->text().toStdString());
    if (!start) {
        Refuse(start_, DgMemoryText::kBadStart);
        return;
    }
    const auto length = DgParseNumber(length_->text().toStdString());
    if (!length) {
        Refuse(length_, DgMemoryText::kBadLength);
        return;
    }
    const int zone = zones_->currentIndex();
    const unsigned width = buffer_->ZoneBytesPerUnit(zone);
    // DgMemoryFill makes the same test and returns silently; testing first keeps the dialog open
    // instead of closing it after a fill that wrote nothing.
    if (width != 1 && width != 2 && width != 4) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DgMemoryFill(*buffer_, zone, *start, *length, static_cast<DgFillOperation>(operation_->checkedId()), pattern);
    QApplication::restoreOverrideCursor();
    QDialog::accept();
}

DgMemoryFileTransferDlg::DgMemoryFileTransferDlg(bool restore, const std::vector<std::string>& zoneNames, int zone,
                                                 std::uint64_t start, std::uint64_t end, QWidget* parent)
    : QDialog(parent), restore_(restore), formats_(DgMemoryImageFormats()) {
    setObjectName(restore ? "1868" : "1862");
    setWindowTitle(restore ? "Restore Memory" : "Save Memory");
    DgInstallHelpKey(this, restore ? "DG_DLG_MEMORY_RESTORE" : "DG_DLG_MEMORY_SAVE");
    zones_ = ZoneList(this, zoneNames, zone);
    start_ = Field(this, "4126");
    start_->setText(QString::fromStdString(DgFormatNumber(start)));
    end_ = Field(this, "4265");
    end_->setText(QString::fromStdString(DgFormatNumber(end)));
    format_ = new QComboBox(this);
    format_->setObjectName("4268");
    // A restore sends the kernel no format, so the list holds one fixed entry; for a save, the
    // item data is the index into formats_.
    if (restore) {
        format_->addItem(DgMemoryText::kRestoreFormat, 0);
    } else {
        for (std::size_t i = 0; i < formats_.size(); ++i)
            format_->addItem(QString::fromStdString(formats_[i].name), static_cast<int>(i));
        format_->setCurrentIndex(Last().used ? Last().format : 0);
    }
    file_ = Field(this, "4266");
    file_->setText(QString::fromStdString(Last().used ? Last().file : std::string("memory.hex")));
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("4267");
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = restore_
                                   ? QFileDialog::getOpenFileName(nullptr, {}, file_->text(), DgMemoryText::kFilter)
                                   : QFileDialog::getSaveFileName(nullptr, {}, file_->text(), DgMemoryText::kFilter);
        // A cancelled file dialog returns an empty string, and the name typed before stays.
        if (!chosen.isEmpty()) file_->setText(chosen);
    });
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(file_);
    fileLayout->addWidget(browse);
    auto* form = new QFormLayout(this);
    form->addRow("Zone:", zones_);
    form->addRow("Start address:", start_);
    form->addRow("End address:", end_);
    form->addRow("Format:", format_);
    form->addRow("File:", fileRow);
    form->addRow(Buttons(this));
    // A restore passes on just the zone and the file, so the range and format are shown but can't
    // be edited.
    for (QWidget* control :
         {static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(format_)})
        control->setEnabled(!restore);
}

// Runs the transfer while the dialog is still open and closes it on status 0 alone. A save checks
// both ends against the zone first, so the kernel gets an ordered range inside it.
void DgMemoryFileTransferDlg::accept() {
    DkZone zone;
    if (!DkZone::Find(zones_->currentText().toStdString(), zone)) return;
    const std::string file = file_->text().toStdString();
    std::uint32_t status = 0;
    if (restore_) {
        struct stat info {};
        // The file size scales the progress bar; 1000 stands in when the file can't be examined,
        // and the kernel call is made all the same.
        const auto size = ::stat(file.c_str(), &info) == 0 ? static_cast<std::int32_t>(info.st_size) : 1000;
        // The bar must exist before the kernel call, whose progress callback reports to the
        // current bar without being given one.
        DbuDelayedProgressBar progress("Restoring", 0, size, 1, 100, true);
        status = DgRestoreMemory(zone, file);
        if (status == kKernelFailed) Tell(DgMemoryText::kRestoreFailed);
    } else {
        const auto start = DgParseNumber(start_->text().toStdString());
        if (!start || *start < zone.GetStart()) {
            Refuse(start_, (boost::format(DgMemoryText::kStartTooLow) % DgFormatNumber(zone.GetStart())).str());
            return;
        }
        const auto end = DgParseNumber(end_->text().toStdString());
        if (!end || *end > zone.GetEnd()) {
            Refuse(end_, (boost::format(DgMemoryText::kEndTooHigh) % DgFormatNumber(zone.GetEnd())).str());
            return;
        }
        if (*start > *end) {
            Refuse(start_, DgMemoryText::kStartAboveEnd);
            return;
        }
        const int chosen = format_->currentData().toInt();
        if (chosen < 0 || chosen >= static_cast<int>(formats_.size())) return;
        // Both ends belong to the range, hence the + 1: 0x100 to 0x1FF makes a total of 256.
        DbuDelayedProgressBar progress(DgMemoryText::kSaving, 0, static_cast<std::int32_t>(*end - *start + 1), 1, 10,
                                       true);
        status = DgSaveMemory(DcLocation(zone, *start), DcLocation(zone, *end),
                              formats_[static_cast<std::size_t>(chosen)].key, file);
        if (status == kKernelFailed) Tell(DgMemoryText::kSaveFailed);
        if (status == 0) Last().format = chosen;
    }
    // A status other than 0 and the kernel's failure value ends here without a message; in both
    // cases the dialog stays open and the remembered file is unchanged.
    if (status != 0) return;
    Last().used = true;
    Last().file = file;
    QDialog::accept();
}
