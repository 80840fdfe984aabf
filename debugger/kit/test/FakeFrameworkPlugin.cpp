// A plug-in built on the plug-in framework, for the kit's tests: it counts what reaches its
// kernel and GUI parts. FAKE_NO_KERNEL_PART builds one whose object has no kernel side.
#include <string>
#include <vector>

#include "debugger/kit/DpPlugin.h"
#include "platform/ModuleExport.h"

namespace {

struct Counts {
    int instances = 0, inits = 0, exits = 0, guiStarts = 0, runsStarted = 0, runsStopped = 0, loads = 0;
    std::vector<std::uint32_t> others;
};
Counts counts;

#ifndef FAKE_NO_KERNEL_PART
class Plugin : public DpKernelPlugin, public DpIDEPlugin {
public:
    Plugin() { ++counts.instances; }
    std::uint16_t Init() override { ++counts.inits; return 0; }
    void Exit() override { ++counts.exits; }
    int StartGuiModule() override { ++counts.guiStarts; return 0; }
    void OnRunStarted() override { ++counts.runsStarted; }
    void OnRunStopped() override { ++counts.runsStopped; }
    void OnLoadFinished() override { ++counts.loads; }
    void OnNotify(std::uint32_t code) override { counts.others.push_back(code); }
};
#else
class Plugin : public DpIDEPlugin {
public:
    Plugin() { ++counts.instances; }
};
#endif

}  // namespace

DpPlugin* DpGetPluginInstance() {
    // A static of the library, as the real plug-ins keep theirs: it goes when the library is
    // unloaded.
    static Plugin plugin;
    return &plugin;
}

struct FakeFrameworkCounts {
    int instances, inits, exits, guiStarts, runsStarted, runsStopped, loads, others;
};
ZT_MODULE_ENTRY FakeFrameworkCounts FakeFrameworkCountsOf() {
    return {counts.instances, counts.inits, counts.exits, counts.guiStarts, counts.runsStarted, counts.runsStopped,
            counts.loads, static_cast<int>(counts.others.size())};
}
