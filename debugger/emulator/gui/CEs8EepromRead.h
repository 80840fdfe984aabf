#pragma once
#include <functional>
#include <string>

#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;
class QLineEdit;
class QPushButton;

// EEPROM Read: uploads a range of the REVIvez pod's EEPROM into an Intel HEX file.
class CEs8EepromRead : public emugui::SetupDialog {
public:
    CEs8EepromRead(EmulatorFeatures& features, emugui::PodAccess access, QWidget* parent = nullptr);
    void accept() override;
    // "Read EEPROM": true when the upload ran and succeeded.
    bool ReadEeprom();

    // The "..." button's file dialog, given the field's text; tests answer it themselves.
    std::function<std::string(const std::string& start)> chooseFile;

private:
    EmulatorFeatures& features_;
    emugui::PodAccess access_;
    CGmNumEdit* start_;
    CGmNumEdit* length_;
    QLineEdit* file_;
};

namespace emugui {
// The "..." buttons' file dialog of the save kind, starting from `start` (at most 250
// characters); empty when cancelled.
std::string ChooseEepromFile(QWidget* parent, const std::string& start);
// Runs `work` under a progress window with the title and text; answers what `work` answered.
bool WithProgress(QWidget* parent, const char* title, const char* text, const std::function<bool()>& work);
}  // namespace emugui
