/*
 * Holds the display texts of the code windows in a constant table and looks them up by id. Both
 * functions share one string table, built on first use.
 */
#include "debugger/gui/codeview/DgCodeTexts.h"

#include "common/resources/ResStringTable.h"

namespace {

using namespace DgCodeTexts;

// Texts with %1% or %2% are returned with the placeholders still in them, so the caller has to
// fill them in.
constexpr ResStringEntry kTexts[] = {
    {kRegisterTitle, "Register"},
    {kDisassemblyTitle, "Disassembly"},
    {kCallStackTitle, "Call Stack"},
    {kToggleCategoryBreakpoint, "Toggle Breakpoint"},
    {kToggleEnabled, "Enable/Disable Breakpoint"},
    {kUnavailableLine, "- memory not readable -"},
    {kCopy, "Copy"},
    {kSetNextStatement, "Set Next Statement"},
    {kUnavailableRegisters, "Some registers cannot be read while the target is running."},
    {kMixedMode, "Mixed Mode"},
    {kCallStackFactory, "Call Stack"},
    {kInvalidRegisterValue, "'%1%' is not a valid value for the register %2%."},
    {kRegisterWriteFailed, "The register %1% could not be written."},
    {kGoToFrame, "Go to Frame"},
    {kShowArguments, "Show Arguments"},
    {kToggleBreakpoint, "Toggle Breakpoint (Code)"},
    {kDisassemblyFactory, "Disassembly"},
    {kRegisterFactory, "Register"},
    {kGoToPc, "Move to PC"},
    {kFilterFiles, "Register filter files (*.flt)|*.flt|All files (*.*)|*.*||"},
    {kFilterDialogTitle, "Register Filter File"},
    {kFilterPageTitle, "Register Filter"},
    {kUseFilter, "Use register filter"},
    {kOverrideBase, "Override display base"},
    {kNewGroup, "New Group..."},
    {kNewGroupTitle, "New Register Group"},
    {kNewGroupName, "Group name:"},
};

}  // namespace

// The static table is built once, on the first call, and its address stays the same, so the
// pointer can also serve as the module handle that the window factory returns.
const ResInstance* DgCodeResources() {
    static const ResStringTable table(kTexts);
    return &table;
}

// An unknown id gives a visible marker text instead of an error, so a missing entry shows up in
// the window.
std::string DgCodeText(unsigned id) {
    const auto text = DgCodeResources()->FindString(id);
    return text ? std::string(*text) : std::string("<?not found?>");
}
