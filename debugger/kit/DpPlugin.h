#pragma once
#include <cstdint>

#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkRecords.h"

class DpKernelPlugin;
class DpIDEPlugin;

// The root of a plug-in object: one per plug-in library, reached by the library's entries only
// through the two part queries.
class DpPlugin {
public:
    virtual ~DpPlugin() = default;
    virtual DpIDEPlugin* GetIDEPlugin() { return nullptr; }
    virtual DpKernelPlugin* GetKernelPlugin() { return nullptr; }
};

// Routes the kit's notifications to the library's kernel-side object.
class DpNotifySubscriber : public DkNotifySubscriber {
public:
    void OnNotify(std::uint32_t code) override;
};

// The kernel side of a plug-in: started and ended by the plug-in table, told about loads and
// runs.
class DpKernelPlugin : public virtual DpPlugin {
public:
    DpKernelPlugin() = default;
    DpKernelPlugin* GetKernelPlugin() override { return this; }
    virtual std::uint16_t Init() { return 0; }
    virtual void Exit() {}
    virtual void GetIdentity(DkClientIdentity& identity) {
        identity.name = "DpKernelPlugin";
        identity.version = "1.0";
    }
    virtual void OnLoadStarted() {}
    virtual void OnLoadFinished() {}
    virtual void OnRunStarted() {}
    virtual void OnRunStopped() {}
    virtual void OnNotify(std::uint32_t code) {}

private:
    DpNotifySubscriber subscriber_;
};

// The GUI side of a plug-in, started and shut down with the debugger's windows.
class DpIDEPlugin : public virtual DpPlugin {
public:
    DpIDEPlugin* GetIDEPlugin() override { return this; }
    virtual int StartGuiModule() { return 1; }
    virtual int ShutDownGuiModule() { return 1; }
};

// Defined by each plug-in library: its one plug-in object, made on first demand.
DpPlugin* DpGetPluginInstance();
