/*
 * Lets the user pick a tool chain and a project template and creates a project from them. A change
 * of tool chain rebuilds rows_ from the template files on disk, FillTree mirrors the rows as tree
 * items that carry their addresses, and ShowDescription follows the current item. Accepting
 * records the chosen row and tool chain, asks for the project file, and then either builds an
 * empty project here or has the workspace create one from the template. CreatedProject still reads
 * the chosen row, so it must be called while the dialog object exists.
 */
#include "ide/projectmanager/gui/PgCreateProjectDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <list>

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgSourceDriver.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = "projtempl";
// ".projtempl": what a template file's path loses to give the template's folder.
constexpr size_t kExtensionLength = 10;
// The item data role under which a tree item keeps the address of its row.
constexpr int kRowRole = Qt::UserRole;
constexpr uint32_t kOkCancelQuestion = 0x1 | 0x20;
constexpr int kAnswerOk = 1;

PgCreateProjectDialog::FileChooser& Chooser()
{
    static PgCreateProjectDialog::FileChooser chooser;
    return chooser;
}

std::string ChooseProjectFile()
{
    // A chooser that has been set replaces the file dialog altogether; an empty path from either
    // one means that no file was chosen.
    if (Chooser())
        return Chooser()();
    IfFileDialog dialog("Project", false, "ztp", nullptr, 0, ResString(PgRes::kStrCreateProjectFilter).c_str(),
                        nullptr);
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty())
        return {};
    return platform::ToStoredPath(dialog.Selection().front().toStdString());
}

// Expects bare line feeds: "a\nb" becomes "a\r\nb", while a carriage return already there would be
// doubled.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, which a signed char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file name without folder and extension.
std::string BaseName(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept. Only the last extension is cut: "C:\work\my.app.ztp" gives "my.app".
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void Insert(QTreeWidgetItem* parent, QTreeWidget* tree, PgCreateProjectDialog::RowData& row)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(row.displayName));
    // The item stores the row's address without owning it, so rows must outlive their items. Each
    // row is allocated on its own, so the address holds when the vector around it grows.
    item->setData(0, kRowRole, QVariant::fromValue(reinterpret_cast<quintptr>(&row)));
    if (PgCreateProjectDialog::GroupData* group = row.AsGroup())
        for (const auto& child : group->children)
            Insert(item, tree, *child);
}

}  // namespace

PgCreateProjectDialog::EmptyProject::EmptyProject()
    : RowData(ResString(PgRes::kStrEmptyProjectDescription), ResString(PgRes::kStrEmptyProjectName))
{
}

// "blink.projtempl" has 15 characters and loses 10, leaving the base "blink"; std::min keeps a
// shorter path from wrapping the length below zero. templateBase reads `file` before templateFile
// moves from it, so it has to be declared first in the class, as members are initialised in
// declaration order.
PgCreateProjectDialog::ProjTemplateData::ProjTemplateData(std::string description, std::string displayName,
                                                          std::string file)
    : RowData(std::move(description), std::move(displayName)),
      templateBase(file.substr(0, file.size() - std::min(file.size(), kExtensionLength))), templateFile(std::move(file))
{
}

// The root element's name decides the kind of row. Null is returned for a file that cannot be
// loaded, lacks a description or display name, or has another root element; ScanDirectory skips
// such files.
std::unique_ptr<PgCreateProjectDialog::RowData> PgCreateProjectDialog::ReadTemplateFile(const std::string& path)
{
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(path)))
        return nullptr;
    const PxXmlNode root = loader.RootElement();
    std::string description, displayName;
    if (!root.GetValue("description", description) || !root.GetValue("displayname", displayName))
        return nullptr;
    if (root.Name() == "template")
        return std::make_unique<ProjTemplateData>(CrLf(description), displayName, path);
    if (root.Name() == "templategroup")
        return std::make_unique<GroupData>(description, displayName);
    return nullptr;
}

bool PgCreateProjectDialog::ScanDirectory(const std::string& directory, const std::string& extension, bool groups,
                                          Rows& rows)
{
    std::error_code error;
    fs::directory_iterator it(platform::ToPosixPath(directory), error);
    // A missing folder counts as an empty one, so a tool chain without templates is no error.
    if (error)
        return error == std::errc::no_such_file_or_directory;
    // Listed in name order, so that the tree does not depend on the file system's order.
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        const std::string name = it->path().filename().string();
        // Names that begin with a dot are left out, as are files with another extension.
        if (name.front() != '.' && it->path().extension() == "." + extension)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = directory + "\\" + name;
        std::unique_ptr<RowData> row = ReadTemplateFile(path);
        if (!row)
            continue;
        if (row->AsTemplate()) {
            rows.push_back(std::move(row));
        } else if (GroupData* group = row->AsGroup(); group && groups) {
            // A group's children lie in the folder named like its file without the extension:
            // "boards.projtempl" is filled from "boards" beside it. The answer is not checked, so
            // a group whose folder cannot be opened still gets its row, just without children.
            ScanDirectory(path.substr(0, path.size() - kExtensionLength), extension, true, group->children);
            rows.push_back(std::move(row));
        }
    }
    return true;
}

void PgCreateProjectDialog::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

PgCreateProjectDialog::PgCreateProjectDialog(PmWorkspace& workspace, QWidget* parent)
    : QDialog(parent), tree_(new QTreeWidget), toolChains_(new QComboBox), description_(new QPlainTextEdit),
      workspace_(workspace)
{
    setObjectName("1331");
    setWindowTitle("Create New Project");
    tree_->setObjectName("2896");
    tree_->setHeaderHidden(true);
    toolChains_->setObjectName("2895");
    description_->setObjectName("2897");
    description_->setReadOnly(true);
    description_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    ok_ = box->button(QDialogButtonBox::Ok);
    ok_->setObjectName("1");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto help = [] { IfHelpLauncher::Instance().ContextHelpLookup("PM_DLG_NEW_PROJECT"); };
    connect(box, &QDialogButtonBox::helpRequested, this, help);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("&Tool chain:"));
    layout->addWidget(toolChains_);
    layout->addWidget(new QLabel("Project &templates:"));
    layout->addWidget(tree_, 3);
    layout->addWidget(new QLabel("Description:"));
    layout->addWidget(description_, 1);
    layout->addWidget(box);

    std::vector<PmToolChain> chains;
    PmToolChainManager::Instance().GetToolChains(&chains);
    // toolChainNames_, toolkitDirs_ and the combo box's item data share the index i, and
    // chosenToolChain_ later indexes the same lists. All of them have to be filled together.
    for (size_t i = 0; i < chains.size(); ++i) {
        toolChainNames_.push_back(chains[i].Name());
        toolkitDirs_.push_back(chains[i].GetToolkitDir());
        toolChains_->addItem(QString::fromStdString(chains[i].DisplayName()), static_cast<int>(i));
    }
    if (toolChains_->count() > 0)
        toolChains_->setCurrentIndex(0);
    // The first fill is done by hand because the signals are connected only afterwards; selecting
    // the first tool chain above therefore does not trigger it.
    BuildRows();
    FillTree();
    ShowDescription();
    connect(toolChains_, &QComboBox::currentIndexChanged, this, [this] {
        BuildRows();
        FillTree();
        ShowDescription();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { ShowDescription(); });
}

PgCreateProjectDialog::~PgCreateProjectDialog()
{
    // The tree's items point at the rows.
    tree_->clear();
}

void PgCreateProjectDialog::BuildRows()
{
    // The items go before the rows they point at, since ShowDescription reads the row of whatever
    // item is current.
    tree_->clear();
    rows_.clear();
    // This row needs no template folder, so it comes first for every tool chain and is the only
    // one when there is none.
    rows_.push_back(std::make_unique<EmptyProject>());
    const QVariant data = toolChains_->currentData();
    // The current data is invalid when the combo box is empty.
    if (!data.isValid())
        return;
    const int index = data.toInt();
    if (index >= 0 && static_cast<size_t>(index) < toolkitDirs_.size())
        ScanDirectory(toolkitDirs_[index] + "\\config\\template\\project", kExtension, true, rows_);
}

void PgCreateProjectDialog::FillTree()
{
    tree_->setCurrentItem(nullptr);
    tree_->clear();
    for (const auto& row : rows_)
        Insert(nullptr, tree_, *row);
    tree_->expandAll();
    // The first row is the empty project, so the dialog has a selection that can be accepted from
    // the start.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Turns the stored address back into the row. The pointer is good only until the next BuildRows,
// which destroys the rows.
PgCreateProjectDialog::RowData* PgCreateProjectDialog::SelectedRow() const
{
    const QTreeWidgetItem* item = tree_->currentItem();
    return item ? reinterpret_cast<RowData*>(item->data(0, kRowRole).value<quintptr>()) : nullptr;
}

void PgCreateProjectDialog::ShowDescription()
{
    RowData* row = SelectedRow();
    const std::string text = row ? row->description : std::string();
    description_->setPlainText(QString::fromStdString(text));

    // The scroll bars come when the text does not fit the edit's client area.
    const QFontMetrics metrics(description_->font());
    const QSize client = description_->viewport()->size();
    bool wide = false;
    int lines = 0;
    size_t start = 0;
    // The comparison includes the end of the text, so an empty text counts as one line and "a\n"
    // as two, the second being empty.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // CrLf put a carriage return before each line feed in template descriptions; it is dropped
        // so that it is not measured.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // One line that reaches the width is enough, and later lines are then no longer measured.
        wide = wide || metrics.horizontalAdvance(QString::fromStdString(line)) >= client.width();
        ++lines;
        start = end + 1;
    }
    // Reaching the height already counts: five lines of 16 pixels need 80, so a client area 80
    // high gets the bar.
    const bool tall = lines * metrics.height() >= client.height();
    description_->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    description_->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A group only holds templates and cannot be created itself; accept makes the same check again
    // for calls that do not come from the button.
    ok_->setEnabled(row && !row->AsGroup());
}

void PgCreateProjectDialog::accept()
{
    RowData* row = SelectedRow();
    if (!row || row->AsGroup())
        return;
    // Recorded before the file is asked for, because CreateProject and CreatedProject work from
    // these members. -1 stands for no tool chain. When no project comes about, the dialog stays
    // open for another try.
    chosenRow_ = row;
    chosenToolChain_ = toolChains_->currentData().isValid() ? toolChains_->currentData().toInt() : -1;
    if (CreateProject())
        QDialog::accept();
}

bool PgCreateProjectDialog::CreateProject()
{
    const std::string path = ChooseProjectFile();
    if (path.empty())
        return false;
    // accept has refused groups, so a row that is not the empty project is a template and
    // AsTemplate can be used without a check below.
    if (chosenRow_->AsEmptyProject())
        return CreateEmptyProject(path);
    PgWorkspace* controller = PgWorkspace::Instance();
    // The engine asks itself before it overwrites an existing file.
    created_ =
        controller ? controller->CreateProjectFromTemplate(chosenRow_->AsTemplate()->templateBase, path) : nullptr;
    return created_ != nullptr;
}

bool PgCreateProjectDialog::CreateEmptyProject(const std::string& path)
{
    std::error_code error;
    // The question comes only for an existing file, and any answer but OK creates nothing. With
    // the error code given, a failing exists call does not throw but counts as no file.
    if (fs::exists(platform::ToPosixPath(path), error) &&
        PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrReplaceProjectFile) % path), kOkCancelQuestion) != kAnswerOk)
        return false;
    // An empty project needs a tool chain for its configurations, so -1 ends here.
    if (chosenToolChain_ < 0 || static_cast<size_t>(chosenToolChain_) >= toolChainNames_.size())
        return false;
    const std::string name = Lower(BaseName(path));
    std::list<PmWorkspace::ProjectHolder> holders;
    workspace_.GetProjects(holders);
    PmProject* before = nullptr;
    // Looks for the first project whose name sorts behind the new one, ignoring case. With "alpha"
    // and "Delta" present, "Beta" goes before "Delta"; an equal name does not stop the search, and
    // `before` stays null when no name is greater.
    for (const auto& holder : holders) {
        // A holder without a project is compared by the file name in its path.
        const std::string other = holder.project ? holder.project->Name() : BaseName(holder.path);
        if (Lower(other) > name) {
            before = holder.project;
            break;
        }
    }
    auto project = std::make_unique<PmProject>();
    project->SetFilePath(path);
    const std::string& chain = toolChainNames_[chosenToolChain_];
    project->AddConfig("Debug", chain, 0, nullptr);
    project->AddConfig("Release", chain, 1, nullptr);
    // The plain pointer is kept first, because release gives up ownership as the project is passed
    // to the workspace.
    created_ = project.get();
    workspace_.InsertProjectBefore(project.release(), before);
    return true;
}

// More than a getter: for a template, each call opens the template's files in the editor again.
PmProject* PgCreateProjectDialog::CreatedProject()
{
    if (chosenRow_ && chosenRow_->AsTemplate())
        OpenTemplateFiles();
    return created_;
}

std::vector<std::string> PgCreateProjectDialog::TemplateFiles(const std::string& templateFile)
{
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(templateFile)))
        return {};
    const PxXmlNode root = loader.RootElement();
    const PxXmlNode files = root.FirstChild("files");
    // A file that is no template or has no "files" element gives an empty list, the same as one
    // that cannot be loaded.
    if (root.Name() != "template" || !files)
        return {};
    std::vector<std::string> names;
    files.GetMultiValue("file", names);
    for (std::string& name : names) {
        std::string failed;
        // The variables are replaced in place. `failed` is not looked at, so the name stays in the
        // list either way.
        IfExpandSingleArgVars(name, false, failed);
    }
    return names;
}

void PgCreateProjectDialog::OpenTemplateFiles() const
{
    // Without a source driver the list is still read, but nothing is opened.
    for (const std::string& name : TemplateFiles(chosenRow_->AsTemplate()->templateFile))
        if (PgSrcDriver* driver = PgSrcDriver::Instance())
            driver->OpenAt(name, 1, 1);
}
