// The entries of a plug-in library: the plug-in table the hosts bind, and the two entries the
// debugger's GUI calls when it starts and ends the library as a GUI module. Linked into every
// plug-in library with its copy of the kit.
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DpPlugin.h"
#include "platform/ModuleExport.h"

namespace {

constexpr std::uint16_t kNoKernelPart = 0xfffe;

DpKernelPlugin* kernelPart = nullptr;
DpIDEPlugin* guiPart = nullptr;
DkPluginFunctions_1 table;

std::int32_t Init(const DkKernelFunctions_1* kernel) {
    // Until the kernel part is known the library names itself with two empty texts.
    DkSetClientIdentity("", "");
    const std::uint16_t status = DkInitWithTable(kernel);
    if (status != 0) return status;
    DkZone::LoadZones();
    kernelPart = DpGetPluginInstance()->GetKernelPlugin();
    std::uint16_t result = kNoKernelPart;
    if (kernelPart) {
        DkClientIdentity identity;
        kernelPart->GetIdentity(identity);
        DkSetClientIdentity(identity.name, identity.version);
        result = kernelPart->Init();
    }
    // A refused start is unloaded by the host: its client must not stay behind in the kernel.
    if (result != 0) {
        kernelPart = nullptr;
        DkUnregisterClient();
    }
    return result;
}

std::int32_t Exit() {
    if (kernelPart) kernelPart->Exit();
    // The object may be gone after its Exit: nothing reaches it any more.
    kernelPart = nullptr;
    return DkUnregisterClient();
}

}  // namespace

void DpNotifySubscriber::OnNotify(std::uint32_t code) {
    if (!kernelPart) return;
    switch (code) {
    case kDkNotifyStopped: kernelPart->OnRunStopped(); break;
    case kDkNotifyStarted: kernelPart->OnRunStarted(); break;
    case kDkNotifyLoadStarting: kernelPart->OnLoadStarted(); break;
    case kDkNotifyLoaded: kernelPart->OnLoadFinished(); break;
    default: kernelPart->OnNotify(code); break;
    }
}

ZT_MODULE_ENTRY const DkPluginFunctions_1* PluginApi_3() {
    static bool filled = false;
    if (!filled) {
        table.GetApiMajorVersion = [] { return std::int32_t{0}; };
        table.GetApiMinorVersion = [] { return std::int32_t{0}; };
        table.Init = Init;
        table.Exit = Exit;
        filled = true;
    }
    return &table;
}

ZT_MODULE_ENTRY int IfStartGuiModule() {
    guiPart = DpGetPluginInstance()->GetIDEPlugin();
    if (guiPart) guiPart->StartGuiModule();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule() {
    if (guiPart) guiPart->ShutDownGuiModule();
    return 1;
}
