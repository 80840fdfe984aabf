// mimicbatch: the batch debugger's library-support plug-in. The target program's console goes
// to the process's standard output and comes from its standard input.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "debugger/kit/DpPlugin.h"
#include "debugger/plugins/libsupport/DlsExitCode.h"
#include "debugger/plugins/mimicbatch/BatGeneric.h"

namespace {

// "$EXIT_CODE$" for as long as the plug-in is loaded.
ExitCodeExpander exitCode;

class MimicBatchPlugin : public DpKernelPlugin {
public:
    std::uint16_t Init() override {
        host_ = std::make_unique<BatGeneric>(STDIN_FILENO, stdout);
        return 0;
    }
    void Exit() override {
        host_.reset();
        std::fflush(stdout);
    }
    void GetIdentity(DkClientIdentity& identity) override {
        identity.name = "Probix Batch libsupport";
        identity.version = "1.0";
    }

private:
    std::unique_ptr<BatGeneric> host_;
};

}  // namespace

DpPlugin* DpGetPluginInstance() {
    static MimicBatchPlugin plugin;
    return &plugin;
}
