/*
 * Runs the user's command line for files and tells the build which files it reads and makes.
 * ApplyingSettings finds the settings in force for a file, and each stage calls it again: planning
 * through Accepts and OutputFor, the constructor of CustomInvocation, and the run itself. The
 * constructor expands the settings' texts into outputs and dependencies, so that the run can be
 * placed in the build tree. Run then executes the command and reports the same texts to a
 * receiver, whose findings are committed only after the command has succeeded.
 */
#include "ide/projectmanager/engine/build/PmiCustomTool.h"

#include <sys/stat.h>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiExeTool.h"
#include "ide/projectmanager/engine/PmiFileVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"
#include "ide/projectmanager/engine/build/PmiDepGraph.h"
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"
#include "ide/projectmanager/engine/build/PmiStandardToolHost.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

// With counts the error enters the supervisor's count, even in a background run, where the message
// itself is held back.
void Error(PmiBuildSupervisor& supervisor, const std::string& text, bool counts)
{
    if (counts)
        supervisor.AddError();
    if (!supervisor.IsBackground())
        LogBuildError(M2U(text));
}

// A file text of the settings expanded for the file and made absolute against its folder.
bool ResolveText(const std::wstring& text, PmiFile& file, PmiConfiguration& configuration, std::wstring& path)
{
    PmiFileVarExpander expander(file.Path(), configuration);
    if (!PmiArgVarExpander::ExpandVars(text, path, expander))
        return false;
    MakeAbsoluteAgainstFile(file, path);
    return true;
}

// Gives one warning for the whole list: three missing files add 1 to the count and three lines to
// the text. It does not fail the run. A link whose target is gone counts as missing, since stat
// follows links.
void ReportMissing(const PmiFileList& files, unsigned heading, PmiBuildSupervisor& supervisor)
{
    std::string text;
    for (PmiFile* file : files) {
        struct stat status;
        if (::stat(NativePath(file->Path()).c_str(), &status) != 0)
            text += "  " + U2M(file->Path()) + "\n";
    }
    if (text.empty())
        return;
    supervisor.AddWarning();
    if (!supervisor.IsBackground())
        LogBuildWarning(M2U(PmString(heading) + text));
}

}  // namespace

std::wstring PmiCustomTool::DisplayName() { return M2U(PmString(kPmCustomToolName)); }
std::wstring PmiCustomTool::Description() { return M2U(PmString(kPmCustomToolDescription)); }

PmiSettings* PmiCustomTool::CreateSettings(PmiConfiguration& configuration)
{
    return NewCustomSettings(configuration, this);
}

PmiCustomSettings* PmiCustomTool::ApplyingSettings(PmiFile& file, PmiConfiguration& configuration,
                                                   PmiBuildSupervisor& supervisor)
{
    // Climbs from the file through its groups. A node without a parent goes on with its producer
    // in the dependency graph, so a generated file that is in no group can take the settings of
    // the file it is made from.
    for (PmiNode* node = &file; node != nullptr;) {
        PmiSettings* settings = configuration.FindSettings(node, this);
        if (settings != nullptr) {
            PmiCustomSettings* custom = settings->AsCustom();
            // Settings of another kind end the search; groups further up are not asked.
            if (custom == nullptr)
                return nullptr;
            std::vector<std::wstring> extensions;
            // An empty extension list applies to no file, and a malformed one is reported and
            // treated the same way. Both leave the decision to the next node up.
            bool applies = !custom->extensions.empty();
            if (applies && !ParseExtensionList(custom->extensions, &extensions)) {
                Error(supervisor, PmFormat(kPmCustomBadExtensions, U2M(custom->extensions)), true);
                applies = false;
            }
            if (applies && MatchesExtension(file, extensions)) {
                // Planning offers outputs as inputs again, so settings that make a .txt from a
                // .txt would take their own result in the next round, and so on without end. Such
                // settings are rejected for this file and the search goes on above.
                bool sameExtension = false;
                for (const std::wstring& output : custom->outputs) {
                    std::wstring path;
                    if (!ResolveText(output, file, configuration, path)) {
                        Error(supervisor, PmFormat(kPmCustomTextNotExpanded, U2M(output)), true);
                        // Without the path the extension check cannot be made, so this ends the
                        // planning and does not try the next node.
                        throw PmiBuildError();
                    }
                    PathParts parts;
                    SplitPath(path, parts);
                    if (parts.extension == file.Extension()) {
                        Error(supervisor, PmFormat(kPmCustomOutputIsInput, U2M(file.Path()), U2M(path)), true);
                        sameExtension = true;
                        break;
                    }
                }
                if (!sameExtension)
                    return custom;
            }
        }
        PmiNode* parent = node->Parent();
        node = parent ? parent : configuration.DepGraph()->ProducerOf(node);
    }
    return nullptr;
}

// Does the full search, so asking can report errors and can throw PmiBuildError when an output
// text does not expand.
bool PmiCustomTool::Accepts(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor)
{
    return ApplyingSettings(file, configuration, supervisor) != nullptr;
}

PmiFile* PmiCustomTool::OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor)
{
    PmiCustomSettings* settings = ApplyingSettings(file, configuration, supervisor);
    if (settings == nullptr) {
        Error(supervisor, PmString(kPmCustomNoSettings), false);
        throw PmiBuildError();
    }
    // Settings can apply without naming an output, as the extension check above passes an empty
    // list. There is no file to return then, so the call throws.
    if (settings->outputs.empty()) {
        Error(supervisor, PmString(kPmCustomNoOutputs), false);
        throw PmiBuildError();
    }
    std::wstring path;
    // The first text in the list stands for the result; further outputs are known only to the
    // invocation.
    if (!ResolveText(settings->outputs.front(), file, configuration, path)) {
        Error(supervisor, PmFormat(kPmCustomTextNotExpanded, U2M(settings->outputs.front())), false);
        throw PmiBuildError();
    }
    return configuration.FileNode(path);
}

PmiInvocation* PmiCustomTool::CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                                     PmiBuildSupervisor& supervisor)
{
    // The caller takes ownership of the run, as PmiBuildTree does with what its chain creates.
    return new CustomInvocation(file, *this, configuration, supervisor);
}

CustomInvocation::CustomInvocation(PmiFile& file, PmiCustomTool& tool, PmiConfiguration& configuration,
                                   PmiBuildSupervisor& supervisor)
    : PmiInvocation(&file, tool, configuration), tool_(tool)
{
    PmiCustomSettings* settings = tool.ApplyingSettings(file, configuration, supervisor);
    if (settings == nullptr) {
        Error(supervisor, PmString(kPmCustomNoSettings), false);
        throw PmiBuildError();
    }
    if (settings->outputs.empty()) {
        Error(supervisor, PmString(kPmCustomNoOutputs), false);
        throw PmiBuildError();
    }
    for (const std::wstring& output : settings->outputs) {
        std::wstring path;
        if (ResolveText(output, file, configuration, path))
            AddOutputFile(configuration, &file, &tool, configuration.FileNode(path));
        else
            Error(supervisor, PmFormat(kPmCustomTextNotExpanded, U2M(output)), false);
    }
    // An input that does not expand is logged and left out, so the plan still stands. The error
    // counts when RunCommand expands the text again.
    for (const std::wstring& input : settings->inputs) {
        std::wstring path;
        if (ResolveText(input, file, configuration, path))
            AddDependency(configuration, &file, &tool, configuration.FileNode(path));
        else
            Error(supervisor, PmFormat(kPmCustomTextNotExpanded, U2M(input)), false);
    }
    AddRecordedOutputs(&file);
}

bool CustomInvocation::Run(PmiBuildSupervisor& supervisor)
{
    PmiFile& file = *PrimaryInput();
    // Missing inputs only cause a warning; the command still runs.
    ReportMissing(GetAllInputs(), kPmCustomInputsMissing, supervisor);
    // The old records must go before the command runs, as RunCommand commits new ones that
    // AddRecordedOutputs then reads.
    ForgetRecords(&file);
    bool result = RunCommand(file, supervisor);
    AddRecordedOutputs(&file);
    // A failed command has reported its own error, so missing outputs are looked for only after
    // success.
    if (result)
        ReportMissing(GetOutputs(), kPmCustomOutputsMissing, supervisor);
    return result;
}

bool CustomInvocation::RunCommand(PmiFile& file, PmiBuildSupervisor& supervisor)
{
    PmiConfiguration& configuration = Configuration();
    // The settings are looked up anew, since they may have changed after the run was planned; if
    // none apply any longer, the run throws.
    PmiCustomSettings* settings = tool_.ApplyingSettings(file, configuration, supervisor);
    if (settings == nullptr) {
        Error(supervisor, PmString(kPmCustomNoSettings), false);
        throw PmiBuildError();
    }
    PmiFileVarExpander expander(file.Path(), configuration);
    std::wstring command;
    // Unlike a missing setting, a command that does not expand fails this run only, and the build
    // can go on with other files.
    if (!PmiArgVarExpander::ExpandVars(settings->commandLine, command, expander)) {
        Error(supervisor, PmFormat(kPmCustomCommandNotExpanded, U2M(settings->commandLine)), true);
        return false;
    }
    LogBuildUser(L"\n");
    LogBuildAlways(tool_.Description() + L" : " + file.Name());
    LogBuildUser(command);
    // The command starts in the file's folder; this process's folder stays as it is.
    PmiStandardToolHost host(&file, &configuration, &tool_, static_cast<PmiBuildSupervisor*>(nullptr));
    PmiExeTool::DepReceiver receiver(host);
    PmiExeTool::Context context;
    context.workingDirectory = NativePath(ParentDirectory(file.Path()));
    PmiForeignExeTool runner(command, std::move(context));
    // On a nonzero result CommitDependencies is not reached, so the settings' inputs and outputs
    // are not reported for a failed command.
    if (runner.Run(&receiver, supervisor) != 0)
        return false;
    // The settings' lists are added to whatever the receiver got while the command ran. A text
    // that does not expand makes the run fail but does not end the loop, so each bad one is
    // reported.
    bool ok = true;
    for (const std::wstring& input : settings->inputs) {
        std::wstring path;
        if (PmiArgVarExpander::ExpandVars(input, path, expander)) {
            receiver.OnDependency(path);
        } else {
            Error(supervisor, PmFormat(kPmCustomInputNotExpanded, U2M(input)), true);
            ok = false;
        }
    }
    for (const std::wstring& output : settings->outputs) {
        std::wstring path;
        if (PmiArgVarExpander::ExpandVars(output, path, expander)) {
            receiver.OnOutput(path);
        } else {
            Error(supervisor, PmFormat(kPmCustomTextNotExpanded, U2M(output)), true);
            ok = false;
        }
    }
    // Commits also when ok is false, so the files that did expand are kept although the run counts
    // as failed.
    host.CommitDependencies();
    return ok;
}
