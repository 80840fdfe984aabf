#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/YtBuildToolSink.h"

class PmtTool;
class PmtToolHost;

// Reads a tool's output, chunk by chunk as it arrives from the pipe, into calls on a sink.
// Chunks may split the output at any byte; every byte counts, NUL bytes included.
class PLANENGINE_API YtBuildToolFilter {
public:
    virtual ~YtBuildToolFilter() = default;
    virtual void Feed(std::string_view chunk) = 0;
    // The tool has ended; false when its output was not properly ended.
    virtual bool Finish(int exitCode) = 0;
};

// The tool-output protocol of the system's own tools ("--IDE2"): blocks "$$TOOL_BEGIN ...
// $$TOOL_END", each one diagnostic, comment, dependency or output, and a final "$$TOOL_EXIT".
// Messages of type 2 stream running text; only whole lines of it are delivered. Text outside
// blocks -- before, between and after them -- is delivered as plain text.
class PLANENGINE_API YtExeBuildToolFilter : public YtBuildToolFilter {
public:
    YtExeBuildToolFilter(std::unique_ptr<YtBuildToolSink> sink, unsigned highestVersion);
    void Feed(std::string_view chunk) override;
    bool Finish(int exitCode) override;

private:
    struct Item {
        int kind = 0;  // 0 text, 1 reader error, 2 message, 3 comment, 4 dependency, 5 output
        int type = 0;
        int pos[4] = {0, 0, 0, 0};
        std::optional<std::string> text, tag, file, error;
    };

    struct Token {
        std::string text;
        bool quoted = false;
        bool found = false;
    };
    Token NextToken(bool strict);
    // Keywords that the grammar reads ahead are put back in front of the buffer.
    void PutBack(const Token& token);
    std::string QuotedValue(const char* what);
    int Number(const char* what);
    void ReadBlock();
    void ReadCommon();
    void ExpectEnd();
    void Deliver();
    void FlushPending();
    void Send(const Item& item);
    // Plain text outside blocks, from its first non-blank character.
    void DeliverText(std::string_view text);

    Item current_;
    Item pending_;
    std::string buffer_;
    std::unique_ptr<YtBuildToolSink> sink_;
    unsigned highestVersion_;
};

// Any other program's output, line by line.
class PLANENGINE_API YtForeignBuildToolFilter : public YtBuildToolFilter {
public:
    explicit YtForeignBuildToolFilter(std::unique_ptr<YtBuildToolSink> sink) : sink_(std::move(sink)) {}
    void Feed(std::string_view chunk) override;
    bool Finish(int exitCode) override;

private:
    std::string buffer_;
    std::unique_ptr<YtBuildToolSink> sink_;
};

// A program whose output the tool descriptor parses itself.
class PLANENGINE_API YtExternalToolFilter : public YtBuildToolFilter {
public:
    YtExternalToolFilter(std::unique_ptr<YtBuildToolSink> sink, PmtTool& tool, PmtToolHost& hook)
        : sink_(std::move(sink)), tool_(tool), hook_(hook)
    {
    }
    void Feed(std::string_view chunk) override;
    bool Finish(int exitCode) override;

private:
    std::unique_ptr<YtBuildToolSink> sink_;
    PmtTool& tool_;
    PmtToolHost& hook_;
};
