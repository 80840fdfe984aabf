/*
 * Counts as matched when at least one member did, and asks each member even after a hit; an empty
 * group gives false.
 */
#include "ToolUtil/cmdline/ClAny.h"

bool ClAny::AnyMatched() {
    bool any = false;
    for (const Member& member : Members()) {
        if (member.parser->AnyMatched()) any = true;
    }
    return any;
}
