/*
 * Runs the file dialog with a remembered start folder and filter, and holds the IDE's font table
 * with its change event. DoModal splits the expanded initial name into folder and file, falls back
 * to the folder remembered for the category, and shows the dialog. Only an accepted choice is
 * written back: the folder to the "Global" storage, the filter to a map that lasts as long as the
 * process. A project set through SetProject must be in place before DoModal, since it decides
 * which folder is read and stored. Font changes notify the registered handlers at once.
 */
#include "ide/framework/gui/IfFileDialog.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include <QFont>
#include <QStandardPaths>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "RecentBrowseDir";

std::map<std::string, std::string>& RememberedFilters()
{
    static std::map<std::string, std::string> filters;
    return filters;
}

// A failed expansion gives an empty string, which the folder rules below read as "no project" or
// "no workspace".
std::string Expanded(const std::string& variable)
{
    std::string text = variable, failed;
    return IfExpandSingleArgVars(text, false, failed) ? text : std::string();
}

// Paths in the stored form may use either separator.
std::string Posix(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string FolderOf(const std::string& path)
{
    const std::string posix = Posix(path);
    const auto slash = posix.find_last_of('/');
    // A file directly under the root keeps its slash, so "/main.c" gives "/" and not an empty
    // folder; a bare name gives an empty one.
    return slash == std::string::npos ? std::string() : posix.substr(0, slash == 0 ? 1 : slash);
}

std::string Load(const char* key)
{
    std::string value;
    if (IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global"))
        global->Load(kSection, key, value);
    return value;
}

void Store(const char* key, const std::string& folder)
{
    if (IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global"))
        global->Store(kSection, key, folder);
}

std::string Documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(); }

// "Name|*.c;*.h|Other|*.x|" -> pairs of name and patterns.
std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter)
{
    std::vector<std::pair<std::string, std::string>> entries;
    size_t start = 0;
    while (start < filter.size()) {
        const size_t bar = filter.find('|', start);
        // A trailing name without patterns is dropped, while a last pair that lacks its closing
        // bar is still kept.
        if (bar == std::string::npos)
            break;
        const size_t end = filter.find('|', bar + 1);
        entries.emplace_back(filter.substr(start, bar - start), filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return entries;
}

// Qt separates patterns by spaces, so "Name" with "*.c;*.h" becomes "Name (*.c *.h)". DoModal
// compares this text with the selected filter to find the entry again, so both sides must build it
// here.
QString QtFilter(const std::pair<std::string, std::string>& entry)
{
    QString patterns = QString::fromStdString(entry.second);
    patterns.replace(';', ' ');
    return QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.first), patterns);
}

std::map<std::string, QFont*>& Fonts()
{
    static std::map<std::string, QFont*> fonts;
    return fonts;
}

std::vector<IfFontDbEvent::Handler*>& FontHandlers()
{
    static std::vector<IfFontDbEvent::Handler*> handlers;
    return handlers;
}

}  // namespace

IfFileDialog::IfFileDialog(bool open, const char* defExt, const char* fileName, unsigned flags, const char* filter, QWidget* parent)
    : IfFileDialog(nullptr, open, defExt, fileName, flags, filter, parent)
{
}

IfFileDialog::IfFileDialog(const char* category, bool open, const char* defExt, const char* fileName, unsigned flags,
                           const char* filter, QWidget* parent)
    : QFileDialog(parent), initialName_(fileName ? fileName : ""), category_(category ? category : ""),
      filter_(filter ? filter : "")
{
    setObjectName("IfFileDialog");
    // Qt wants this option set before the other dialog properties.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Opening allows several existing files; saving accepts one name that need not exist yet.
    setFileMode(open ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    if (defExt && *defExt)
        setDefaultSuffix(defExt);
    if (category) {
        project_ = Expanded("$PROJ_PATH$");
        workspace_ = Expanded("$WS_PATH$");
    }
    QStringList filters;
    for (const auto& entry : SplitFilter(filter_))
        filters << QtFilter(entry);
    if (!filters.isEmpty())
        setNameFilters(filters);
}

// "/src/My App.prj" gives "SourceFileInProj-src-my-app-prj". Paths that differ only in case or
// punctuation share one key.
std::string IfFileDialog::ProjectKey(const std::string& projectPath)
{
    std::string key = "SourceFileInProj";
    for (unsigned char c : projectPath)
        key += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    return key;
}

// A known project outranks the stored folder for "Workspace" and "Project", but for "SourceFile"
// it only selects the key and serves as fallback. Those three end at the documents folder when
// nothing else is known; any other category may return empty, and DoModal then leaves the dialog's
// directory alone.
std::string IfFileDialog::RememberedFolder() const
{
    const std::string projectFolder = project_.empty() ? std::string() : FolderOf(project_);
    if (category_.empty())
        return {};
    if (category_ == "Workspace") {
        if (!projectFolder.empty())
            return projectFolder;
        std::string stored = Load("Workspace");
        return stored.empty() ? Documents() : stored;
    }
    if (category_ == "Project") {
        if (!projectFolder.empty())
            return projectFolder;
        if (!workspace_.empty())
            return FolderOf(workspace_);
        std::string stored = Load("Proj");
        return stored.empty() ? Documents() : stored;
    }
    if (category_ == "SourceFile") {
        if (!project_.empty()) {
            std::string stored = Load(ProjectKey(project_).c_str());
            return stored.empty() ? projectFolder : stored;
        }
        std::string stored = Load("SourceFile");
        return stored.empty() ? Documents() : stored;
    }
    return Load(("Recent-" + category_).c_str());
}

void IfFileDialog::StoreFolder(const std::string& folder)
{
    if (category_ == "Workspace") {
        Store("Workspace", folder);
    } else if (category_ == "Project") {
        Store("Proj", folder);
    } else if (category_ == "SourceFile") {
        // With a project both keys are written, so a later dialog without a project also starts in
        // the folder last used.
        if (!project_.empty())
            Store(ProjectKey(project_).c_str(), folder);
        Store("SourceFile", folder);
    } else if (!category_.empty()) {
        Store(("Recent-" + category_).c_str(), folder);
    }
}

int IfFileDialog::DoModal()
{
    selection_.clear();
    std::string name = initialName_;
    std::string file;
    folder_.clear();
    if (!name.empty()) {
        // A lone variable such as "$PROJ_DIR$" names a folder. The added separator makes the split
        // below take the whole expansion as folder and leave the file name empty.
        if (name.size() > 1 && name.front() == '$' && name.back() == '$')
            name += '\\';
        std::string failed;
        IfExpandSingleArgVars(name, false, failed);
        name = Posix(name);
        const auto slash = name.find_last_of('/');
        folder_ = slash == std::string::npos ? std::string() : name.substr(0, slash == 0 ? 1 : slash);
        file = slash == std::string::npos ? name : name.substr(slash + 1);
        if (!file.empty())
            selectFile(QString::fromStdString(file));
    }
    // The folder in the initial name wins; the remembered one is consulted only when the name has
    // none.
    if (folder_.empty())
        folder_ = RememberedFolder();
    if (!folder_.empty())
        setDirectory(QString::fromStdString(folder_));

    const auto entries = SplitFilter(filter_);
    // Indexing creates an empty entry for a new category, which the loop treats as nothing
    // remembered. Dialogs without a category share the entry of the empty name.
    const std::string& remembered = RememberedFilters()[category_];
    for (const auto& entry : entries)
        if (!remembered.empty() && entry.second == remembered) {
            selectNameFilter(QtFilter(entry));
            break;
        }

    // Cancelling returns before anything is stored, and the selection stays empty because it was
    // cleared on entry.
    if (exec() != QDialog::Accepted)
        return QDialog::Rejected;
    selection_ = selectedFiles();
    if (selection_.isEmpty())
        return QDialog::Rejected;
    const std::string first = selection_.front().toStdString();
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Choosing a ".ztw" file, in any letter case, moves the dialog to the "Workspace" category
    // before storing, so folder and filter are remembered there. Only the first selected file
    // counts, and the object keeps the new category afterwards.
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".ztw") == 0 && category_ != "Workspace")
        category_ = "Workspace";
    StoreFolder(FolderOf(first));
    // Stays empty when no entry matches the selected filter, which clears the remembered one.
    std::string pattern;
    for (const auto& entry : entries)
        if (QtFilter(entry) == selectedNameFilter())
            pattern = entry.second;
    RememberedFilters()[category_] = pattern;
    return QDialog::Accepted;
}

// After a cancelled dialog the selection is empty, so there is no chosen path to collapse.
bool IfFileDialog::GetCollapsedPath(std::string& path) const
{
    path = selection_.isEmpty() ? std::string() : selection_.front().toStdString();
    std::string collapsed;
    if (!initialName_.empty() && IfReverseExpandSingleArgVars(initialName_, path, collapsed))
        path = collapsed;
    return true;
}

QFont* IfFontDb::GetFont(const std::string& category)
{
    auto found = Fonts().find(category);
    return found == Fonts().end() ? nullptr : found->second;
}

// The table stores the pointer only and nothing here deletes a font, neither on replacement nor on
// removal. Handlers are told even when the same pointer is set again.
void IfFontDb::SetFont(const std::string& category, QFont* font)
{
    Fonts()[category] = font;
    IfFontDbEvent(IfFontDbEvent::Changed).Notify();
}

void IfFontDb::RemoveFont(const std::string& category)
{
    Fonts().erase(category);
    IfFontDbEvent(IfFontDbEvent::Changed).Notify();
}

IfFontDbEvent::Handler::Handler() { FontHandlers().push_back(this); }

IfFontDbEvent::Handler::~Handler()
{
    auto& handlers = FontHandlers();
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

void IfFontDbEvent::Notify() const
{
    // The copy lets handlers register or leave during the walk: each is looked up in the live list
    // before its call, so one already destroyed is skipped and a new one waits for the next event.
    const auto snapshot = FontHandlers();
    for (Handler* handler : snapshot)
        if (std::find(FontHandlers().begin(), FontHandlers().end(), handler) != FontHandlers().end())
            handler->HandleEvent(*this);
}
