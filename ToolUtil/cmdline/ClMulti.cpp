/*
 * Applies every match in order, yet answers true without one.
 */
#include "ToolUtil/cmdline/ClMulti.h"

bool ClMulti::AnyMatched() {
    CheckRequired();
    for (const ClArgPair& pair : Matches()) Accept(pair);
    return true;
}
