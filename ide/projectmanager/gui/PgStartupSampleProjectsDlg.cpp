/*
 * Fills a tree with the example projects of the installed tool chains and copies the chosen one to
 * a folder of the user's. The constructor collects search entries per tool chain, looks for
 * description files below each and passes them to InsertExample, which adds the tree nodes and the
 * rows of three parallel lists. A node carries its row number, or -1 for a folder, and
 * SelectedExample turns the current node back into a row. CopyAndOpen uses that row to build the
 * destination, copies, and stores the path of the workspace found in the copy. OK and a
 * double-click both end there.
 */
#include "ide/projectmanager/gui/PgStartupSampleProjectsDlg.h"

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>

#include "common/fileutil/FuFileUtil.h"
#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace fs = std::filesystem;

namespace {

// The item data under this role is an index into files_, folders_ and toolChainFolders_, or -1 for
// a node that is no example.
constexpr int kRowRole = Qt::UserRole;
constexpr uint32_t kYesNoQuestion = 0x4 | 0x20;
constexpr int kAnswerYes = 6;

// One chooser shared by every dialog, created on first use. While it is empty, CopyAndOpen shows a
// FolderDlg instead.
PgStartupSampleProjectsDlg::FolderChooser& Chooser()
{
    static PgStartupSampleProjectsDlg::FolderChooser chooser;
    return chooser;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at both kinds of separator and drops empty parts, so "\a\\b/c" gives a, b and c, and a
// path of separators alone gives an empty list.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (!IsSeparator(c)) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Puts exactly one separator at the seam: "C:\T\" and "\config" give "C:\T\config". An empty side
// adds no separator, which lets callers pass an empty directory or example folder.
std::string Join(const std::string& folder, std::string name)
{
    while (!name.empty() && IsSeparator(name.front()))
        name.erase(0, 1);
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    return IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::string WithoutTrailingSeparator(std::string path)
{
    // A path that is a single separator is kept, as cutting it would leave an empty string.
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

// A further folder an example's description names: a relative path that stays inside the
// example's folder (and so inside the destination). A description could otherwise copy any
// folder of the machine to any place.
bool StaysInside(const std::string& entry)
{
    // The colon is looked for separately because a drive-relative path such as "D:x" has no
    // leading separator.
    if (entry.empty() || IsSeparator(entry.front()) || entry.find(':') != std::string::npos ||
        entry.find('$') != std::string::npos)
        return false;
    std::string normalized;
    return FuNormalizePath(entry, normalized) && !normalized.empty() && normalized != "." &&
           normalized.rfind("..", 0) != 0;
}

// The sorting fixes the order in which examples enter the tree, and which workspace counts as the
// first in CopyAndOpen.
std::vector<std::string> FindFiles(const std::string& pattern, const std::string& directory)
{
    std::vector<std::string> files;
    FuFindFiles(pattern, directory, files, true);
    std::sort(files.begin(), files.end());
    return files;
}

bool HoldsFiles(const std::string& folder)
{
    // The error_code overloads report failure by their result instead of throwing. A missing
    // folder counts as not holding files; a folder that exists but cannot be read counts as
    // holding them, because is_empty then returns false, so the user is asked.
    std::error_code error;
    return fs::is_directory(platform::ToPosixPath(folder), error) &&
           !fs::is_empty(platform::ToPosixPath(folder), error);
}

}  // namespace

FolderDlg::FolderDlg(QWidget* parent, const std::string& initialFolder) : YuFolderDialog(parent, initialFolder)
{
    setWindowTitle("Choose destination folder");
}

void PgStartupSampleProjectsDlg::ReadSearchPathFile(const std::string& path, std::vector<SearchEntry>& entries)
{
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(path)))
        return;
    const PxXmlNode root = loader.RootElement();
    if (root.Name() != "searchpath")
        return;
    // These entries are read whatever the file's version is, and have no destination prefix.
    for (PxXmlNode dir = root.FirstChild("dir"); dir; dir = dir.NextSibling("dir"))
        entries.push_back({dir.Value(), {}});
    // The relocate elements count only when the version attribute is exactly "2.0".
    std::string version;
    if (!root.GetAttribute("version", version) || version != "2.0")
        return;
    for (PxXmlNode relocate = root.FirstChild("relocate"); relocate; relocate = relocate.NextSibling("relocate")) {
        SearchEntry entry;
        relocate.GetValue("dir", entry.directory);
        relocate.GetValue("dest", entry.destination);
        entries.push_back(entry);
    }
}

bool PgStartupSampleProjectsDlg::ReadDescription(const std::string& path, Description& description)
{
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(path)))
        return false;
    const PxXmlNode root = loader.RootElement();
    if (!root)
        return false;
    bool found = root.GetValue("name", description.name);
    // The call stands to the left of ||, so it runs even when a value was already found. With the
    // operands swapped, a found name would leave copyDirs unread.
    found = root.GetMultiValue("copyDir", description.copyDirs) > 0 || found;
    found = root.GetValue("description", description.description) || found;
    return found;
}

void PgStartupSampleProjectsDlg::SetFolderChooser(FolderChooser chooser) { Chooser() = std::move(chooser); }

PgStartupSampleProjectsDlg::PgStartupSampleProjectsDlg(QWidget* parent)
    : QDialog(parent), tree_(new QTreeWidget), defaultLocation_(new QCheckBox("&Copy to the default location"))
{
    setObjectName("1353");
    setWindowTitle("Example Applications");
    tree_->setObjectName("2904");
    tree_->setHeaderHidden(true);
    defaultLocation_->setObjectName("2935");

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = box->button(QDialogButtonBox::Ok);
    ok_->setObjectName("1");
    connect(box, &QDialogButtonBox::accepted, this, &PgStartupSampleProjectsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateOk(); });
    // Calls the base class's accept, since the dialog's own would run CopyAndOpen a second time. A
    // double-click on a folder node stops at the row check.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedExample() >= 0 && CopyAndOpen())
            QDialog::accept();
    });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [] { IfHelpLauncher::Instance().ContextHelpLookup("PM_DLG_START_SCREEN"); });
    // Adding the widgets to this layout makes them children of the dialog, which then deletes
    // them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(defaultLocation_);
    layout->addWidget(box);

    std::vector<PmToolChain> chains;
    PmToolChainManager::Instance().GetToolChains(&chains);
    for (const PmToolChain& chain : chains) {
        const std::string installation = chain.GetToolkitDir();
        std::vector<SearchEntry> entries;
        for (const std::string& file : FindFiles("*.searchpath", Join(installation, "config")))
            ReadSearchPathFile(file, entries);
        // The fallback folders apply only when all search path files of this tool chain together
        // gave no entry.
        if (entries.empty())
            entries = {{"src\\examples", {}}, {"examples", {}}};
        // Stays null with a single tool chain, so that its examples start at the top level of the
        // tree.
        QTreeWidgetItem* parentItem = nullptr;
        if (chains.size() > 1) {
            parentItem = new QTreeWidgetItem(tree_, {QString::fromStdString(chain.DisplayName())});
            parentItem->setData(0, kRowRole, -1);
            parentItem->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        }
        for (const SearchEntry& entry : entries) {
            const std::string searched = WithoutTrailingSeparator(Join(installation, entry.directory));
            for (const std::string& file : FindFiles("*.ztsample", searched)) {
                // Cuts the searched folder off the front: "C:\T\examples\a\b.ztsample" searched
                // from "C:\T\examples" becomes "a\b.ztsample" once the leading separator is gone.
                // The min keeps substr from throwing if the file's path is the shorter one.
                std::string relative = file.substr(std::min(file.size(), searched.size()));
                while (!relative.empty() && IsSeparator(relative.front()))
                    relative.erase(0, 1);
                InsertExample(parentItem, file, relative, entry.destination, chain.FolderName());
            }
        }
    }
    tree_->expandAll();
    // Nothing has to be selected yet, so the OK button needs its first state set here.
    UpdateOk();
}

// Walks down the levels of the display path, reusing or creating one node per level; the last
// level is the example. The file must end with the relative path, as the searched folder is
// derived from their lengths.
void PgStartupSampleProjectsDlg::InsertExample(QTreeWidgetItem* parent, const std::string& file,
                                               const std::string& relative, const std::string& prefix,
                                               const std::string& toolChainFolder)
{
    const std::string display = prefix.empty() ? relative : Join(WithoutTrailingSeparator(prefix), relative);
    std::string folderPath;
    std::vector<std::string> levels;
    // The file name is no level of its own: prefix "P" and relative "a\b\x.ztsample" give the
    // folder "P\a\b" and the levels P, a and b, with b as the example.
    if (const size_t separator = display.find_last_of("\\/"); separator != std::string::npos) {
        folderPath = display.substr(0, separator);
        levels = Components(folderPath);
    } else {
        // A description directly in the searched folder is labelled by its file name without
        // extension. Its folder path stays empty, so the copy goes straight into the parent
        // folder.
        const size_t dot = display.rfind('.');
        levels = {dot == std::string::npos ? display : display.substr(0, dot)};
    }
    if (levels.empty())
        return;
    Description description;
    ReadDescription(file, description);

    // The folder levels below the prefix are folders of the searched directory.
    const size_t prefixLevels = Components(prefix).size();
    const std::string searched = WithoutTrailingSeparator(file.substr(0, file.size() - relative.size()));
    std::string onDisk = searched;
    QTreeWidgetItem* current = parent;
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool example = i + 1 == levels.size();
        std::string label = levels[i];
        // Prefix levels exist only in the copy. With prefix "P" and levels P, a and b, the path on
        // disk grows by a and b only.
        if (i >= prefixLevels)
            onDisk = Join(onDisk, levels[i]);
        if (example) {
            if (!description.name.empty())
                label = description.name;
        } else if (i >= prefixLevels) {
            Description folder;
            if (ReadDescription(Join(onDisk, "StartupScreen.nodeinfo"), folder) && !folder.name.empty())
                label = folder.name;
        }
        // Nodes are matched by their shown label among the siblings, so examples in the same
        // folder share its node.
        QTreeWidgetItem* found = nullptr;
        const int count = current ? current->childCount() : tree_->topLevelItemCount();
        for (int k = 0; k < count && !found; ++k) {
            QTreeWidgetItem* child = current ? current->child(k) : tree_->topLevelItem(k);
            if (child->text(0).toStdString() == label)
                found = child;
        }
        if (!found) {
            found = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem(tree_);
            found->setText(0, QString::fromStdString(label));
            if (example) {
                // The row is the list size before the push, hence the index of the entry about to
                // be added. The three lists must grow together.
                found->setData(0, kRowRole, static_cast<int>(files_.size()));
                found->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
                files_.push_back(file);
                folders_.push_back(folderPath);
                toolChainFolders_.push_back(toolChainFolder);
            } else {
                found->setData(0, kRowRole, -1);
                found->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
            }
        }
        current = found;
    }
}

int PgStartupSampleProjectsDlg::SelectedExample() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return -1;
    // Folder nodes hold -1 and so give no example.
    const int row = item->data(0, kRowRole).toInt();
    return row >= 0 && static_cast<size_t>(row) < files_.size() ? row : -1;
}

void PgStartupSampleProjectsDlg::UpdateOk() { ok_->setEnabled(SelectedExample() >= 0); }

void PgStartupSampleProjectsDlg::accept()
{
    if (CopyAndOpen())
        QDialog::accept();
}

bool PgStartupSampleProjectsDlg::CopyAndOpen()
{
    const int row = SelectedExample();
    if (row < 0)
        return false;
    const std::string exampleFolder = WithoutTrailingSeparator(FuGetDirectory(files_[row]));
    std::string personal;
    FuShellFolderApi::Instance().GetPersonalFolder(personal);
    const std::string base = Join(platform::ToStoredPath(personal), "Norvik Zentrio");
    std::string destination;
    if (defaultLocation_->isChecked()) {
        destination = Join(Join(Join(base, toolChainFolders_[row]), "Example Applications"), folders_[row]);
    } else {
        // The base folder is created first so that the chooser can start in it; it remains even if
        // the user then cancels.
        FuCreateDirectories(base);
        std::string chosen;
        if (Chooser()) {
            chosen = Chooser()(base);
        } else {
            FolderDlg folders(this, platform::ToPosixPath(base));
            if (folders.exec() == QDialog::Accepted)
                chosen = YuFolderDialog::GetFolder();
        }
        if (chosen.empty())
            return false;
        // Unlike the default location, a chosen folder gets no "Example Applications" level.
        destination = Join(Join(platform::ToStoredPath(chosen), toolChainFolders_[row]), folders_[row]);
    }
    destination = WithoutTrailingSeparator(destination);

    Description description;
    // The tree keeps only the description's path, so the further folders to copy are read again
    // here.
    ReadDescription(files_[row], description);
    // An earlier copy holds the user's changes: it is overwritten only when the user agrees.
    if (HoldsFiles(destination) && PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrExampleOverwrite) % destination),
                                                    kYesNoQuestion) != kAnswerYes)
        return false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // All entries are checked before anything is copied; one rejected entry stops the whole copy.
    // An empty list passes.
    bool copied = std::all_of(description.copyDirs.begin(), description.copyDirs.end(), StaysInside) &&
                  FuCopyDirectory(exampleFolder, destination, nullptr);
    // Each entry keeps its relative place in the copy, and the first failure skips the rest.
    for (const std::string& entry : description.copyDirs)
        copied = copied && FuCopyDirectory(Join(exampleFolder, entry), Join(destination, entry), nullptr);
    // Looked up in the example's own folder, because the destination may also hold workspaces the
    // user has added.
    const std::vector<std::string> workspaces = FindFiles("*.ztw", exampleFolder);
    if (copied && !workspaces.empty()) {
        const std::vector<std::string> found = FindFiles("*" + FuGetFileName(workspaces.front()), destination);
        if (!found.empty())
            chosenWorkspace_ = found.front();
    }
    // Pairs with setOverrideCursor above. A return between the two would leave the wait cursor on,
    // and the message below should appear with the normal one.
    QApplication::restoreOverrideCursor();
    if (!copied || workspaces.empty())
        PgWorkspace::Ask(ResString(PgRes::kStrExampleNotOpened), 0);
    // The dialog closes even after a failed copy; chosenWorkspace_ is then not set by this call.
    return true;
}
