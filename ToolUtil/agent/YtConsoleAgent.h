#pragma once
#include <cstdint>
#include <memory>

#include "ToolUtil/agent/YtOutputSink.h"

// A console tool's voice towards the IDE's build engine: diagnostics, comments, the files the
// tool depended on and the files it produced, written as records of the tool-output protocol.
//
// At most one agent is registered per process. Constructing an agent registers it (a later
// agent takes the place of an earlier one) and arranges for the exit marker to be written once,
// at normal process exit, to the agent's sink; the marker does not need the agent to be alive
// then. Destroying the registered agent clears the registration.
class YtConsoleAgent {
public:
    virtual ~YtConsoleAgent();

    YtConsoleAgent(const YtConsoleAgent&) = delete;
    YtConsoleAgent& operator=(const YtConsoleAgent&) = delete;

    // A diagnostic with its source range. The strings may be null.
    virtual void Message(std::uint32_t type, const char* text, const char* tag, const char* file,
                         std::uint32_t startLine, std::uint32_t startColumn,
                         std::uint32_t endLine, std::uint32_t endColumn) = 0;
    // A free-text comment at one position. The strings may be null. This is the assembler's
    // message operation (kind, text, message number as tag, file, line, column): its messages
    // are comments with the codes of its own message classes.
    virtual void Comment(std::uint32_t type, const char* text, const char* tag, const char* file,
                         std::uint32_t line, std::uint32_t column) = 0;
    // A file the tool's result depends on.
    virtual void Dependency(const char* path) = 0;
    // A file the tool produced.
    virtual void Output(const char* path) = 0;
    // Whether the build engine asked the tool to stop.
    virtual bool IsAbortRequested() = 0;

protected:
    explicit YtConsoleAgent(std::shared_ptr<YtOutputSink> exitMarkerSink);
};

// The registered agent, or null when no agent exists.
YtConsoleAgent* YtGetConsoleAgent();

// The assembler's name for YtGetConsoleAgent.
YtConsoleAgent* console_agent();
