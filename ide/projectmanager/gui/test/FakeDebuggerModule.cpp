// A debugger GUI module that only records: it publishes the "Debugger" component while it is
// loaded and reports every call, with its arguments, to the test's probe. Installed as
// scopeview.so into a test installation.
#include "ide/framework/gui/IDebugger.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/projectmanager/gui/test/FakeDebuggerProbe.h"
#include "platform/ModuleExport.h"

namespace {

// Looked up at each call instead of being kept, so a test can set or withdraw its probe while the
// module is loaded. The cast is unchecked: whatever is registered under that name must be a
// FakeDebuggerProbe.
FakeDebuggerProbe* Probe()
{
    return static_cast<FakeDebuggerProbe*>(IfComponentRegistry::Lookup(kFakeDebuggerProbeName));
}

void Record(const std::string& call, const std::vector<std::string>& arguments = {})
{
    if (FakeDebuggerProbe* probe = Probe())
        probe->Record(call, arguments);
}

class FakeDebugger : public IDebugger {
public:
    void* QueryInterface(const IfGuid& iid) override { return iid == kIDebuggerIID ? this : nullptr; }
    // The one instance is a static object, so references are not counted and Release() deletes
    // nothing.
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }

    bool SetUp(const char* kernel, const char* processor, const char* driver, int argc, const char* const* argv,
               const char* file, const char* toolChain) override
    {
        // The file and the tool chain come after the variable part: with argc 2 there are seven
        // strings and the file is at index 5. The C strings must not be null, as each becomes a
        // std::string.
        std::vector<std::string> arguments{kernel, processor, driver};
        for (int i = 0; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        arguments.emplace_back(file);
        arguments.emplace_back(toolChain);
        Record("SetUp", arguments);
        FakeDebuggerProbe* probe = Probe();
        // Without a probe the set-up counts as failed.
        return probe && probe->SetUpAnswer();
    }
    bool Debug(const char* file) override
    {
        Record("Debug", {file});
        FakeDebuggerProbe* probe = Probe();
        return probe && probe->DebugAnswer();
    }
    void EndSession() override { Record("EndSession"); }
    void ShutDown() override { Record("ShutDown"); }
    bool IsSessionActive() override
    {
        // Answered from the probe without leaving a record.
        FakeDebuggerProbe* probe = Probe();
        return probe && probe->SessionActive();
    }
};

FakeDebugger gDebugger;

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    IfComponentRegistry::Register(kDebuggerComponentName, &gDebugger);
    Record("start");
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    Record("stop");
    // Taken out before the module unloads, since the registry holds a plain pointer to an object
    // inside it.
    IfComponentRegistry::Unregister(kDebuggerComponentName);
    return 1;
}
