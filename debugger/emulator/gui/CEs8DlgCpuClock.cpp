/*
 * Picks the pod's CPU clock source and, for the internal one, its period. The constructor fills
 * the controls from the link's present source and count. The clock is programmed only by accept,
 * which checks the period first and then sets the clock and resets the target inside one access_
 * call, so Cancel has nothing to undo.
 */
#include "debugger/emulator/gui/CEs8DlgCpuClock.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/gui/CGmNumEdit.h"

CEs8DlgCpuClock::CEs8DlgCpuClock(EmulatorLink& link, emugui::PodAccess access, std::uint8_t resetVariant,
                                 QWidget* parent)
    : SetupDialog("Clock Setup", "HelpTag_Emu_ClockSetup", parent), link_(link), access_(std::move(access)),
      resetVariant_(resetVariant) {
    setObjectName("410");
    auto* grid = new QGridLayout(this);
    internal_ = new QRadioButton("Internal", this);
    internal_->setObjectName("Internal");
    external_ = new QRadioButton("External", this);
    external_->setObjectName("External");
    extra_ = new QRadioButton("Extra", this);
    extra_->setObjectName("Extra");
    period_ = new CGmNumEdit(10, this);
    period_->setObjectName("PeriodTime");
    grid->addWidget(internal_, 0, 0);
    grid->addWidget(new QLabel("Period time", this), 0, 1);
    grid->addWidget(period_, 0, 2);
    grid->addWidget(new QLabel("* 50 ns", this), 0, 3);
    grid->addWidget(external_, 1, 0);
    grid->addWidget(extra_, 2, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 3, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgCpuClock::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgCpuClock::reject);

    // Source 6 shows as External, 0 as Extra and any other value as Internal. OK writes Internal
    // as 4, so a source read as 5 would go back as 4.
    const std::uint8_t source = link_.ClockSource();
    (source == 6 ? external_ : source == 0 ? extra_ : internal_)->setChecked(true);
    period_->SetValue(link_.ClockCount());
    // These connections come after the initial setChecked, so the first enabling state needs the
    // direct call below.
    for (QRadioButton* button : {internal_, external_, extra_})
        connect(button, &QRadioButton::toggled, this, &CEs8DlgCpuClock::UpdateEnabling);
    UpdateEnabling();
}

void CEs8DlgCpuClock::UpdateEnabling() { period_->setEnabled(internal_->isChecked()); }

void CEs8DlgCpuClock::accept() {
    const std::uint8_t source = external_->isChecked() ? 6 : extra_->isChecked() ? 0 : 4;
    // External and Extra pass the link's count on unchanged. Internal replaces it with the field's
    // 2 to 1000 steps of 50 ns, which is 100 ns to 50 us.
    std::uint16_t count = link_.ClockCount();
    if (source == 4) {
        const auto value = emugui::CheckRange(*period_, 2, 1000);
        if (!value) {
            period_->setFocus();
            return;
        }
        count = static_cast<std::uint16_t>(*value);
    }
    // The lambda refers to locals of accept, so access_ has to finish it before returning. The
    // reset comes last so that it happens with the new clock already set.
    access_([&] {
        link_.SetOperationText("during clock set");
        link_.SetClock(link_.SampleSource(), source, count);
        link_.ResetTarget(resetVariant_);
    });
    QDialog::accept();
}
