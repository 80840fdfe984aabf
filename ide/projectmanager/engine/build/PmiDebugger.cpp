/*
 * Supplies settings and command-line arguments for debuggers, and runs the commands a user sets
 * before and after a build. PmiStandardDebugger takes its names from a descriptor tool through a
 * proxy and its options from a registry. GetToolArguments joins the options of the chain's active
 * debugger with those of the driver they select. RunBuildAction is called by PmiBuildTree::Make
 * around the build, and its three outcomes, true, false and an exception, decide whether that
 * build goes on.
 */
#include "ide/projectmanager/engine/build/PmiDebugger.h"

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/PmiExeTool.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/PmtTool.h"
#include "ide/projectmanager/engine/build/ClassicOHSettingsHolder.h"
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"
#include "ide/projectmanager/engine/build/PmiStandardToolHost.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/build/PmtToolProxy.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiSettings.h"

// Returns null when the configuration holds no settings for this debugger; otherwise the copy is
// made for target.
PmiSettings* PmiDebugger::CopySettings(PmiConfiguration& configuration, PmiConfiguration& target)
{
    PmiSettings* settings = configuration.FindToolSettings(this);
    return settings ? settings->CopyFor(&target) : nullptr;
}

// The chain and the registry are only referred to, so both must outlive the debugger; the proxy is
// its own.
PmiStandardDebugger::PmiStandardDebugger(PmtTool& descriptorTool, PmiToolChain& chain, COHRegistryBase* registry)
    : proxy_(std::make_unique<PmtToolProxy>(descriptorTool)), chain_(chain), registry_(registry)
{
}

// Defaulted here, where PmtToolProxy is a complete type, because the unique_ptr must be able to
// delete it.
PmiStandardDebugger::~PmiStandardDebugger() = default;

std::wstring PmiStandardDebugger::Name() { return proxy_->Name(); }
std::wstring PmiStandardDebugger::DisplayName() { return proxy_->DisplayName(); }
int PmiStandardDebugger::ArchiveVersion() { return proxy_->ArchiveVersion(); }
std::wstring PmiStandardDebugger::GeneralSettingsName() { return proxy_->GeneralSettingsName(); }

// Without a provider the debugger is inactive, and so it is for any value other than exactly
// "exe".
bool PmiStandardDebugger::IsActive(PmGeneralSettingsProvider* provider)
{
    return provider != nullptr && provider->GetValue(PmGeneralSettingsProvider::kLibExeKey) == "exe";
}

PmiSettings* PmiStandardDebugger::CreateSettings(PmiConfiguration& configuration)
{
    // New settings start from the registry's defaults for this tool's name, which depend on
    // whether the configuration uses debug defaults. CreateClassicSettings wraps settings that
    // exist already.
    COHToolSettings* settings = registry_->CreateToolSettings(U2M(Name()), UsesDebugDefaults(configuration));
    return NewClassicSettings(configuration, this, settings, registry_);
}

PmiSettings* PmiStandardDebugger::CreateClassicSettings(COHSettings* settings, PmiConfiguration& configuration)
{
    return NewClassicSettings(configuration, this, settings, registry_);
}

void PmiStandardDebugger::AdditionalGeneralSettings(std::vector<std::wstring>& names)
{
    // Only a driver adds its name; other debuggers leave the list as it is.
    if (proxy_->Category() == PmtTool::kDebuggerDriver)
        names.push_back(proxy_->GeneralSettingsName());
}

bool PmiStandardDebugger::DebuggerDllFile(std::wstring& file)
{
    file = proxy_->ExecutableName();
    return true;
}

int PmiStandardDebugger::GetLinkerNames(std::vector<std::wstring>& names)
{
    names.push_back(L"JOINEX");
    names.push_back(L"MERGEX");
    // Returns the length of the whole list, not the number added: a list that held one name on
    // entry gives 3.
    return int(names.size());
}

void PmiStandardDebugger::AppendArguments(PmiDebugger* entry, COHToolSettings& settings,
                                          std::list<std::string>& arguments, PmiConfiguration& configuration,
                                          COHSettingsHolder& holder)
{
    // The entry's options may read those of the further tools that count as its general
    // settings (a driver reads the debugger's).
    std::unique_ptr<GeneralSettingsProxy> proxy = configuration.MakeSettingsProxy(entry);
    // The options write to their own list type, which is then added at the end of arguments, so
    // the order of calls is the order on the command line. The proxy is lent as a plain pointer
    // and has to live through the call.
    COHArgList list;
    settings.AppendArguments(list, &settings, CohGeneralSettings(configuration), true, &holder, proxy.get());
    arguments.insert(arguments.end(), list.begin(), list.end());
}

// The debugger's arguments, then those of the driver its options chose.
void PmiStandardDebugger::GetToolArguments(std::list<std::string>& arguments, PmiConfiguration& configuration)
{
    // The arguments are those of the chain's active debugger, which need not be this object.
    // Without one, or without settings for it, the list stays unchanged.
    PmiDebugger* active = chain_.GetActiveDebugger();
    COHToolSettings* settings = active ? ConfigurationToolSettings(configuration, active) : nullptr;
    if (settings == nullptr)
        return;
    // No file is processed here, so fixed texts fill the places of the input and output names.
    ClassicOHSettingsHolder holder(configuration, L"DUMMY IN", L"DUMMY OUT");
    AppendArguments(active, *settings, arguments, configuration, holder);
    std::string driverName;
    // Options that select no driver are complete with the debugger's own arguments.
    if (!settings->GetDependentName(driverName, CohGeneralSettings(configuration), &holder))
        return;
    PmiDebugger* driver = chain_.FindDebugger(M2U(driverName));
    // A driver that the chain does not know, or that has no settings, is left out without a
    // message.
    COHToolSettings* driverSettings = driver ? ConfigurationToolSettings(configuration, driver) : nullptr;
    if (driverSettings != nullptr)
        AppendArguments(driver, *driverSettings, arguments, configuration, holder);
}

PmiSettings* PmiUnknownDebugger::CreateSettings(PmiConfiguration& configuration)
{
    return NewUnknownSettings(configuration, this);
}

PmiSettings* PmiUnknownTool::CreateSettings(PmiConfiguration& configuration)
{
    return NewUnknownSettings(configuration, this);
}

std::wstring PmiBuildActionTool::DisplayName() { return M2U(PmString(kPmBuildActionName)); }

PmiSettings* PmiBuildActionTool::CreateSettings(PmiConfiguration& configuration)
{
    return NewBuildActionSettings(configuration, this);
}

// Here which is 0 for the command before the build and 1 for the one after. Missing settings
// throw, which Make turns into 2; a command that does not expand or ends with a nonzero result
// returns false, which Make turns into 1.
bool PmiBuildActionTool::RunBuildAction(int which, PmiConfiguration& configuration, PmiBuildSupervisor& supervisor)
{
    std::wstring command;
    if (!BuildActionCommand(configuration.FindToolSettings(this), which, command)) {
        if (!supervisor.IsBackground())
            LogBuildError(M2U(PmString(kPmNoBuildActionSettings)));
        throw PmiBuildError();
    }
    // An empty command means there is nothing to do; it succeeds before any heading is logged.
    if (command.empty())
        return true;
    std::wstring expanded;
    if (!PmiArgVarExpander::ExpandVars(command, expanded, configuration)) {
        if (!supervisor.IsBackground())
            LogBuildError(M2U(PmFormat(which == 0 ? kPmPreBuildNotExpanded : kPmPostBuildNotExpanded, U2M(command))));
        // Counted outside the background check, so the error shows in the totals even when its
        // message is held back.
        supervisor.AddError();
        return false;
    }
    LogBuildUser(L"\n");
    LogBuildAlways(M2U(PmString(which == 0 ? kPmPreBuildHeading : kPmPostBuildHeading)));
    LogBuildUser(expanded);
    // The action belongs to the configuration as a whole, so the host gets no file.
    PmiStandardToolHost host(nullptr, &configuration, this, static_cast<PmiBuildSupervisor*>(nullptr));
    PmiExeTool::DepReceiver receiver(host);
    PmiExeTool::Context context;
    std::wstring directory;
    // If the variable does not expand, the context keeps its default folder and the command still
    // runs.
    if (configuration.ExpandVar(L"$PROJ_DIR$", directory))
        context.workingDirectory = NativePath(directory);
    PmiForeignExeTool runner(expanded, std::move(context));
    return runner.Run(&receiver, supervisor) == 0;
}
