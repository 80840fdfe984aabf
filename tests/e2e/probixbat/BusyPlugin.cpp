// A plug-in that starts the target itself as soon as the application is loaded, so that the
// batch debugger finds the target running when it asks for its own run.
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DpPlugin.h"

namespace {

class BusyPlugin : public DpKernelPlugin {
public:
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Busy test plug-in";
        identity.version = "1.0";
    }
    void OnLoadFinished() override { DkGo(); }
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static BusyPlugin plugin;
    return &plugin;
}
