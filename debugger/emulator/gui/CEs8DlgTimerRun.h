#pragma once
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;

// Timer Setup: what starts and stops the pod's timer (trigger breakpoints, or one digital
// channel starting and the other stopping it) and what it counts. OK stores the set-up in the
// driver for the next timer run.
class CEs8DlgTimerRun : public emugui::SetupDialog {
public:
    CEs8DlgTimerRun(bool revivez, EmulatorFeatures& features, QWidget* parent = nullptr);
    void accept() override;

private:
    void UpdateEnabling();

    EmulatorFeatures& features_;
    QButtonGroup* start_;
    QButtonGroup* counting_;
    CGmNumEdit* counter_;
    emugui::DigitalBlock a_, b_;
};
