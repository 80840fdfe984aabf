// The emulator set's option pages, as the library's dialog templates.
#include "ide/targetdesc/debugger/PodlinkOptionSet.h"

namespace podlink {

namespace {

using K = ResControlKind;

// Controls are tied to options by number alone, so a changed id here must change in the option set
// too. The period edit counts the 50 ns steps named by the label beside it: 8 means 400 ns.
constexpr ResDialogControl kEmulator[] = {
    {1248, K::GroupBox, "Download", 7, 7, 130, 40},
    {1225, K::CheckBox, "&Suppress download", 14, 19, 110, 10},
    {1252, K::CheckBox, "&Verify download", 14, 32, 110, 10},
    {1251, K::CheckBox, "Use &flash debugging", 7, 54, 130, 10},
    {1230, K::GroupBox, "CPU clock source", 145, 7, 128, 80},
    {1231, K::RadioButton, "Internal", 152, 19, 60, 10},
    {1232, K::RadioButton, "External", 152, 32, 60, 10},
    {1233, K::RadioButton, "Extra", 152, 45, 60, 10},
    {1234, K::Label, "Period time", 152, 62, 45, 8},
    {1235, K::Edit, "", 199, 60, 30, 12},
    {1236, K::Label, "*  50 ns", 233, 62, 35, 8},
    {1237, K::GroupBox, "Memory fill byte", 7, 70, 130, 30},
    {1238, K::Edit, "", 14, 82, 30, 12},
};

// Each combo box follows its label with the next id, as 1210 labels 1211. The boxes have no text
// here, since their items belong to the list options bound to them.
constexpr ResDialogControl kCommunication[] = {
    {1210, K::Label, "Port", 7, 9, 50, 8},
    {1211, K::ComboBox, "", 60, 7, 80, 60},
    {1212, K::Label, "Baud", 7, 27, 50, 8},
    {1213, K::ComboBox, "", 60, 25, 80, 80},
    {1214, K::Label, "Parity", 7, 45, 50, 8},
    {1215, K::ComboBox, "", 60, 43, 80, 40},
    {1216, K::Label, "Data bits", 7, 63, 50, 8},
    {1217, K::ComboBox, "", 60, 61, 80, 40},
    {1218, K::Label, "Stop bits", 7, 81, 50, 8},
    {1219, K::ComboBox, "", 60, 79, 80, 40},
    {1220, K::Label, "Handshaking", 7, 99, 50, 8},
    {1221, K::ComboBox, "", 60, 97, 80, 40},
    {1222, K::CheckBox, "Log communication", 7, 120, 100, 10},
    {1223, K::Edit, "", 7, 133, 230, 12},
    {1224, K::Button, "...", 241, 133, 16, 12},
};

// Names and order must agree with the set's AddPage calls; the page test compares them index by
// index.
constexpr ResDialog kDialogs[] = {
    {"DEBUGGER-EMULATOR", "Emulator", 280, 170, kEmulator},
    {"DEBUGGER-COMMUNICATION", "Serial communication", 280, 170, kCommunication},
};

}  // namespace

// A constexpr array and span's constexpr constructor make this a constant initialisation, so
// gLibrary in TgtdescPod.cpp can take it during its own start-up.
const std::span<const ResDialog> kPages = kDialogs;

}  // namespace podlink
