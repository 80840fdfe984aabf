// The project manager module's entries: the package lives from the start to the shut-down; the
// workspace commands that need no window are handled here from the load to the unload.
#include <memory>

#include <QApplication>

#include "common/resources/ResString.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "ide/projectmanager/gui/PgOptionsPage.h"
#include "ide/projectmanager/gui/PgPackage.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgSccDialogs.h"
#include "ide/projectmanager/gui/PgStartupScreenDlg.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "ide/projectmanager/gui/PgWsMfcView.h"
#include "platform/ModuleExport.h"

IF_DEFINE_VERSION_NOTE();

namespace {

constexpr unsigned kHideReadOnly = 0x4, kOverwritePrompt = 0x2, kFileMustExist = 0x1000;

// The chosen file of a file dialog; empty when it was cancelled.
std::string Choose(const char* category, bool open, const char* extension, const std::string& name, unsigned flags,
                   unsigned filter, unsigned title)
{
    IfFileDialog dialog(category, open, extension, name.c_str(), flags, ResString(filter).c_str(), nullptr);
    dialog.setWindowTitle(QString::fromStdString(ResString(title)));
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty())
        return {};
    return dialog.Selection().front().toStdString();
}

// The start-up screen; its check box says whether it is not to be shown when the IDE starts.
void ShowStartupScreen()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    unsigned long show = 1;
    if (!storage.Load("ProjectManager", "ShowStartupScreen", show))
        show = 1;
    PgStartupScreenDlg screen(nullptr);
    screen.checkBoxFlag = show == 1 ? 0 : 1;
    screen.exec();
    storage.Store("ProjectManager", "ShowStartupScreen", static_cast<unsigned long>(screen.checkBoxFlag == 0 ? 1 : 0));
    if (!screen.ChosenPath().empty())
        PgWorkspace::OpenWorkspaceFile(screen.ChosenPath());
}

class PgWsCommands : public IfGlobalCmdTarget {
protected:
    ResHandle ModuleInstance() const override { return DbuGetResourceInstance(); }
    bool OnCmdMsg(uint32_t id) override
    {
        PgWorkspace* workspace = PgWorkspace::Instance();
        if (!workspace)
            return false;
        switch (id) {
        case PgRes::kCmdOpenWorkspace:
            if (const std::string path = Choose("Workspace", true, "ztw", workspace->Path(), kHideReadOnly,
                                                PgRes::kStrWorkspaceFilter, PgRes::kStrOpenWorkspaceTitle);
                !path.empty())
                PgWorkspace::OpenWorkspaceFile(path);
            return true;
        case PgRes::kCmdSaveWorkspace:
            if (!workspace->Save())
                if (const std::string path =
                        Choose("Workspace", false, "ztw", workspace->Path(), kOverwritePrompt | kHideReadOnly,
                               PgRes::kStrWorkspaceFilter, PgRes::kStrSaveWorkspaceAsTitle);
                    !path.empty())
                    workspace->SaveAs(path);
            return true;
        case PgRes::kCmdCloseWorkspace: PgWorkspace::NewEmptyWorkspace(); return true;
        case PgRes::kCmdCreateProject: workspace->CreateProject(); return true;
        case PgRes::kCmdStartupScreen: ShowStartupScreen(); return true;
        case PgSccCommands::kRefresh: PgSccCommands::Run(id, workspace->Workspace(), nullptr, {}); return true;
        case PgRes::kCmdAddExistingProject:
            if (const std::string path = Choose("Project", true, "ztp", {}, kFileMustExist | kHideReadOnly,
                                                PgRes::kStrProjectFilter, PgRes::kStrAddProjectTitle);
                !path.empty())
                workspace->AddProjectAndActivate(path);
            return true;
        case PgRes::kCmdCompile:
            // With the focus in the workspace window's tree, the tree compiles its selection.
            if (PgProjTreeCtrl* tree = PgProjTreeCtrl::Current(); tree && tree->hasFocus())
                return tree->OnCommand(id);
            workspace->Compile();
            return true;
        case PgRes::kCmdMake: workspace->Make(); return true;
        case PgRes::kCmdClean: workspace->Clean(); return true;
        case PgRes::kCmdRebuildAll: workspace->RebuildAll(); return true;
        case PgRes::kCmdStopBuild: workspace->StopBuild(); return true;
        case PgRes::kCmdBatchBuild:
            if (workspace->CanBatchBuild())
                workspace->BatchBuild();
            else
                QApplication::beep();
            return true;
        case PgRes::kCmdDebug:
        case PgRes::kCmdRestartDebug:
            if (workspace->IsDebugging())
                workspace->MakeAndRestartDebug();
            else
                workspace->Debug(false);
            return true;
        case PgRes::kCmdDebugFromCommandLine:
            PgWorkspace::DebugFromCommandLine(IfCmdLineArgc(), IfCmdLineArgv());
            return true;
        case PgRes::kCmdShowWorkspace: IfDesktop::Instance().CreateWnd("Workspace", true); return true;
        case PgRes::kCmdSaveAll:
            if (PgWsMfcDoc::SaveAll())
                GeEvent<PgWorkspaceEvent>::Notify({});
            // The other targets save their files too.
            return false;
        default: {
            // The tree's commands go to the workspace window's tree, when it exists.
            PgProjTreeCtrl* tree = PgProjTreeCtrl::Current();
            return tree && tree->OnCommand(id);
        }
        }
    }
};

PgWsCommands gCommands;
// The module's page of the options dialog, known while the module is loaded.
const IfRegisterGlobalOptionPage gOptionsPage("PgOptionsPage", [] { return new PgOptionsPage; });
const IfRegisterGlobalOptionPage gSccOptionsPage("PgSccOptionsPage", [] { return new PgSccOptionsPage; });
ResModuleRecord gRecord;

std::unique_ptr<PgPackage>& ThePackage()
{
    static std::unique_ptr<PgPackage> package;
    return package;
}

}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    DbuCheckFrameworkVersion(PgRes::EnglishTexts());
    gRecord = ResModuleRecord{PgRes::EnglishTexts(), PgRes::EnglishTexts()};
    DbuInitResourceModule(gRecord);
    PgRes::RegisterMenus(DbuGetResourceInstance());
    // Read now, before the package asks for it; written back at unload.
    PgReloadLastWorkspaceValue();
    ThePackage() = std::make_unique<PgPackage>();
    return 1;
}

ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    ThePackage().reset();
    PgWsFactory::Destroy();
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DbuExitResourceModule(gRecord);
    return 1;
}
