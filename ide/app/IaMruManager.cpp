/*
 * Remembers recently used paths in lists, mirrors them in the registry store and offers them as
 * menu commands. A path comes in through AddRecentFile, which makes it absolute, gives it to a
 * list, writes that list and reports the change; a chosen menu entry comes back through OnCmdMsg,
 * which turns the command id into a list and an index and calls the open callback. The id range of
 * a list ties this together: finding its items in a menu, enabling them and dispatching them all
 * go by it, so ranges must not overlap.
 */
#include "ide/app/IaMruManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/RegistryStore.h"

namespace {

// The placeholder items of the lists in the main menu.
constexpr const char* kFilesPlaceholder = "Recent File";
constexpr const char* kWorkspacesPlaceholder = "Recent Workspace";

// Purely textual apart from the current directory: "." and ".." are folded, links are not
// resolved. On an error the path comes back as given.
std::string Absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

IaRecentFileList::IaRecentFileList(uint32_t firstCommand, std::string section, std::string entryFormat, Filter filter,
                                   int size, int displayLength, int numberingStart)
    : firstCommand_(firstCommand), section_(std::move(section)), entryFormat_(std::move(entryFormat)),
      filter_(std::move(filter)), size_(std::max(1, size)), displayLength_(displayLength),
      numberingStart_(numberingStart)
{
}

// Erasing before inserting makes a known path move up instead of appearing twice, and a full list
// then loses nothing. The comparison is exact, so spellings that differ in case are separate
// entries.
void IaRecentFileList::Add(const std::string& path)
{
    std::erase(names_, path);
    names_.insert(names_.begin(), path);
    if (names_.size() > static_cast<size_t>(size_))
        names_.resize(static_cast<size_t>(size_));
}

void IaRecentFileList::Remove(int index)
{
    if (index >= 0 && index < static_cast<int>(names_.size()))
        names_.erase(names_.begin() + index);
}

// With a display length of 30 and a 10-character file name, the first 16 characters of the path
// are kept, then ".../" and the name, 30 in all. The number in front comes on top of that. The
// index must be valid, since at() throws otherwise.
std::string IaRecentFileList::DisplayName(int index) const
{
    std::string name = names_.at(static_cast<size_t>(index));
    if (static_cast<int>(name.size()) > displayLength_) {
        // The file name stays; the folder gives way to "...".
        const std::string file = name.substr(name.find_last_of("/\\") + 1);
        // No room for any folder text beside the four characters of ".../": the file name stands
        // alone, cut if it is itself too long.
        if (static_cast<int>(file.size()) + 4 >= displayLength_)
            name = file.size() > static_cast<size_t>(displayLength_)
                       ? file.substr(0, static_cast<size_t>(displayLength_))
                       : file;
        else
            name = name.substr(0, static_cast<size_t>(displayLength_) - file.size() - 4) + ".../" + file;
    }
    // An ampersand of the path is no mnemonic.
    std::string escaped;
    // Doubling comes after the shortening, so a cut can't split a pair.
    for (char c : name)
        escaped += c == '&' ? std::string("&&") : std::string(1, c);
    return "&" + std::to_string(index + 1 + numberingStart_) + " " + escaped;
}

// Searches depth first and replaces only the first run of adjacent commands in the list's id
// range; a menu without such a run stays as it is.
void IaRecentFileList::UpdateMenu(IfMenu& menu, const std::string& placeholder) const
{
    std::function<bool(std::vector<IfMenuItem>&)> walk = [&](std::vector<IfMenuItem>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind == IfMenuItem::Kind::Popup) {
                if (walk(items[i].items))
                    return true;
                continue;
            }
            if (items[i].kind != IfMenuItem::Kind::Command || !Owns(items[i].id))
                continue;
            size_t end = i;
            while (end < items.size() && items[end].kind == IfMenuItem::Kind::Command && Owns(items[end].id))
                ++end;
            std::vector<IfMenuItem> entries;
            for (int n = 0; n < static_cast<int>(names_.size()); ++n)
                entries.push_back(IfMenuItem::Command(DisplayName(n), firstCommand_ + static_cast<uint32_t>(n)));
            // The placeholder carries the first command id, which is how the next update finds the
            // spot again. Without it an emptied list could not return to the menu.
            if (entries.empty())
                entries.push_back(IfMenuItem::Command(placeholder, firstCommand_));
            items.erase(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(end));
            items.insert(items.begin() + static_cast<long>(i), entries.begin(), entries.end());
            // Stopping here also matters because the erase and insert have shifted the items
            // behind i.
            return true;
        }
        return false;
    };
    walk(menu.items);
}

// Stored names count from 1, so index 0 with "File%d" gives "File1". The format must take exactly
// one int.
std::string IaRecentFileList::EntryName(int index) const
{
    char name[64];
    std::snprintf(name, sizeof name, entryFormat_.c_str(), index + 1);
    return name;
}

// Missing, empty and repeated values are skipped and the rest close up, so an entry's index may
// differ from its stored number until the next write.
void IaRecentFileList::ReadList(const platform::RegistryStore& store, const std::string& applicationKey)
{
    names_.clear();
    const std::string key = applicationKey + "\\" + section_;
    for (int i = 0; i < size_; ++i)
        if (auto value = store.GetValue(key, EntryName(i));
            value && !value->empty() && std::find(names_.begin(), names_.end(), *value) == names_.end())
            names_.push_back(*value);
}

// Slots past the end are deleted, otherwise removed entries would return at the next read. With 3
// names and a size of 8, File1 to File3 are set and File4 to File8 deleted.
void IaRecentFileList::WriteList(platform::RegistryStore& store, const std::string& applicationKey) const
{
    const std::string key = applicationKey + "\\" + section_;
    for (int i = 0; i < size_; ++i) {
        if (i < static_cast<int>(names_.size()))
            store.SetValue(key, EntryName(i), names_[static_cast<size_t>(i)]);
        else
            store.DeleteValue(key, EntryName(i));
    }
}

// ---- manager

IaMruManager::IaMruManager(platform::RegistryStore& store, std::string applicationKey)
    : store_(store), applicationKey_(std::move(applicationKey))
{
}

// The store is held by reference and written here, so it must outlive the manager.
IaMruManager::~IaMruManager()
{
    for (const auto& list : lists_)
        list->WriteList(store_, applicationKey_);
}

// The extension is passed with its dot and compared without regard to case. Only the last dot of
// the file name counts, so dots in folder names don't matter, and a name ending in a dot has no
// extension.
bool IaMruManager::HasExtension(const std::string& path, const std::string& extension)
{
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return false;
    const std::string own = name.substr(dot);
    return own.size() == extension.size() && std::equal(own.begin(), own.end(), extension.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The manager owns the list; the returned pointer stays good when more lists are added, because
// the vector holds the lists by pointer.
IaRecentFileList* IaMruManager::AddRecentList(uint32_t firstCommand, const std::string& section,
                                              const std::string& entryFormat, IaRecentFileList::Filter filter, int size,
                                              int displayLength, int numberingStart)
{
    auto list = std::make_unique<IaRecentFileList>(firstCommand, section, entryFormat, std::move(filter), size,
                                                   displayLength, numberingStart);
    list->ReadList(store_, applicationKey_);
    lists_.push_back(std::move(list));
    return lists_.back().get();
}

// The two filters are opposites, so each path belongs to exactly one list. Eight entries from
// 0xE110 end at 0xE117, right before the workspaces begin at 0xE118; a larger first list would
// claim workspace commands.
void IaMruManager::AddStandardLists(const std::string& installKey)
{
    AddRecentList(
        kFirstFile, "Recent Files", "File%d", [](const std::string& path) { return !HasExtension(path, ".ztw"); }, 8,
        30, 0);
    AddRecentList(
        kFirstWorkspace, "Recent Workspaces\\" + installKey, "File%d",
        [](const std::string& path) { return HasExtension(path, ".ztw"); }, 8, 30, 0);
}

bool IaMruManager::AddRecentFile(const std::string& path)
{
    // Made absolute before the filter and the duplicate check, so a relative and a full spelling
    // of one file become one entry.
    const std::string absolute = Absolute(path);
    for (const auto& list : lists_) {
        if (!list->Accepts(absolute))
            continue;
        list->Add(absolute);
        list->WriteList(store_, applicationKey_);
        if (changed_)
            changed_();
        return true;
    }
    return false;
}

IaRecentFileList* IaMruManager::FindRecentList(uint32_t id) const
{
    for (const auto& list : lists_)
        if (list->Owns(id))
            return list.get();
    return nullptr;
}

bool IaMruManager::IsEnabled(uint32_t id) const
{
    const IaRecentFileList* list = FindRecentList(id);
    // The subtraction can't wrap, since FindRecentList only returns a list whose range contains
    // the id.
    return list && id - list->FirstCommand() < list->Names().size();
}

void IaMruManager::ReadLists()
{
    for (const auto& list : lists_)
        list->ReadList(store_, applicationKey_);
}

void IaMruManager::UpdateMenu(IfMenu& menu) const
{
    for (const auto& list : lists_)
        list->UpdateMenu(menu, list->FirstCommand() == kFirstWorkspace ? kWorkspacesPlaceholder : kFilesPlaceholder);
}

// Returning true means the command was handled, even if the file failed to open; false leaves ids
// outside the lists to others.
bool IaMruManager::OnCmdMsg(uint32_t id)
{
    IaRecentFileList* list = FindRecentList(id);
    if (!list)
        return false;
    const int index = static_cast<int>(id - list->FirstCommand());
    if (index >= static_cast<int>(list->Names().size()))
        return true;  // the placeholder of an empty list
    // A copy, because the open callback may call AddRecentFile, which reorders the names while the
    // path is still in use.
    const std::string path = list->Names()[static_cast<size_t>(index)];
    if (!open_ || !open_(path)) {
        // A file that can no longer be opened leaves the list.
        list->Remove(index);
        list->WriteList(store_, applicationKey_);
    } else {
        // Opening puts it on top again through AddRecentFile; without that it stays.
        return true;
    }
    if (changed_)
        changed_();
    return true;
}
