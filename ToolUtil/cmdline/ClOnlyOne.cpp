/*
 * Asks the members in turn, which also applies their matches, and throws at the second one that
 * matched; the first one's values are set by then. Without a match it answers false.
 */
#include "ToolUtil/cmdline/ClOnlyOne.h"

#include "ToolUtil/general/GeFresh_ostrstream.h"

bool ClOnlyOne::AnyMatched() {
    const ClParser* given = nullptr;
    for (const Member& member : Members()) {
        if (!member.parser->AnyMatched()) continue;
        if (given) {
            GeFresh_ostrstream text;
            text << "Illegal combination\n"
                 << GeIndentedText{4, given->Description()} << "\n  and\n"
                 << GeIndentedText{4, member.parser->Description()};
            throw ClParser::ParseError(text.str(), {});
        }
        given = member.parser;
    }
    return given != nullptr;
}
