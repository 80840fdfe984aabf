#pragma once
#include <string>
#include <vector>

#include "ide/framework/gui/IDebugger.h"

// The debugger module's component "Debugger", through which the project manager drives the
// session: SetUp keeps what the active configuration says about the session, Debug starts it
// and loads the file, EndSession and ShutDown end it. One static object, registered while the
// module is started.
class DgDebuggerInterface : public IDebugger {
public:
    void* QueryInterface(const IfGuid& iid) override;
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }

    bool SetUp(const char* kernel, const char* processor, const char* driver, int argc, const char* const* argv,
               const char* file, const char* toolChain) override;
    bool Debug(const char* file) override;
    void EndSession() override;
    void ShutDown() override;
    bool IsSessionActive() override;

    void Register();
    void Unregister();

private:
    bool setUp_ = false;
    std::string kernel_, processor_, driver_;
    std::vector<std::string> arguments_;
};
