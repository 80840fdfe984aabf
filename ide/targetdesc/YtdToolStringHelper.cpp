/*
 * Sits between the engine's wide-string tool calls and the programs being run. The base class
 * narrows arguments, calls a virtual narrow operation and widens what comes back, while program
 * output collects in buffer_ until a line is complete. The build tools replace BuildCommandLine
 * instead: they echo the command line, then run the program directly or, for the linker and
 * librarian, through a command file when the line is too long.
 */
#include "ide/targetdesc/YtdToolStringHelper.h"

#include <fstream>

#include "platform/Paths.h"

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::vector<std::string> Narrow(const std::vector<std::wstring>& wide, PmtToolHost& host)
{
    std::vector<std::string> narrow;
    narrow.reserve(wide.size());
    for (const std::wstring& text : wide)
        narrow.push_back(host.ToNarrow(text));
    return narrow;
}

// Opens a command file the host made, for writing as text.
bool OpenCommandFile(const std::string& path, std::ofstream& file)
{
    file.open(platform::ToPosixPath(path), std::ios::out | std::ios::trunc);
    return file.is_open();
}

}  // namespace

int YtdToolStringHelper::BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host)
{
    // ExecuteNarrow fails by default, so a tool that runs something overrides it or this method.
    return ExecuteNarrow(Narrow(arguments, host), host);
}

bool YtdToolStringHelper::AcceptDependency(const std::wstring& path, PmtToolHost& host)
{
    return FilterFileNarrow(host.ToNarrow(path), host);
}

bool YtdToolStringHelper::AcceptOutput(const std::wstring& path, PmtToolHost& host)
{
    return FilterTextNarrow(host.ToNarrow(path), host);
}

std::wstring YtdToolStringHelper::OutputFileName(const std::wstring& input, PmtToolHost& host)
{
    return host.ToWide(TranslateTextNarrow(host.ToNarrow(input), host));
}

int YtdToolStringHelper::GetMultiArguments(const std::wstring& output, const std::vector<std::wstring>& inputs,
                                           std::vector<std::wstring>& arguments, PmtToolHost& host)
{
    std::vector<std::string> narrowInputs = Narrow(inputs, host);
    std::vector<std::string> narrowArguments;
    int count = ListDerivedFilesNarrow(host.ToNarrow(output), narrowInputs, narrowArguments, host);
    // Bounded by both the reported count and the list's real size. The reported count is returned
    // even when fewer arguments were appended.
    for (int i = 0; i < count && size_t(i) < narrowArguments.size(); ++i)
        arguments.push_back(host.ToWide(narrowArguments[size_t(i)]));
    return count;
}

int YtdToolStringHelper::GetSingleArguments(const std::wstring& input, std::vector<std::wstring>& arguments,
                                            PmtToolHost& host)
{
    std::vector<std::string> narrowArguments;
    int count = ListFilesForNarrow(host.ToNarrow(input), narrowArguments, host);
    for (int i = 0; i < count && size_t(i) < narrowArguments.size(); ++i)
        arguments.push_back(host.ToWide(narrowArguments[size_t(i)]));
    return count;
}

// Passes on complete lines without their line ends and keeps the rest. With "ab" held, the chunk
// "c\r\nde" yields "abc" and leaves "de" for the next chunk or FlushOutput.
void YtdToolStringHelper::ProcessOutput(const std::string& chunk, PmtToolHost& host)
{
    buffer_ += chunk;
    size_t start = 0;
    for (;;) {
        size_t end = buffer_.find_first_of("\r\n", start);
        if (end == std::string::npos)
            break;
        OutputLine(buffer_.substr(start, end - start), host);
        start = end + 1;
        // CR LF is one line end, also when it arrives split between two chunks only the CR is
        // seen here: the LF then ends an empty line, as the tool always did.
        if (buffer_[end] == '\r' && start < buffer_.size() && buffer_[start] == '\n')
            ++start;
    }
    buffer_.erase(0, start);
}

// Ends the unfinished last line. Unlike the lines from ProcessOutput, this one carries its '\n',
// and an empty buffer still produces a call.
void YtdToolStringHelper::FlushOutput(PmtToolHost& host)
{
    buffer_ += '\n';
    OutputLine(buffer_, host);
    buffer_.clear();
}

void YtdStandardNorvikTool::EchoCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host)
{
    std::wstring line;
    host.JoinCommandLine(ExecutablePath(host), arguments, &line, false);
    host.Log(0, line);
}

int YtdStandardNorvikTranslator::BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host)
{
    EchoCommandLine(arguments, host);
    return host.RunProgram(ExecutablePath(host), arguments, 0);
}

int YtdStandardNorvikLinker::BuildCommandLine(const std::vector<std::wstring>& arguments, PmtToolHost& host)
{
    EchoCommandLine(arguments, host);
    // Only the length is wanted here, so no string is passed to receive the line.
    size_t length = host.JoinCommandLine(ExecutablePath(host), arguments, nullptr, true);
    // Forgets the previous link's file, so that FilterFileNarrow doesn't go on rejecting its path
    // after a short link.
    commandFile_.clear();
    // A line of exactly 30000 still runs directly, as does a longer one when no temporary file can
    // be created.
    if (length > kMaxCommandLine && host.CreateTempFile(commandFile_)) {
        std::ofstream file;
        if (!OpenCommandFile(commandFile_, file))
            return kFailure;
        for (const std::wstring& argument : arguments)
            file << host.ToNarrow(host.QuoteArgument(argument)) << ' ';
        // Closing flushes the buffered text, so the check below also catches late write errors,
        // and the file is complete before the linker reads it.
        file.close();
        if (!file)
            return kFailure;
        return host.RunProgram(ExecutablePath(host), {L"-f", host.ToWide(commandFile_)}, 0);
    }
    return host.RunProgram(ExecutablePath(host), arguments, 0);
}

bool YtdStandardNorvikLinker::FilterFileNarrow(const std::string& path, PmtToolHost&)
{
    // Compared without regard to case, as the path may come back spelled differently.
    return !EqualNoCase(path, commandFile_);
}

int YtdStandardNorvikPackoLibrarian::BuildCommandLine(const std::vector<std::wstring>& arguments,
                                                      PmtToolHost& host)
{
    EchoCommandLine(arguments, host);
    size_t length = host.JoinCommandLine(ExecutablePath(host), arguments, nullptr, true);
    std::string commandFile;
    // The same limit and fallback as for the linker, but the file name stays local, since this
    // class filters no dependencies.
    if (length <= kMaxCommandLine || !host.CreateTempFile(commandFile))
        return host.RunProgram(ExecutablePath(host), arguments, 0);
    std::ofstream file;
    if (!OpenCommandFile(commandFile, file))
        return kFailure;
    std::wstring output;
    // Writes one unquoted argument per line up to "-o", then takes the output name, which goes on
    // the command line instead. For "a.r18 b.r18 -o c.lib" the file holds the first two names.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == L"-o" && i + 1 < arguments.size()) {
            output = arguments[i + 1];
            break;
        }
        file << host.ToNarrow(arguments[i]) << '\n';
    }
    file.close();
    // Without an output name the librarian is not started.
    if (!file || output.empty())
        return kFailure;
    return host.RunProgram(ExecutablePath(host), {L"-x", host.ToWide(commandFile), L"-o", output}, 0);
}
