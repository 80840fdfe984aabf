// The emulator library's GUI face: the debugger GUI loads the driver library as a GUI module,
// and the module start adds the Emulator menu, the breakpoint and trace windows and the trigger
// breakpoints' pages. The driver's boxes (a stalled port, a pod that does not answer) are asked
// on the kernel's thread; while the GUI module runs they go to the framework's reporter, which
// shows them on the GUI thread.
#include <memory>

#include "debugger/driverlib/DbuMessages.h"
#include "debugger/emulator/TdEmulator.h"
#include "debugger/emulator/TriggerBreakpointPage.h"
#include "debugger/emulator/gui/TdEmuMainCmdHandler.h"
#include "debugger/gui/trace/DbuTraceWindows.h"
#include "debugger/gui/windows/DbuBpWndFactory.h"
#include "debugger/kit/DkKernelFunctions.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfReporter.h"
#include "platform/ModuleExport.h"
#include "platform/Reporter.h"

namespace {

// The session's driver object as the menu sees it.
class PodTarget final : public TdEmuTarget {
public:
    explicit PodTarget(TdEmulator& driver) : driver_(driver) {}
    EmulatorLink& Link() override { return driver_.Link(); }
    EmulatorFeatures& Features() override { return driver_.Features(); }
    bool IsRunning() const override { return driver_.IsRunning(); }
    void SetTraceView(int view) override { driver_.Trace().SetView(static_cast<TdVadeTrace::View>(view)); }
    int TraceView() const override { return static_cast<int>(driver_.Trace().CurrentView()); }
    void WithPod(const std::function<void()>& work) override { driver_.WithPod(work); }
    std::uint8_t ResetVariant() const override { return driver_.Options().ResetVariant(); }

private:
    TdEmulator& driver_;
};

// Passes this library's prompts and the driver library's on to the framework's reporter.
class FrameworkReporter final : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override { return IfShowPrompt(prompt); }
};

struct GuiModule {
    FrameworkReporter reporter;
    platform::Reporter* ownPrevious = nullptr;
    platform::Reporter* driverLibraryPrevious = nullptr;
    std::unique_ptr<PodTarget> target;
    std::unique_ptr<TdEmuMainCmdHandler> handler;
};
std::unique_ptr<GuiModule> g_module;

TdEmuTarget* CurrentTarget() {
    TdEmulator* driver = TdCurrentEmulator();
    if (!driver) {
        g_module->target.reset();
        return nullptr;
    }
    if (!g_module->target || &g_module->target->Link() != &driver->Link())
        g_module->target = std::make_unique<PodTarget>(*driver);
    return g_module->target.get();
}

void KernelGo() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->Go();
}

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule() {
    if (!g_module) {
        g_module = std::make_unique<GuiModule>();
        g_module->ownPrevious = platform::InstallReporter(&g_module->reporter);
        g_module->driverLibraryPrevious = DbuInstallReporter(&g_module->reporter);
        g_module->handler = std::make_unique<TdEmuMainCmdHandler>(CurrentTarget, KernelGo);
    }
    TriggerRegisterBreakpointPages();
    DbuStartBreakpointWindows();
    DbuStartTraceWindows(TdEmuResources());
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule() {
    DbuStopTraceWindows();
    if (g_module) {
        g_module->handler.reset();
        DbuInstallReporter(g_module->driverLibraryPrevious);
        platform::InstallReporter(g_module->ownPrevious);
        g_module.reset();
    }
    DbuStopBreakpointWindows();
    TriggerUnregisterBreakpointPages();
    return 1;
}
