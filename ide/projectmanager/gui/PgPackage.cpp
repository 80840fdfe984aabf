/*
 * Brings the module's services up in the constructor and takes them down in the destructor, and
 * connects workspace files to the application's document handling. The constructor sets up the
 * engine and the managers first, then the keys, template and menus, and only then makes a
 * workspace. Document requests later go through the template, which turns them into calls on
 * PgWorkspace.
 */
#include "ide/projectmanager/gui/PgPackage.h"

#include <QApplication>

#include "common/resources/ResString.h"
#include "common/shellkit/IfLogClient.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgContextHelpFileDB.h"
#include "ide/projectmanager/gui/PgEditorSyntaxSetup.h"
#include "ide/projectmanager/gui/PgHelpMenuMgr.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccManager.h"
#include "ide/projectmanager/gui/PgSourceDriver.h"
#include "ide/projectmanager/gui/PgTools.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"

PgPackage::PgPackage()
    : main_("IP_MAIN", PgRes::kMenuMain), toolsFirst_("IP_TOOLS_APP", PgRes::kMenuToolsFirst),
      toolsSecond_("IP_TOOLS_APP", PgRes::kMenuToolsSecond), view_("IP_VIEW_TOP", PgRes::kMenuView),
      fileOpen_("IP_FILE_OPEN", PgRes::kMenuFileOpen), accel_(std::make_unique<IfAccelPart>(PgRes::kAccel, 1))
{
    PmInit();
    PgSrcDriver::CreateInstance();
    helpFiles_ = std::make_unique<PgContextHelpFileDB>();
    PgSccManager::Create(IfMDIFrameWnd::Instance());
    helpMenu_ = std::make_unique<PgHelpMenuMgr>();
    // The result is dropped on purpose: the call makes the function's static log client now
    // instead of at the first message.
    ToolOutput();
    IaToolMgr::Instance();
    accel_->Install();
    AddDocTemplate(std::make_unique<PgWorkspaceDocTemplate>());
    for (IfMenuPart* part : {&main_, &toolsFirst_, &toolsSecond_, &view_, &fileOpen_})
        part->Show();
    PgWorkspace::NewEmptyWorkspace();
    // Runs after the empty workspace is made and before a possible reload of the last one.
    helpMenu_->UpdateForActiveConfiguration();
    // A start without arguments reopens the last workspace when the user asked for that.
    if (IfCmdLineArgc() == 1 && PgReloadLastWorkspaceValue().value != 0)
        PgWorkspace::ReloadLastWorkspace();
}

PgPackage::~PgPackage()
{
    PgWorkspace::Destroy();
    // Reset by hand, since members would otherwise go only after this body, when the managers
    // destroyed below are already gone.
    helpMenu_.reset();
    helpFiles_.reset();
    PgSccManager::Destroy();
    PgBuilder::Destroy();
    IaToolMgr::Destroy();
    PgEditorSyntaxSetup::Destroy();
    PgSrcDriver::Destroy();
    accel_->Uninstall();
}

IfLogClient& PgPackage::ToolOutput()
{
    static IfLogClient client("Tool Output", "PM");
    return client;
}

PgWorkspaceDocTemplate::PgWorkspaceDocTemplate() : IfDocTemplate(ResString(PgRes::kWorkspaceDocStrings)) {}

// Claims the path as already open only when a workspace exists, both paths are non-empty and they
// name the same file. The workspace's own path is converted to POSIX form for the comparison; the
// given path is compared as it comes. Everything else is left to the base template.
IfDocTemplate::Confidence PgWorkspaceDocTemplate::MatchDocType(const std::string& path, QWidget*& open)
{
    open = nullptr;
    const PgWorkspace* workspace = PgWorkspace::Instance();
    const std::string current = workspace ? workspace->Path() : std::string();
    if (!path.empty() && !current.empty() && SamePath(platform::ToPosixPath(current), path)) {
        open = IfMDIFrameWnd::Instance();
        return yesAlreadyOpen;
    }
    return IfDocTemplate::MatchDocType(path, open);
}

QWidget* PgWorkspaceDocTemplate::OpenDocumentFile(const std::string& path)
{
    // An empty path asks for a new empty workspace; a failure of either call gives a null window.
    const bool opened = path.empty() ? PgWorkspace::NewEmptyWorkspace() : PgWorkspace::OpenWorkspaceFile(path);
    // The workspace window comes with the tree; until then the main window stands for it.
    return opened ? static_cast<QWidget*>(IfMDIFrameWnd::Instance()) : nullptr;
}
