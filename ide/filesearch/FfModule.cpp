// The find-in-files module's entries: the command handler lives from the load to the unload;
// the module object (the search job with its log client, the menu and key parts) from the
// start to the shut-down. The log client announces "Find in Files" at the start, so the log
// window offers its listing from then on.
#include <memory>

#include "common/resources/ResString.h"
#include "ide/filesearch/FfFilegrepDlg.h"
#include "ide/filesearch/FfResources.h"
#include "ide/filesearch/FfSearchJob.h"
#include "ide/framework/gui/IfAccelPart.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "platform/ModuleExport.h"

IF_DEFINE_VERSION_NOTE();

namespace {

class FfFilegrepCmdHandler : public IfGlobalCmdTarget {
protected:
    ResHandle ModuleInstance() const override { return DbuGetResourceInstance(); }
    bool OnCmdMsg(uint32_t id) override
    {
        if (id != FfRes::kCmdFindInFiles)
            return false;
        FfFilegrepDlg dialog;
        dialog.exec();
        return true;
    }
};

FfFilegrepCmdHandler gCommands;
ResModuleRecord gRecord;

struct Module {
    Module() : menu("IP_EDIT_BOTTOM", FfRes::kMenuEdit), accel(FfRes::kAccel, 1)
    {
        FfSearchJob::Instance();
        accel.Install();
        menu.Show();
    }
    ~Module()
    {
        accel.Uninstall();
        FfSearchJob::Release();
    }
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
    DbuCheckFrameworkVersion(FfRes::EnglishTexts());
    gRecord = ResModuleRecord{FfRes::EnglishTexts(), FfRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    FfRes::RegisterMenus(DbuGetResourceInstance());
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
