#pragma once
#include <array>
#include <cstdint>

#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

// One device the pod's programmer knows: its kind (1 EEPROM, 2 EPROM, 3 OTP, 4 MTP), the command
// codes for programming (c1) and for every other action (c0), the pod parameters, the highest
// address, the family byte and the nine further parameters of a PROM request.
struct EmuPromDevice {
    const char* name;
    std::uint8_t kind, c0, c1, p1, p2;
    std::uint16_t highest;
    std::uint8_t family;
    std::array<std::uint8_t, 9> q;
};
// The 24 devices in list order.
extern const std::array<EmuPromDevice, 24> kEmuPromDevices;

// Program Device: chooses the device and the address range, and runs the programmer's actions
// (erase, copy, burn, checksums, protection) on the pod, showing their progress.
class CEs8DlgProgramProm : public emugui::SetupDialog {
public:
    enum Action : std::uint8_t {
        kCopy = 1,
        kBurn = 2,
        kPromChecksum = 3,
        kEmuChecksum = 5,
        kErase = 7,
        kReadProtectMtp = 8,
        kWriteProtect = 9,
        kReadProtect = 13
    };

    CEs8DlgProgramProm(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent = nullptr);
    void accept() override;

    // The request of an action on the shown device and range; false (with the message) when the
    // start or end address is out of the device's range.
    bool BuildRequest(std::uint8_t code, std::uint8_t action, std::uint8_t* request);
    QComboBox* Devices() const { return devices_; }
    CGmNumEdit* Start() const { return start_; }
    CGmNumEdit* End() const { return end_; }
    QPushButton* Button(const char* text) const;

private:
    void ShowDevice(int index, std::uint8_t page, std::uint16_t start, std::uint16_t end);
    void UpdateEnabling();
    // Runs one action: true when it ended normally.
    bool RunAction(std::uint8_t code, std::uint8_t action, const char* status, QLineEdit* result);
    void OnAction(const char* button);
    const EmuPromDevice& Device() const;

    EmulatorFeatures& features_;
    emugui::PodAccess access_;
    QComboBox* devices_;
    QButtonGroup* pages_;
    CGmNumEdit* start_;
    CGmNumEdit* end_;
    QLineEdit* status_;
    QLineEdit* address_;
    QLineEdit* emuChecksum_;
    QLineEdit* promChecksum_;
};
