#pragma once
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

// LED Setup: the RAM access and the two locations whose accesses light the pod's LEDs. OK
// stores the set-up in the driver for the next LED run.
class CEs8DlgLedDisplay : public emugui::SetupDialog {
public:
    explicit CEs8DlgLedDisplay(EmulatorFeatures& features, QWidget* parent = nullptr);
    void accept() override;

private:
    EmulatorFeatures& features_;
    QButtonGroup* access_;
    emugui::ChannelRow rows_[2];
};
