/*
 * Drives the workspace window, which holds a configuration box, the project tree and a strip of
 * project tabs, together with the document's saving and the factory that makes the window. The
 * workspace itself belongs to the controller, which is fetched through PgWorkspace::Instance()
 * when needed and may be null. A click on a tab goes to the controller, and a PgWorkspaceEvent
 * comes back to rebuild the strip; refreshingTabs_ keeps that rebuild from being taken for a
 * click. Commands pass OnUpdateCmd before they run, and those without a case of their own go to
 * the tree.
 */
#include "ide/projectmanager/gui/PgWsMfcView.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfContentStorage.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiModule.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMessageBox.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgPersistentValue.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTreeBuild.h"

namespace {

constexpr uint32_t kCmdSave = 57603, kCmdSaveAs = 57604, kCmdDebugFromCommandLine = 33937, kCmdStartupScreen = 33048;
constexpr uint32_t kIconHand = 0x10, kIconExclamation = 0x30;

PgWsMfcView*& TheView()
{
    static PgWsMfcView* view = nullptr;
    return view;
}

// Kept outside the view, so a window that is closed and made again does not repeat the start-up
// decisions until ResetFirstUpdate() is called.
bool& FirstUpdate()
{
    static bool first = true;
    return first;
}

// Made with the first controller, destroyed when the module unloads: a process that ends
// without unloading leaves it, as the factory registry it sits in may be gone first.
PgWsFactory*& TheFactory()
{
    static PgWsFactory* factory = nullptr;
    return factory;
}

// Empty without a controller as well as without projects, so callers need no separate check. Its
// order is the order of the project tabs.
std::list<std::pair<std::string, PmProject*>> ProjectList()
{
    std::list<std::pair<std::string, PmProject*>> projects;
    if (PgWorkspace* owner = PgWorkspace::Instance())
        owner->GetProjectList(projects);
    return projects;
}

void Tell(const std::string& text, uint32_t type)
{
    PgWorkspace::Message(text, 2);
    (void)type;
}

}  // namespace

// The document.

bool PgWsMfcDoc::IsModified()
{
    PgWorkspace* owner = PgWorkspace::Instance();
    return owner && owner->IsAnythingModified();
}

bool PgWsMfcDoc::SaveModified()
{
    // The build is checked first, so nobody is asked about saving a workspace that cannot close
    // yet.
    if (!PgTreeBuild::IsIdle()) {
        Tell(ResString(PgRes::kStrCloseWhileBuilding), kIconHand);
        return false;
    }
    PgWorkspace* owner = PgWorkspace::Instance();
    return !owner || owner->QuerySaveOnClose();
}

bool PgWsMfcDoc::OnSaveDocument(const std::string& path)
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner || !owner->SaveAs(path))
        return false;
    if (PgWsMfcView* view = PgWsMfcView::Instance())
        view->OnUpdate(1);
    return true;
}

bool PgWsMfcDoc::SaveAll()
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner)
        return false;
    bool result = false;
    // The save command may replace the controller. The old pointer is therefore compared with the
    // current instance before its path is read, and a path that is still empty ends the save
    // before any project is written.
    if (owner->DisplayName().empty() || owner->Path().empty()) {
        // Never saved: the controller's save command asks for the file.
        if (!IfGlobalCmdTarget::DispatchCmdMsg(PgRes::kCmdSaveWorkspace) || owner != PgWorkspace::Instance() ||
            owner->Path().empty())
            return false;
        result = true;
    } else if (owner->IsModified()) {
        // A failure is told and the projects below are saved all the same; the result then depends
        // on whether one of them was modified.
        if (owner->Save())
            result = true;
        else
            Tell(ResFormatStr(ResFormat(PgRes::kStrSaveWorkspaceFailed) % owner->Path()), kIconExclamation);
    }
    std::list<PmWorkspace::ProjectHolder> holders;
    owner->Workspace().GetProjects(holders);
    for (const auto& holder : holders) {
        if (!holder.project)
            continue;
        if (holder.project->IsModified()) {
            // The monitor is refreshed right after the write, otherwise the IDE's own save would
            // look like a change from outside.
            holder.project->Save(PgWorkspace::Message);
            owner->RefreshFileMonitor(holder.project);
            result = true;
        } else {
            // An unmodified project still writes its generated information, but this does not
            // count as something saved.
            holder.project->SaveGeneratedInfo();
        }
    }
    if (PgWsMfcView* view = PgWsMfcView::Instance())
        view->OnUpdate(1);
    return result;
}

// The view.

PgWsMfcView* PgWsMfcView::Instance() { return TheView(); }

void PgWsMfcView::ResetFirstUpdate() { FirstUpdate() = true; }

PgWsMfcView::PgWsMfcView(QWidget* parent)
    : QWidget(parent), configurations_(new QComboBox(this)), tabs_(new QTabBar(this)),
      overviewLabel_(ResString(PgRes::kStrOverview))
{
    // Registered before InitialUpdate(), so code reached while the tree is being built already
    // finds the view through Instance().
    TheView() = this;
    setObjectName("PgWsMfcView");
    configurations_->setObjectName("Configurations");
    tabs_->setObjectName("ProjectTabs");
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::StrongFocus);
    // QTabBar emits currentChanged for changes made by code too, for example when the first tab is
    // added, so only changes made with the flag down reach OnTabChanged.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!refreshingTabs_)
            OnTabChanged(tab);
    });
    InitialUpdate();
}

PgWsMfcView::~PgWsMfcView()
{
    // Clears the entry only if it is still this view's own, so a view registered later stays
    // reachable.
    if (TheView() == this)
        TheView() = nullptr;
    // Deleted by hand, so the tree goes while the configuration box it was given still exists;
    // QWidget's destructor deletes the remaining children later.
    delete tree_;
    tree_ = nullptr;
}

void PgWsMfcView::InitialUpdate()
{
    tree_ = new PgProjTreeCtrl(configurations_, this);
    tree_->installEventFilter(this);
    tabs_->installEventFilter(this);
    tree_->InitialSetUp();
    ApplyLayout(width(), height());
    RefreshTabs();
    if (!FirstUpdate())
        return;
    // Cleared before the decisions, so the early return for the debugger command line uses them up
    // as well.
    FirstUpdate() = false;
    // The first window of the module's life carries the start-up decisions.
    if (IfCmdLineArgc() >= 6 && IfCmdLineGetArg(1) == "--DBG") {
        // Queued, so the command runs from the event loop after the constructor has finished; with
        // the view as context the call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(
            this, [] { IfGlobalCmdTarget::DispatchCmdMsg(kCmdDebugFromCommandLine); }, Qt::QueuedConnection);
        return;
    }
    const bool reload = PgReloadLastWorkspaceValue().value != 0;
    unsigned long show = 1;
    // The start-up screen is wanted when no value can be loaded or when the stored value is 1; a
    // stored 0 turns it off.
    const bool showStartup =
        !IfPersistentStorage::GetGlobalOptionStorage().Load("ProjectManager", "ShowStartupScreen", show) || show == 1;
    bool named = false;
    if (IfCmdLineArgc() == 2) {
        // A single argument is judged by what follows its last dot, in lower case: "Demo.ZTW"
        // gives ".ztw" and counts as a named workspace, while a name without a dot gives an empty
        // extension and does not.
        std::string extension = IfCmdLineGetArg(1);
        const size_t dot = extension.rfind('.');
        extension = dot == std::string::npos ? std::string() : extension.substr(dot);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        named = extension == ".ztw";
    }
    if (!reload && showStartup && !named)
        QMetaObject::invokeMethod(
            this, [] { IfGlobalCmdTarget::DispatchCmdMsg(kCmdStartupScreen); }, Qt::QueuedConnection);
}

// With cx 200, cy 300, a box height of 24 and a tab height of 20, the box starts at 2, the tree at
// 28 with a height of 250, and the tabs at 280. The lower limit of 0 keeps sizes from going
// negative in a tiny window.
void PgWsMfcView::ApplyLayout(int cx, int cy)
{
    const int w = std::max(0, cx - 4);
    const int hc = configurations_->sizeHint().height();
    // During construction nothing is visible on screen yet, but isVisibleTo() already holds for a
    // strip that was not hidden, so its height is reserved from the first layout on.
    const int ht = tabs_->isVisible() || tabs_->isVisibleTo(this) ? tabs_->sizeHint().height() : 0;
    configurations_->setGeometry(2, 2, w, hc);
    if (tree_)
        tree_->setGeometry(2, hc + 4, w, std::max(0, cy - hc - ht - 6));
    tabs_->setGeometry(2, cy - ht, w, ht);
    dropOffset_ = hc + 6;
}

void PgWsMfcView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Set before ApplyLayout(), which reads the visibility: at a width of 30 or less the strip
    // goes and the tree takes over its height.
    tabs_->setVisible(width() > 30);
    ApplyLayout(width(), height());
}

bool PgWsMfcView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1) {
            IfHelpLauncher::Instance().ContextHelpLookup("PM_WND_WORKSPACE_VIEW");
            return true;
        }
        // Moves the focus between the tree and the tabs only, so it does not reach the
        // configuration box. Ctrl+Tab is left alone, and Shift+Tab arrives from Qt as Key_Backtab
        // and is not caught here.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
            if (watched == tabs_)
                tree_->setFocus(Qt::TabFocusReason);
            else
                tabs_->setFocus(Qt::TabFocusReason);
            return true;
        }
        // The key is taken only when exactly one row is selected and it is a project; otherwise
        // the tree receives it as usual.
        if (watched == tree_ && key->key() == Qt::Key_Delete) {
            PmProject* project = nullptr;
            if (SelectedProjectRow(project)) {
                RemoveSelectedProject();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PgWsMfcView::RefreshTabs()
{
    // Removing and adding tabs changes the current one several times, and each change would
    // otherwise activate some project's configuration.
    refreshingTabs_ = true;
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    const auto projects = ProjectList();
    if (!projects.empty()) {
        PgWorkspace* owner = PgWorkspace::Instance();
        PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
        if (projects.size() >= 2)
            tabs_->addTab(QString::fromStdString(overviewLabel_));
        int activeTab = -1;
        for (const auto& [name, project] : projects) {
            const int tab = tabs_->addTab(QString::fromStdString(name));
            if (active && active->Project() == project)
                activeTab = tab;
        }
        tabs_->setCurrentIndex(owner && owner->IsOverviewSelected() ? 0 : activeTab);
    }
    // Read back from the strip, because the old index may mean another project after the rebuild
    // and OnTabChanged returns to this one after a refusal.
    previousTab_ = tabs_->currentIndex();
    refreshingTabs_ = false;
}

void PgWsMfcView::OnTabChanged(int tab)
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner)
        return;
    const auto projects = ProjectList();
    if (tab < 0) {
        owner->DeactivateConfiguration();
        GeEvent<PgWorkspaceEvent>::Notify({});
        return;
    }
    if (tab == 0 && projects.size() >= 2) {
        owner->SetOverviewSelected(true);
        previousTab_ = tab;
        return;
    }
    // The overview tab shifts the projects by one: with projects A and B, tab 2 is index 1 and so
    // B, while a single project sits at tab 0 with index 0.
    const size_t index = static_cast<size_t>(projects.size() >= 2 ? tab - 1 : tab);
    if (index >= projects.size())
        return;
    PmProject* project = std::next(projects.begin(), static_cast<long>(index))->second;
    PmConfiguration* configuration = owner->ProjectConfiguration(project);
    // The strip has already switched by now, so when the project has no configuration or the
    // controller refuses, the previous tab is put back, with the flag up to keep this from
    // counting as another change.
    if (!configuration || !owner->SetActiveConfiguration(configuration)) {
        refreshingTabs_ = true;
        tabs_->setCurrentIndex(previousTab_);
        refreshingTabs_ = false;
        return;
    }
    owner->SetOverviewSelected(false);
    previousTab_ = tab;
}

// Must run while the project is still in the workspace, because the tab is found by its place in
// the list: the second of three projects has index 1 and tab 2. The flag matters when the current
// tab goes, as Qt then selects a neighbour.
void PgWsMfcView::RemoveProjectTab(PmProject* project)
{
    const auto projects = ProjectList();
    int index = 0;
    for (const auto& entry : projects) {
        if (entry.second == project) {
            refreshingTabs_ = true;
            tabs_->removeTab(index + (projects.size() >= 2 ? 1 : 0));
            refreshingTabs_ = false;
            return;
        }
        ++index;
    }
}

// True only when a single row is selected and it is a project's own row; `project` is left
// untouched otherwise.
bool PgWsMfcView::SelectedProjectRow(PmProject*& project) const
{
    const std::vector<int> rows = tree_->SelectedRows();
    if (rows.size() != 1)
        return false;
    PgTreeItem* item = tree_->Model().ItemAt(rows[0]);
    PgProjectItem* projectItem = item ? item->AsProjectItem() : nullptr;
    if (!projectItem)
        return false;
    project = projectItem->Project();
    return true;
}

void PgWsMfcView::RemoveSelectedProject()
{
    PmProject* project = nullptr;
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner || !SelectedProjectRow(project) || !PgTreeBuild::IsIdle() || PgTreeBuild::IsDebugging())
        return;
    // The row's pointer is only compared until it is found in the list, since the question below
    // reads the project's name and needs it alive.
    bool listed = false;
    for (const auto& entry : ProjectList())
        listed = listed || entry.second == project;
    if (!listed)
        return;
    // Kind 1 asks, and any answer but 3 (yes) leaves the project in place.
    if (PgWorkspace::Message(ResFormatStr(ResFormat(PgRes::kStrRemoveProject) % project->Name()), 1) != 3)
        return;
    // The tab goes first because its index comes from the list that RemoveProject() shortens.
    RemoveProjectTab(project);
    owner->DeactivateConfiguration();
    GeEvent<PgWorkspaceEvent>::Notify({});
    owner->RemoveProject(project);
    // Fetched again, as the removed project must not be chosen. The first configuration of the
    // first remaining project becomes active, if there is one.
    const auto projects = ProjectList();
    if (!projects.empty()) {
        std::vector<PmConfiguration*> configurations;
        projects.front().second->GetConfigs(&configurations);
        if (!configurations.empty())
            owner->SetActiveConfiguration(configurations.front());
    }
}

void PgWsMfcView::OnUpdate(int hint)
{
    if (hint == 1 && tree_) {
        // Held over both the rebuild and the refresh, until the end of the block.
        PgProjTree::ScopedLock lock(tree_->Model());
        tree_->Model().Rebuild();
        tree_->RefreshAll();
    }
}

bool PgWsMfcView::SaveContent(IfContentStorage& storage)
{
    tree_->SaveLayout(storage);
    return false;
}

bool PgWsMfcView::RestoreContent(IfContentStorage& storage)
{
    tree_->RestoreLayout(storage);
    return false;
}

void PgWsMfcView::HandleEvent(const PgWorkspaceEvent&) { RefreshTabs(); }

// The result tells whether the command is known here, `enabled` whether it may run now; OnCmdMsg
// treats the two differently.
bool PgWsMfcView::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    PgWorkspace* owner = PgWorkspace::Instance();
    PmProject* project = nullptr;
    switch (id) {
    case PgRes::kCmdRemove:
        enabled = !PgTreeBuild::IsDebugging() && (SelectedProjectRow(project) || tree_->CanRemoveSelection());
        return true;
    case PgRes::kCmdImportProject: enabled = !PgTreeBuild::IsDebugging(); return true;
    case kCmdSave: enabled = tree_->ActiveProjectModified(); return true;
    // Claimed but disabled, so OnCmdMsg swallows it and needs no case for it.
    case kCmdSaveAs: enabled = false; return true;
    default: (void)owner; return tree_->OnUpdateCommand(id, enabled);
    }
}

bool PgWsMfcView::OnCmdMsg(uint32_t id)
{
    bool enabled = false;
    if (!OnUpdateCmd(id, enabled))
        return false;
    // A known but disabled command counts as handled and does nothing.
    if (!enabled)
        return true;
    PmProject* project = nullptr;
    switch (id) {
    case PgRes::kCmdRemove:
        if (SelectedProjectRow(project))
            RemoveSelectedProject();
        else
            tree_->RemoveSelection();
        return true;
    case kCmdSave: tree_->SaveActiveProject(); return true;
    case PgRes::kCmdImportProject:
        if (PgWorkspace* owner = PgWorkspace::Instance())
            owner->MergeProject();
        return true;
    default: return tree_->OnCommand(id);
    }
}

// The factory.

PgWsFactory::PgWsFactory() : IfPersistentDockWndFactory("Workspace", ResString(PgRes::kStrWorkspaceWindow)) {}

PgWsFactory::~PgWsFactory() = default;

PgWsFactory& PgWsFactory::Instance()
{
    if (!TheFactory())
        TheFactory() = new PgWsFactory;
    return *TheFactory();
}

void PgWsFactory::Destroy()
{
    // Does nothing when no factory was made; the cleared pointer lets a later Instance() make a
    // new one.
    delete TheFactory();
    TheFactory() = nullptr;
}

ResHandle PgWsFactory::GetResourceModule() const { return DbuGetResourceInstance(); }

QWidget* PgWsFactory::CreateViewFrame(QWidget* dock)
{
    // Without a controller no window is made.
    if (!PgWorkspace::Instance())
        return nullptr;
    return new IfDockableFrame(static_cast<IfDockingWnd*>(dock), new PgWsMfcView);
}

bool PgWsFactory::SaveContent(IfContentStorage* storage, QWidget* view)
{
    // The view may come inside the dockable frame that CreateViewFrame() puts around it, or bare;
    // anything else, null included, ends in false.
    auto* frame = dynamic_cast<IfDockableFrame*>(view);
    auto* workspace = frame ? dynamic_cast<PgWsMfcView*>(frame->View()) : dynamic_cast<PgWsMfcView*>(view);
    if (!workspace || !storage)
        return false;
    workspace->SaveContent(*storage);
    return true;
}

bool PgWsFactory::RestoreContent(IfContentStorage* storage, QWidget* view)
{
    auto* frame = dynamic_cast<IfDockableFrame*>(view);
    auto* workspace = frame ? dynamic_cast<PgWsMfcView*>(frame->View()) : dynamic_cast<PgWsMfcView*>(view);
    if (!workspace || !storage)
        return false;
    workspace->RestoreContent(*storage);
    return true;
}

bool PgWsFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point)
{
    // The base class's answer wins; only without one does the window go to the left, with the
    // source browser as its partner.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point))
        return true;
    position = IfPosLeft;
    partners.push_back("SourceBrowser");
    return true;
}
