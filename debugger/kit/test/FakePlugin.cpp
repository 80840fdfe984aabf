// A plug-in module for the kit's tests, with its own copy of the kit: it registers as a kernel
// client on init and unregisters on exit. FAKE_NO_ENTRY builds one without the plug-in entry.
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkNotify.h"
#include "platform/ModuleExport.h"

namespace {

const DkMacroFunction kMacroFunctions[] = {
    {"__fakePluginFunction", "()", 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

DkPluginFunctions_1 table;

}  // namespace

#ifndef FAKE_NO_ENTRY
ZT_MODULE_ENTRY const DkPluginFunctions_1* PluginApi_3() {
    table.GetApiMajorVersion = [] { return std::int32_t{FAKE_MAJOR}; };
    table.GetApiMinorVersion = [] { return std::int32_t{FAKE_MINOR}; };
    table.Init = [](const DkKernelFunctions_1* kernel) {
        DkSetClientIdentity("Fake plug-in", "1");
        DkSetMacroFunctions(kMacroFunctions);
        return std::int32_t{DkInitWithTable(kernel)};
    };
    table.Exit = [] { return std::int32_t{DkUnregisterClient()}; };
    return &table;
}
#endif
