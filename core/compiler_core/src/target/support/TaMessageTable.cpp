/*
 * Holds the message texts by position, so the index of a text is its number: "Stack corrupt" is
 * message 4. Inserting or removing a text in the middle renumbers those after it. One text too
 * many does not compile, but one too few leaves a null entry at the end.
 */
#include "core/compiler_core/src/target/support/TaMessageTable.h"

const char* const TaMessageTable[TaMessageCount + 1] = {
    "",
    "rtmodel %sq already defined",
    "Illegal syntax, missing '%s'",
    "__tiny_func not allowed for SAM8XRI, ignored",
    "Stack corrupt",
    "__bankX variables must be located",
    "__bankX variables must be declared __no_init",
    "__tinypX/__tiny2pX variables must be declared __no_init",
    "pragma constseg ignored because of memory specifier",
    "auto area size exceeds page size",
    "__fast can only be used on interrupt functions",
    "__fast not available on SAM8XRI and SAM8XRCRI",
    "__restricted can only be used on located variables",
    "__restricted is only available for __bankX and __tiny/__tiny2/__tinyPX/__tiny2Px variables",
    "Pointing to a __bankX variable is not allowed",
    "__tiny2p variables must be declared __no_init",
    "location not in the same page as keyword indicate",
    "Address out of range",
    "Line Info",
    nullptr,
};
