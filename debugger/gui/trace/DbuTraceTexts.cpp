/*
 * Keeps the trace windows' visible texts in one table and hands them out by numeric id, either as
 * the shared table or as a copied string.
 */
#include "common/resources/ResStringTable.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "debugger/gui/trace/DbuTraceWindows.h"

namespace {

// An entry for a command uses the command's own number, so renumbering a command means changing
// its entry too: 37420 is kDbuTraceFind.
constexpr ResStringEntry kTexts[] = {
    {25655, "Default"},
    {25656, "Binary"},
    {25657, "Octal"},
    {25658, "Decimal"},
    {25659, "Hexadecimal"},
    {25660, "Char"},
    {25661, "Expression"},
    {25662, "Format"},
    {25663, "<Unavailable while running>"},
    {25664, "Retrieving trace data..."},
    {25665, "Searching Trace Data"},
    {25666, "No trace items found."},
    {25667, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"},
    {25668, "Save trace data"},
    {25669, "Waiting..."},
    {25670, "Working... (%1% remaining)"},
    {25671, "<unknown>"},
    {25678, "Trace"},
    {25679, "Function Trace"},
    {25680, "Trace Expressions"},
    {37408, "Toggle Embedded Source\nToggle Source"},
    {37409, "Edit the set of expressions\nEdit Expressions"},
    {37418, "Enable/Disable Trace\nEnable/Disable"},
    {37419, "Browse\nBrowse"},
    {37420, "Find in trace\nFind"},
    {37421, "Save trace data\nSave"},
    {37425, "Move the selected row up\nMove Up"},
    {37426, "Move the selected row down\nMove Down"},
    {37430, "Clear trace data\nClear trace data"},
    {37431, "Edit trace settings\nEdit settings"},
};

}  // namespace

const ResStringTable& DbuTraceResources() {
    // Built on the first call and then kept, so a returned reference stays good between calls.
    static const ResStringTable table(kTexts);
    return table;
}

// An id without an entry gives a visible marker instead of an error: 25678 gives "Trace", 25672
// gives "<?not found?>".
std::string DbuTraceText(std::uint32_t id) {
    const std::optional<std::string_view> text = DbuTraceResources().FindString(id);
    return text ? std::string(*text) : std::string("<?not found?>");
}
