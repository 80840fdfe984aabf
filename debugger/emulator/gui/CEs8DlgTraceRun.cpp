/*
 * Builds a form from the driver's stored trace set-up and writes it back on OK. The constructor
 * fills the widgets from one copy of the record, and UpdateEnabling follows the trigger choice,
 * opening the data and mask fields of the channel that triggers. On OK, accept moves the fields
 * into a fresh copy one check at a time and hands it to the driver last, so a refused field leaves
 * the driver unchanged and the dialog open.
 */
#include "debugger/emulator/gui/CEs8DlgTraceRun.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "debugger/emulator/gui/CGmNumEdit.h"

namespace {
// These numbers serve both as radio button ids and as the trigger value stored in the set-up, so
// changing one changes what the driver receives.
enum Trigger { kRamBreaks = 1, kTriggerStart = 2, kChannelA = 3, kChannelB = 4, kExternal = 5 };
}

CEs8DlgTraceRun::CEs8DlgTraceRun(bool revivez, EmulatorFeatures& features, QWidget* parent)
    : SetupDialog("Trace Setup", "HelpTag_Emu_TraceRunSetup", parent), features_(features) {
    setObjectName("406");
    const EmuTraceSetup setup = features_.TraceSetup();
    auto* grid = new QGridLayout(this);
    trigger_ = emugui::MakeChoice(this, grid, 0, "Trigger",
                                  {{"TriggerStart bp", kTriggerStart},
                                   {"Digital ch. A", kChannelA},
                                   {"Digital ch. B", kChannelB},
                                   {"External", kExternal},
                                   {"RAM breakpoints", kRamBreaks}},
                                  setup.trigger);
    grid->addWidget(new QLabel("Counter:", this), 1, 0);
    counter_ = new CGmNumEdit(10, this);
    counter_->setObjectName("Counter");
    counter_->SetValue(setup.count);
    grid->addWidget(counter_, 1, 1);
    sampling_ = emugui::MakeChoice(this, grid, 2, "Sampling Control",
                                   {{"Interval (10 MHz)", 0}, {"Instruction", 1}, {"Fetch", 2}}, setup.sampleControl);
    access_ = emugui::MakeChoice(this, grid, 3, "RAM Access", {{"Read", 4}, {"Write", 5}, {"Read && write", 6}},
                                 setup.access);
    grid->addWidget(new QLabel("Samples After Trig:", this), 4, 0);
    samples_ = new CGmNumEdit(16, this);
    samples_->setObjectName("AfterTrig");
    samples_->SetValue(setup.samples);
    grid->addWidget(samples_, 4, 1);
    a_ = emugui::MakeDigitalBlock(this, grid, 5, 'A', 9, 1, setup.dataA, setup.maskA, setup.directionA);
    b_ = emugui::MakeDigitalBlock(this, grid, 6, 'B', 6, 2, setup.dataB, setup.maskB, setup.directionB);
    if (!setup.ramBreaks) trigger_->button(kRamBreaks)->setEnabled(false);
    // For revivez four of the five triggers are greyed out, which leaves TriggerStart bp. The
    // direction buttons are greyed too, but their checked values are still read on OK.
    if (revivez) {
        for (int id : {kRamBreaks, kChannelA, kChannelB, kExternal}) trigger_->button(id)->setEnabled(false);
        a_.SetDirectionEnabled(false);
        b_.SetDirectionEnabled(false);
    }
    connect(trigger_, &QButtonGroup::idToggled, this, [this] { UpdateEnabling(); });
    // MakeChoice checked its button before the connect above, so the first state has to be set by
    // hand.
    UpdateEnabling();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 7, 0, 1, 7);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgTraceRun::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgTraceRun::reject);
}

void CEs8DlgTraceRun::UpdateEnabling() {
    a_.SetFieldsEnabled(emugui::ChosenValue(trigger_) == kChannelA);
    b_.SetFieldsEnabled(emugui::ChosenValue(trigger_) == kChannelB);
}

void CEs8DlgTraceRun::accept() {
    // Starting from the stored record keeps what has no field here, such as ramBreaks.
    EmuTraceSetup setup = features_.TraceSetup();
    setup.sampleControl = static_cast<std::uint8_t>(emugui::ChosenValue(sampling_));
    setup.access = static_cast<std::uint8_t>(emugui::ChosenValue(access_));
    setup.trigger = static_cast<std::uint8_t>(emugui::ChosenValue(trigger_));
    setup.directionA = static_cast<std::uint8_t>(emugui::ChosenValue(a_.direction));
    setup.directionB = static_cast<std::uint8_t>(emugui::ChosenValue(b_.direction));
    const auto refuse = [](CGmNumEdit* field) {
        field->setEnabled(true);
        field->setFocus();
    };
    const auto samples = emugui::CheckRange(*samples_, 0, 0x7FFF);
    if (!samples) return refuse(samples_);
    setup.samples = static_cast<std::uint16_t>(*samples);
    const bool ramBreaks = setup.trigger == kRamBreaks;
    // With the RAM breakpoint trigger the range shrinks to 1 to 1: a counter of 2 is refused there
    // but accepted for the other triggers.
    const auto counter = emugui::CheckRange(*counter_, 1, ramBreaks ? 1 : 255);
    if (!counter) return refuse(counter_);
    setup.count = static_cast<std::uint16_t>(*counter);
    // Direction code 0 is Off. Only the channel chosen as trigger needs a direction; the other may
    // stay Off.
    if ((setup.trigger == kChannelA && setup.directionA == 0) ||
        (setup.trigger == kChannelB && setup.directionB == 0)) {
        emugui::Warn("Selected trigger channel must be In or Out");
        return;
    }
    // Both blocks are checked, even a greyed one, because both pairs are stored.
    if (!emugui::CheckDigitalBlock(a_, setup.dataA, setup.maskA)) return;
    if (!emugui::CheckDigitalBlock(b_, setup.dataB, setup.maskB)) return;
    features_.SetTraceSetup(setup);
    QDialog::accept();
}
