#pragma once
#include <memory>
#include <string>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DkClientTable.h"

// The kernel's path expansions through the IDE's argument variables, for the length of a debug
// session: while it lives the kernel asks it.
class DgPathExpander : public DkPathExpander {
public:
    bool Expand(const std::string& text, std::string& result) override;
    bool ExpandRelative(const std::string& text, const std::string& variable, std::string& result) override;
};

// Makes the path expander at the session's start (event 10) and drops it at its end (12).
class DgPathSubscriber : public GeEvent<DgDebugEvent>::Handler {
public:
    void HandleEvent(const DgDebugEvent& event) override;
    bool HasExpander() const { return expander_ != nullptr; }

private:
    std::unique_ptr<DgPathExpander> expander_;
};
