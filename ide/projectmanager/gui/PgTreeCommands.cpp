// What the user does in the workspace tree apart from drag and drop: the mouse and keys, the
// context menu and the project commands on the tree's selection.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSccCommands.h"
#include "ide/projectmanager/gui/PgTreeBuild.h"
#include "ide/projectmanager/gui/PgViewers.h"
#include "ide/projectmanager/options/CPgBuildOptionsDlg.h"
#include "platform/Paths.h"

namespace {

constexpr uint32_t kCmdSave = 57603;
// Row records and tree items are both compared with these values, so they must agree with the
// kinds the model gives out. SccSelection writes the file kind as a plain 2.
constexpr int kKindProject = 1, kKindFile = 2, kKindGroup = 3;

std::string Format(unsigned id, const std::string& argument) { return ResFormatStr(ResFormat(id) % argument); }

// The wait cursor while a command changes a project, and the engine's background processing of
// the active project held off meanwhile.
class Busy {
public:
    // Without a workspace or an active configuration only the cursor changes, and project_ stays
    // null.
    Busy()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PgWorkspace* owner = PgWorkspace::Instance();
        if (PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr) {
            project_ = active->Project();
            block_ = project_->BlockBackgroundProcessing();
        }
    }
    ~Busy()
    {
        // The project was remembered at the start, so the block is lifted from the project that
        // got it even if another one has become active meanwhile.
        if (project_)
            project_->UnblockBackgroundProcessing(block_);
        QApplication::restoreOverrideCursor();
    }
    // A copy would lift the block and restore the cursor a second time.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    PmProject* project_ = nullptr;
    PmProject::BlockInfo* block_ = nullptr;
};

// Both separators count, so C:\src\a.c and src/a.c each give a.c. A path that ends in a separator
// gives an empty name.
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Works byte by byte, for comparing paths without regard to case. The cast to unsigned char is
// needed because tolower is undefined for negative values, which bytes above 127 can be where char
// is signed.
std::string Folded(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// A row outside the list counts as not locked, so callers test separately that the row exists.
bool PgProjTreeCtrl::IsLockedRow(int row) const
{
    return row >= 0 && row < rows_->rowCount() && rows_->Rows()[static_cast<size_t>(row)].locked;
}

// One selected row is the target itself. With none or several selected, the active project's row
// takes its place, and callers must expect a negative result.
int PgProjTreeCtrl::TargetRow() const
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1)
        return rows[0];
    return model_->ActiveProjectRow();
}

// Takes the target row if it accepts the new member, otherwise the parent of a file or group, one
// level up and no further. With a file selected inside a group that takes files, the result is the
// group's row, so the new file lands beside the selected one. -1 means there is no place.
int PgProjTreeCtrl::AddTargetRow(bool groups) const
{
    const int row = TargetRow();
    if (row < 0 || row >= rows_->rowCount())
        return -1;
    const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
    if (groups ? record.canAddGroups : record.canAddFiles)
        return row;
    if (record.kind != kKindFile && record.kind != kKindGroup)
        return -1;
    const int parent = model_->ParentRow(row);
    if (parent < 0 || parent >= rows_->rowCount())
        return -1;
    const PgTreeRow& above = rows_->Rows()[static_cast<size_t>(parent)];
    return (groups ? above.canAddGroups : above.canAddFiles) ? parent : -1;
}

bool PgProjTreeCtrl::CanRemoveSelection() const
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || PgTreeBuild::IsDebugging())
        return false;
    // A single project row or locked row refuses the whole selection; nothing is removed in part.
    for (int row : rows) {
        const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
        if ((record.kind != kKindFile && record.kind != kKindGroup) || record.locked)
            return false;
    }
    return true;
}

// The shown rows are a snapshot and the model may have moved on. Equal keys prove that the row
// still shows this item; otherwise the result is null. The callers hold the model's lock while
// they use the pointer.
const PgTreeItem* PgProjTreeCtrl::ShownItem(int row) const
{
    if (row < 0 || row >= rows_->rowCount())
        return nullptr;
    const PgTreeItem* item = model_->ItemAt(row);
    return item && item->Key() == rows_->Rows()[static_cast<size_t>(row)].key ? item : nullptr;
}

bool PgProjTreeCtrl::RowCanHaveSettings(int row) const
{
    // The lock covers the lookup and the question to the item, so the item cannot change between
    // the two.
    PgProjTree::ScopedLock lock(*model_);
    const PgTreeItem* item = ShownItem(row);
    return item && item->CanHaveSettings();
}

bool PgProjTreeCtrl::RowCanCompile(int row) const
{
    PgProjTree::ScopedLock lock(*model_);
    const PgTreeItem* item = ShownItem(row);
    return item && item->CanCompile();
}

// The result tells whether the command belongs to this tree, and `enabled` whether it can run now.
// OnCommand relies on this difference.
bool PgProjTreeCtrl::OnUpdateCommand(uint32_t id, bool& enabled) const
{
    const bool debugging = PgTreeBuild::IsDebugging();
    const std::vector<int> rows = SelectedRows();
    const auto& records = rows_->Rows();
    auto allProjects = [&] {
        // An empty selection has no row that fails the test, so it has to be refused here.
        if (rows.empty())
            return false;
        for (int row : rows)
            if (records[static_cast<size_t>(row)].kind != kKindProject)
                return false;
        return true;
    };
    switch (id) {
    case PgRes::kCmdAddFiles:
    case PgRes::kCmdAddEditorFile:
    case PgRes::kCmdAddGroup: {
        const int row = AddTargetRow(id == PgRes::kCmdAddGroup);
        enabled = row >= 0 && !IsLockedRow(row) && !debugging;
        return true;
    }
    case PgRes::kCmdRemove: enabled = CanRemoveSelection(); return true;
    case PgRes::kCmdNodeOptions: {
        const int row = TargetRow();
        enabled = RowCanHaveSettings(row) && !IsLockedRow(row) && !debugging;
        return true;
    }
    case PgRes::kCmdSetActiveProject:
        // Just one row may be selected, and it must be a project that is not active yet.
        enabled = !debugging && rows.size() == 1 && records[static_cast<size_t>(rows[0])].kind == kKindProject &&
                  !records[static_cast<size_t>(rows[0])].active;
        return true;
    case PgRes::kCmdCompile: {
        // Set first, so that each early return below means a known command that is disabled.
        enabled = false;
        if (!PgTreeBuild::IsIdle() || rows.empty())
            return true;
        // A single row only has to be able to compile, whatever its kind. Several rows must all be
        // files that compile and belong to one project, because CommandCompile hands over one
        // configuration for the whole list.
        if (rows.size() == 1 && RowCanCompile(rows[0])) {
            enabled = true;
            return true;
        }
        PgProjectItem* project = nullptr;
        for (int row : rows) {
            PgTreeItem* item = model_->ItemAt(row);
            const PgTreeRow& record = records[static_cast<size_t>(row)];
            if (!item || record.kind != kKindFile || !RowCanCompile(row))
                return true;
            if (project && item->OwningProject() != project)
                return true;
            project = item->OwningProject();
        }
        enabled = true;
        return true;
    }
    case PgRes::kCmdMakeSelected:
    case PgRes::kCmdCleanSelected:
    case PgRes::kCmdRebuildSelected: enabled = allProjects() && PgTreeBuild::IsIdle(); return true;
    case kCmdSave: enabled = ActiveProjectModified(); return true;
    default: {
        // Ids not known here are offered to the source control commands, whose answer also decides
        // whether the command is known at all.
        PmProject* project = nullptr;
        std::vector<std::string> files;
        SccSelection(project, files);
        return PgSccCommands::Update(id, project, files, enabled);
    }
    }
}

// Gives one project and its selected files, or nothing: a row without a project, or a row of a
// second project, empties both results.
void PgProjTreeCtrl::SccSelection(PmProject*& project, std::vector<std::string>& files) const
{
    project = nullptr;
    files.clear();
    bool first = true;
    for (int row : SelectedRows()) {
        PgTreeItem* item = model_->ItemAt(row);
        PgProjectItem* owner = item ? item->OwningProject() : nullptr;
        PmProject* own = owner ? owner->Project() : nullptr;
        if (!own || (!first && own != project)) {
            project = nullptr;
            files.clear();
            return;
        }
        project = own;
        first = false;
        // Project and group rows add no path, so a project row selected alone gives the project
        // with an empty file list.
        if (item->Kind() == 2)
            files.push_back(item->Path());
    }
}

bool PgProjTreeCtrl::OnCommand(uint32_t id)
{
    bool enabled = false;
    // The state is worked out again at the moment of the command, since the selection or the
    // builder may have changed after a menu was shown. A known but disabled command beeps and
    // still counts as handled.
    if (!OnUpdateCommand(id, enabled))
        return false;
    if (!enabled) {
        Beep();
        return true;
    }
    switch (id) {
    case PgRes::kCmdAddFiles: CommandAddFiles(); break;
    case PgRes::kCmdAddEditorFile: CommandAddEditorFile(); break;
    case PgRes::kCmdAddGroup: CommandAddGroup(); break;
    case PgRes::kCmdRemove:
        if (!RemoveSelection())
            Beep();
        break;
    case PgRes::kCmdSetActiveProject: CommandSetActive(); break;
    case PgRes::kCmdNodeOptions: NodeOptions(TargetRow()); break;
    case PgRes::kCmdCompile: CommandCompile(); break;
    case PgRes::kCmdMakeSelected:
    case PgRes::kCmdCleanSelected:
    case PgRes::kCmdRebuildSelected: CommandBuild(id); break;
    case kCmdSave: SaveActiveProject(); break;
    default: {
        // The selection is collected again, as OnUpdateCommand keeps nothing of what it found.
        PmProject* project = nullptr;
        std::vector<std::string> files;
        SccSelection(project, files);
        if (PgWorkspace* workspace = PgWorkspace::Instance())
            PgSccCommands::Run(id, workspace->Workspace(), project, files);
        break;
    }
    }
    return true;
}

void PgProjTreeCtrl::CommandAddFiles()
{
    const int row = AddTargetRow(false);
    if (row < 0) {
        Beep();
        return;
    }
    PgTreeItem* item = model_->ItemAt(row);
    PgProjectItem* project = item ? item->OwningProject() : nullptr;
    if (!project)
        return;
    // The title names the project for a project row and otherwise the row's label. It is made now,
    // before the model changes and the rows are refreshed.
    const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
    const std::string title =
        Format(PgRes::kStrAddFilesTitle, record.kind == kKindProject ? project->ProjectName() : record.label);
    std::vector<std::string> paths;
    // When the hook is set, it answers in place of the dialog, and its paths are used as they
    // come. Paths from the dialog are converted to stored form first.
    if (Hooks().chooseFiles) {
        paths = Hooks().chooseFiles(title, project->Path());
    } else {
        constexpr unsigned kMultiple = 0x200, kMustExist = 0x1000, kHideReadOnly = 0x4, kExplorer = 0x80000,
                           kSizing = 0x800000;
        IfFileDialog dialog("SourceFile", true, nullptr, nullptr,
                            kMultiple | kMustExist | kHideReadOnly | kExplorer | kSizing,
                            ResString(PgRes::kStrSourceFilter).c_str(), this);
        dialog.SetProject(project->Path().c_str());
        dialog.setWindowTitle(QString::fromStdString(title));
        if (dialog.DoModal() == 1)
            for (const QString& chosen : dialog.Selection())
                paths.push_back(platform::ToStoredPath(chosen.toStdString()));
    }
    // A cancelled dialog ends here too, as it leaves the list empty.
    if (paths.empty())
        return;
    {
        // The inner block ends the wait cursor and the hold on background processing before the
        // tree is refreshed.
        Busy busy;
        model_->AddFilesToRow(row, paths);
    }
    RefreshAll();
    MakeRowVisible(row);
    // Sent last, so listeners run when the tree already shows the new members.
    GeEvent<PgMembersChangedEvent>::Notify({});
}

// Gives the name of the file in the editor's view, or an empty text when the editor, its view or
// the name cannot be had. Callers take the empty text as no file.
std::string PgProjTreeCtrl::EditorFile() const
{
    IScribepad* editor = Editor("scribepad");
    if (!editor)
        return {};
    // The two view interfaces and the editor are released in the reverse order of their getting,
    // whether or not the name could be read.
    IfUnknown* view = nullptr;
    std::string path;
    if (editor->GetView(0, nullptr, &view) == EdStatus::kOk && view) {
        if (auto* editorView = static_cast<IEditorView*>(view->QueryInterface(IfEditorViewCLSID()))) {
            char buffer[260] = {};
            if (editorView->GetFileName(buffer, sizeof buffer) == EdStatus::kOk)
                path = buffer;
            editorView->Release();
        }
        view->Release();
    }
    editor->Release();
    return path;
}

void PgProjTreeCtrl::AddFileToActiveProject(const std::string& path)
{
    // The active project is the target whatever is selected. Without one the call ends silently.
    const int row = model_->ActiveProjectRow();
    if (row < 0)
        return;
    {
        Busy busy;
        model_->AddFilesToRow(row, {path});
    }
    RefreshAll();
    MakeRowVisible(row);
    GeEvent<PgMembersChangedEvent>::Notify({});
}

void PgProjTreeCtrl::CommandAddEditorFile()
{
    const std::string path = EditorFile();
    const int row = AddTargetRow(false);
    PgTreeItem* item = model_->ItemAt(row);
    PgProjectItem* project = item ? item->OwningProject() : nullptr;
    if (path.empty() || !project) {
        Beep();
        return;
    }
    std::vector<std::string> members;
    project->Project()->GetMembers(&members);
    for (const std::string& member : members)
        if (Folded(member) == Folded(path)) {
            if (IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance())
                frame->statusBar()->showMessage(QString::fromStdString(ResString(PgRes::kStrAlreadyMember)));
            Beep();
            return;
        }
    {
        Busy busy;
        model_->AddFilesToRow(row, {path});
    }
    RefreshAll();
    MakeRowVisible(row);
    GeEvent<PgMembersChangedEvent>::Notify({});
}

void PgProjTreeCtrl::CommandAddGroup()
{
    const int row = AddTargetRow(true);
    PgTreeItem* item = model_->ItemAt(row);
    PgProjectItem* project = item ? item->OwningProject() : nullptr;
    if (!project) {
        Beep();
        return;
    }
    const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
    const std::string title =
        Format(PgRes::kStrAddGroupTitle, record.kind == kKindProject ? project->ProjectName() : record.label);
    std::string name;
    // Set on both ways below: by the hook's result, or by getText through the pointer.
    bool ok;
    if (Hooks().askGroupName) {
        ok = Hooks().askGroupName(title, name);
    } else {
        const QString text = QInputDialog::getText(this, QString::fromStdString(title), {}, QLineEdit::Normal, {}, &ok);
        // Blanks around the name are dropped, so a name of nothing but blanks counts as empty and
        // adds no group.
        name = text.trimmed().toStdString();
    }
    if (!ok || name.empty())
        return;
    {
        Busy busy;
        model_->AddGroupToRow(row, name);
    }
    RefreshAll();
    // No PgMembersChangedEvent follows here, unlike after adding files: a new group brings no file
    // into the project.
    MakeRowVisible(row);
}

// False means that the selection cannot be removed, and the callers beep. A user who declines the
// question gets true, as nothing was wrong.
bool PgProjTreeCtrl::RemoveSelection()
{
    std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return false;
    // The whole selection is checked before the question and before the first removal, so a
    // refused selection leaves the project unchanged.
    for (int row : rows) {
        const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
        if (record.locked || (record.kind != kKindFile && record.kind != kKindGroup))
            return false;
        // Outputs a build generated below a source file are no members.
        for (PgTreeItem* above = model_->ItemAt(row)->Parent(); above; above = above->Parent())
            if (above->Kind() == kKindFile)
                return false;
    }
    if (PgWorkspace::Message(ResString(PgRes::kStrRemoveItems), 1) != 3)
        return true;
    {
        Busy busy;
        // From the last row to the first, with the rows taken to be in ascending order: removing
        // row 3 first would turn row 7 into row 6 and remove the wrong one. A file selected
        // together with its group is thus also gone before the group.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            model_->RemoveRow(*row);
        model_->RefreshRow(0);
    }
    // The remaining row numbers now stand for other items, so the old selection must not survive.
    selectionModel()->clearSelection();
    RefreshAll();
    GeEvent<PgMembersChangedEvent>::Notify({});
    return true;
}

void PgProjTreeCtrl::NodeOptions(int row)
{
    PgTreeItem* item = model_->ItemAt(row);
    PmConfiguration* configuration = item ? item->Configuration() : nullptr;
    if (!configuration) {
        Beep();
        return;
    }
    // A project row edits its configuration itself (an empty node).
    const PmNode node = item->AsNodeItem() ? item->AsNodeItem()->Node() : PmNode();
    bool changed = false;
    // The file variables of the dialog's pages refer to the row's configuration meanwhile.
    SetOverrideConfiguration(configuration);
    int result;
    {
        // The block destroys the dialog before the override is taken back, so its pages see the
        // row's configuration to their very end.
        CPgBuildOptionsDlg dialog(node, configuration, &changed, this);
        result = dialog.exec();
    }
    // Taken back before the result is looked at, so a cancelled dialog does not leave the override
    // behind.
    SetOverrideConfiguration(nullptr);
    if (result != QDialog::Accepted)
        return;
    PgWorkspace* owner = PgWorkspace::Instance();
    // The active configuration is activated again only when its own options changed. The Imp
    // pointers are compared because two configuration objects may share one.
    if (changed && owner && owner->ActiveConfiguration() &&
        owner->ActiveConfiguration()->Imp() == configuration->Imp()) {
        owner->SaveDesktop();
        owner->ActivateConfiguration(owner->ActiveConfiguration(), true);
    }
    model_->RefreshRow(0);
    RefreshAll();
    MakeRowVisible(row);
}

void PgProjTreeCtrl::CommandSetActive()
{
    const std::vector<int> rows = SelectedRows();
    // The conditions are tested again without a beep: if the row, the workspace or the
    // configuration is missing, nothing happens.
    PgTreeItem* item = rows.size() == 1 ? model_->ItemAt(rows[0]) : nullptr;
    PgProjectItem* project = item ? item->AsProjectItem() : nullptr;
    PgWorkspace* owner = PgWorkspace::Instance();
    if (project && owner)
        if (PmConfiguration* configuration = owner->ProjectConfiguration(project->Project()))
            owner->SetActiveConfiguration(configuration);
}

void PgProjTreeCtrl::CommandCompile()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        Beep();
        return;
    }
    // The same split as in OnUpdateCommand: one row is compiled through the model, several go to
    // the builder as a list of paths.
    if (rows.size() == 1 && RowCanCompile(rows[0])) {
        model_->CompileRow(rows[0]);
        return;
    }
    std::vector<std::string> paths;
    // The last row with an item decides the configuration. The command is enabled only for files
    // of one project, so the rows do not compete.
    PmConfiguration* configuration = nullptr;
    for (int row : rows) {
        paths.push_back(rows_->Rows()[static_cast<size_t>(row)].path);
        if (PgTreeItem* item = model_->ItemAt(row))
            configuration = item->Configuration();
    }
    PgTreeBuild::CompileFiles(paths, configuration);
}

void PgProjTreeCtrl::CommandBuild(uint32_t id)
{
    std::vector<PmConfiguration*> configurations;
    PgWorkspace* owner = PgWorkspace::Instance();
    // Rows without a project or a configuration are passed over, and the build starts with the
    // rest. Only an empty list is refused.
    for (int row : SelectedRows())
        if (PgTreeItem* item = model_->ItemAt(row); item && item->AsProjectItem() && owner)
            if (PmConfiguration* configuration = owner->ProjectConfiguration(item->AsProjectItem()->Project()))
                configurations.push_back(configuration);
    if (configurations.empty()) {
        Beep();
        return;
    }
    // The rebuild command is the remaining case, so a further id sent here would run Build All.
    if (id == PgRes::kCmdMakeSelected)
        PgTreeBuild::Make(configurations);
    else if (id == PgRes::kCmdCleanSelected)
        PgTreeBuild::Clean(configurations);
    else
        PgTreeBuild::BuildAll(configurations);
}

void PgProjTreeCtrl::SaveActiveProject()
{
    PgWorkspace* owner = PgWorkspace::Instance();
    PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
    if (!active)
        return;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Save reports through the workspace's message function. The file monitor is refreshed
        // only when the save succeeded, while the tree is refreshed in both cases.
        if (active->Project()->Save(PgWorkspace::Message))
            owner->RefreshFileMonitor(active->Project());
        QApplication::restoreOverrideCursor();
    }
    model_->RefreshRow(0);
    RefreshAll();
}

// Opening files.

IScribepad* PgProjTreeCtrl::Editor(const char* component) const
{
    // Asked when needed: the IDE publishes its editors after the modules loaded.
    IfUnknown* found = IfComponentRegistry::Lookup(component);
    // Null when the component is not there or does not offer the interface. The caller releases
    // what it gets.
    return found ? static_cast<IScribepad*>(found->QueryInterface(IfScribepadCLSID())) : nullptr;
}

void PgProjTreeCtrl::OpenFiles(const std::vector<std::string>& paths)
{
    // While debugging, files go to the scribepad itself; otherwise EditorDispatch receives them.
    IScribepad* editor = Editor(PgTreeBuild::IsDebugging() ? "scribepad" : "EditorDispatch");
    if (!editor)
        return;
    for (const std::string& path : paths)
        editor->OpenFile(path.c_str(), 1, nullptr);
    editor->Release();
    model_->RefreshRow(0);
}

void PgProjTreeCtrl::OpenWith(const std::string& path)
{
    // The tool chain's associations, the general ones only when the chain's give none.
    std::vector<std::string> entries;
    if (Hooks().viewerEntries) {
        entries = Hooks().viewerEntries(path);
    } else {
        PgWorkspace* owner = PgWorkspace::Instance();
        PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
        if (active)
            PgViewerAssociationsHolder(active->ToolChain().Name())->FindActions(path, entries);
        if (entries.empty())
            PgViewerAssociationsHolder()->FindActions(path, entries);
    }
    // A file without an association opens in the built-in editor.
    bool editor = entries.empty();
    // All entries are carried out in their order, and one that fails does not stop the rest. The
    // built-in editor is only noted here and opens once at the end, even if it is listed twice.
    for (const std::string& entry : entries) {
        if (entry == PgViewerAssociations::kBuiltInEditor) {
            editor = true;
        } else if (entry == PgViewerAssociations::kExplorerDefault) {
            if (Hooks().openWithShell)
                Hooks().openWithShell(path);
            else
                PgOpenWithDefaultProgram(path);
        } else {
            // A command line: its file variables come from this tree's selection.
            std::string expanded;
            // The call fills the expanded text, which both failure messages show.
            const PgViewerStart started = PgStartViewerCommand(entry, expanded);
            if (started == PgViewerStart::ExpandFailed)
                PgWorkspace::Message(ResFormatStr(ResFormat(PgRes::kStrViewerExpandFailed) % entry % expanded), 2);
            else if (started == PgViewerStart::StartFailed)
                PgWorkspace::Message(Format(PgRes::kStrViewerStartFailed, expanded), 2);
        }
    }
    if (editor)
        OpenFiles({path});
}

// Mouse and keys.

void PgProjTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0) {
        const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(index.row())];
        // The expand box is one indent wide and begins at the row's depth. With an indent of 16
        // and a depth of 2 it covers 32 to 47 from the column's left edge, which the header gives
        // with scrolling included.
        const int left = header()->sectionViewportPosition(0) + record.depth * metrics_.indent;
        const int x = event->position().toPoint().x();
        if (record.hasChildren && x >= left && x < left + metrics_.indent) {
            // The expand box toggles without touching the selection.
            model_->ToggleRow(index.row());
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void PgProjTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // A copy, not a reference: opening a file or toggling a row may refresh the rows while the
        // record is still in use.
        const PgTreeRow record = rows_->Rows()[static_cast<size_t>(index.row())];
        if (index.column() == 0) {
            if (record.kind == kKindFile)
                OpenWith(record.path);
            else
                model_->ToggleRow(index.row());
        } else if (index.column() == 1) {
            // The same conditions as for the node options command, tested here because the double
            // click does not pass through OnCommand.
            if (RowCanHaveSettings(index.row()) && !record.locked && !PgTreeBuild::IsDebugging())
                NodeOptions(index.row());
            else
                Beep();
        }
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void PgProjTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    const std::vector<int> rows = SelectedRows();
    // Keys with Control, and keys without a selection, go to the base class at the end.
    if (!(event->modifiers() & Qt::ControlModifier) && !rows.empty()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            std::vector<std::string> paths;
            for (int row : rows) {
                const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(row)];
                // One row that is no file gives up the whole list, and the key then goes to the
                // base class.
                if (record.kind != kKindFile) {
                    paths.clear();
                    break;
                }
                paths.push_back(record.path);
            }
            if (!paths.empty() && IfComponentRegistry::Lookup("EditorDispatch")) {
                OpenFiles(paths);
                return;
            }
            break;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (rows.size() == 1) {
                const PgTreeRow& record = rows_->Rows()[static_cast<size_t>(rows[0])];
                // Left toggles only an expanded row and Right only a collapsed one, so Left
                // closes, Right opens, and a row already in the wanted state stays as it is.
                if (record.hasChildren && record.expanded == (event->key() == Qt::Key_Left))
                    model_->ToggleRow(rows[0]);
            }
            // Accepted even when nothing was toggled, so the base class does not apply its own
            // meaning of the arrow keys.
            event->accept();
            return;
        case Qt::Key_Delete:
            if (!RemoveSelection())
                Beep();
            event->accept();
            return;
        default: break;
        }
    }
    QTreeView::keyPressEvent(event);
}

std::vector<PgProjTreeCtrl::MenuItem> PgProjTreeCtrl::ContextMenuItems() const
{
    std::vector<MenuItem> items;
    ResHandle module = DbuGetResourceInstance();
    // The entries are those of the first submenu of the menu resource. Without the resource the
    // list is empty.
    std::unique_ptr<IfMenu> menu = IfGuiResources::FindMenu(module, IfResourceKey(PgRes::kMenuTreeContext));
    if (!menu || menu->items.empty())
        return items;
    const std::string editorFile = EditorFile();
    for (const IfMenuItem& item : menu->items.front().items) {
        if (item.kind == IfMenuItem::Kind::Separator) {
            // Id 0 marks a separator for contextMenuEvent.
            items.push_back({0, {}, false});
            continue;
        }
        if (item.kind != IfMenuItem::Kind::Command)
            continue;
        // The entry for the editor's file bears the file's name, so it is made here, just before
        // the add group entry, and only while the editor has a file.
        if (item.id == PgRes::kCmdAddGroup && !editorFile.empty()) {
            bool enabled = false;
            OnUpdateCommand(PgRes::kCmdAddEditorFile, enabled);
            items.push_back(
                {PgRes::kCmdAddEditorFile, Format(PgRes::kStrAddEditorFile, FileName(editorFile)), enabled});
        }
        // Stays false for an id that OnUpdateCommand does not know, so such an entry is shown
        // disabled.
        bool enabled = false;
        OnUpdateCommand(item.id, enabled);
        items.push_back({item.id, item.text, enabled});
    }
    return items;
}

void PgProjTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu popup(this);
    for (const MenuItem& item : ContextMenuItems()) {
        if (!item.id) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromStdString(item.text));
        action->setEnabled(item.enabled);
        // The id is captured by value, because the item is gone by the time the user picks an
        // entry.
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
    QPoint at = event->globalPos();
    // A menu opened by key appears at the first selected row instead of the event's position, or
    // near the view's corner when nothing is selected.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const std::vector<int> rows = SelectedRows();
        at = rows.empty() ? viewport()->mapToGlobal(QPoint(5, 5))
                          : viewport()->mapToGlobal(visualRect(rows_->index(rows[0], 0)).center());
    }
    popup.exec(at);
}
