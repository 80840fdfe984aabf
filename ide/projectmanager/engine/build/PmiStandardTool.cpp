/*
 * Turns descriptor tools into build steps: it finds their outputs, assembles their arguments, runs
 * them and records what they report. The settings kind of the descriptor chooses whether arguments
 * and output names come from the option library or from the descriptor itself. An invocation
 * registers its output when it is constructed, so that the up-to-date test can work before a run.
 * A run drops the old records, makes the arguments, goes through RunTool, which expands them and
 * commits the dependencies, and then reads the recorded outputs back. Outcome finally turns the
 * status into a result or an exception that stops the build.
 */
#include "ide/projectmanager/engine/build/PmiStandardTool.h"

#include <algorithm>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiExeTool.h"
#include "ide/projectmanager/engine/PmiFileVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/build/ClassicOHSettingsHolder.h"
#include "ide/projectmanager/engine/build/PmiBuildRecords.h"
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"
#include "ide/projectmanager/engine/build/PmiStandardToolHost.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/build/PmtToolProxy.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"

namespace {

// Settings kinds of a descriptor tool.
constexpr int kKindOptions = 0;
// The option library makes the arguments, while the descriptor names the output of a single-file
// run. MultiOutput has no case for this kind and throws.
constexpr int kKindOptionsDescriptorOutput = 1;
// The descriptor supplies both the arguments and the output name.
constexpr int kKindDescriptor = 2;

// Run modes of a descriptor tool.
constexpr int kRunModeAnnounce = 0;
// Differs from announce mode only in the extra log line at the start of Run; RunTool still logs
// its announcement. With any other mode the tool is not run and the step counts as a success.
constexpr int kRunModeQuiet = 1;

// The status values of a run. Outcome treats whatever is neither success nor warnings as a
// failure.
constexpr int kRunSuccess = 1;
constexpr int kRunWarnings = 2;
constexpr int kRunFailure = 3;

std::vector<std::wstring> Widen(const std::vector<std::string>& list)
{
    std::vector<std::wstring> wide;
    wide.reserve(list.size());
    for (const std::string& text : list)
        wide.push_back(M2U(text));
    return wide;
}

// The output name made absolute against the project folder, as the configuration's node.
PmiFile* AbsoluteOutput(const std::wstring& name, PmiFile* file, PmiConfiguration& configuration)
{
    if (name.empty())
        throw PmiBuildError();
    std::wstring absolute;
    bool made;
    // A single-file output may use variables that depend on the file, so the expander is given its
    // path. A multi-file output has no such file and is expanded with the configuration alone.
    if (file) {
        PmiFileVarExpander expander(file->Path(), configuration);
        made = ExpandToAbsolute(L"$PROJ_DIR$", name, absolute, expander);
    } else {
        made = ExpandToAbsolute(L"$PROJ_DIR$", name, absolute, configuration);
    }
    if (!made)
        throw PmiBuildError();
    return configuration.FileNode(absolute);
}

// The end of a run: the stop mode decides whether warnings or errors stop the whole build.
bool Outcome(int status, PmiBuildSupervisor& supervisor)
{
    if (status == kRunSuccess)
        return true;
    // Warnings still count as success unless the mode stops at them: status 2 returns true under
    // kStopAtErrors and throws under kStopAtWarnings. A throw leaves PmiInvocation::Build before
    // it marks the step as built.
    int mode = supervisor.StopMode();
    if (status == kRunWarnings) {
        if (mode == PmiBuildSupervisor::kStopAtWarnings)
            throw PmiBuildError();
        return true;
    }
    // Stopping at warnings includes stopping at errors. In other modes the failure is only
    // returned, and the caller decides how to go on.
    if (mode == PmiBuildSupervisor::kStopAtWarnings || mode == PmiBuildSupervisor::kStopAtErrors)
        throw PmiBuildError();
    return false;
}

std::wstring QuotedList(const std::vector<std::wstring>& arguments)
{
    std::wstring text;
    for (const std::wstring& argument : arguments)
        text += PmiExeTool::QuoteArgument(argument) + L" ";
    return text;
}

// The run itself, once the arguments are made: expanded for `file`, announced, handed to the
// descriptor with a host that records what the tool reports. Children start in `directory`.
int RunTool(PmiStandardTool& tool, PmiFile* file, std::vector<std::wstring>& arguments, bool argumentsMade,
            const std::wstring& announcement, const std::wstring& directory, PmiConfiguration& configuration,
            PmiBuildSupervisor& supervisor)
{
    // Missing settings end here, before a host exists and before anything is announced or logged.
    if (!argumentsMade)
        return kRunFailure;
    int status = kRunFailure;
    PmiStandardToolHost host(file, &configuration, &tool, &tool.Descriptor(), &supervisor);
    host.SetWorkingDirectory(directory);
    // Expansion needs a file reference, so a node with an empty path takes the place of an absent
    // file.
    PmiFile dummy(L"");
    if (ExpandArguments(arguments, file ? *file : dummy, configuration, supervisor)) {
        LogBuildUser(L"\n");
        LogBuildAlways(announcement);
        status = tool.Descriptor().BuildCommandLine(arguments, host);
        // Committed whatever the status was, and before the return, because the callers read the
        // recorded outputs straight afterwards.
        host.CommitDependencies();
    }
    // This also follows a failed expansion, which has already logged the argument at fault. A
    // background build logs neither message.
    if (status == kRunFailure && !supervisor.IsBackground())
        LogBuildError(M2U(PmFormat(kPmToolFailed, U2M(tool.DisplayName()))));
    return status;
}

}  // namespace

bool ExpandArguments(std::vector<std::wstring>& arguments, PmiFile& file, PmiConfiguration& configuration,
                     PmiBuildSupervisor& supervisor)
{
    std::vector<std::wstring> expanded;
    // One expander serves the whole list, so every argument is expanded for the same file and
    // configuration.
    PmiFileVarExpander expander(file.Path(), configuration);
    for (const std::wstring& argument : arguments) {
        std::wstring value;
        if (!PmiArgVarExpander::ExpandVars(argument, value, expander)) {
            if (!supervisor.IsBackground())
                LogBuildError(M2U(PmFormat(kPmCannotExpandArgument, U2M(argument), U2M(QuotedList(arguments)))));
            return false;
        }
        // One argument may expand to several, separated by line feeds: "a\nb" becomes "a" and "b".
        // The last piece is added after the loop, so a value without a line feed stays whole and
        // an empty value stays an empty argument.
        size_t start = 0;
        for (size_t end; (end = value.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            expanded.push_back(value.substr(start, end - start));
        expanded.push_back(value.substr(start));
    }
    // Replaced only when every argument could be expanded; after a failure the caller still holds
    // the original list.
    arguments = std::move(expanded);
    return true;
}

// ---- PmiStandardTool ----

PmiStandardTool::PmiStandardTool(std::wstring name, PmtTool& descriptorTool, PmiStandardToolChain& chain,
                                 COHRegistryBase* registry)
    : name_(std::move(name)), chain_(chain), registry_(registry),
      proxy_(std::make_unique<PmtToolProxy>(descriptorTool))
{
    // Read once here and kept, so later extension queries do not go back to the descriptor.
    proxy_->GetExtraExtensions(extraExtensions_);
    proxy_->GetInputExtensions(inputExtensions_);
}

PmiStandardTool::~PmiStandardTool() = default;

PmtTool& PmiStandardTool::Descriptor() { return *proxy_; }
std::wstring PmiStandardTool::DisplayName() { return proxy_->DisplayName(); }
int PmiStandardTool::ArchiveVersion() { return proxy_->ArchiveVersion(); }
bool PmiStandardTool::CanCompileFile() { return proxy_->CanCompileFile(); }
std::wstring PmiStandardTool::Description() { return proxy_->Description(); }

bool PmiStandardTool::IsActive(PmGeneralSettingsProvider* provider)
{
    PmiStandardToolHost host(provider);
    return proxy_->IsActive(host);
}

PmiSettings* PmiStandardTool::CreateSettings(PmiConfiguration& configuration)
{
    // The unsigned comparison lets only kinds 0 and 1 through: a negative kind becomes a very
    // large number and gets null settings, just as kind 2 does.
    if (unsigned(proxy_->SettingsKind()) > 1)
        return NewNullSettings(configuration, this);
    COHToolSettings* settings = registry_->CreateToolSettings(U2M(name_), UsesDebugDefaults(configuration));
    // The registry may have no settings under this tool's name. The tool then gets null settings,
    // and the later option lookups for it return null.
    if (settings == nullptr)
        return NewNullSettings(configuration, this);
    return NewClassicSettings(configuration, this, settings, registry_);
}

PmiSettings* PmiStandardTool::CreateClassicSettings(COHSettings* settings, PmiConfiguration& configuration)
{
    return NewClassicSettings(configuration, this, settings, registry_);
}

bool PmiStandardTool::CanBuild(PmiConfiguration& configuration)
{
    int kind = proxy_->SettingsKind();
    if (kind == kKindOptions || kind == kKindOptionsDescriptorOutput) {
        COHToolSettings* settings = ConfigurationToolSettings(configuration, this);
        if (settings == nullptr)
            return false;
        // No file is involved in this question, so placeholder names fill both path slots. The
        // holder and mediator are handed on by address and must outlive the host, which the order
        // of declaration ensures.
        ClassicOHSettingsHolder holder(configuration, L"DUMMY", L"DUMMY");
        COHSimpleMediator mediator(settings, settings, CohGeneralSettings(configuration), &holder, nullptr);
        PmiStandardToolHost host(nullptr, &configuration, this, proxy_.get(), registry_, &mediator);
        return proxy_->CanBuild(host);
    }
    // The typed null selects the constructor that takes a supervisor, although there is none for
    // this query.
    PmiStandardToolHost host(nullptr, &configuration, this, proxy_.get(), static_cast<PmiBuildSupervisor*>(nullptr));
    return proxy_->CanBuild(host);
}

void PmiStandardTool::GetDefaultExtensions(std::vector<std::wstring>& extensions) { extensions = inputExtensions_; }

// Appends to the vector, where GetDefaultExtensions replaces its contents.
void PmiStandardTool::GetExtraExtensions(std::vector<std::wstring>& extensions, PmiConfiguration&)
{
    extensions.insert(extensions.end(), extraExtensions_.begin(), extraExtensions_.end());
}

bool PmiStandardTool::ClassicArguments(std::vector<std::wstring>& arguments, PmiFile& file,
                                       PmiConfiguration& configuration, bool useMfcGroup)
{
    // Files of one MFC group are compiled in a single run, so the options come from the group node
    // when there is one. Without a group the file's own settings apply.
    PmiNode* settingsNode = &file;
    if (useMfcGroup) {
        if (PmiNode* group = configuration.MfcNode(&file))
            settingsNode = group;
    }
    COHToolSettings* fileSettings = NodeToolSettings(configuration, settingsNode, this);
    COHToolSettings* toolSettings = ConfigurationToolSettings(configuration, this);
    // Returning false is not an error message by itself; RunTool turns it into a failed run.
    if (fileSettings == nullptr || toolSettings == nullptr)
        return false;
    ClassicOHSettingsHolder holder(configuration, file.Path(), L"DUMMY");
    COHArgList list;
    fileSettings->AppendArguments(list, toolSettings, CohGeneralSettings(configuration), false, &holder, nullptr);
    std::vector<std::wstring> wide = Widen(list);
    arguments.insert(arguments.end(), wide.begin(), wide.end());
    return true;
}

// Collects the options in two passes: first what each input's settings contribute, then the
// configuration's own settings, marked by the true flag. With three inputs, one of them without
// option settings, there are two calls for inputs and one final call.
bool PmiStandardTool::ClassicMultiArguments(std::vector<std::wstring>& arguments, PmiFile* output,
                                            const PmiFileList& inputs, PmiConfiguration& configuration)
{
    COHToolSettings* toolSettings = ConfigurationToolSettings(configuration, this);
    if (toolSettings == nullptr)
        return false;
    COHGeneralSettings* general = CohGeneralSettings(configuration);
    COHArgList list;
    for (PmiFile* input : inputs) {
        COHToolSettings* inputSettings = NodeToolSettings(configuration, input, this);
        // An input without option settings for this tool adds nothing, but does not make the whole
        // command fail.
        if (inputSettings == nullptr)
            continue;
        ClassicOHSettingsHolder holder(configuration, L"DUMMY", input->Path());
        inputSettings->AppendArguments(list, toolSettings, general, false, &holder, nullptr);
    }
    // An absent output is passed as an empty path.
    ClassicOHSettingsHolder holder(configuration, L"DUMMY", output ? output->Path() : std::wstring());
    toolSettings->AppendArguments(list, toolSettings, general, true, &holder, nullptr);
    std::vector<std::wstring> wide = Widen(list);
    arguments.insert(arguments.end(), wide.begin(), wide.end());
    return true;
}

// Finds the output of one file or throws PmiBuildError; it does not report failure by returning
// null. With classicOnly the descriptor's kind is not consulted and the option library names the
// output.
PmiFile* PmiStandardTool::SingleOutput(PmiFile& file, PmiConfiguration& configuration, bool classicOnly)
{
    int kind = classicOnly ? kKindOptions : proxy_->SettingsKind();
    if (kind == kKindOptionsDescriptorOutput || kind == kKindDescriptor) {
        PmiStandardToolHost host(&file, &configuration, this, proxy_.get(), static_cast<PmiBuildSupervisor*>(nullptr));
        return AbsoluteOutput(proxy_->OutputFileName(file.Path(), host), &file, configuration);
    }
    if (kind != kKindOptions)
        throw PmiBuildError();
    // The group node lends only its settings. The path given to the holder below is still the
    // file's own, so members of a group can each have their own output.
    PmiNode* settingsNode = &file;
    if (classicOnly) {
        if (PmiNode* group = configuration.MfcNode(&file))
            settingsNode = group;
    }
    COHToolSettings* fileSettings = NodeToolSettings(configuration, settingsNode, this);
    COHToolSettings* toolSettings = ConfigurationToolSettings(configuration, this);
    if (fileSettings == nullptr || toolSettings == nullptr)
        throw PmiBuildError();
    ClassicOHSettingsHolder holder(configuration, file.Path(), L"DUMMY");
    std::string name;
    if (!fileSettings->GetOutputFile(name, "DummyFilePath", toolSettings, CohGeneralSettings(configuration), &holder))
        throw PmiBuildError();
    return AbsoluteOutput(M2U(name), &file, configuration);
}

// Names the output of a run over many files. There is no file to expand variables for, so
// AbsoluteOutput gets null. Option settings are taken from the configuration level, and a
// descriptor is given the project name in place of an input path.
PmiFile* PmiStandardTool::MultiOutput(PmiConfiguration& configuration)
{
    int kind = proxy_->SettingsKind();
    if (kind == kKindOptions) {
        COHToolSettings* toolSettings = ConfigurationToolSettings(configuration, this);
        if (toolSettings == nullptr)
            throw PmiBuildError();
        ClassicOHSettingsHolder holder(configuration, L"DUMMY", L"DUMMY");
        std::string name;
        if (!toolSettings->GetOutputFile(name, "DUMMY3", toolSettings, CohGeneralSettings(configuration), &holder))
            throw PmiBuildError();
        return AbsoluteOutput(M2U(name), nullptr, configuration);
    }
    if (kind == kKindDescriptor) {
        PmiStandardToolHost host(nullptr, &configuration, this, proxy_.get(), static_cast<PmiBuildSupervisor*>(nullptr));
        return AbsoluteOutput(proxy_->OutputFileName(configuration.ProjectName(), host), nullptr, configuration);
    }
    throw PmiBuildError();
}

// ---- The tool shapes ----

PmiInvocation* PmiStandardSingleTool::CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                                             PmiBuildSupervisor& supervisor)
{
    // The constructor determines the output at once, so creating an invocation throws
    // PmiBuildError when no output can be named.
    return new StandardSingleInvocation(file, *this, configuration, supervisor);
}

PmiFile* PmiStandardSingleTool::OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor&)
{
    return SingleOutput(file, configuration, false);
}

PmiInvocation* PmiStandardMultiTool::CreateMultiInvocation(PmiConfiguration& configuration,
                                                           PmiBuildSupervisor& supervisor)
{
    return new StandardMultiInvocation(*this, configuration, supervisor);
}

PmiFile* PmiStandardMultiTool::Output(PmiConfiguration& configuration, PmiBuildSupervisor&)
{
    return MultiOutput(configuration);
}

PmiFile* PmiMfcCompilerTool::OutputFor(PmiFile& file, PmiConfiguration& configuration, PmiBuildSupervisor&)
{
    // The true flag makes the lookup use the settings of the file's MFC group, the same ones that
    // ClassicArguments uses for the run.
    return SingleOutput(file, configuration, true);
}

PmiInvocation* PmiMfcCompilerTool::CreateSingleInvocation(PmiFile& file, PmiConfiguration& configuration,
                                                          PmiBuildSupervisor& supervisor)
{
    return new MfcCompilerInvocation(file, *this, configuration, supervisor);
}

void PmiMfcCompilerTool::AddInvocations(const PmiFileList& files, const PmiInvocationList& planned,
                                        PmiInvocationList& created, PmiConfiguration& configuration,
                                        PmiBuildSupervisor& supervisor)
{
    // The working list holds the planned invocations and those made in this call, so the second
    // file of a group finds the invocation made for the first. Only new ones go to the created
    // list. With nothing planned, files A and B of one group and C without a group give two
    // invocations: A and B share one, C has its own.
    PmiInvocationList working = planned;
    for (PmiFile* file : files) {
        if (!Accepts(*file, configuration, supervisor))
            continue;
        PmiNode* group = configuration.MfcNode(file);
        PmiInvocation* serving = nullptr;
        for (PmiInvocation* invocation : working) {
            if (invocation->Tool() != static_cast<PmiTool*>(this))
                continue;
            for (PmiFile* input : invocation->GetDirectInputs()) {
                // A grouped file joins an invocation that already serves a member of its group; a
                // file without a group matches only itself.
                if (group ? configuration.MfcNode(input) == group : input == file) {
                    serving = invocation;
                    break;
                }
            }
            if (serving)
                break;
        }
        if (serving == nullptr) {
            serving = CreateSingleInvocation(*file, configuration, supervisor);
            working.push_back(serving);
            created.push_back(serving);
        }
        // Needed for a new invocation too, because its constructor registers the output but not
        // the file. A file that is already an input is not entered twice, as the inputs are a set.
        serving->AddInputs({file});
    }
}

// ---- Invocations ----

StandardSingleInvocation::StandardSingleInvocation(PmiFile& file, PmiStandardSingleTool& tool,
                                                   PmiConfiguration& configuration, PmiBuildSupervisor& supervisor)
    : PmiInvocation(&file, tool, configuration), tool_(tool)
{
    // The output goes into the records and into this invocation, so the up-to-date test sees it
    // even if the tool has never run.
    if (PmiFile* output = tool.OutputFor(file, configuration, supervisor)) {
        AddOutputFile(configuration, &file, &tool, output);
        AddOutput(output);
    }
    // Adds further outputs that the records hold for this file, so that a missing one also makes
    // the step out of date.
    AddRecordedOutputs(&file);
}

bool StandardSingleInvocation::Run(PmiBuildSupervisor& supervisor)
{
    PmiFile& file = *PrimaryInput();
    PmiConfiguration& configuration = Configuration();
    // The records of the last run go first, so that dependencies the file no longer has do not
    // linger. This also means that the main output must be registered again below.
    ForgetRecords(&file);
    if (PmiFile* output = tool_.OutputFor(file, configuration, supervisor)) {
        AddOutputFile(configuration, &file, &tool_, output);
        AddOutput(output);
    }
    PmtTool& descriptor = tool_.Descriptor();
    int mode = descriptor.RunMode();
    int status = kRunSuccess;
    if (mode == kRunModeAnnounce || mode == kRunModeQuiet) {
        if (mode == kRunModeAnnounce)
            LogBuildAlways(file.Name());
        std::vector<std::wstring> arguments;
        bool made = true;
        int kind = descriptor.SettingsKind();
        if (kind == kKindOptions || kind == kKindOptionsDescriptorOutput) {
            made = tool_.ClassicArguments(arguments, file, configuration, false);
        } else if (kind == kKindDescriptor) {
            PmiStandardToolHost host(&file, &configuration, &tool_, &descriptor, &supervisor);
            descriptor.GetSingleArguments(file.Path(), arguments, host);
        }
        // Child processes start in the folder of the source file, and the file's name serves as
        // the announcement.
        status = RunTool(tool_, &file, arguments, made, file.Name(), ParentDirectory(file.Path()), configuration,
                         supervisor);
    }
    // Comes after RunTool has committed what the tool reported, and before Outcome, which may
    // throw.
    AddRecordedOutputs(&file);
    return Outcome(status, supervisor);
}

StandardMultiInvocation::StandardMultiInvocation(PmiStandardMultiTool& tool, PmiConfiguration& configuration,
                                                 PmiBuildSupervisor& supervisor)
    : PmiInvocation(tool, configuration), tool_(tool), output_(tool.Output(configuration, supervisor))
{
    // There is no primary input, so the records of a multi-file run are kept under the output
    // itself. Without an output nothing is registered or looked up.
    if (output_) {
        AddOutputFile(configuration, output_, &tool, output_);
        AddOutput(output_);
        AddRecordedOutputs(output_);
    }
}

// The base version would find nothing, as it asks for the primary input. The dependencies are
// asked for by the output, the key that the constructor and Run use.
PmiFileList StandardMultiInvocation::GetIndirectInputs()
{
    PmiFileList list;
    if (output_)
        QueryDependencies(Configuration(), output_, &tool_, list);
    return list;
}

bool StandardMultiInvocation::Run(PmiBuildSupervisor& supervisor)
{
    PmiConfiguration& configuration = Configuration();
    // The same order as in the single-file run: forget first, then register the output again,
    // since forgetting and registering use the same key.
    if (output_) {
        ForgetRecords(output_);
        AddOutputFile(configuration, output_, &tool_, output_);
        AddOutput(output_);
    }
    PmtTool& descriptor = tool_.Descriptor();
    int mode = descriptor.RunMode();
    int status = kRunSuccess;
    if (mode == kRunModeAnnounce || mode == kRunModeQuiet) {
        if (mode == kRunModeAnnounce)
            LogBuildAlways(descriptor.Description());
        PmiFileList inputs = GetDirectInputs();
        std::vector<std::wstring> arguments;
        bool made = true;
        int kind = descriptor.SettingsKind();
        if (kind == kKindOptions || kind == kKindOptionsDescriptorOutput) {
            made = tool_.ClassicMultiArguments(arguments, output_, inputs, configuration);
        } else if (kind == kKindDescriptor) {
            std::vector<std::wstring> paths;
            for (PmiFile* input : inputs)
                paths.push_back(input->Path());
            PmiStandardToolHost host(output_, &configuration, &tool_, &descriptor, &supervisor);
            descriptor.GetMultiArguments(output_ ? output_->Path() : std::wstring(), paths, arguments, host);
        }
        // The output takes the place of the file when variables are expanded, and may be null. The
        // directory is left empty, because the inputs need not share a folder.
        status = RunTool(tool_, output_, arguments, made, descriptor.Description(), std::wstring(), configuration,
                         supervisor);
    }
    if (output_)
        AddRecordedOutputs(output_);
    return Outcome(status, supervisor);
}

// The base class is given no primary input, because that depends on which files join later. The
// supervisor is kept by reference for later AddInputs calls and must outlive them.
MfcCompilerInvocation::MfcCompilerInvocation(PmiFile& file, PmiMfcCompilerTool& tool, PmiConfiguration& configuration,
                                             PmiBuildSupervisor& supervisor)
    : PmiInvocation(tool, configuration), tool_(tool), supervisor_(supervisor)
{
    PmiFile* output = tool.OutputFor(file, configuration, supervisor);
    AddOutput(output);
    if (output)
        AddOutputFile(configuration, &file, &tool, output);
}

PmiFile* MfcCompilerInvocation::PrimaryInput()
{
    // The first input in path order, so it can change as files join: after b.cpp alone, adding
    // a.cpp from the same folder makes a.cpp the primary input.
    PmiFileList inputs = GetDirectInputs();
    return inputs.empty() ? nullptr : inputs.front();
}

void MfcCompilerInvocation::AddInputs(const PmiFileList& files)
{
    for (PmiFile* file : files) {
        // Each file has an output of its own. Outputs are entered before the base class adds the
        // inputs, because it leaves out files already known as outputs.
        PmiFile* output = tool_.OutputFor(*file, Configuration(), supervisor_);
        AddOutput(output);
        if (output)
            AddOutputFile(Configuration(), file, &tool_, output);
    }
    PmiInvocation::AddInputs(files);
}

PmiFileList MfcCompilerInvocation::GetIndirectInputs()
{
    PmiFileList list;
    // Asked for the first input only, which is also the file that Run gives to RunTool.
    if (PmiFile* first = PrimaryInput())
        QueryDependencies(Configuration(), first, &tool_, list);
    return list;
}

bool MfcCompilerInvocation::Run(PmiBuildSupervisor& supervisor)
{
    PmiConfiguration& configuration = Configuration();
    PmiFileList inputs = GetDirectInputs();
    for (PmiFile* input : inputs)
        ForgetRecords(input);
    // Stays a failure when there are no inputs, since there is then nothing to compile.
    int status = kRunFailure;
    if (!inputs.empty()) {
        PmiFile& first = *inputs.front();
        std::vector<std::wstring> arguments;
        bool made = tool_.ClassicArguments(arguments, first, configuration, true);
        // Several files make one command: the options of the first, then --mfc, then the paths of
        // the others. For a.cpp, b.cpp and c.cpp the list ends with the paths of b.cpp and c.cpp.
        // A single file is compiled without the switch.
        if (made && inputs.size() > 1) {
            arguments.push_back(L"--mfc");
            PmiNode* group = configuration.MfcNode(&first);
            // The extra switch depends on a setting of the group, so it is added only for files
            // that have one.
            if (group && configuration.IsMfcSymsEnabled(group))
                arguments.push_back(L"--discard_unused_publics");
            for (size_t i = 1; i < inputs.size(); ++i)
                arguments.push_back(inputs[i]->Path());
        }
        std::wstring announcement;
        for (PmiFile* input : inputs)
            announcement += input->Name() + L" ";
        status = RunTool(tool_, &first, arguments, made, announcement, ParentDirectory(first.Path()), configuration,
                         supervisor);
    }
    // Outputs are read back for every input, as the records are kept by input file.
    for (PmiFile* input : inputs)
        AddRecordedOutputs(input);
    return Outcome(status, supervisor);
}

// ---- The general tool ----

PmiSettings* PmiStandardGeneralTool::CreateSettings(PmiConfiguration& configuration)
{
    // The configuration name becomes a folder prefix with a trailing backslash, after characters
    // unfit for file names are dealt with. A plain name such as Debug gives "Debug\".
    std::string prefix = U2M(MakeSafeFileName(configuration.Name())) + "\\";
    COHGeneralSettings* settings = Registry()->CreateGeneralSettings(UsesDebugDefaults(configuration), prefix);
    // Without general settings from the registry the tool gets null settings, and
    // CohGeneralSettings then returns null for the configuration.
    if (settings == nullptr)
        return NewNullSettings(configuration, this);
    return NewClassicSettings(configuration, this, settings, Registry());
}
