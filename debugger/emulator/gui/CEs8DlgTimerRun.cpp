/*
 * Edits what starts the timer run, what it counts and the two digital channels. The constructor
 * loads the stored set-up and limits the controls to what the pod type offers, while
 * UpdateEnabling follows the chosen start. On OK, accept works on a local copy and checks the
 * counter, then the directions, then the data of each channel, storing the copy only if all of
 * them pass.
 */
#include "debugger/emulator/gui/CEs8DlgTimerRun.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "debugger/emulator/gui/CGmNumEdit.h"

namespace {
// These are the button ids of the Start choice and go unchanged into the stored trigger, so the
// numbers must stay as they are.
enum Start { kTriggerBreaks = 2, kChannelA = 3, kChannelB = 4 };
}

CEs8DlgTimerRun::CEs8DlgTimerRun(bool revivez, EmulatorFeatures& features, QWidget* parent)
    : SetupDialog("Timer Setup", "HelpTag_Emu_TimerRunSetup", parent), features_(features) {
    setObjectName("407");
    const EmuTimerSetup setup = features_.TimerSetup();
    auto* grid = new QGridLayout(this);
    start_ = emugui::MakeChoice(this, grid, 0, "Start",
                                {{"Trigger breakpoints", kTriggerBreaks},
                                 {"Digital ch. A trig. (B stop)", kChannelA},
                                 {"Digital ch. B trig. (A stop)", kChannelB}},
                                setup.trigger);
    grid->addWidget(new QLabel("Trig. counter:", this), 1, 0);
    counter_ = new CGmNumEdit(10, this);
    counter_->setObjectName("TrigCounter");
    counter_->SetValue(setup.triggerCounter);
    grid->addWidget(counter_, 1, 1);
    counting_ = emugui::MakeChoice(this, grid, 2, "Count", {{"10 MHz pulses", 0}, {"Instructions", 1}, {"Fetches", 2}},
                                   setup.counting);
    a_ = emugui::MakeDigitalBlock(this, grid, 3, 'A', 9, 1, setup.dataA, setup.maskA, setup.directionA);
    b_ = emugui::MakeDigitalBlock(this, grid, 4, 'B', 6, 2, setup.dataB, setup.maskB, setup.directionB);
    // An REVIvez starts its timer from trigger breakpoints only, counting them; a VADE II+ has
    // the digital channels and no trigger counter.
    for (int id : {kChannelA, kChannelB}) start_->button(id)->setEnabled(!revivez);
    a_.SetDirectionEnabled(!revivez);
    b_.SetDirectionEnabled(!revivez);
    counter_->setEnabled(revivez);
    // The stored start was selected before this connection, so the call below sets the first state
    // of the digital fields.
    connect(start_, &QButtonGroup::idToggled, this, [this] { UpdateEnabling(); });
    UpdateEnabling();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 5, 0, 1, 7);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgTimerRun::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgTimerRun::reject);
}

// Both channels are switched together because a digital start uses both: one triggers and the
// other stops.
void CEs8DlgTimerRun::UpdateEnabling() {
    const int start = emugui::ChosenValue(start_);
    const bool digital = start == kChannelA || start == kChannelB;
    a_.SetFieldsEnabled(digital);
    b_.SetFieldsEnabled(digital);
}

void CEs8DlgTimerRun::accept() {
    EmuTimerSetup setup = features_.TimerSetup();
    setup.counting = static_cast<std::uint8_t>(emugui::ChosenValue(counting_));
    setup.trigger = static_cast<std::uint8_t>(emugui::ChosenValue(start_));
    setup.directionA = static_cast<std::uint8_t>(emugui::ChosenValue(a_.direction));
    setup.directionB = static_cast<std::uint8_t>(emugui::ChosenValue(b_.direction));
    // The counter is checked for either pod type, even where its field is disabled. On failure the
    // field is enabled so that the user can correct it.
    const auto counter = emugui::CheckRange(*counter_, 1, 255);
    if (!counter) {
        counter_->setEnabled(true);
        counter_->setFocus();
        return;
    }
    setup.triggerCounter = static_cast<std::uint16_t>(*counter);
    const bool digital = setup.trigger == kChannelA || setup.trigger == kChannelB;
    // Direction 0 counts as none and is refused only for a digital start; with trigger breakpoints
    // it is stored as it is.
    if (digital && (setup.directionA == 0 || setup.directionB == 0)) {
        emugui::Warn("Both digital channels must have a direction");
        return;
    }
    // Both blocks are checked whichever start is chosen, and a failure in either one keeps the
    // dialog open without storing.
    if (!emugui::CheckDigitalBlock(a_, setup.dataA, setup.maskA)) return;
    if (!emugui::CheckDigitalBlock(b_, setup.dataB, setup.maskB)) return;
    features_.SetTimerSetup(setup);
    QDialog::accept();
}
