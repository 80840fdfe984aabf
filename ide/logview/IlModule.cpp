// The log module's entries. The log servers, the buffer, the build log file and the command
// handler live from the start to the shut-down; the servers register with the framework at
// the start, so they learn every category announced before.
#include <memory>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "ide/logview/IlBuildLogFile.h"
#include "ide/logview/IlLogBuffer.h"
#include "ide/logview/IlLogCmdHandler.h"
#include "ide/logview/IlLogServer.h"
#include "ide/logview/IlResources.h"
#include "platform/ModuleExport.h"

IF_DEFINE_VERSION_NOTE();

namespace {

ResModuleRecord gRecord;

struct Module {
    Module() : commands(server), menu("IP_EDIT_BOTTOM", IlRes::kMenuEdit), accel(IlRes::kAccel, 1)
    {
        IlLogBuffer::Instance();
        accel.Install();
        IlLogOptionsMgr::Instance();
        menu.Show();
    }
    ~Module()
    {
        accel.Uninstall();
        IlLogBuffer::Release();
        IlLogOptionsMgr::Release();
    }
    IlBuildLogFile logFile;
    IlLogServer server;
    IlLogCmdHandler commands;
    IfMenuPart menu;
    IfAccelPart accel;
};

std::unique_ptr<Module>& TheModule()
{
    static std::unique_ptr<Module> module;
    return module;
}

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    DbuCheckFrameworkVersion(IlRes::EnglishTexts());
    gRecord = ResModuleRecord{IlRes::EnglishTexts(), IlRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    IlRes::RegisterMenus(DbuGetResourceInstance());
    TheModule() = std::make_unique<Module>();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    TheModule().reset();
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DbuExitResourceModule(gRecord);
    return 1;
}
