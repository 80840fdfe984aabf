#pragma once
#include "debugger/emulator/EmulatorFeatures.h"
#include "debugger/emulator/gui/EmuDlgSupport.h"

// RAM Breakpoint Setup: condition, access and six channels of address, data, mask and count.
// An REVIvez pod (not extended) offers channel 1 only, the condition OR and read-and-write
// access. OK stores the set-up in the driver for the next RAM-break run.
class CEs8DlgRamBrkpts : public emugui::SetupDialog {
public:
    CEs8DlgRamBrkpts(bool extended, EmulatorFeatures& features, QWidget* parent = nullptr);
    void accept() override;

private:
    void UpdateRow(int index);

    bool extended_;
    EmulatorFeatures& features_;
    QButtonGroup* condition_;
    QButtonGroup* access_;
    emugui::ChannelRow rows_[6];
};
