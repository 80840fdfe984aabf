/*
 * Keeps the evaluator's message templates in one table and turns text ids and numeric error codes
 * into strings. DeText finds a template by id, DeFormatText fetches its template through DeText
 * and fills in the numbered arguments, and DeErrorCodeText maps an error code to an id before
 * asking DeText. The table is constant and no other state is kept, so calls do not depend on one
 * another. An id without an entry gives a marker text instead of a failure.
 */
#include "debugger/kernel/expr/DeTexts.h"

#include <vector>

namespace {

// Pairs an id with its template. The text is a string literal, so the pointer stays valid for the
// whole run and nothing has to free it.
struct Entry {
    DeTextId id;
    const char* text;
};

// The order of the rows does not matter for the lookup, but the numbers do. Ids 21515 to 21525
// have no enumerator and are written as casts; DeErrorCodeText reaches them by adding the code to
// kDeErrorNotFound, so code 3 is 21517, the text about illegal operand types. Renumbering one of
// them changes the message of an error code.
constexpr Entry kTexts[] = {
    {kDeSaveZonesDiffer, "The start and the end of the memory to save lie in different zones."},
    {kDeSaveStopBeforeStart, "The end of the memory to save lies before its start."},
    {kDeSaveBelowZone, "The memory to save starts below the zone's first address %1%."},
    {kDeSaveBeyondZone, "The memory to save ends beyond the zone's last address %1%."},
    {kDeTypeDisplayNotOpened, "Cannot open the type display file %1%."},
    {kDeContainerAddressFailed, "The address of the container cannot be made; its value is iterated instead."},
    {kDeErrorNotFound, "Unknown or ambiguous symbol."},
    {static_cast<DeTextId>(21515), "Only pointers can be dereferenced."},
    {static_cast<DeTextId>(21516), "The value has no address."},
    {static_cast<DeTextId>(21517), "Illegal operand types for the operator."},
    {static_cast<DeTextId>(21518), "The operation is not defined for this kind of value."},
    {static_cast<DeTextId>(21519), "The operation failed."},
    {static_cast<DeTextId>(21520), "Cannot assign to a value that is not an lvalue, or here."},
    {static_cast<DeTextId>(21521), "No member of that name."},
    {static_cast<DeTextId>(21522), "The function cannot be called."},
    {static_cast<DeTextId>(21523), "The type has no size."},
    {static_cast<DeTextId>(21524), "The value does not fit."},
    {static_cast<DeTextId>(21525), "The value cannot be written."},
    {kDeErrorTypeRead, "A value of this type cannot be read."},
    {kDeErrorFileNotOpen, "The file is not open."},
    {kDeErrorGeneral, "Evaluation error."},
    {kDeErrorNotSupported, "The operation is not supported."},
    {kDeParseError, "%1% (column %2%)"},
    {kDeReportAtSource, "%1%(%2%,%3%): %4% %5%"},
    {kDeReportAtColumn, "Column %1%: %2% %3%"},
    {kDeReport, "%1% %2%"},
    {kDeWrongArgumentCount, "Wrong number of arguments."},
    {kDeNotAFunction, "The value called is not a function."},
    {kDeHostPointerText, "<pointer>"},
    {kDeMacroFunctionText, "<macro function %1%>"},
    {kDeBuiltinFunctionText, "<built-in function %1%>"},
    {kDeClientFunctionText, "<client function %1%>"},
    {kDeBadFileMode, "Illegal file mode \"%1%\"."},
    {kDeFileNotOpened, "Cannot open the file %1%."},
    {kDeOpenFileText, "<file %1%>"},
    {kDeStringTypeName, "string"},
    {kDePointerTypeName, "pointer"},
    {kDeFunctionTypeName, "function"},
    {kDeFileTypeName, "file"},
    {kDeMacroFileNotOpened, "Cannot open the macro file %1%."},
    {kDeMacroFileLoaded, "Loaded the macro file %1%."},
    {kDeMacroFileUnloaded, "The macro file %1% was unloaded again."},
    {kDeMacroSyntaxError, "%1% in %2% (line %3%, column %4%)"},
    {kDeInternalMacroFailed, "Cannot define the macro text: %1%"},
    {kDeCharPointerUnreadable, "<memory not readable>"},
    {kDeMemberFunctionPointerForm, "<unknown member function pointer>"},
    {kDePointerWithoutMemory, "The pointer type has no memory attribute"},
    {kDeUleScopeNotFound, "No function %1% to limit the source position to."},
    {kDeUleScopeAmbiguous, "Several functions are named %1%: the source position is not limited to one."},
    {kDeUleBadSize, "Expected a size in bytes after the at sign."},
    {kDeUleInvalidNumber, "The number is not a valid location."},
    {kDeCallsTooDeep, "Macro calls are nested too deeply."},
    {kDeLoopDoesNotEnd, "The macro's loops went round more than %1% times: a macro that cannot end was stopped."},
};

}  // namespace

// A linear search that returns the first match, so a second row with the same id would never be
// seen. The result is a fresh string that the caller owns.
std::string DeText(DeTextId id) {
    for (const Entry& entry : kTexts)
        if (entry.id == id) return entry.text;
    // Reached for an id that has no row in the table, for example an enumerator added without its
    // text.
    return "<?not found?>";
}

// Scans the template once from left to right and appends to a separate string, so percent signs
// inside an argument are not taken for placeholders. With "%1% (column %2%)" and the arguments
// "Evaluation error." and "7" the result is "Evaluation error. (column 7)".
std::string DeFormatText(DeTextId id, std::initializer_list<std::string> arguments) {
    // Copied into a vector because an initializer list has no indexing.
    const std::vector<std::string> values(arguments);
    const std::string format = DeText(id);
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::size_t close = format[i] == '%' ? format.find('%', i + 1) : std::string::npos;
        // A placeholder needs at least one digit and nothing but digits between two percent signs.
        // Anything else leaves the percent sign as ordinary text, and the scan goes on with the
        // next character.
        if (close != std::string::npos && close > i + 1 && format.find_first_not_of("0123456789", i + 1) == close) {
            const std::size_t index = std::stoul(format.substr(i + 1, close - i - 1));
            // Placeholders count from 1, the vector from 0. A number without an argument is
            // dropped from the output: %3% with two arguments leaves nothing behind.
            if (index >= 1 && index <= values.size()) text += values[index - 1];
            // Stops on the closing percent sign; the loop's increment then steps past it, so it
            // cannot open another placeholder.
            i = close;
            continue;
        }
        text += format[i];
    }
    return text;
}

std::string DeErrorCodeText(int code) {
    // Codes 0 to 11 lie consecutively from kDeErrorNotFound, so code 11 is 21525. The later codes
    // have gaps and are mapped one by one; 12, 15, negative and larger codes get the text for an
    // unsupported operation.
    if (code >= 0 && code <= 11) return DeText(static_cast<DeTextId>(kDeErrorNotFound + code));
    switch (code) {
        case 13: return DeText(kDeErrorTypeRead);
        case 14: return DeText(kDeErrorFileNotOpen);
        case 16: return DeText(kDeErrorGeneral);
        default: return DeText(kDeErrorNotSupported);
    }
}
