/*
 * Adds to the command line the language options of the one dialect level that gets chosen, and
 * refuses a second choice.
 */
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"

#include "ToolUtil/cmdline/ClGroupParser.h"
#include "ToolUtil/console/MsConsole.h"

PaSetupAll::PaSetupAll(ClGroupParser& parser, const std::array<ClParser*, 4>& dialectGroups, bool assemblerMode)
    : parser_(parser), dialectGroups_(dialectGroups), assemblerMode_(assemblerMode) {}

void PaSetupAll::InitCDialectAllowed(int level) {
    if (dialect_ >= 0) {
        MsConsole::Instance().InternalError("PaInit - InitCDialectAllowed", "Already done this");
        return;
    }
    dialect_ = level;
    // A level outside 0 to 3, or without a group, adds no options.
    if (level >= 0 && level < 4 && dialectGroups_[level] != nullptr)
        parser_.Add(*dialectGroups_[level]);
}
