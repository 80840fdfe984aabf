#pragma once
#include "ToolUtil/console/MsMessageHandler.h"

class YtConsoleAgent;

// The IDE's handler: every message becomes a record of the tool-output protocol, written by the
// console agent that the "--IDE"/"--IDE2" switch created.
class MsZentrioHandler : public MsMessageHandler {
public:
    explicit MsZentrioHandler(YtConsoleAgent& agent) : agent_(agent) {}
    void Handle(const MsMessage& message) override;

private:
    class Visitor;
    YtConsoleAgent& agent_;
};

// Installs the IDE handler as the console's primary handler when the first argument is
// "--IDE" or "--IDE2", and answers whether it did; the driver then drops the argument.
bool MsInstallZentrioHandler(const char* firstArgument);
