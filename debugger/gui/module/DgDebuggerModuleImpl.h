#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/module/DgSessionArguments.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/gui/session/DgPathExpander.h"
#include "ide/framework/gui/IfFileMonitor.h"
#include "ide/framework/gui/IfGuiModule.h"

class DgLogListener;
class IfMenuPartImpl;
class IfPersistentStorage;
class QTimer;

// The debug session of the IDE: it loads the kernel, the processor descriptor and the driver
// (with their GUI halves) and the plug-ins, starts the kernel's session with the back-end
// arguments and the project's settings file, loads the application, and ends the session again,
// unloading everything in the reverse order. A start that fails leaves nothing loaded. All of it
// runs on the GUI thread; kernel notifications reach it as debug events.
class DgDebuggerModuleImpl : public GeEvent<DgDebugEvent>::Handler {
public:
    enum class State { kNone, kStarted, kLoading, kLoaded };

    DgDebuggerModuleImpl();
    ~DgDebuggerModuleImpl() override;
    DgDebuggerModuleImpl(const DgDebuggerModuleImpl&) = delete;
    DgDebuggerModuleImpl& operator=(const DgDebuggerModuleImpl&) = delete;

    // False, with the start error shown when a library does not load, and nothing left loaded.
    bool StartSession(const std::string& kernel, const std::string& processor, const std::string& driver,
                      const std::vector<std::string>& arguments, bool restart);
    bool LoadApplication(const std::string& path);
    void EndSession();
    // Starts again with the names and arguments of the last fresh start.
    bool Restart();
    // Tells the driver the session ends only to start again, ends it and restarts.
    bool EndSessionOnlyAndRestart();
    void RunTo();
    bool IsApplicationLoaded() const { return state_ == State::kLoading || state_ == State::kLoaded; }
    State SessionState() const { return state_; }
    const std::string& SettingsPath() const { return settingsPath_; }
    const std::string& LastApplication() const { return lastApplication_; }
    // Set once an application has loaded; cleared when a load starts and when the session ends.
    bool ApplicationLoadedFlag() const { return applicationLoaded_; }
    // The debug log's file listener, from the first application load of a session to its end.
    DgLogListener* LogListener() const { return logListener_.get(); }

    void HandleEvent(const DgDebugEvent& event) override;

    // The module's session while the module is started, else null.
    static DgDebuggerModuleImpl* Instance();

private:
    class ApplicationMonitor;

    bool MakeStorages();
    void DropStorages();
    // Frees the GUI halves, last loaded first.
    void FreeGuiModules();
    void UnloadKit();
    void LoadFailed(std::uint32_t status, const std::string& path);
    void WriteRepeatScript(const std::string& processorPath, const std::string& driverPath);
    void ApplicationChanged(ApplicationMonitor& monitor);
    void Reload();

    State state_ = State::kNone;
    std::unique_ptr<IfMenuPartImpl> mainMenu_;
    std::vector<IfGuiModuleHandle> guiModules_;
    std::unique_ptr<IfPersistentStorage> debugStorage_, formatStorage_;
    std::vector<std::string> savedArguments_;
    std::string savedKernel_, savedProcessor_, savedDriver_;
    std::string settingsPath_;
    DgSessionArguments arguments_;
    std::unique_ptr<ApplicationMonitor> monitor_;
    std::unique_ptr<QTimer> reloadTimer_;
    std::unique_ptr<DgLogListener> logListener_;
    DgPathSubscriber paths_;
    std::string lastApplication_;
    bool applicationLoaded_ = false;
};
