#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ToolUtil/agent/YtConsoleAgent.h"

// The agent of a command-line tool started by the build engine: every operation becomes one
// protocol record, built completely in memory and handed to the sink in one write.
// Version 1 ("--IDE") knows no output records; version 2 ("--IDE2") does.
class YtConsoleAgentExe final : public YtConsoleAgent {
public:
    explicit YtConsoleAgentExe(std::int32_t version,
                               std::shared_ptr<YtOutputSink> sink = YtStandardOutputSink());

    void Message(std::uint32_t type, const char* text, const char* tag, const char* file,
                 std::uint32_t startLine, std::uint32_t startColumn,
                 std::uint32_t endLine, std::uint32_t endColumn) override;
    void Comment(std::uint32_t type, const char* text, const char* tag, const char* file,
                 std::uint32_t line, std::uint32_t column) override;
    void Dependency(const char* path) override;
    void Output(const char* path) override;
    bool IsAbortRequested() override;

    std::int32_t Version() const { return version_; }

private:
    std::string Begin() const;
    void Finish(std::string& record) const;

    std::int32_t version_;
    std::shared_ptr<YtOutputSink> sink_;
};

// Creates the agent when the tool's first argument is exactly "--IDE" (version 1) or "--IDE2"
// (version 2); any other argument, or none, creates nothing and gives null.
std::unique_ptr<YtConsoleAgentExe> YtCreateConsoleAgent(
    const char* firstArgument, std::shared_ptr<YtOutputSink> sink = YtStandardOutputSink());

// The assembler's entry to the same factory: the process keeps the agent it creates until the
// process ends, and the answer is that agent, or null when the argument names no switch.
YtConsoleAgent* create_console_agent(const char* firstArgument);

