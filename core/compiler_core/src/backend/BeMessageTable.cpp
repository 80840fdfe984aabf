/*
 * Holds the message texts and hands them to the console under their tag. A text is found by its
 * position, so the order of the entries is the numbering.
 */
#include "core/compiler_core/src/backend/BeMessageTable.h"

#include "ToolUtil/console/MsConsole.h"

// Inserting or removing an entry in the middle renumbers every later message: "location address
// misaligned" is 16 only because fifteen texts stand between it and the null entry. A new text
// goes at the end together with a higher BeMessageCount; raising the count alone would leave a
// null pointer in the last place.
const char* const BeMessageTable[BeMessageCount + 1] = {
    nullptr,
    "Target error: %sq",
    "Target message: %sq",
    "A located initialized variable must be constant: %nfd",
    "%nd has overlaid vector with %nd2, second vector deleted",
    "Segment specification not supported in memory_attribute pragma",
    "Conflicting attributes for segment %sq",
    "a #pragma %s is active but is not applicable to this object because of a mismatch in memory attributes",
    "a #pragma dataseg is active but is not applicable to this object because it is not __no_init",
    "memory attributes not allowed on auto variables or parameters",
    "segment name not allowed (object must have static storage duration and be const or __no_init)",
    "location address not allowed for functions",
    "location address not allowed (object must have static storage duration and be const or __no_init)",
    "a vector is only allowed on an interrupt or trap function",
    "an interrupt function can not have parameters (implicit or explicit)",
    "an interrupt function can not be a non-static member function of a class",
    "location address misaligned",
    "an interrupt function can only return void",
    "main can not be interrupt, trap, or monitor",
    "auto variables cannot have a stricter alignment than the stack alignment (which is %s in this case)",
};

void BeRegisterMessages() {
    static bool registered = false;
    if (registered)
        return;
    // The count passed leaves out the null entry 0, so it equals the highest message number.
    MsConsole::Instance().AddSubSystem("Be", BeMessageTable, BeMessageCount, "Be");
    registered = true;
}
