/*
 * Turns an agent's operations into protocol records and decides from the tool's first argument
 * whether there is an agent at all. A reporting method starts a string with Begin, appends its
 * keywords and quoted values, and hands it to Finish, which closes the record and makes the single
 * write to the sink. Keywords and values bring their own trailing space, so an optional part can
 * be left out without upsetting the separators around it. Creating an agent also registers it
 * through the base class constructor.
 */
#include "ToolUtil/agent/YtConsoleAgentExe.h"

#include <cstring>

namespace {

// The trailing space separates this token from whatever follows, which is why a finished record
// ends in "$$TOOL_END", a space and then the line feed.
void AppendKeyword(std::string& record, const char* keyword) {
    record += keyword;
    record += ' ';
}

void AppendNumber(std::string& record, std::uint32_t value) {
    record += '"';
    record += std::to_string(value);
    record += "\" ";
}

// Escapes the characters that would end the token or the line; every other byte, tab and
// bytes from 0x80 included, stands for itself.
void AppendString(std::string& record, const char* text) {
    record += '"';
    // Reads up to the terminator without a null check; AppendOptional calls this only for strings
    // that Present accepted.
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '\b': record += "\\b"; break;
        case '\n': record += "\\n"; break;
        case '\f': record += "\\f"; break;
        case '\r': record += "\\r"; break;
        case '"': record += "\\\""; break;
        // Doubled so that a backslash followed by n in a path stays distinct from an escaped line
        // feed.
        case '\\': record += "\\\\"; break;
        default: record += *p; break;
        }
    }
    record += "\" ";
}

// Null and empty count the same, so a caller cannot send an empty tag, path or text as a part of
// its own.
bool Present(const char* text) { return text != nullptr && *text != '\0'; }

// The optional parts, each only when its string is present, always in this order.
void AppendOptional(std::string& record, const char* tag, const char* file, const char* text) {
    if (Present(tag)) {
        AppendKeyword(record, "$$TAG");
        AppendString(record, tag);
    }
    if (Present(file)) {
        AppendKeyword(record, "$$FILEPATH");
        AppendString(record, file);
    }
    if (Present(text)) {
        AppendKeyword(record, "$$TXT_BEGIN");
        AppendString(record, text);
    }
}

}  // namespace

// The base is initialised first and takes a copy of the sink for the exit marker; only then is the
// parameter moved into sink_.
YtConsoleAgentExe::YtConsoleAgentExe(std::int32_t version, std::shared_ptr<YtOutputSink> sink)
    : YtConsoleAgent(sink), version_(version), sink_(std::move(sink)) {}

std::string YtConsoleAgentExe::Begin() const {
    std::string record;
    AppendKeyword(record, "$$TOOL_BEGIN");
    AppendKeyword(record, "$$VERSION");
    AppendNumber(record, static_cast<std::uint32_t>(version_));
    return record;
}

// Strings have their line feeds escaped, so the one added here is the only one in the record and
// marks its end for a reader that works by lines.
void YtConsoleAgentExe::Finish(std::string& record) const {
    AppendKeyword(record, "$$TOOL_END");
    record += '\n';
    sink_->Write(record);
}

void YtConsoleAgentExe::Message(std::uint32_t type, const char* text, const char* tag,
                                const char* file, std::uint32_t startLine,
                                std::uint32_t startColumn, std::uint32_t endLine,
                                std::uint32_t endColumn) {
    std::string record = Begin();
    AppendKeyword(record, "$$MSG_BEGIN");
    AppendKeyword(record, "$$MSG_POS");
    AppendNumber(record, startLine);
    AppendNumber(record, startColumn);
    AppendNumber(record, endLine);
    AppendNumber(record, endColumn);
    AppendKeyword(record, "$$TYPE");
    AppendNumber(record, type);
    // The text arrives as the second parameter but is written last, after tag and file.
    AppendOptional(record, tag, file, text);
    Finish(record);
}

void YtConsoleAgentExe::Comment(std::uint32_t type, const char* text, const char* tag,
                                const char* file, std::uint32_t line, std::uint32_t column) {
    std::string record = Begin();
    AppendKeyword(record, "$$COM_BEGIN");
    AppendKeyword(record, "$$COM_POS");
    AppendNumber(record, line);
    AppendNumber(record, column);
    AppendKeyword(record, "$$TYPE");
    AppendNumber(record, type);
    AppendOptional(record, tag, file, text);
    Finish(record);
}

void YtConsoleAgentExe::Dependency(const char* path) {
    std::string record = Begin();
    AppendKeyword(record, "$$DEP_BEGIN");
    // The path travels as the file part; a null or empty one still gives a record, only without
    // $$FILEPATH.
    AppendOptional(record, nullptr, path, nullptr);
    Finish(record);
}

void YtConsoleAgentExe::Output(const char* path) {
    // Returns before anything is built, so a version 1 stream receives no bytes for an output
    // file.
    if (version_ <= 1) return;
    std::string record = Begin();
    AppendKeyword(record, "$$OUT_BEGIN");
    AppendOptional(record, nullptr, path, nullptr);
    Finish(record);
}

bool YtConsoleAgentExe::IsAbortRequested() { return false; }

std::unique_ptr<YtConsoleAgentExe> YtCreateConsoleAgent(const char* firstArgument,
                                                        std::shared_ptr<YtOutputSink> sink) {
    // Must come before the comparisons, because strcmp needs a real string.
    if (firstArgument == nullptr) return nullptr;
    if (std::strcmp(firstArgument, "--IDE") == 0)
        return std::make_unique<YtConsoleAgentExe>(1, std::move(sink));
    if (std::strcmp(firstArgument, "--IDE2") == 0)
        return std::make_unique<YtConsoleAgentExe>(2, std::move(sink));
    return nullptr;
}

// The exit marker is the protocol's own " $$TOOL_EXIT" without an exit code; the tool's exit
// code reaches the build engine as the process status.
YtConsoleAgent* create_console_agent(const char* firstArgument) {
    // Kept, never destroyed: the agent must outlive every exit path of the tool.
    static auto* kept = new std::unique_ptr<YtConsoleAgentExe>;
    std::unique_ptr<YtConsoleAgentExe> agent = YtCreateConsoleAgent(firstArgument);
    // Leaves an agent kept by an earlier call in place and registered. On success the new agent
    // has already registered itself, so destroying the old one in the assignment does not clear
    // the registration.
    if (!agent) return nullptr;
    *kept = std::move(agent);
    return kept->get();
}
