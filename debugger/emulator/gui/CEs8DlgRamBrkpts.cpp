/*
 * Edits the condition, the access and six breakpoint channels of the RAM break set-up. The
 * constructor loads the stored values and narrows the choices when the pod is not extended, and
 * UpdateRow keeps each channel's fields in step with its check box. Then accept gathers everything
 * in a local copy, which replaces the stored set-up only after all six rows have passed.
 */
#include "debugger/emulator/gui/CEs8DlgRamBrkpts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "debugger/emulator/gui/CGmNumEdit.h"

CEs8DlgRamBrkpts::CEs8DlgRamBrkpts(bool extended, EmulatorFeatures& features, QWidget* parent)
    : SetupDialog("RAM Breakpoint Setup", "HelpTag_Emu_RamBreakSetup", parent), extended_(extended),
      features_(features) {
    setObjectName("404");
    const EmuBreakSetup setup = features_.RamBreakSetup();
    auto* grid = new QGridLayout(this);
    condition_ = emugui::MakeChoice(this, grid, 0, "Condition",
                                    {{"OR", 0}, {"Non sequential AND", 1}, {"Sequential AND", 2}}, setup.condition);
    access_ = emugui::MakeChoice(this, grid, 1, "RAM Access", {{"Read", 0}, {"Write", 1}, {"Read && write", 2}},
                                 setup.access);
    // Stored choices the pod does not offer are overridden here, before the other buttons are
    // disabled. OK then stores OR (0) and read-and-write (2) even if the set-up held something
    // else.
    if (!extended_) {
        condition_->button(0)->setChecked(true);
        access_->button(2)->setChecked(true);
        for (int id : {1, 2}) condition_->button(id)->setEnabled(false);
        for (int id : {0, 1}) access_->button(id)->setEnabled(false);
    }
    int column = 2;
    for (const char* title : {"Address", "Data", "Mask", "Pattern", "Count"})
        grid->addWidget(new QLabel(title, this), 2, column++);
    for (int i = 0; i < 6; ++i) {
        emugui::ChannelRow& row = rows_[i];
        row = emugui::MakeChannelRow(this, grid, 3 + i, i + 1, true);
        const EmuBreakSetup::Break& b = setup.breaks[i];
        emugui::FillSpaces(row.space, b.space);
        row.address->SetValue(b.address);
        row.data->SetValue(b.data);
        row.mask->SetValue(b.mask);
        row.count->SetValue(b.count);
        emugui::BindPattern(row.data, row.mask, row.pattern);
        // Channels 2 to 6 of a pod that is not extended appear unchecked whatever was stored, and
        // so are saved as off on OK.
        const bool offered = extended_ || i == 0;
        row.enable->setChecked(offered && b.enabled);
        row.enable->setEnabled(offered);
        connect(row.enable, &QCheckBox::toggled, this, [this, i] { UpdateRow(i); });
        // The check box was set before its signal was connected, so the row's first state has to
        // be applied by hand.
        UpdateRow(i);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 9, 0, 1, 7);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgRamBrkpts::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgRamBrkpts::reject);
}

// The channel test repeats the constructor's rule, so a row that is not offered stays disabled
// even if its box were checked.
void CEs8DlgRamBrkpts::UpdateRow(int index) {
    const bool on = rows_[index].enable->isChecked() && (extended_ || index == 0);
    rows_[index].SetEnabled(on, extended_);
    rows_[index].pattern->setEnabled(on);
}

void CEs8DlgRamBrkpts::accept() {
    EmuBreakSetup setup = features_.RamBreakSetup();
    setup.condition = static_cast<std::uint8_t>(emugui::ChosenValue(condition_));
    setup.access = static_cast<std::uint8_t>(emugui::ChosenValue(access_));
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        emugui::ChannelRow& row = rows_[i];
        EmuBreakSetup::Break& b = setup.breaks[i];
        b.enabled = row.enable->isChecked();
        any = any || b.enabled;
        b.space = emugui::SelectedSpace(row.space);
        // Every row is checked, also one that is off: its field is enabled to be corrected.
        const struct {
            CGmNumEdit* field;
            std::uint64_t lo, hi;
            // Pointers into the local set-up let one loop check and store all four values. A count
            // starts at 1, so 0 is refused, while address, data and mask accept 0 to 255.
            std::uint16_t* value;
        } fields[] = {{row.address, 0, 255, &b.address},
                      {row.data, 0, 255, &b.data},
                      {row.mask, 0, 255, &b.mask},
                      {row.count, 1, 255, &b.count}};
        for (const auto& f : fields) {
            const auto value = emugui::CheckRange(*f.field, f.lo, f.hi);
            // The first bad field ends the whole OK. Values already taken from earlier rows are
            // lost with the local copy, but their fields still show them.
            if (!value) {
                f.field->setEnabled(true);
                f.field->setFocus();
                return;
            }
            *f.value = static_cast<std::uint16_t>(*value);
        }
    }
    // Only the check boxes count here; answering No keeps the dialog open with nothing stored.
    if (!any && !emugui::AskYesNo("Leave setup without any enabled channels?")) return;
    features_.SetRamBreakSetup(setup);
    QDialog::accept();
}
