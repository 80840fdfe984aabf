#pragma once
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;

// Trace Setup: what triggers the pod's trace (a TriggerStart breakpoint, a digital channel, the
// external input or the RAM breakpoints), how often it samples and how many samples follow the
// trigger. OK stores the set-up in the driver for the next trace run.
class CEs8DlgTraceRun : public emugui::SetupDialog {
public:
    CEs8DlgTraceRun(bool revivez, EmulatorFeatures& features, QWidget* parent = nullptr);
    void accept() override;

private:
    void UpdateEnabling();

    EmulatorFeatures& features_;
    QButtonGroup* trigger_;
    QButtonGroup* sampling_;
    QButtonGroup* access_;
    CGmNumEdit* counter_;
    CGmNumEdit* samples_;
    emugui::DigitalBlock a_, b_;
};
