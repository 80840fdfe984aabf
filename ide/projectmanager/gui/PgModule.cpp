// The project manager module's entries: the package lives from the start to the shut-down; the
// workspace commands that need no window are handled here from the load to the unload.
#include <memory>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QToolBar>

#include "common/resources/ResString.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfVersionNote.h"
#include "ide/projectmanager/gui/PgBrowseFactory.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgOptionsPage.h"
#include "ide/projectmanager/gui/PgPackage.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgSccDialogs.h"
#include "ide/projectmanager/gui/PgStartupScreenDlg.h"
#include "ide/projectmanager/gui/PgToolDialogs.h"
#include "ide/projectmanager/gui/PgViewers.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "ide/projectmanager/gui/PgWsMfcView.h"
#include "ide/projectmanager/options/PgExtensionDialogs.h"
#include "ide/projectmanager/options/PgViewerDialogs.h"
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
    // Any result but 1, or an empty selection, becomes an empty path, which the callers take as
    // "do nothing". The test for an empty selection also has to come before front(), which needs
    // an element.
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty())
        return {};
    return dialog.Selection().front().toStdString();
}

// The start-up screen; its check box says whether it is not to be shown when the IDE starts.
void ShowStartupScreen()
{
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    unsigned long show = 1;
    // A value that cannot be loaded counts as 1, so the check box starts out clear.
    if (!storage.Load("ProjectManager", "ShowStartupScreen", show))
        show = 1;
    PgStartupScreenDlg screen(nullptr);
    // The check box has the opposite sense of the stored value: 1 clears it, 0 or any other value
    // sets it. The value only presets the box; the screen opens here in either case.
    screen.checkBoxFlag = show == 1 ? 0 : 1;
    screen.exec();
    // Stored however the screen was closed, since the result of exec is not looked at, and before
    // a workspace is opened.
    storage.Store("ProjectManager", "ShowStartupScreen", static_cast<unsigned long>(screen.checkBoxFlag == 0 ? 1 : 0));
    if (!screen.ChosenPath().empty())
        PgWorkspace::OpenWorkspaceFile(screen.ChosenPath());
}

// The general file-viewer associations, edited in place and written on OK.
void EditFileViewers()
{
    PgViewerAssociationsHolder associations;
    PgViewerStoreOf<PgViewerAssociations> store(*associations);
    PgViewerExtOverviewDlg dialog(IfMDIFrameWnd::Instance());
    // The dialog is given a pointer to the store, so the store is declared before the dialog and
    // outlives it.
    dialog.SetStore(&store, {});
    if (PgRunDialog(dialog) == QDialog::Accepted)
        associations->Save();
}

// One button of the main toolbar starts debugging when nothing is debugged, and makes and
// restarts the session while one runs: its command and image follow the session. The host
// publishes the two images' places in the toolbar's image list; without both nothing changes.
void SwapDebugButton(bool debugging)
{
    int debugImage = 0, restartImage = 0;
    const IfHostConstLookup& constants = IfHostConstLookup::Instance();
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame || !constants.GetValue(static_cast<IfHostConstLookup::Key>(0), &debugImage) ||
        !constants.GetValue(static_cast<IfHostConstLookup::Key>(1), &restartImage))
        return;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        // A bar without the "images" property gives an empty list and is passed over.
        const QVariantList images = bar->property("images").toList();
        if (images.isEmpty())
            continue;
        // The button carries one command or the other, depending on the last swap. One with the
        // debug command is preferred; the restart command is looked for only when the bar has no
        // such button.
        QAction* button = nullptr;
        for (QAction* action : bar->actions())
            if (action->data().toUInt() == PgRes::kCmdDebug)
                button = action;
        for (QAction* action : bar->actions())
            if (!button && action->data().toUInt() == PgRes::kCmdRestartDebug)
                button = action;
        // The place is an index into this bar's own list, so it is checked against that list's
        // size: with 10 images, 0 to 9 pass and 10 leaves the button as it is.
        const int image = debugging ? restartImage : debugImage;
        if (!button || image < 0 || image >= images.size())
            continue;
        const uint32_t command = debugging ? PgRes::kCmdRestartDebug : PgRes::kCmdDebug;
        // OnUpdateCmd comes here for each query of the two debug commands, so a button that
        // already has the right command is left alone.
        if (button->data().toUInt() != command) {
            button->setData(command);
            button->setIcon(images[image].value<QIcon>());
        }
    }
}

// The commands the tree decides: disabled while there is no workspace window.
bool IsTreeCommand(uint32_t id)
{
    switch (id) {
    case PgRes::kCmdAddFiles:
    case PgRes::kCmdNodeOptions:
    case PgRes::kCmdAddGroup:
    case PgRes::kCmdMakeSelected:
    case PgRes::kCmdCleanSelected:
    case PgRes::kCmdSetActiveProject:
    case PgRes::kCmdRebuildSelected:
    case PgRes::kCmdAddEditorFile: return true;
    default:
        // The source control commands are a block of ids, both ends included. kRefresh is taken
        // out because OnCmdMsg runs it on the workspace and needs no tree for it.
        return id >= PgSccCommands::kAddProject && id <= PgSccCommands::kProperties && id != PgSccCommands::kRefresh;
    }
}

// Answers for the module's commands in two steps: OnUpdateCmd says whether a command has a state
// here and sets it, and OnCmdMsg runs the command after asking OnUpdateCmd whether it is disabled.
// A false result means that the command was not dealt with here; without a workspace that holds
// for every id.
class PgWsGlobalCmdTarget : public IfGlobalCmdTarget {
public:
    bool OnUpdateCmd(uint32_t id, bool& enabled) const override
    {
        PgWorkspace* workspace = PgWorkspace::Instance();
        if (!workspace)
            return false;
        if (IsTreeCommand(id)) {
            const PgProjTreeCtrl* tree = PgProjTreeCtrl::Current();
            // The order of the operands matters: the tree writes enabled during the call, and the
            // last operand reads it afterwards. The command is enabled only if a tree exists,
            // knows the command and allows it.
            enabled = tree && tree->OnUpdateCommand(id, enabled) && enabled;
            return true;
        }
        switch (id) {
        case PgRes::kCmdCompile:
            // With the focus in the tree, the tree's selection decides.
            if (const PgProjTreeCtrl* tree = PgProjTreeCtrl::Current(); tree && tree->hasFocus())
                return tree->OnUpdateCommand(id, enabled);
            enabled = workspace->CanCompile();
            return true;
        case PgRes::kCmdMake: enabled = workspace->CanMake(); return true;
        case PgRes::kCmdClean: enabled = workspace->CanClean(); return true;
        case PgRes::kCmdRebuildAll: enabled = workspace->CanRebuildAll(); return true;
        case PgRes::kCmdStopBuild: enabled = workspace->IsBuilding(); return true;
        case PgRes::kCmdBatchBuild: enabled = workspace->CanBatchBuild(); return true;
        // The button changes its command with the session, so after a swap the query comes under
        // the other id. Both debug cases therefore set the button, and each works out its own
        // state.
        case PgRes::kCmdDebug:
            SwapDebugButton(workspace->IsDebugging());
            enabled = workspace->CanDebug();
            return true;
        case PgRes::kCmdRestartDebug:
            SwapDebugButton(workspace->IsDebugging());
            enabled = workspace->IsDebugging();
            return true;
        case PgRes::kCmdCreateProject:
        case PgRes::kCmdAddExistingProject: enabled = workspace->CanChangeProjects(); return true;
        case PgRes::kCmdStartupScreen:
            enabled = PgBuilder::Instance().IsIdle() && !workspace->IsDebugging();
            return true;
        case PgRes::kCmdConfigurations: enabled = workspace->CanEditConfigurations(); return true;
        // Commands such as opening a workspace have no state here; the test at the start of
        // OnCmdMsg then does not stop them.
        default: return false;
        }
    }

protected:
    ResHandle ModuleInstance() const override { return DbuGetResourceInstance(); }
    bool OnCmdMsg(uint32_t id) override
    {
        PgWorkspace* workspace = PgWorkspace::Instance();
        if (!workspace)
            return false;
        // A disabled command that still arrives (a key, a posted message) only beeps. Debug
        // keeps its own checks, which tell why a session cannot start.
        if (bool enabled = true; id != PgRes::kCmdDebug && id != PgRes::kCmdRestartDebug && id != PgRes::kCmdCompile &&
                                 OnUpdateCmd(id, enabled) && !enabled) {
            // The true result marks the command as handled although nothing ran. Compile is exempt
            // from this test as well and goes straight to the tree or the workspace below.
            QApplication::beep();
            return true;
        }
        switch (id) {
        case PgRes::kCmdConfigurations: workspace->EditConfigurations(); return true;
        case PgRes::kCmdToolchainExtensions: {
            PgSelectToolchainDialog dialog(IfMDIFrameWnd::Instance());
            PgRunDialog(dialog);
            return true;
        }
        case PgRes::kCmdFileViewers: EditFileViewers(); return true;
        case PgRes::kCmdOpenWorkspace:
            // A cancelled dialog gives an empty path and opens nothing, but the command still
            // counts as handled.
            if (const std::string path = Choose("Workspace", true, "ztw", workspace->Path(), kHideReadOnly,
                                                PgRes::kStrWorkspaceFilter, PgRes::kStrOpenWorkspaceTitle);
                !path.empty())
                PgWorkspace::OpenWorkspaceFile(path);
            return true;
        case PgRes::kCmdSaveWorkspace:
            // When Save returns false, a path is asked for and SaveAs takes over; cancelling that
            // dialog ends the command without a call to SaveAs.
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
        // Works on the workspace alone, so it runs without a tree; the other source control
        // commands reach the tree through the default case.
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
            // The session decides here, not the id, so a button or key that still sends the other
            // command does what the present state calls for.
            if (workspace->IsDebugging())
                workspace->MakeAndRestartDebug();
            else
                workspace->Debug(false);
            return true;
        case PgRes::kCmdDebugFromCommandLine:
            PgWorkspace::DebugFromCommandLine(IfCmdLineArgc(), IfCmdLineArgv());
            return true;
        case PgRes::kCmdShowWorkspace: IfDesktop::Instance().CreateWnd("Workspace", true); return true;
        case PgRes::kCmdShowSourceBrowser: IfDesktop::Instance().CreateWnd("SourceBrowser", true); return true;
        case PgRes::kCmdSaveAll:
            // The event goes out only when SaveAll returns true. Its handlers, PgHelpMenuMgr among
            // them, then look at the workspace again.
            if (PgWsMfcDoc::SaveAll())
                GeEvent<PgWorkspaceEvent>::Notify({});
            // The other targets save their files too.
            return false;
        default: {
            // The tree's commands go to the workspace window's tree, when it exists.
            PgProjTreeCtrl* tree = PgProjTreeCtrl::Current();
            // Ids that this switch does not know end here too, and without a tree they are
            // reported as not handled. The commands of IsTreeCommand do not get this far without a
            // tree, since the test at the start beeps for them.
            return tree && tree->OnCommand(id);
        }
        }
    }
};

// Exists before IfStartGuiModule makes the package, so its methods have to cope with a missing
// workspace.
PgWsGlobalCmdTarget gCommands;
// The module's page of the options dialog, known while the module is loaded.
const IfRegisterGlobalOptionPage gOptionsPage("PgOptionsPage", [] { return new PgOptionsPage; });
const IfRegisterGlobalOptionPage gSccOptionsPage("PgSccOptionsPage", [] { return new PgSccOptionsPage; });
// Filled at the start and passed again to the exit call at shut-down, so it has to keep its value
// in between.
ResModuleRecord gRecord;

// Gives start and shut-down the same package. IfShutDownGuiModule empties it by hand, ahead of the
// resources; left to static destruction, the package would end after them.
std::unique_ptr<PgPackage>& ThePackage()
{
    static std::unique_ptr<PgPackage> package;
    return package;
}

}  // namespace

// The steps build on each other: the record is filled before it is registered, the registration
// comes before the resource instance is used for the menus, and the package comes last, when
// texts, menus and the last workspace value are in place.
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

// Takes things down against the order of the start: the package goes first, then the two
// factories, then what the module registered with the GUI resources. The resource module ends
// last, because RemoveModule still needs its instance.
ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    ThePackage().reset();
    PgWsFactory::Destroy();
    PgBrowseFactory::Destroy();
    IfGuiResources::RemoveModule(DbuGetResourceInstance());
    DbuExitResourceModule(gRecord);
    return 1;
}
