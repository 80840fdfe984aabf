/*
 * Declares the simulator driver's settings: one page with a single label saying there is nothing
 * to set, and one option whose behaviour supplies the driver arguments.
 */
#include "ide/targetdesc/debugger/MimicOptionSet.h"

namespace mimic {

namespace {

using K = ResControlKind;

constexpr ResDialogControl kSetup[] = {
    {1200, K::Label, "There are no tool-specific options that you can set.", 7, 7, 266, 8},
};

constexpr ResDialog kDialogs[] = {
    {"SIMULATOR-SETUP", "Setup", 280, 170, kSetup},
};

}  // namespace

// Starts at 1; the behaviour appends its arguments without looking at that value.
COHConf::Check SimMandatory("SimMandatory", 0, 1200, COHSwitch(""), uint8_t(1), new OProbixSimMandatory::behavior);

const std::span<const ResDialog> kPages = kDialogs;

void RegisterOptionSet(COHRegistryI& registry)
{
    COHToolSettingsDescriptor& set = *registry.CreateIndependentSettingsDescriptor("MIMICDRV", 0);
    set.AddPage("SIMULATOR-SETUP");
    set.AddOption(SimMandatory.Descriptor());
}

}  // namespace mimic
