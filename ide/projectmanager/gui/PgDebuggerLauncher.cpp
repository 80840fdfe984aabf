/*
 * Loads the debugger module for a configuration, feeds it the arguments it needs and starts
 * sessions in it. SetConfiguration unloads the old debugger, loads the new one, gathers its
 * arguments and passes them through one of two parsers to CallSetUp. StartDebug then either starts
 * a session directly or begins a make and sets a pending flag, which OnEvents consumes to start
 * the session when the build reports back. The debugger pointer is set only while its module is
 * loaded, and it can be null with the module still loaded.
 */
#include "ide/projectmanager/gui/PgDebuggerLauncher.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QCursor>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"

namespace {

// Button set and icon are combined with a bitwise or: a yes/no/cancel question is 0x3 | 0x20 =
// 0x23.
constexpr uint32_t kOk = 0x0, kYesNoCancel = 0x3, kIconStop = 0x10, kIconQuestion = 0x20;
constexpr int kIdYes = 6, kIdNo = 7;

// The launcher's notices go through the IDE's reporter: they come at activation, which a host
// may run without anyone to press a button.
void Show(const std::string& text, uint32_t type = kOk) { PgWorkspace::Report(text, type); }
void ShowNotStarted() { Show(ResString(PgRes::kStrDebuggerNotStarted), kIconStop); }

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char above 127 may become.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A bare library name is the installation's: it is looked for in the program folder of the
// installation the argument variables name, not wherever the process happens to be.
std::string DebuggerLibraryPath(const std::string& name)
{
    // Either kind of slash marks the name as a path, which is returned untouched. A bare name
    // whose variable can't be expanded is returned bare as well.
    if (name.find_first_of("\\/") != std::string::npos)
        return name;
    std::string path = "$ZT_DIR$\\common\\bin\\" + name;
    std::string failed;
    return IfExpandSingleArgVars(path, false, failed) ? path : name;
}

// Ties the override cursor to a scope so that every early return restores it. Qt stacks these
// cursors, hence one restore per set and no copying.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

PgDebuggerLauncher::PgDebuggerLauncher() = default;
PgDebuggerLauncher::~PgDebuggerLauncher() = default;

void PgDebuggerLauncher::SetConfiguration(PmConfiguration* configuration)
{
    WaitCursor wait;
    if (configuration == configuration_)
        return;
    // The old debugger has to go before LoadDebugger overwrites the module handle and the
    // component pointer.
    Unload();
    configuration_ = configuration;
    if (!configuration)
        return;
    LoadDebugger(configuration);
    const PmDebugger debugger = configuration->ToolChain().GetActiveDebugger();
    std::list<std::string> arguments;
    debugger.GetToolArguments(&arguments, configuration);
    // Each plugin with a nonzero load state adds a key and a value as two separate entries, the
    // form both parsers below expect.
    for (const PmConfiguration::Plugin& plugin : configuration->GetDebuggerPlugins())
        if (plugin.loadState) {
            arguments.push_back("/plugin");
            arguments.push_back(plugin.dllFile);
        }
    for (std::string& argument : arguments) {
        // What cannot be expanded completely stays as far as it was expanded.
        std::string failed;
        IfExpandSingleArgVars(argument, false, failed);
    }
    if (!debuggerModule_)
        return;
    const std::string toolChain = configuration->ToolChain().Name();
    // Six arguments mean indexes 0 to 5 exist, so the parser can read the driver at 3, the file at
    // 4 and at least one option from 5 on.
    if (IfCmdLineArgc() >= 6 && IfCmdLineGetArg(1) == "--DBG")
        SetUpFromCommandLine(arguments, toolChain);
    else
        SetUpFromList(arguments, toolChain);
}

void PgDebuggerLauncher::ResetConfiguration(PmConfiguration* configuration)
{
    // Clearing the remembered configuration gets a non-null one past the equality test in
    // SetConfiguration, so it is unloaded and loaded afresh.
    configuration_ = nullptr;
    SetConfiguration(configuration);
}

void PgDebuggerLauncher::LoadDebugger(PmConfiguration* configuration)
{
    const PmDebugger debugger = configuration->ToolChain().GetActiveDebugger();
    std::string library;
    // A tool chain without a debugger or without a library name is not an error: nothing is loaded
    // and no notice appears.
    if (!debugger || !debugger.DebuggerDllFile(&library) || library.empty())
        return;
    const std::string path = DebuggerLibraryPath(library);
    debuggerModule_ = IfLoadGuiModule(path.c_str());
    if (!debuggerModule_) {
        Show(ResFormatStr(ResFormat(PgRes::kStrDebuggerNotLoaded) % path));
        return;
    }
    // The component is looked up only once the module is loaded. The interface obtained here is
    // released in Unload, or in CallSetUp when the setup fails.
    if (IfUnknown* component = IfComponentRegistry::Lookup(kDebuggerComponentName))
        debugger_ = static_cast<IDebugger*>(component->QueryInterface(kIDebuggerIID));
    if (!debugger_)
        ShowNotStarted();
}

void PgDebuggerLauncher::Unload()
{
    if (!debuggerModule_)
        return;
    // The component must be shut down and released before the module is freed, since its code
    // lives there. The configuration stays remembered, so reloading the same one takes
    // ResetConfiguration.
    if (debugger_) {
        debugger_->ShutDown();
        debugger_->Release();
        debugger_ = nullptr;
    }
    IfFreeGuiModule(debuggerModule_);
    debuggerModule_ = nullptr;
}

void PgDebuggerLauncher::CallSetUp(const std::string& kernel, const std::string& processor, const std::string& driver,
                                   const std::vector<std::string>& passThrough, const std::string& file,
                                   const std::string& toolChain)
{
    if (!debugger_)
        return;
    // The array borrows the strings' buffers, so it is valid only while passThrough is unchanged.
    // The closing null isn't counted: two entries give a count of 2 and an array of 3.
    std::vector<const char*> argv;
    for (const std::string& entry : passThrough)
        argv.push_back(entry.c_str());
    argv.push_back(nullptr);
    if (debugger_->SetUp(kernel.c_str(), processor.c_str(), driver.c_str(), int(passThrough.size()), argv.data(),
                         file.c_str(), toolChain.c_str()))
        return;
    // After a refused setup the component is dropped but the module stays loaded until Unload.
    // With the pointer null, CanDebug answers false.
    ShowNotStarted();
    debugger_->ShutDown();
    debugger_->Release();
    debugger_ = nullptr;
}

void PgDebuggerLauncher::SetUpFromList(const std::list<std::string>& arguments, const std::string& toolChain)
{
    std::string driver, processor, file, kernel;
    std::vector<std::string> passThrough;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        // Only the key is lowered for comparison, so "/Driver" is recognised while values keep
        // their case.
        const std::string key = Lower(*it);
        std::string* value = key == "/driver"   ? &driver
                             : key == "/proc"   ? &processor
                             : key == "/file"   ? &file
                             : key == "/kernel" ? &kernel
                                                : nullptr;
        if (value) {
            // A key at the very end has no value and is dropped, leaving its field empty for the
            // checks below to report.
            if (std::next(it) == arguments.end())
                break;
            *value = *++it;
            continue;
        }
        std::string entry = *it;
        // One pair of enclosing quotes is removed from passed-through entries, so "a b" in quotes
        // becomes a b. The length test leaves a bare pair of quotes as it is.
        if (entry.size() > 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        passThrough.push_back(entry);
    }
    // Missing values are collected rather than stopping at the first, so the user sees a notice
    // for each before the single closing one.
    bool error = false;
    for (const auto& [value, message] : {std::pair{&driver, "Invalid driver (/driver) option"},
                                         std::pair{&processor, "Invalid processor (/proc) option"},
                                         std::pair{&file, "Invalid debug file (/file) option"}})
        if (value->empty()) {
            Show(message);
            error = true;
        }
    if (kernel.empty()) {
        Show("No kernel to load");
        ShowNotStarted();
        return;
    }
    if (error) {
        ShowNotStarted();
        return;
    }
    CallSetUp(kernel, processor, driver, passThrough, file, toolChain);
}

void PgDebuggerLauncher::SetUpFromCommandLine(const std::list<std::string>& arguments, const std::string& toolChain)
{
    const std::string driver = IfCmdLineGetArg(3), file = IfCmdLineGetArg(4);
    std::string processor, kernel;
    std::vector<std::string> passThrough;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const std::string key = Lower(*it);
        // From the configuration only plugins, kernel and processor are used. Its driver and file
        // entries are passed over, because the command line supplies those.
        if (key != "/plugin" && key != "/kernel" && key != "/proc")
            continue;
        if (std::next(it) == arguments.end())
            break;
        const std::string& value = *++it;
        if (key == "/plugin") {
            passThrough.push_back("/plugin");
            passThrough.push_back(value);
        } else {
            (key == "/kernel" ? kernel : processor) = value;
        }
    }
    // An error here doesn't return yet, so an unknown option further on is still reported.
    bool error = false;
    for (const auto& [value, message] :
         {std::pair<const std::string*, const char*>{&driver, "Invalid driver (/driver) option"},
          {&processor, "Invalid processor (/proc) option"},
          {&file, "Invalid debug file (/file) option"},
          {&kernel, "No kernel to load"}})
        if (value->empty()) {
            Show(message);
            error = true;
        }
    const int count = IfCmdLineArgc();
    int at = 5;
    while (at < count) {
        // Options are translated to the debugger's own keys: "--macro m" becomes "/setup" and "m".
        // With a count of 6 and "--plugin" at index 5, 5 + 1 < 6 fails and the option counts as
        // unknown.
        const std::string option = IfCmdLineGetArg(at);
        // An option without its value is as unknown as any other.
        if ((option == "--plugin" || option == "--macro") && at + 1 < count) {
            passThrough.push_back(option == "--plugin" ? "/plugin" : "/setup");
            passThrough.push_back(IfCmdLineGetArg(at + 1));
            at += 2;
            continue;
        }
        // Everything after this option goes to the debugger unexamined, so any "--plugin" or
        // "--macro" meant for the launcher has to precede it.
        if (option == "--backend") {
            for (++at; at < count; ++at)
                passThrough.push_back(IfCmdLineGetArg(at));
            break;
        }
        Show(ResFormatStr(ResFormat(PgRes::kStrUnknownDebugOption) % option));
        ShowNotStarted();
        return;
    }
    if (error) {
        ShowNotStarted();
        return;
    }
    CallSetUp(kernel, processor, driver, passThrough, file, toolChain);
}

bool PgDebuggerLauncher::IsDebugging() const { return configuration_ && debugger_ && debugger_->IsSessionActive(); }

bool PgDebuggerLauncher::CanDebug() const
{
    if (!configuration_ || !debugger_ || debugger_->IsSessionActive())
        return false;
    // The configuration must state explicitly that it builds an executable; a missing setting
    // gives false.
    const PmSimpleGeneralSettingsProvider settings(*configuration_);
    std::string kind;
    return settings.GetValue(PmGeneralSettingsProvider::kLibExeKey, &kind) &&
           kind == PmGeneralSettingsProvider::kLibExeValue_Exe;
}

void PgDebuggerLauncher::MakeFirst(bool silent)
{
    // The flag is set before the make starts, so that the build's events find it.
    debugAfterBuild_ = 1;
    PgBuilder::Instance().Make(configuration_, silent);
    // A make that did not start (a refused question) leaves no session pending for the end
    // of some later build.
    if (!PgBuilder::Instance().IsBuilding())
        debugAfterBuild_ = 0;
}

void PgDebuggerLauncher::StartDebug(bool skipMake)
{
    bool make = false;
    if (!skipMake) {
        switch (PgProjMgrOptions::Instance().makeBeforeDebug) {
        case PgProjMgrOptions::Ask: {
            const int answer = PgWorkspace::Report(ResString(PgRes::kStrMakeBeforeDebug), kYesNoCancel | kIconQuestion);
            // Cancel, or any other answer than yes or no, gives up the whole command. No goes on
            // to debug what is already built.
            if (answer != kIdYes && answer != kIdNo)
                return;
            make = answer == kIdYes;
            break;
        }
        case PgProjMgrOptions::Always: make = true; break;
        default: break;
        }
    }
    if (make)
        MakeFirst(false);
    else
        StartSession(configuration_);
}

void PgDebuggerLauncher::MakeAndRestart() { MakeFirst(true); }

void PgDebuggerLauncher::OnEvents(const std::list<PmBuildEvent>& events)
{
    for (const PmBuildEvent& event : events) {
        const int kind = event.Kind();
        // Kind 4 leaves the pending flag alone, while every other kind clears it and only 0 and 1
        // also start the session. Clearing before the start means one request gives one session:
        // with the flag set, kinds 4, 0, 0 start it once, at the first 0.
        if (kind == 4)
            continue;
        const bool start = (kind == 0 || kind == 1) && debugAfterBuild_;
        debugAfterBuild_ = 0;
        if (start)
            StartSession(configuration_);
    }
}

void PgDebuggerLauncher::StartSession(PmConfiguration* configuration)
{
    if (!configuration)
        return;
    std::vector<std::string> files;
    // A result of 0 means there is nothing to debug; past this test the code counts on at least
    // one file in the list.
    if (configuration->HasDebugFiles(files) == 0) {
        Show(ResString(PgRes::kStrNoDebugFile));
        return;
    }
    // All absent files are gathered into one notice, one per line, and a directory of that name
    // counts as absent. The path is converted because stat takes the POSIX form.
    std::string missing;
    for (const std::string& file : files) {
        struct stat status;
        if (::stat(platform::ToPosixPath(file).c_str(), &status) != 0 || S_ISDIR(status.st_mode))
            missing += "\n" + file;
    }
    if (!missing.empty()) {
        Show(ResString(PgRes::kStrDebugFileMissing) + missing);
        return;
    }
    // Every file had to exist, but only the first is handed to the debugger. Without a debugger
    // the call ends silently.
    if (debugger_)
        debugger_->Debug(files.front().c_str());
}
