/*
 * Holds the text of each set-up message at the index of its number, so the order must follow the
 * SuMessage enumeration.
 */
#include "core/compiler_core/src/setup/SuMessageTable.h"

// Too few texts still compile and leave null entries at the end, so a new number needs its text
// here too.
const char* const SuMessageTable[SuMessageCount + 1] = {
    nullptr,
    "There must be exactly one source file",
    "Unexpected command line arguments:",
    "in %sq:",
    "%s",
    "%s",
    "The parameter to the command line option %sq1 was %sq2, which has an initial \"-\". If that is "
    "desired, use an initial \"---\" instead",
    "Unable to open the command file %sq",
    "Command file recursion. A request to process %sq was found while already processing that file",
    "Missing closing quote in command file",
    "Comment unclosed at end of command file",
};
