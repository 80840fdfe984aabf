// The debugger set's option pages, as the library's dialog templates.
#include "ide/targetdesc/debugger/ProbixOptionSet.h"

namespace probix {

namespace {

using K = ResControlKind;

// The letter after "&" is the access key. D, R, S, U, E and O are taken on this page, which is why
// the device file box uses the E of "Device"; a new control needs a free letter.
constexpr ResDialogControl kSetup[] = {
    {2048, K::Label, "&Driver:", 7, 7, 60, 8},
    {2049, K::ComboBox, "", 7, 17, 120, 60},
    {2050, K::CheckBox, "&Run to:", 7, 37, 60, 10},
    {2051, K::Edit, "", 7, 49, 120, 12},
    {2040, K::GroupBox, "&Setup macros", 7, 68, 266, 44},
    {2042, K::CheckBox, "&Use macro file:", 14, 80, 100, 10},
    {2041, K::Edit, "", 14, 93, 230, 12},
    {2043, K::Button, "...", 250, 93, 16, 12},
    {2044, K::GroupBox, "D&evice description file", 7, 118, 266, 44},
    {2046, K::CheckBox, "&Override default:", 14, 130, 100, 10},
    {2045, K::Edit, "", 14, 143, 230, 12},
    {2047, K::Button, "...", 250, 143, 16, 12},
};

// The edit has several lines because line ends separate arguments, as blanks do.
constexpr ResDialogControl kExtraOptions[] = {
    {2060, K::CheckBox, "&Use command line options", 7, 7, 150, 10},
    {2061, K::Label, "&Command line options:  (one per line)", 7, 22, 200, 8},
    {2062, K::MultiLineEdit, "", 7, 32, 266, 130},
};

// Must list the pages under the names and in the order RegisterOptionSet adds them.
constexpr ResDialog kDialogs[] = {
    {"DEBUGGER-SETUP", "Setup", 280, 170, kSetup},
    {"DEBUGGER-EXTRAOPTIONS", "Extra Options", 280, 170, kExtraOptions},
};

}  // namespace

// Constant-initialised, so it is ready before gLibrary in TgtdescDbg.cpp is constructed from it.
const std::span<const ResDialog> kPages = kDialogs;

}  // namespace probix
