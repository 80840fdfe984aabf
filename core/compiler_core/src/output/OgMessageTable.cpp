/*
 * Holds the message texts by number and hands the table to the console.
 */
#include "core/compiler_core/src/output/OgMessageTable.h"

#include "ToolUtil/console/MsConsole.h"

// The position is the message number ("Problem closing file" is 4), so unused numbers keep a null
// entry to hold the later ones in place.
const char* const OgMessageTable[OgMessageCount + 1] = {
    nullptr,
    "Assembler error: %sq",
    "Couldn't open file %sq for writing",
    "Problem writing to file %sq",
    "Problem closing file %sq",
    "Unknown symbol in inline assembly: %sq",
    "Syntax error in inline assembly: %sq",
    nullptr,
    nullptr,
    "Public equ %sq is in conflict with another symbol",
    "Inline assembler instruction does not have a unique size: %sq",
    "Object format limit exceeded (value %s)",
};

void OgRegisterMessages() {
    MsConsole::Instance().AddSubSystem("Og", OgMessageTable, OgMessageCount, "Og");
}
