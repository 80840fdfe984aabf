/*
 * Answers the kernel's path expansions with the IDE's argument variables, through one expander
 * that lives from debug event 10 to event 12.
 */
#include "debugger/gui/session/DgPathExpander.h"

#include "common/shellkit/IfArgVars.h"

bool DgPathExpander::Expand(const std::string& text, std::string& result) {
    result = text;
    std::string failed;
    return IfExpandSingleArgVars(result, false, failed);
}

bool DgPathExpander::ExpandRelative(const std::string& text, const std::string& variable, std::string& result) {
    if (IfReverseExpandSingleArgVars(variable, text, result)) return true;
    // A failed expansion still gives the caller the unchanged text.
    result = text;
    return false;
}

void DgPathSubscriber::HandleEvent(const DgDebugEvent& event) {
    if (event.code == 10 && !expander_)
        expander_ = std::make_unique<DgPathExpander>();
    else if (event.code == 12)
        expander_.reset();
}
