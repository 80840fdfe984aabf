/*
 * Edits the RAM access and the two display locations of the LED set-up. The constructor copies the
 * stored set-up into the controls, and accept builds a fresh copy from them, handing it back only
 * when every enabled location has passed its check. A refused value or a No to the question
 * therefore leaves the stored set-up as it was.
 */
#include "debugger/emulator/gui/CEs8DlgLedDisplay.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>

#include "debugger/emulator/gui/CGmNumEdit.h"

CEs8DlgLedDisplay::CEs8DlgLedDisplay(EmulatorFeatures& features, QWidget* parent)
    : SetupDialog("LED Setup", "HelpTag_Emu_LedSetup", parent), features_(features) {
    setObjectName("402");
    const EmuBreakSetup setup = features_.LedSetup();
    auto* grid = new QGridLayout(this);
    access_ = emugui::MakeChoice(this, grid, 0, "RAM Access", {{"Read", 0}, {"Write", 1}, {"Read && write", 2}},
                                 setup.access);
    auto* locations = new QGroupBox("LED display locations", this);
    auto* rows = new QGridLayout(locations);
    for (int i = 0; i < 2; ++i) {
        emugui::ChannelRow& row = rows_[i];
        row = emugui::MakeChannelRow(locations, rows, i, i + 1, false);
        const EmuBreakSetup::Break& b = setup.breaks[i];
        row.enable->setChecked(b.enabled);
        emugui::FillSpaces(row.space, b.space);
        row.address->SetValue(b.address);
        row.SetEnabled(b.enabled, false);
        // The row reference is bound to the member rows_[i], not to a loop local, so the captured
        // reference stays valid as long as the dialog.
        connect(row.enable, &QCheckBox::toggled, this, [&row](bool on) { row.SetEnabled(on, false); });
    }
    grid->addWidget(locations, 1, 0, 1, 7);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 2, 0, 1, 7);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEs8DlgLedDisplay::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEs8DlgLedDisplay::reject);
}

void CEs8DlgLedDisplay::accept() {
    EmuBreakSetup setup = features_.LedSetup();
    setup.access = static_cast<std::uint8_t>(emugui::ChosenValue(access_));
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        EmuBreakSetup::Break& b = setup.breaks[i];
        b.enabled = rows_[i].enable->isChecked();
        // A location that is off is neither checked nor copied, so it keeps its stored space and
        // address for the next time it is enabled.
        if (!b.enabled) continue;
        any = true;
        b.space = emugui::SelectedSpace(rows_[i].space);
        const auto address = emugui::CheckRange(*rows_[i].address, 0, 255);
        if (!address) {
            rows_[i].address->setFocus();
            return;
        }
        b.address = static_cast<std::uint16_t>(*address);
    }
    // With both locations off the user has to confirm; No returns to the open dialog.
    if (!any && !emugui::AskYesNo("Leave setup without any enabled channels?")) return;
    features_.SetLedSetup(setup);
    QDialog::accept();
}
