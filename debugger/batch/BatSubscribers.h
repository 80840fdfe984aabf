#pragma once
#include <cstdint>
#include <string>

#include "debugger/kit/DkClientTable.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "common/shellkit/IfArgVarExpander.h"

// Tells the main loop that execution has stopped, and remembers a driver failure of the run.
class BatNotifySubscriber : public DkNotifySubscriber {
public:
    void OnNotify(std::uint32_t code) override;
};

// The kernel's debug log on the standard error stream: output as it stands, warnings and errors
// with their prefixes; plain messages are not shown.
class BatLoggingSubscriber : public DkLoggingSubscriber {
public:
    void OnLog(std::uint32_t severity, const std::string& text) override;
};

// "$PROJ_DIR$" is the working directory, "$TOOLKIT_DIR$" the tool kit of the processor
// descriptor.
class BatArgVarExpander : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override;
};

// The kernel's path expansions through the process's argument variables.
class BatPathExpander : public DkPathExpander {
public:
    bool Expand(const std::string& text, std::string& result) override;
    bool ExpandRelative(const std::string& text, const std::string& variable, std::string& result) override;
};
