#pragma once
#include <list>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiModule.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/gui/PgThreadSafeSubscriber.h"

class IDebugger;
class PmConfiguration;

// Connects the active configuration to the debugger GUI module its tool chain names: loads the
// module, takes its "Debugger" component, hands it the configuration's debugger arguments taken
// apart (kernel, processor, driver, the entries passed through, the file, the tool chain), and
// starts a session on the Debug command, after a make when the options ask for one. Started as
// a debugger front end ("--DBG" on the IDE's command line), the driver, the file and further
// options come from the command line instead. The workspace controller owns the one launcher.
class PgDebuggerLauncher : public PgThreadSafeSubscriber<PmBuildEvent, PmBuildEventSubscriber> {
public:
    PgDebuggerLauncher();
    // The workspace unloads the debugger when it closes; this does not.
    ~PgDebuggerLauncher() override;

    // Prepares the debugger for the configuration; nothing when it is the current one.
    void SetConfiguration(PmConfiguration* configuration);
    // The same, reloading the debugger even for the current configuration.
    void ResetConfiguration(PmConfiguration* configuration);
    // Shuts the debugger down and frees its module.
    void Unload();

    bool IsDebugging() const;
    // A debugger is ready, no session runs, and the configuration builds an executable.
    bool CanDebug() const;
    // Makes first when the options say so (skipMake: never), then starts the session.
    void StartDebug(bool skipMake);
    // Makes, ending a running session without a question, then starts a session again.
    void MakeAndRestart();

    PmConfiguration* Configuration() const { return configuration_; }
    bool HasDebugger() const { return debugger_ != nullptr; }

protected:
    void OnEvents(const std::list<PmBuildEvent>& events) override;

private:
    void LoadDebugger(PmConfiguration* configuration);
    void SetUpFromList(const std::list<std::string>& arguments, const std::string& toolChain);
    void SetUpFromCommandLine(const std::list<std::string>& arguments, const std::string& toolChain);
    void CallSetUp(const std::string& kernel, const std::string& processor, const std::string& driver,
                   const std::vector<std::string>& passThrough, const std::string& file, const std::string& toolChain);
    void MakeFirst(bool silent);
    void StartSession(PmConfiguration* configuration);

    IfGuiModuleHandle debuggerModule_ = nullptr;
    IDebugger* debugger_ = nullptr;
    int debugAfterBuild_ = 0;
    PmConfiguration* configuration_ = nullptr;
};
