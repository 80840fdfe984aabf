// The debugger module's entries: the session, its component, the layout switch and the main
// commands live from the module's start to its shut-down.
#include <memory>

#include "common/resources/ResModuleRecord.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "debugger/gui/module/DgDebugOptions.h"
#include "debugger/gui/module/DgDebuggerInterface.h"
#include "debugger/gui/module/DgDebuggerModuleImpl.h"
#include "debugger/gui/module/DgDesktopArranger.h"
#include "debugger/gui/module/DgMainCmdHandler.h"
#include "debugger/gui/module/DgOptionsPage.h"
#include "debugger/gui/module/DgResources.h"
#include "debugger/kit/DkKit.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "platform/ModuleExport.h"

IF_DEFINE_VERSION_NOTE();

namespace {

// The host's name to the kernel, and the owner of breakpoints set without one.
constexpr const char* kHostName = "Probix Debugger Host";
constexpr const char* kHostVersion = "none";

// The arranger outlives the session, so that a session ended by the shut-down gives the
// workspace its layout back.
struct DgDebuggerModule {
    DgDesktopArranger arranger;
    DgDebuggerModuleImpl session;
    DgMainCmdHandler commands;
};

DgDebuggerInterface gInterface;
// The module's page of the options dialog, known while the module is loaded.
const IfRegisterGlobalOptionPage gOptionsPage("Debugger", [] { return new DgOptionsPage; });
ResModuleRecord gRecord;
std::unique_ptr<DgDebuggerModule> gModule;

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule() {
    DbuCheckFrameworkVersion(DgRes::EnglishTexts());
    gRecord = ResModuleRecord{DgRes::EnglishTexts(), DgRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    DkSetClientIdentity(kHostName, kHostVersion);
    DgDebugOptions::Instance().Load(IfPersistentStorage::GetGlobalOptionStorage());
    gModule = std::make_unique<DgDebuggerModule>();
    gInterface.Register();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule() {
    gInterface.Unregister();
    gModule.reset();
    DgDebugOptions::Instance().Store(IfPersistentStorage::GetGlobalOptionStorage());
    DbuExitResourceModule(gRecord);
    return 1;
}
