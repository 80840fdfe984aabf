/*
 * Runs a device programmer through the pod and remembers the chosen device and address range. The
 * device table drives the rest: the selected entry decides which buttons are enabled, how far the
 * addresses may go and which command codes and parameters are sent. A button click goes to
 * OnAction, which asks for confirmation where the device would be changed; RunAction then has
 * BuildRequest fill a 20-byte request, starts it and polls until it ends, aborts or falls silent.
 * Device, page and range reach the stored set-up only through accept.
 */
#include "debugger/emulator/gui/CEs8DlgProgramProm.h"

#include <chrono>

#include <boost/format.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "debugger/emulator/gui/CGmNumEdit.h"

namespace {

// Parameter sets copied unchanged into request bytes 11 to 19. Kinds 1 to 3 use kQ; kind 4 uses
// kQPar, which differs from kQ in its first byte only, except for the one (SER) device, which has
// kQSer.
constexpr std::array<std::uint8_t, 9> kQ = {0x00, 0x64, 0x64, 0x64, 0x64, 0x08, 0x64, 0x64, 0x64};
constexpr std::array<std::uint8_t, 9> kQPar = {0x01, 0x64, 0x64, 0x64, 0x64, 0x08, 0x64, 0x64, 0x64};
constexpr std::array<std::uint8_t, 9> kQSer = {0x00, 0x64, 0x64, 0xC8, 0x1E, 0x0A, 0xC8, 0x64, 0x0A};

// Each text is the button's label, its object name once trimmed, and its identity: OnAction
// compares the pointers, not the characters. Pass these constants themselves; an equal string from
// elsewhere need not match there.
constexpr const char* kEraseText = " Erase MTP ";
constexpr const char* kCopyText = " Chip -> EMU (Copy) ";
constexpr const char* kBurnText = " EMU -> Chip (BURN) ";
constexpr const char* kAutoText = " Auto Program MTP ";
constexpr const char* kEmuSumText = " EMU Checksum ";
constexpr const char* kPromSumText = " PROM Checksum ";
constexpr const char* kReadProtectText = " Read Protect ";
constexpr const char* kWriteProtectText = " WriteProtect MTP ";

// Poll results of the PROM action.
constexpr std::uint32_t kPollAddress = 0x01, kPollChecksum = 0x02, kPollText = 0x10, kPollAbort = 0x20, kPollEnd = 0x80;
// A programmer that stays silent this long has gone away; the action is given up.
constexpr auto kSilenceLimit = std::chrono::seconds(60);

}  // namespace

// The position in this table is the combo box index and also the device number kept in the set-up,
// so inserting or reordering entries changes which device a stored number selects. The highest
// address is inclusive: 0xBFFF is 49151, the last byte of 48K.
const std::array<EmuPromDevice, 24> kEmuPromDevices = {{
    {"28C64", 1, 0x9D, 0x5D, 0x6A, 0x3C, 0x1FFF, 0x00, kQ},
    {"28C256", 1, 0x9D, 0x5D, 0x6A, 0x3C, 0x7FFF, 0x00, kQ},
    {"27C64", 2, 0x9E, 0x5E, 0x6A, 0x93, 0x1FFF, 0x40, kQ},
    {"27C128", 2, 0x9E, 0x5E, 0x6A, 0x93, 0x3FFF, 0x40, kQ},
    {"27C256", 2, 0xAE, 0x6E, 0x6A, 0x93, 0x7FFF, 0x40, kQ},
    {"27C512", 2, 0xAB, 0x63, 0x6A, 0x93, 0xFFFF, 0x42, kQ},
    {"OTP (4K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0x0FFF, 0x41, kQ},
    {"OTP (8K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0x1FFF, 0x41, kQ},
    {"OTP (16K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0x3FFF, 0x41, kQ},
    {"OTP (32K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0x7FFF, 0x41, kQ},
    {"OTP (48K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0xBFFF, 0x41, kQ},
    {"OTP (64K)", 3, 0x9E, 0x5E, 0x6A, 0x93, 0xFFFF, 0x41, kQ},
    {"KS88P0016(PAR)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x3FFF, 0x20, kQPar},
    {"KS88P0116(PAR)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x3FFF, 0x20, kQPar},
    {"KS88P0808(SER)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x1FFF, 0x20, kQSer},
    {"KS88P4116(PAR)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x3FFF, 0x20, kQPar},
    {"KS88P4208(PAR)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x1FFF, 0x20, kQPar},
    {"KS88P8032(PAR)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x7FFF, 0x20, kQPar},
    {"MTP (4K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x0FFF, 0x20, kQPar},
    {"MTP (8K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x1FFF, 0x20, kQPar},
    {"MTP (16K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x3FFF, 0x20, kQPar},
    {"MTP (32K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0x7FFF, 0x20, kQPar},
    {"MTP (48K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0xBFFF, 0x20, kQPar},
    {"MTP (64K)", 4, 0x00, 0x00, 0x6A, 0x6E, 0xFFFF, 0x20, kQPar},
}};

CEs8DlgProgramProm::CEs8DlgProgramProm(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent)
    : SetupDialog("Program Device (EEPROM, EPROM, OTP and MTP)", "HelpTag_Emu_ProgramProm", parent),
      features_(features), access_(std::move(access)) {
    setObjectName("408");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Device Type", this), 0, 0);
    devices_ = new QComboBox(this);
    devices_->setObjectName("DeviceType");
    for (std::size_t i = 0; i < kEmuPromDevices.size(); ++i)
        devices_->addItem(kEmuPromDevices[i].name, static_cast<int>(i));
    grid->addWidget(devices_, 0, 1, 1, 3);
    // The ids are the bits that BuildRequest merges into the family byte, which is why they run 0,
    // 2, 4, 8 and not 0 to 3.
    pages_ =
        emugui::MakeChoice(this, grid, 1, "Page mode",
                           {{"EEPROM non page", 0}, {"32 byte page", 2}, {"64 byte page", 4}, {"128 byte page", 8}}, 0);
    grid->addWidget(new QLabel("Start", this), 2, 0);
    start_ = new CGmNumEdit(16, this);
    start_->setObjectName("Start");
    grid->addWidget(start_, 2, 1);
    grid->addWidget(new QLabel("End", this), 2, 2);
    end_ = new CGmNumEdit(16, this);
    end_->setObjectName("End");
    grid->addWidget(end_, 2, 3);
    const auto field = [this](const char* name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        f->setReadOnly(true);
        return f;
    };
    emuChecksum_ = field("EmuChecksum");
    promChecksum_ = field("PromChecksum");
    status_ = field("Status");
    address_ = field("StatusAddress");
    // The eight actions take rows 3 to 10, one each. The two checksum buttons sit in the
    // right-hand columns, leaving the left for their result fields, and the status line follows in
    // row 11.
    int row = 3;
    for (const char* text : {kCopyText, kBurnText, kEraseText, kAutoText, kReadProtectText, kWriteProtectText,
                             kEmuSumText, kPromSumText}) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString(text).trimmed());
        // Push buttons in a dialog are auto-default in Qt, so without this the Enter key in an
        // address field could click an action such as the erase.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, text] { OnAction(text); });
        grid->addWidget(button, row, text == kEmuSumText || text == kPromSumText ? 2 : 0, 1, 2);
        if (text == kEmuSumText) grid->addWidget(emuChecksum_, row, 0, 1, 2);
        if (text == kPromSumText) grid->addWidget(promChecksum_, row, 0, 1, 2);
        ++row;
    }
    grid->addWidget(new QLabel("Status:", this), row, 0);
    grid->addWidget(status_, row, 1, 1, 2);
    grid->addWidget(address_, row, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, row + 1, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgProgramProm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgProgramProm::reject);

    const EmuPromSetup setup = features_.PromSetup();
    // A stored device number outside the table falls back to the first device with its full range.
    if (setup.device < kEmuPromDevices.size())
        ShowDevice(setup.device, setup.page, setup.start, setup.end);
    else
        ShowDevice(0, 0, 0, kEmuPromDevices[0].highest);
    // Choosing another device drops the page mode and range of the previous one: it starts at page
    // 0 and covers address 0 up to the device's highest.
    connect(devices_, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowDevice(index, 0, 0, kEmuPromDevices[static_cast<std::size_t>(index)].highest); });
}

// Looks the button up by its trimmed object name, so the padded label constants can be passed as
// they are. The result is null for a text that names no button.
QPushButton* CEs8DlgProgramProm::Button(const char* text) const {
    return findChild<QPushButton*>(QString(text).trimmed());
}

// With no current entry the index is -1, and the first device stands in, so callers always get a
// valid table entry.
const EmuPromDevice& CEs8DlgProgramProm::Device() const {
    const int index = devices_->currentIndex();
    return kEmuPromDevices[index < 0 ? 0 : static_cast<std::size_t>(index)];
}

// Puts a device, page and range into the controls together. The blocker keeps setCurrentIndex from
// starting a nested ShowDevice through the combo box connection; its own scope ends it before the
// other controls are set.
void CEs8DlgProgramProm::ShowDevice(int index, std::uint8_t page, std::uint16_t start, std::uint16_t end) {
    {
        const QSignalBlocker quiet(devices_);
        devices_->setCurrentIndex(index);
    }
    // A page value without a button, such as 3, selects the non-page mode.
    QAbstractButton* button = pages_->button(page);
    (button ? button : pages_->button(0))->setChecked(true);
    start_->SetValue(start);
    end_->SetValue(end);
    UpdateEnabling();
}

// Page modes apply to EEPROMs (kind 1), read protection to OTP and MTP (3 and 4), and erase, auto
// program and write protection to MTP only. Copy, burn and the checksums stay enabled for every
// kind.
void CEs8DlgProgramProm::UpdateEnabling() {
    const std::uint8_t kind = Device().kind;
    for (QAbstractButton* page : pages_->buttons()) page->setEnabled(kind == 1);
    Button(kReadProtectText)->setEnabled(kind == 3 || kind == 4);
    for (const char* mtp : {kEraseText, kAutoText, kWriteProtectText}) Button(mtp)->setEnabled(kind == 4);
}

// Checks the range first, so a refused request leaves the buffer untouched. Byte 3 is never
// written, so the caller must pass 20 zeroed bytes. Burning all of a 27C256 gives code 0x6E,
// parameters 0x6A and 0x93, start bytes 0 and 0, action 2, end bytes 0xFF and 0x7F, and family
// 0x40.
bool CEs8DlgProgramProm::BuildRequest(std::uint8_t code, std::uint8_t action, std::uint8_t* r) {
    const EmuPromDevice& d = Device();
    const auto start = start_->Value(), end = end_->Value();
    const auto refuse = [&](const char* text, CGmNumEdit* field) {
        emugui::Warn(boost::str(boost::format(text) % 0 % d.highest));
        field->setFocus();
        return false;
    };
    if (!start || *start > d.highest) return refuse("Please enter a start address between %1% and %2%.", start_);
    if (!end || *end > d.highest) return refuse("Please enter a end address between %1% and %2%.", end_);
    r[0] = code;
    r[1] = d.p1;
    r[2] = d.p2;
    // Addresses go low byte first: 0x1FFF as an end address becomes 0xFF in byte 8 and 0x1F in
    // byte 9.
    r[4] = static_cast<std::uint8_t>(*start & 0xFF);
    r[5] = static_cast<std::uint8_t>(*start >> 8);
    r[6] = action;
    r[7] = 0;
    r[8] = static_cast<std::uint8_t>(*end & 0xFF);
    r[9] = static_cast<std::uint8_t>(*end >> 8);
    r[10] = d.family;
    // Only EEPROMs carry the page mode: family 0x00 with the 64 byte page gives 0x04. Other kinds
    // ignore whatever page button is checked.
    if (d.kind == 1) r[10] = static_cast<std::uint8_t>(r[10] | emugui::ChosenValue(pages_));
    for (std::size_t i = 0; i < d.q.size(); ++i) r[11 + i] = d.q[i];
    return true;
}

// Returns true only when the programmer reports the end. A refused address, an abort and a silence
// over the limit all give false, which OnAction uses to stop a sequence. The result field changes
// only when a poll brings a checksum.
bool CEs8DlgProgramProm::RunAction(std::uint8_t code, std::uint8_t action, const char* status, QLineEdit* result) {
    std::uint8_t request[20] = {};
    if (!BuildRequest(code, action, request)) return false;
    status_->setText(status);
    bool normal = false;
    access_([&] {
        features_.StartProm(request);
        // Any non-zero poll restarts the silence limit, so a long action may run well past 60
        // seconds as long as it keeps reporting. The steady clock keeps changes of the system time
        // out of this.
        auto heard = std::chrono::steady_clock::now();
        for (;;) {
            std::string text, checksum;
            const std::uint32_t poll = features_.PollProm(text, checksum);
            const auto now = std::chrono::steady_clock::now();
            if (poll != 0) heard = now;
            // Texts are shown before the abort and end bits are tested, so a message arriving with
            // an abort still appears.
            if (poll & kPollText) status_->setText(QString::fromStdString(text));
            if (poll & kPollAddress) address_->setText(QString::fromStdString(text));
            if (poll & kPollChecksum) result->setText(QString::fromStdString(checksum));
            // This leaves only the lambda. The last status text stays visible after an abort or a
            // silence, while a normal end clears it.
            if (poll & kPollAbort) return;
            if (poll & kPollEnd) break;
            if (now - heard > kSilenceLimit) return;
            // The loop holds the GUI thread, so pending events are handled here to keep the
            // progress fields repainting.
            QApplication::processEvents();
        }
        normal = true;
        status_->clear();
        address_->clear();
    });
    return normal;
}

void CEs8DlgProgramProm::OnAction(const char* button) {
    const EmuPromDevice& d = Device();
    const auto confirmed = [](const char* text) { return emugui::ConfirmOk(text); };
    if (button == kEraseText) {
        if (confirmed("Pressing OK will erase device")) RunAction(d.c0, kErase, "Erasing... ", promChecksum_);
    } else if (button == kCopyText) {
        RunAction(d.c0, kCopy, "Copying ... ", emuChecksum_);
    } else if (button == kBurnText) {
        if (confirmed("Pressing OK will start burning")) RunAction(d.c1, kBurn, "Programming... ", promChecksum_);
    } else if (button == kAutoText) {
        // One confirmation covers both steps, and the short-circuit starts the burn only after the
        // erase ended normally.
        if (confirmed("Pressing OK will erase and program device") &&
            RunAction(d.c0, kErase, "Erasing... ", promChecksum_))
            RunAction(d.c1, kBurn, "Programming... ", promChecksum_);
    } else if (button == kEmuSumText) {
        RunAction(d.c0, kEmuChecksum, "Checksum... ", emuChecksum_);
    } else if (button == kPromSumText) {
        RunAction(d.c0, kPromChecksum, "Checksum... ", promChecksum_);
    } else if (button == kReadProtectText) {
        if (confirmed("Pressing OK will read protect device"))
            RunAction(d.c0, d.kind == 4 ? kReadProtectMtp : kReadProtect, "Read protecting... ", promChecksum_);
    } else if (button == kWriteProtectText) {
        if (confirmed("Pressing OK will write protect device"))
            RunAction(d.c0, kWriteProtect, "Write protecting... ", promChecksum_);
    }
}

// Addresses out of range do not hold the dialog open here, unlike in BuildRequest: a
// default-constructed set-up is stored in place of the entries.
void CEs8DlgProgramProm::accept() {
    const EmuPromDevice& d = Device();
    const auto start = start_->Value(), end = end_->Value();
    EmuPromSetup setup;
    if (start && end && *start <= d.highest && *end <= d.highest) {
        setup.device = static_cast<std::uint8_t>(devices_->currentIndex());
        setup.page = static_cast<std::uint8_t>(emugui::ChosenValue(pages_));
        setup.start = static_cast<std::uint16_t>(*start);
        setup.end = static_cast<std::uint16_t>(*end);
    }
    features_.SetPromSetup(setup);
    QDialog::accept();
}
