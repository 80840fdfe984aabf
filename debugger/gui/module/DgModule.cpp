// The debugger module's entries: the session, its component, the layout switch and the main
// commands live from the module's start to its shut-down.
#include <memory>

#include "common/resources/ResModuleRecord.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/codeview/DgCodeWindows.h"
#include "debugger/gui/inspect/DgExprOptions.h"
#include "debugger/gui/inspect/DgExprWindows.h"
#include "debugger/gui/inspect/DgHoverText.h"
#include "debugger/gui/inspect/DgQWatchMfcView.h"
#include "debugger/gui/inspect/DgWatchMfcView.h"
#include "debugger/gui/memory/DgMemoryCmdHandler.h"
#include "debugger/gui/memory/DgMemoryWndFactory.h"
#include "debugger/gui/memory/DgSymMemoryWndFactory.h"
#include "debugger/gui/module/DgDebugOptions.h"
#include "debugger/gui/module/DgDebugToolbar.h"
#include "debugger/gui/module/DgDebuggerInterface.h"
#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "debugger/gui/module/DgDesktopArranger.h"
#include "debugger/gui/module/DgMainCmdHandler.h"
#include "debugger/gui/module/DgOptionsPage.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/gui/session/DgFlowController.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "platform/ModuleExport.h"
#include "platform/Reporter.h"

IF_DEFINE_VERSION_NOTE();

namespace {

// The host's name to the kernel, and the owner of breakpoints set without one.
constexpr const char* kHostName = "Probix Debugger Host";
constexpr const char* kHostVersion = "none";

// The expression windows follow the container depth, the integer format and the update interval.
void PassExprOptions() {
    const DgDebugOptions::Values& values = DgDebugOptions::Instance().Get();
    DgSetExprOptions(DgExprOptions{values.containerDepth, values.globalIntegerFormat, values.updateInterval});
}

// The run control follows the debugger options' step mode.
class DgOptionsFollower : public GeEvent<DgDebugOptions::ChangeEvent>::Handler {
public:
    void HandleEvent(const DgDebugOptions::ChangeEvent&) override {
        DgFlowController::Instance().OnOptionsChanged(DgDebugOptions::Instance().Get().stepMode);
        PassExprOptions();
    }
};

// What the run control and the source driver ask of the session.
DgSessionLinks SessionLinks() {
    DgSessionLinks links;
    links.isApplicationLoaded = [] {
        const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
        return session && session->IsApplicationLoaded();
    };
    links.applicationLoadedFlag = [] {
        const DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance();
        return session && session->ApplicationLoadedFlag();
    };
    links.runTo = [] {
        if (DgDebuggerModuleImpl* session = DgDebuggerModuleImpl::Instance()) session->RunTo();
    };
    links.stepMode = [] { return DgDebugOptions::Instance().Get().stepMode; };
    links.alwaysPickAllInstances = [] { return DgDebugOptions::Instance().Get().alwaysPickAllInstances; };
    links.setAlwaysPickAllInstances = [](bool on) {
        DgDebugOptions::Values values = DgDebugOptions::Instance().Get();
        values.alwaysPickAllInstances = on;
        DgDebugOptions::Instance().Set(values);
    };
    links.openWindow = [](const char* name, bool activate) { IfDesktop::Instance().CreateWnd(name, activate); };
    links.quickWatch = [](const std::string& text) { DgAddQuickWatchExpression(text); };
    links.addWatch = [](const std::string& text) { DgAddWatchExpression(text); };
    links.hoverText = [](IEditorView& view, const EdIfPos& position) { return DgEditorHoverText(view, position); };
    DgCodeWindows::FillSessionLinks(links);
    return links;
}

// The arranger outlives the session, so that a session ended by the shut-down gives the
// workspace its layout back.
struct DgDebuggerModule {
    DgDesktopArranger arranger;
    DgDebuggerModuleImpl session;
    DgMainCmdHandler commands;
    DgOptionsFollower options;
    DgDebugToolbar toolbar;
    DgCodeWindows codeWindows;
    IfAccelPart accelerators{DgRes::kAccelDebug, 1};
    DgMemoryWndFactory memoryWindows{DgRes::EnglishTexts()};
    DgMemoryCmdHandler memoryCommands;
    DgSymMemoryWndFactory symbolicMemoryWindows{DgRes::EnglishTexts()};
    DgSymMemoryCmdHandler symbolicMemoryCommands;
    DgExprWindows exprWindows;
};

DgDebuggerInterface gInterface;
// The module's page of the options dialog, known while the module is loaded.
const IfRegisterGlobalOptionPage gOptionsPage("Debugger", [] { return new DgOptionsPage; });
ResModuleRecord gRecord;
std::unique_ptr<DgDebuggerModule> gModule;

// The module's own copy of the platform layer shows its prompts (the breakpoint pages' refusals,
// the hex views' messages and questions, the debug log's) through the framework's reporter, as
// the IDE's own prompts go: without it they went to standard error with their default answers.
class FrameworkReporter : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override { return IfShowPrompt(prompt); }
};
FrameworkReporter gReporter;
platform::Reporter* gPreviousReporter = nullptr;

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule() {
    gPreviousReporter = platform::InstallReporter(&gReporter);
    DbuCheckFrameworkVersion(DgRes::EnglishTexts());
    gRecord = ResModuleRecord{DgRes::EnglishTexts(), DgRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    DkSetClientIdentity(kHostName, kHostVersion);
    DgDebugOptions::Instance().Load(IfPersistentStorage::GetGlobalOptionStorage());
    DgRes::RegisterResources(DbuGetResourceInstance());
    DgSetSessionLinks(SessionLinks());
    DgFlowController::Instance().OnOptionsChanged(DgDebugOptions::Instance().Get().stepMode);
    PassExprOptions();
    gModule = std::make_unique<DgDebuggerModule>();
    gModule->accelerators.Install();
    gInterface.Register();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule() {
    gInterface.Unregister();
    gModule->accelerators.Uninstall();
    gModule.reset();
    DgSetSessionLinks({});
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DgDebugOptions::Instance().Store(IfPersistentStorage::GetGlobalOptionStorage());
    DbuExitResourceModule(gRecord);
    platform::InstallReporter(gPreviousReporter);
    return 1;
}
