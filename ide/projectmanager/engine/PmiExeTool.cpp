/*
 * Runs a build tool as a child process and turns its output into log entries, counts, dependencies
 * and outputs. The Run methods build a command line and a reader that owns a sink, then call
 * Execute, which starts the child, registers it with the supervisor, feeds the reader until the
 * output ends and reaps the child. The reader calls the sink, which logs and counts messages and
 * hands paths to the DepReceiver, and that filters them for the tool host. Each Run method finally
 * maps the raw exit code to its own small set of results.
 */
#include "ide/projectmanager/engine/PmiExeTool.h"

#include <sys/stat.h>

#include <boost/format.hpp>
#include <cstring>

#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/PmtToolHost.h"
#include "ide/projectmanager/engine/YtBuildToolFilter.h"
#include "platform/ChildProcess.h"
#include "platform/CommandLineSplitter.h"
#include "platform/Paths.h"
#include "platform/Reporter.h"
#include "platform/TextCompare.h"

namespace {

// Results of PmiNorvikExeTool::Run beside the tool's own codes: aborted, output that did not end
// properly, and a tool not started or with an unexpected code.
constexpr int kExitAborted = 9;
constexpr int kExitNoEnd = 10;
constexpr int kExitOther = 8;
constexpr size_t kReadSize = 512;

// The programs of the tool kit have no extension here; descriptors name them "quilla.exe".
std::string WithoutExe(std::string name)
{
    // Case is ignored, so "quilla.EXE" becomes "quilla"; a name that is just ".exe" stays, as
    // nothing would be left of it.
    if (name.size() > 4 && platform::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
        name.resize(name.size() - 4);
    return name;
}

void ShowStartFailure(const std::string& program, int error)
{
    // Formatted first, because the whole sentence becomes %1% of the second text. Percent signs in
    // the program name do no harm, since arguments are not parsed as patterns.
    std::string step = (boost::format(PmString(kPmProgramNotStarted)) % program).str();
    platform::Reporter::Prompt prompt;
    prompt.text = (boost::format(PmString(kPmStartFailed)) % step % error % std::strerror(error)).str();
    prompt.icon = platform::Reporter::Icon::Warning;
    platform::ShowPrompt(prompt);
}

}  // namespace

PmiExeTool::DepReceiver::DepReceiver(PmtToolHost& host, std::vector<std::wstring> ignoredExtensions,
                                     const std::string& ownInput)
    : host_(host), ignored_(std::move(ignoredExtensions)), ownInput_(M2U(ownInput))
{
}

void PmiExeTool::DepReceiver::OnDependency(const std::wstring& path)
{
    // The tool's own input is no dependency of itself; the comparison is exact, case included.
    if (!path.empty() && path != ownInput_)
        host_.AddDependency(path);
}

void PmiExeTool::DepReceiver::OnOutput(const std::wstring& path)
{
    PathParts parts;
    SplitPath(path, parts);
    for (const std::wstring& extension : ignored_) {
        if (parts.extension == extension)
            return;
    }
    if (!path.empty())
        host_.AddOutput(path);
}

PmiExeTool::PmiExeTool(Context context) : context_(std::move(context)) {}

PmiExeTool::~PmiExeTool() = default;

void PmiExeTool::Abort()
{
    // Supervisor aborts arrive here with the supervisor's lock held, so the order is its lock and
    // then this one. Execute must therefore not call SetExecutor or ClearExecutor while it holds
    // mutex_.
    std::lock_guard lock(mutex_);
    if (process_)
        process_->Abort();
}

std::wstring PmiExeTool::QuoteArgument(const std::wstring& argument)
{
    if (argument.empty())
        return L"\"\"";
    std::wstring quoted = L"\"";
    for (wchar_t ch : argument) {
        if (ch == L'"')
            quoted += L'\\';
        quoted += ch;
    }
    if (quoted.back() == L'\\' && argument.back() == L'\\') {
        quoted.pop_back();
        quoted += L"\"\\";
    } else {
        quoted += L'"';
    }
    return quoted;
}

// Two flags go with the exit code: started is false when the tool did not start or was aborted
// before it was registered, and finished is the reader's verdict on the output. The returned 0
// means nothing while started is false, so callers test that first.
int PmiExeTool::Execute(const std::vector<std::string>& arguments, YtBuildToolFilter& reader,
                        PmiBuildSupervisor& supervisor, bool& started, bool& finished)
{
    platform::ChildSpec spec;
    spec.arguments = arguments;
    spec.workingDirectory = context_.workingDirectory;
    spec.environment = context_.environment;
    std::string error;
    {
        std::lock_guard lock(mutex_);
        process_ = platform::ChildProcess::Start(spec, &error);
    }
    started = process_->Started();
    finished = true;
    if (!started) {
        // For a child that did not start, the code from Wait is the system error number, which
        // goes to strerror.
        ShowStartFailure(arguments.empty() ? std::string() : arguments[0], process_->Wait().code);
        return 0;
    }
    if (!supervisor.SetExecutor(this)) {
        // The build was aborted while the tool started: it is ended, not read.
        process_->Abort();
        // Reaps the child that was just ended, so that no zombie process stays behind.
        process_->Wait();
        started = false;
        return 0;
    }
    char buffer[kReadSize];
    for (;;) {
        long n = process_->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Pieces hold up to 512 bytes and may break in the middle of a message, so the reader has
        // to join them.
        reader.Feed(std::string_view(buffer, size_t(n)));
    }
    // The exit code is taken only after the child has been reaped, never while it may still run.
    platform::ChildResult result = process_->Wait();
    // The supervisor keeps a plain pointer to this tool, which must be gone before Execute
    // returns.
    supervisor.ClearExecutor();
    int exitCode = result.kind == platform::ChildResult::Kind::Exited ? result.code : kExitAborted;
    // The shell's convention: a child ended by signal 9 gives 137, which PmiNorvikExeTool::Run
    // later turns into kExitOther.
    if (result.kind == platform::ChildResult::Kind::Signalled)
        exitCode = 128 + result.code;
    // The output of an aborted tool is cut off, so the reader is not asked whether it was
    // complete; finished stays true and the caller has to test the abort itself.
    if (supervisor.IsAborted())
        return exitCode;
    finished = reader.Finish(exitCode);
    return exitCode;
}

std::string PmiNorvikExeTool::ProgramPath(PmiArgVarExpander& expander) const
{
    std::wstring path;
    const std::string name = WithoutExe(U2M(executable_));
    if (PmiArgVarExpander::ExpandVars(L"$TOOLKIT_DIR$\\bin\\" + M2U(name), path, expander)) {
        // Only a regular file, or a link to one, is taken from the tool kit's bin folder;
        // otherwise the bare name is returned.
        struct stat info {};
        if (::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return NativePath(path);
    }
    return name;
}

int PmiNorvikExeTool::Run(const std::vector<std::wstring>& arguments, DepReceiver* receiver,
                          PmiBuildSupervisor& supervisor, PmiArgVarExpander& expander)
{
    std::vector<std::string> argv = {ProgramPath(expander), "--IDE2"};
    for (const std::wstring& argument : arguments)
        argv.push_back(U2M(argument));
    IfLogClient log("Build", "YT");
    YtExeBuildToolFilter reader(std::make_unique<PmiExeBuildToolSink>(log, receiver, supervisor), 2);
    bool started = false;
    bool finished = true;
    int exitCode = Execute(argv, reader, supervisor, started, finished);
    // Comes before the abort test, so an abort during the start gives kExitOther and not
    // kExitAborted.
    if (!started)
        return kExitOther;
    if (supervisor.IsAborted())
        return kExitAborted;
    if (!finished)
        return kExitNoEnd;
    switch (exitCode) {
    case 0: case 1: case 2: case kExitAborted: case kExitNoEnd: return exitCode;
    default: return kExitOther;
    }
}

// Gives just 0 or 2: an empty command line, a failed start and a nonzero exit code all count one
// error, on top of those the reader reported.
int PmiForeignExeTool::RunWith(std::unique_ptr<YtBuildToolFilter> reader, PmiBuildSupervisor& supervisor)
{
    std::vector<std::string> argv = platform::SplitCommandLine(U2M(commandLine_));
    // Only the program is converted to this system's form; the arguments reach the tool as they
    // were written.
    if (!argv.empty())
        argv[0] = platform::ToPosixPath(argv[0]);
    bool started = false;
    bool finished = true;
    int exitCode = argv.empty() ? 1 : Execute(argv, *reader, supervisor, started, finished);
    if (!started)
        exitCode = 1;
    if (exitCode == 0)
        return 0;
    supervisor.AddError();
    return 2;
}

int PmiForeignExeTool::Run(DepReceiver* receiver, PmiBuildSupervisor& supervisor)
{
    IfLogClient log("Build", "YT");
    return RunWith(std::make_unique<YtForeignBuildToolFilter>(
                       std::make_unique<PmiExeBuildToolSink>(log, receiver, supervisor)),
                   supervisor);
}

int PmiForeignExeTool::RunExternal(DepReceiver* receiver, PmiBuildSupervisor& supervisor, PmtTool& tool,
                                   PmtToolHost& hook)
{
    IfLogClient log("Build", "YT");
    return RunWith(std::make_unique<YtExternalToolFilter>(
                       std::make_unique<PmiExeBuildToolSink>(log, receiver, supervisor), tool, hook),
                   supervisor);
}

void PmiExeBuildToolSink::Text(const char* text) { log_.Log(0, text ? text : ""); }

// Puts kind and tag before the text: type 10 with the tag X1 and the text "unused" gives
// "Warning[X1]: unused". Type 13 has no kind word but still counts as an error in Report. The
// location comes from the last two positions, whereas Comment uses the first two.
void PmiExeBuildToolSink::Message(int type, const char* text, const char* tag, const char* file, int, int, int pos3,
                                  int pos4)
{
    std::string prefix;
    unsigned kind = 0;
    if (type == 10)
        kind = kPmKindWarning;
    else if (type == 14)
        kind = kPmKindRemark;
    else if (type == 11)
        kind = kPmKindError;
    else if (type == 12 || (type >= 31 && type <= 34))
        kind = kPmKindFatalError;
    else if (type == 30)
        kind = kPmKindInternalError;
    if (kind != 0)
        prefix = PmString(kind);
    if (tag != nullptr)
        prefix += std::string("[") + tag + "]";
    if (!prefix.empty())
        prefix += ": ";
    Report(type, prefix + (text ? text : ""), pos3, pos4, file);
}

void PmiExeBuildToolSink::Comment(int type, const char* text, const char*, const char* file, int pos1, int pos2, int,
                                  int)
{
    Report(type, text ? text : "", pos1, pos2, file);
}

void PmiExeBuildToolSink::Dependency(const char* path)
{
    if (receiver_ != nullptr && path != nullptr)
        receiver_->OnDependency(M2U(path));
}

void PmiExeBuildToolSink::Output(const char* path)
{
    if (receiver_ != nullptr && path != nullptr)
        receiver_->OnOutput(M2U(path));
}

// Maps the type to a log severity: 3 is information, 10 and 14 are warnings, 11 to 13 and 30 to 34
// are errors, and others are logged as detail. Type 0 is dropped.
void PmiExeBuildToolSink::Report(int type, const std::string& text, int line, int column, const char* file)
{
    if (type == 0)
        return;
    int severity = 0;
    std::string shown = text;
    if (type == 3) {
        severity = 1;
    } else if (type == 10 || type == 14) {
        severity = 2;
    } else if (type >= 11 && type <= 13) {
        severity = 3;
    } else if (type >= 30 && type <= 34) {
        severity = 3;
        // Types 30 and 32 share the general tool-failure text.
        unsigned id = type == 33 ? kPmInternalError : type == 31 ? kPmFatalError : type == 34 ? kPmUncontrolledTermination
                                                                                             : kPmToolFailure;
        shown = (boost::format(PmString(id)) % text).str();
        // From the build thread this goes to the reporter: a headless build never blocks on it.
        platform::Reporter::Prompt prompt;
        prompt.text = shown;
        prompt.icon = platform::Reporter::Icon::Error;
        platform::ShowPrompt(prompt);
    }
    // The tools name a file as their command line gave it, in the stored form: the log and the
    // editor it opens take this system's paths.
    if (file != nullptr)
        log_.Log(severity, IfLogClient::FileRef{platform::ToPosixPath(file), line, column}, shown);
    else
        log_.Log(severity, shown);
    // Counted once per report, after logging; remarks, type 14, raise the warning count too.
    if (severity == 2)
        supervisor_.AddWarning();
    else if (severity == 3)
        supervisor_.AddError();
}
