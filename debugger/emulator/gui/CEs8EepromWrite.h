#pragma once
#include <functional>
#include <string>

#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// EEPROM Write: fills a range of the REVIvez pod's EEPROM with a value or downloads an Intel
// HEX file into it.
class CEs8EepromWrite : public emugui::SetupDialog {
public:
    CEs8EepromWrite(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent = nullptr);
    void accept() override;
    // "Write EEPROM": true when the write ran and succeeded.
    bool WriteEeprom();

    std::function<std::string(const std::string& start)> chooseFile;

private:
    void UpdateEnabling();
    // The record from the fields; values that fail their check keep the stored ones.
    EmuEepromWrite Fields(bool& valid);

    EmulatorFeatures& features_;
    emugui::PodAccess access_;
    CGmNumEdit* start_;
    CGmNumEdit* length_;
    QRadioButton* fill_;
    QRadioButton* download_;
    CGmNumEdit* value_;
    QLineEdit* file_;
    QPushButton* browse_;
};
