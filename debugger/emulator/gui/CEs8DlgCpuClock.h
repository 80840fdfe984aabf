#pragma once
#include <cstdint>

#include "debugger/emulator/gui/EmuDlgSupport.h"

class CGmNumEdit;
class EmulatorLink;
class QRadioButton;

// Clock Setup: the pod's CPU clock source (internal with its period, external, extra). OK
// programs the pod at once and resets the target.
class CEs8DlgCpuClock : public emugui::SetupDialog {
public:
    CEs8DlgCpuClock(EmulatorLink& link, emugui::PodAccess access, std::uint8_t resetVariant, QWidget* parent = nullptr);

    void accept() override;
    QRadioButton* Internal() const { return internal_; }
    QRadioButton* External() const { return external_; }
    QRadioButton* Extra() const { return extra_; }
    CGmNumEdit* Period() const { return period_; }

private:
    void UpdateEnabling();

    EmulatorLink& link_;
    emugui::PodAccess access_;
    std::uint8_t resetVariant_;
    QRadioButton* internal_;
    QRadioButton* external_;
    QRadioButton* extra_;
    CGmNumEdit* period_;
};
