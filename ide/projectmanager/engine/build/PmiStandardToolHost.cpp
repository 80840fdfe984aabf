/*
 * Backs one tool run with what it needs from the project: option values, path resolution, command
 * lines, child processes, temporary files and a log. Paths reported through AddDependency and
 * AddOutput are first resolved to file nodes and held in two lists; they reach the configuration's
 * build records only when CommitDependencies is called. Most narrow-string overloads convert and
 * delegate to the wide ones, while for CreateTempFile the narrow one does the work. The
 * configuration, tool and supervisor pointers can be null, so the methods test them and either
 * give up early or use a silent supervisor instead. Temporary files live exactly as long as the
 * host.
 */
#include "ide/projectmanager/engine/build/PmiStandardToolHost.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiExeTool.h"
#include "ide/projectmanager/engine/PmiFileVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"
#include "ide/projectmanager/engine/build/PmiStandardTool.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

// Run statuses of the tool table.
constexpr int kRunSuccess = 1;
constexpr int kRunWarnings = 2;
constexpr int kRunFailure = 3;

std::vector<std::wstring> Widen(const std::vector<std::string>& list)
{
    std::vector<std::wstring> wide;
    for (const std::string& text : list)
        wide.push_back(M2U(text));
    return wide;
}

}  // namespace

PmiStandardToolHost::PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool,
                                         PmiBuildSupervisor* supervisor)
    : file_(file), configuration_(configuration), tool_(tool), supervisor_(supervisor)
{
}

// Passing a descriptor tool gives it a say over each reported path in ResolveReported, and lets
// RunProgram use RunExternal in mode 1.
PmiStandardToolHost::PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool,
                                         PmtTool* descriptorTool, PmiBuildSupervisor* supervisor)
    : file_(file), configuration_(configuration), tool_(tool), descriptorTool_(descriptorTool),
      supervisor_(supervisor)
{
}

// The registry and the mediator are needed together, along with the tool, for the last lookup in
// GetOptionValue. No supervisor is taken here, so messages logged through this host are not
// counted as warnings or errors anywhere.
PmiStandardToolHost::PmiStandardToolHost(PmiNode* file, PmiConfiguration* configuration, PmiTool* tool,
                                         PmtTool* descriptorTool, COHRegistryI* registry,
                                         COHOptionMediator* mediator)
    : file_(file), configuration_(configuration), tool_(tool), descriptorTool_(descriptorTool),
      registry_(registry), mediator_(mediator)
{
}

// Sets only the provider, which is the first source GetOptionValue asks.
PmiStandardToolHost::PmiStandardToolHost(PmGeneralSettingsProvider* provider) : provider_(provider) {}

// Removes every file CreateTempFile made, so the host must outlive any program that still reads
// one of them.
PmiStandardToolHost::~PmiStandardToolHost()
{
    for (const std::string& path : temporaryFiles_) {
        if (!path.empty())
            ::unlink(path.c_str());
    }
}

std::string PmiStandardToolHost::ToNarrow(const std::wstring& text) { return U2M(text); }
std::wstring PmiStandardToolHost::ToWide(const std::string& text) { return M2U(text); }

// Asks the provider, then the configuration, then the option registry, and stops at the first that
// reports success, even if the value it gave is empty. An empty result can therefore mean either
// an empty option or an unknown one.
std::string PmiStandardToolHost::GetOptionValue(const std::string& name)
{
    std::string value;
    if (provider_ && provider_->GetValue(name, &value))
        return value;
    if (configuration_ && configuration_->GetValue(name, &value))
        return value;
    if (registry_ && tool_ && mediator_) {
        // The tool's own settings are tried before the shared "General" ones, so an option present
        // in both takes the tool's value.
        std::string settings = U2M(tool_->Name());
        if (registry_->GetOptionText(settings.c_str(), name.c_str(), "", *mediator_, value) ||
            registry_->GetOptionText("General", name.c_str(), "", *mediator_, value))
            return value;
    }
    return {};
}

// The reported path with its variables expanded, made absolute against the file's folder and
// normalised; false when the descriptor refuses it or it cannot be resolved.
bool PmiStandardToolHost::ResolveReported(const std::wstring& path, bool output, PmiFile*& node)
{
    if (configuration_ == nullptr)
        return false;
    std::wstring filePath;
    // The node may be something other than a file; filePath then stays empty, and only paths that
    // are absolute after expansion can be resolved.
    if (file_ && file_->AsFile())
        filePath = file_->AsFile()->Path();
    PmiFileVarExpander expander(filePath, *configuration_);
    std::wstring expanded;
    if (!PmiArgVarExpander::ExpandVars(path, expanded, expander) || expanded.empty())
        return false;
    if (IsRelativePath(expanded)) {
        if (filePath.empty())
            return false;
        MakeAbsoluteAgainstFile(*file_->AsFile(), expanded);
    }
    std::wstring normalized;
    if (!NormalizePath(expanded, normalized))
        return false;
    // The descriptor is asked only now, so that it judges the absolute, normalised path and not
    // the raw text the tool reported. A refusal returns before any node is looked up.
    if (descriptorTool_) {
        bool accepted = output ? descriptorTool_->AcceptOutput(normalized, *this)
                               : descriptorTool_->AcceptDependency(normalized, *this);
        if (!accepted)
            return false;
    }
    node = configuration_->FileNode(normalized);
    return node != nullptr;
}

// Paths that do not resolve are dropped without a message. Nothing is recorded in the
// configuration until CommitDependencies.
void PmiStandardToolHost::AddDependency(const std::wstring& path)
{
    PmiFile* node = nullptr;
    if (ResolveReported(path, false, node))
        dependencies_.emplace_back(node, node->Path());
}

void PmiStandardToolHost::AddOutput(const std::wstring& path)
{
    PmiFile* node = nullptr;
    if (ResolveReported(path, true, node))
        outputs_.emplace_back(node, node->Path());
}

void PmiStandardToolHost::CommitDependencies()
{
    if (configuration_ == nullptr || file_ == nullptr || tool_ == nullptr)
        return;
    // The leading :: is required: the member AddDependency hides the free function of the same
    // name inside this class.
    for (const auto& [node, path] : dependencies_)
        ::AddDependency(*configuration_, file_, tool_, node);
    for (const auto& [node, path] : outputs_)
        AddOutputFile(*configuration_, file_, tool_, node);
}

// The text is logged even without a supervisor; the supervisor only keeps the counts, and
// severities other than warning and error leave them alone.
void PmiStandardToolHost::Log(int severity, const std::wstring& text)
{
    LogBuild(severity, text);
    if (supervisor_ == nullptr)
        return;
    if (severity == kBuildWarning)
        supervisor_->AddWarning();
    else if (severity == kBuildError)
        supervisor_->AddError();
}

std::wstring PmiStandardToolHost::QuoteArgument(const std::wstring& argument)
{
    return PmiExeTool::QuoteArgument(argument);
}

std::string PmiStandardToolHost::QuoteArgument(const std::string& argument)
{
    return U2M(QuoteArgument(M2U(argument)));
}

// `quote` affects the arguments only; the program text is copied as given. With program "cc",
// arguments "-c" and "a.c" and quoting off, the line is "cc -c a.c" and the result 9. `result` may
// be null when only the length is wanted.
size_t PmiStandardToolHost::JoinCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                            std::wstring* result, bool quote)
{
    std::wstring line = program;
    for (const std::wstring& argument : arguments) {
        line += L' ';
        line += quote ? QuoteArgument(argument) : argument;
    }
    if (result)
        *result = line;
    return line.size();
}

size_t PmiStandardToolHost::JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                                            std::string* result, bool quote)
{
    std::wstring line;
    size_t length = JoinCommandLine(M2U(program), Widen(arguments), &line, quote);
    if (result)
        *result = U2M(line);
    return length;
}

void PmiStandardToolHost::EnsureOutputDirectories()
{
    if (configuration_ == nullptr)
        return;
    PmiSilentBuildSupervisor silent;
    std::wstring exe, obj, list;
    configuration_->ExpandOutputDirs(&exe, &obj, &list, supervisor_ ? *supervisor_ : silent);
    // An empty entry means no directory was given for that kind of output, so there is nothing to
    // create.
    for (const std::wstring* directory : {&exe, &obj, &list}) {
        if (!directory->empty())
            CreateDirectoryTree(*directory);
    }
}

// Modes 1 and 2 run a foreign program from one quoted command line; any other mode passes the
// argument list unjoined to PmiNorvikExeTool. Without a configuration the run fails before
// anything is started.
int PmiStandardToolHost::RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, int mode)
{
    if (configuration_ == nullptr)
        return kRunFailure;
    EnsureOutputDirectories();
    PmiSilentBuildSupervisor silent;
    PmiBuildSupervisor& supervisor = supervisor_ ? *supervisor_ : silent;
    PmiExeTool::DepReceiver receiver(*this);

    // Each child gets its own folder and search path; nothing of this process changes.
    PmiExeTool::Context context;
    std::wstring directory = workingDirectory_;
    if (directory.empty())
        configuration_->ExpandVar(L"$PROJ_DIR$", directory);
    context.workingDirectory = NativePath(directory);
    if (PmiToolChain* chain = configuration_->GetToolChain()) {
        std::vector<std::string> path;
        chain->GetPathEnvironment(path, *configuration_);
        std::string value;
        // Tool chain folders go in front of the existing PATH, so their programs are found first.
        // Entries "/a" and "/b" with a PATH of "/usr/bin" give "/a:/b:/usr/bin". Empty entries are
        // skipped, since an empty PATH element would mean the current folder.
        for (const std::string& entry : path) {
            if (!entry.empty())
                value += NativePath(M2U(entry)) + ":";
        }
        value += context.environment.Get("PATH").value_or("");
        context.environment.Set("PATH", value);
    }

    int result;
    if (mode == 1 || mode == 2) {
        std::wstring line;
        JoinCommandLine(program, arguments, &line, true);
        PmiForeignExeTool runner(line, std::move(context));
        // Mode 1 without a descriptor tool falls through to the plain run, just like mode 2.
        if (mode == 1 && descriptorTool_)
            result = runner.RunExternal(&receiver, supervisor, *descriptorTool_, *this);
        else
            result = runner.Run(&receiver, supervisor);
    } else {
        PmiNorvikExeTool runner(program, std::move(context));
        result = runner.Run(arguments, &receiver, supervisor, *configuration_);
    }
    // Maps the runner's result to the table's statuses: 0 becomes 1, 1 becomes 2, and everything
    // else, negative values included, becomes 3.
    return result == 0 ? kRunSuccess : result == 1 ? kRunWarnings : kRunFailure;
}

int PmiStandardToolHost::RunProgram(const std::string& program, const std::vector<std::string>& arguments, int mode)
{
    return RunProgram(M2U(program), Widen(arguments), mode);
}

bool PmiStandardToolHost::CreateTempFile(std::string& path)
{
    std::wstring directory;
    if (configuration_ && configuration_->ExpandVar(L"$PROJ_DIR$", directory)) {
        std::string pattern = NativePath(directory) + "/ZTXXXXXX";
        // mkstemp replaces the X characters in place, hence the writable buffer, and creates the
        // file, which keeps the name reserved after the descriptor is closed.
        int descriptor = ::mkstemp(pattern.data());
        if (descriptor >= 0) {
            ::close(descriptor);
            // The native form is kept for unlink in the destructor, while the caller receives the
            // stored form.
            temporaryFiles_.push_back(pattern);
            path = U2M(StoredPath(pattern));
            return true;
        }
    }
    // Reached both when the project folder cannot be expanded and when the file cannot be created.
    // A background supervisor suppresses the message, but the caller still gets false.
    if (supervisor_ == nullptr || !supervisor_->IsBackground())
        LogBuildError(M2U(PmString(kPmNoTempFile)));
    return false;
}

bool PmiStandardToolHost::CreateTempFile(std::wstring& path)
{
    std::string narrow;
    if (!CreateTempFile(narrow))
        return false;
    path = M2U(narrow);
    return true;
}

// Returns 0 when the tool, its classic arguments or their expansion is unavailable.
int PmiStandardToolHost::GetTranslatorArguments(const std::wstring& toolName, const std::wstring& filePath,
                                                std::vector<std::wstring>& arguments)
{
    if (configuration_ == nullptr)
        return 0;
    PmiToolChain* chain = configuration_->GetToolChain();
    if (chain == nullptr)
        return 0;
    PmiTool* tool = toolName == L"COMPILER"    ? chain->GetCompiler(configuration_)
                    : toolName == L"ASSEMBLER" ? chain->GetAssembler(configuration_)
                                               : chain->FindTool(toolName);
    // The cast gives null both for a tool that was not found and for one that does not run once
    // per file, so one test covers both.
    auto* single = dynamic_cast<PmiStandardSingleTool*>(tool);
    if (single == nullptr)
        return 0;
    PmiFile* file = configuration_->FileNode(filePath);
    // Arguments are built in a local list and appended only after expansion succeeds, so a failure
    // leaves the caller's list untouched.
    std::vector<std::wstring> list;
    PmiSilentBuildSupervisor silent;
    if (!single->ClassicArguments(list, *file, *configuration_, false) ||
        !ExpandArguments(list, *file, *configuration_, supervisor_ ? *supervisor_ : silent))
        return 0;
    arguments.insert(arguments.end(), list.begin(), list.end());
    return int(arguments.size());
}

int PmiStandardToolHost::GetTranslatorArguments(const std::string& tool, const std::string& file,
                                                std::vector<std::string>& arguments)
{
    std::vector<std::wstring> list;
    int count = GetTranslatorArguments(M2U(tool), M2U(file), list);
    for (const std::wstring& argument : list)
        arguments.push_back(U2M(argument));
    return count;
}

// Any of the three pointers may be null when the caller does not need that directory. Without a
// configuration the targets keep their previous contents.
void PmiStandardToolHost::GetOutputDirectories(std::wstring* exe, std::wstring* obj, std::wstring* list)
{
    if (configuration_ == nullptr)
        return;
    PmiSilentBuildSupervisor silent;
    std::wstring e, o, l;
    configuration_->ExpandOutputDirs(&e, &o, &l, supervisor_ ? *supervisor_ : silent);
    if (exe)
        *exe = e;
    if (obj)
        *obj = o;
    if (list)
        *list = l;
}

void PmiStandardToolHost::GetOutputDirectories(std::string* exe, std::string* obj, std::string* list)
{
    // These start empty, so without a configuration this overload sets its targets to empty
    // strings, unlike the wide one, which leaves them alone.
    std::wstring e, o, l;
    GetOutputDirectories(&e, &o, &l);
    if (exe)
        *exe = U2M(e);
    if (obj)
        *obj = U2M(o);
    if (list)
        *list = U2M(l);
}
