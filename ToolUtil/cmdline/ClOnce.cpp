/*
 * Refuses a second match before applying the first, so a repeated option keeps its value.
 */
#include "ToolUtil/cmdline/ClOnce.h"

bool ClOnce::AnyMatched() {
    CheckRequired();
    if (Matches().empty()) return false;
    if (Matches().size() > 1) {
        throw ClParser::ParseError("Option can only occur once: " + Option().Name(), Matches()[1].option.range);
    }
    Accept(Matches().front());
    return true;
}
