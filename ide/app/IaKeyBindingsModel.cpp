/*
 * Turns the main menu and two key-to-binding maps into categories of commands, and lets the caller
 * view and edit which keys each command has. Build() walks the menu and looks up the keys of each
 * command; Rows() flattens a category into list rows, and EntryOf() turns a row number back into
 * its command for the edits. The same facts are held twice, in the maps that are handed back at
 * the end and in the key lists of the entries that the rows show, so each edit must change both. A
 * separate small state machine turns key presses and releases into one captured combination.
 */
#include "ide/app/IaKeyBindingsModel.h"

#include <algorithm>
#include <functional>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfLanguage.h"
#include "ide/app/IaResources.h"
#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

constexpr uint32_t kFirstRecentFile = 57616, kLastRecentFile = 57631, kFirstSystemCommand = 65280;
constexpr uint32_t kFirstClassLibraryCommand = 57344;
constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

std::string KeyText(const AccelKey& key)
{
    std::string text;
    AccelKeyText(key.flags, key.key, text);
    return text;
}

// The dynamic test comes first, so a dynamic command gets the file of its module whatever its
// number. An empty result means that no module is known: the id is at or above
// kFirstClassLibraryCommand, or the program's own resources have no string for it. CollisionText()
// then leaves out its module line.
std::string ModuleOf(uint32_t command)
{
    if (IfIsDynamicCommandID(command))
        return IfLanguageNeutralFileName(IfGetModuleFileName(IfDynamicCmdModule(command)));
    if (command >= kFirstClassLibraryCommand)
        return {};
    // The program's own commands: its file is their module.
    ResHandle own = DbuGetResourceInstance();
    if (own && own->FindString(command))
        return IfLanguageNeutralFileName(IfGetModuleFileName(own));
    return {};
}

}  // namespace

IaKeyBindingsModel::IaKeyBindingsModel(const IfMenu& menu, AccelBindings primary, AccelBindings secondary)
    : menu_(menu), primary_(std::move(primary)), secondary_(std::move(secondary))
{
    Build();
}

std::string IaKeyBindingsModel::CleanMenuText(const std::string& text)
{
    // Without a tab, find() gives npos and substr() keeps the whole text.
    std::string clean = text.substr(0, text.find('\t'));
    clean.erase(std::remove(clean.begin(), clean.end(), '&'), clean.end());
    if (auto dots = clean.find("..."); dots != std::string::npos)
        clean.erase(dots, 3);
    return clean;
}

// A dynamic command is matched by module file and module-local number together, because that is
// the form BindingFor() stores; the local number alone could equal that of another module's
// command. Other commands are matched by number only, and the module stored with the binding is
// not looked at.
bool IaKeyBindingsModel::Belongs(const AccelBinding& binding, uint32_t command)
{
    if (IfIsDynamicCommandID(command))
        return binding.module == IfLanguageNeutralFileName(IfGetModuleFileName(IfDynamicCmdModule(command))) &&
               binding.command == IfDynamicCmd2ModuleLocal(command);
    return binding.command == command;
}

AccelBinding IaKeyBindingsModel::BindingFor(uint32_t command)
{
    // The second string of the pair is the command's name, which Build() shows too; the first is
    // the longer description used by CollisionText().
    const auto texts = IfCmdResourceString(command);
    const uint32_t local = IfIsDynamicCommandID(command) ? IfDynamicCmd2ModuleLocal(command) : command;
    return {ModuleOf(command), static_cast<uint16_t>(local), texts.second, texts.first};
}

void IaKeyBindingsModel::Build()
{
    categories_.clear();
    const std::vector<IfMenuItem>& bar = menu_.items;
    // The bound i + 1 < size leaves out the last menu and also copes with an empty bar, where size
    // - 1 would wrap around. With five menus, only indexes 0 to 3 are visited.
    for (size_t i = 0; i + 1 < bar.size(); ++i) {
        if (bar[i].kind != IfMenuItem::Kind::Popup)
            continue;
        Category category{CleanMenuText(bar[i].text), {}};
        // Submenus are flattened into the category of their top-level menu. The lambda has to be a
        // std::function because it calls itself by name.
        std::function<void(const std::vector<IfMenuItem>&)> walk = [&](const std::vector<IfMenuItem>& items) {
            for (const IfMenuItem& item : items) {
                if (item.kind == IfMenuItem::Kind::Popup) {
                    walk(item.items);
                    continue;
                }
                // Besides separators and items without an id, this drops the recent file entries
                // and the ids from 65280 up, which therefore get no row and cannot be given a key
                // here.
                if (item.kind != IfMenuItem::Kind::Command || item.id == 0 || item.id >= kFirstSystemCommand ||
                    (item.id >= kFirstRecentFile && item.id <= kLastRecentFile))
                    continue;
                Entry entry;
                entry.command = item.id;
                const std::string name = IfCmdResourceString(item.id).second;
                // The name from the resources is preferred; the menu text, stripped of its
                // mnemonic and shortcut, stands in when there is none.
                entry.name = name.empty() ? CleanMenuText(item.text) : name;
                for (const auto& [key, binding] : primary_)
                    if (Belongs(binding, item.id)) {
                        entry.primary.push_back(key);
                        break;
                    }
                for (const auto& [key, binding] : secondary_)
                    if (Belongs(binding, item.id)) {
                        entry.secondary.push_back(key);
                        break;
                    }
                category.entries.push_back(std::move(entry));
            }
        };
        walk(bar[i].items);
        categories_.push_back(std::move(category));
    }
}

// A command with secondary keys A, B and C gives three rows: the first has the name, the primary
// key and A, the next two have only B and C. The blank name of these further rows is what
// ButtonStates() goes by. An unknown category gives no rows.
std::vector<IaKeyBindingsModel::Row> IaKeyBindingsModel::Rows(size_t category) const
{
    std::vector<Row> rows;
    if (category >= categories_.size())
        return rows;
    for (const Entry& entry : categories_[category].entries) {
        rows.push_back({entry.name, entry.primary.empty() ? "" : KeyText(entry.primary.front()),
                        entry.secondary.empty() ? "" : KeyText(entry.secondary.front())});
        for (size_t k = 1; k < entry.secondary.size(); ++k)
            rows.push_back({"", "", KeyText(entry.secondary[k])});
    }
    return rows;
}

const IaKeyBindingsModel::Entry* IaKeyBindingsModel::EntryOf(size_t category, int row, size_t& within) const
{
    if (category >= categories_.size() || row < 0)
        return nullptr;
    size_t left = static_cast<size_t>(row);
    for (const Entry& entry : categories_[category].entries) {
        // This span must agree with the number of rows that Rows() makes for the entry, or a click
        // would land on the wrong command. A command without keys still takes one row. Say the
        // first entry has three secondary keys: row 2 gives that entry with within 2, while row 3
        // leaves 0 after the subtraction and gives the next entry.
        const size_t span = std::max<size_t>({1, entry.primary.size(), entry.secondary.size()});
        if (left < span) {
            within = left;
            return &entry;
        }
        left -= span;
    }
    return nullptr;
}

IaKeyBindingsModel::Entry* IaKeyBindingsModel::EntryOf(size_t category, int row, size_t& within)
{
    // The const overload does the search. Casting its result back is valid because this overload
    // runs only on a non-const model.
    return const_cast<Entry*>(static_cast<const IaKeyBindingsModel*>(this)->EntryOf(category, row, within));
}

IaKeyBindingsModel::Buttons IaKeyBindingsModel::ButtonStates(size_t category, int row) const
{
    const std::vector<Row> rows = Rows(category);
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return {};
    const Row& r = rows[static_cast<size_t>(row)];
    // Worked out from the cells of the row: a row that shows only a further secondary key has no
    // name and no primary key, so all that can be done there is to remove that key.
    return {!r.secondary.empty(), !r.name.empty(), !r.primary.empty(), !r.name.empty()};
}

std::optional<AccelBinding> IaKeyBindingsModel::Holder(const AccelKey& key) const
{
    if (auto found = primary_.find(key); found != primary_.end())
        return found->second;
    if (auto found = secondary_.find(key); found != secondary_.end())
        return found->second;
    return std::nullopt;
}

std::string IaKeyBindingsModel::CollisionText(const AccelKey& key, const AccelBinding& holder)
{
    const std::string keyText = KeyText(key);
    std::string text;
    if (holder.name.empty())
        text = ResFormatStr(ResFormat(IaRes::kStrKeyTaken) % keyText);
    else if (!holder.description.empty())
        text = ResFormatStr(ResFormat(IaRes::kStrKeyTakenDescribed) % keyText % holder.name % holder.description);
    else
        text = ResFormatStr(ResFormat(IaRes::kStrKeyTakenNamed) % keyText % holder.name);
    if (!holder.module.empty())
        text += "\r\r" + ResFormatStr(ResFormat(IaRes::kStrKeyModule) % holder.module);
    return text;
}

void IaKeyBindingsModel::Release(const AccelKey& key)
{
    primary_.erase(key);
    secondary_.erase(key);
    // The entries must forget the key as well as the maps, since Rows() reads only the entries.
    // Erasing a key that is not there does nothing, so all places can be tried.
    for (Category& category : categories_)
        for (Entry& entry : category.entries) {
            std::erase(entry.primary, key);
            std::erase(entry.secondary, key);
        }
}

// The new key replaces the old primary key, which becomes free. A key that is already in use has
// to go through Release() first: the map entry would be overwritten here, but the former holder's
// row would go on showing the key.
bool IaKeyBindingsModel::AssignPrimary(size_t category, int row, const AccelKey& key)
{
    size_t within = 0;
    Entry* entry = EntryOf(category, row, within);
    if (!entry)
        return false;
    for (const AccelKey& old : entry->primary)
        primary_.erase(old);
    entry->primary.clear();
    primary_[key] = BindingFor(entry->command);
    entry->primary.push_back(key);
    return true;
}

// Adds to the keys the command has already, so the entry can grow by a row. As with
// AssignPrimary(), a key in use must be released first.
bool IaKeyBindingsModel::AddSecondary(size_t category, int row, const AccelKey& key)
{
    size_t within = 0;
    Entry* entry = EntryOf(category, row, within);
    if (!entry)
        return false;
    secondary_[key] = BindingFor(entry->command);
    entry->secondary.push_back(key);
    return true;
}

bool IaKeyBindingsModel::RemovePrimary(size_t category, int row)
{
    size_t within = 0;
    Entry* entry = EntryOf(category, row, within);
    if (!entry || entry->primary.empty())
        return false;
    for (const AccelKey& old : entry->primary)
        primary_.erase(old);
    entry->primary.clear();
    return true;
}

bool IaKeyBindingsModel::RemoveSecondary(size_t category, int row)
{
    size_t within = 0;
    Entry* entry = EntryOf(category, row, within);
    if (!entry || within >= entry->secondary.size())
        return false;
    // The map goes first, because the key to erase there is read from the list element that the
    // next line removes. The index within picks the key shown on the selected row, not just the
    // command's first one.
    secondary_.erase(entry->secondary[within]);
    entry->secondary.erase(entry->secondary.begin() + static_cast<long>(within));
    return true;
}

// Replacing the maps is not enough, as the entries hold their own copies of the keys; Build()
// makes them anew.
void IaKeyBindingsModel::Reset(const AccelBindings& primary, const AccelBindings& secondary)
{
    primary_ = primary;
    secondary_ = secondary;
    Build();
}

// ---- key capture

void IaKeyCapture::KeyDown(uint16_t key)
{
    const bool nothingElse = keyDown_ == 0;
    switch (key) {
    case kVkShift:
    case kVkControl:
    case kVkMenu: {
        bool& down = key == kVkShift ? shiftDown_ : key == kVkControl ? ctrlDown_ : altDown_;
        const bool wasDown = down;
        down = true;
        // While no key is captured, modifiers pile up: Ctrl and then Shift gives both.
        if (!key_)
            (key == kVkShift ? shift_ : key == kVkControl ? ctrl_ : alt_) = true;
        // wasDown keeps the auto-repeat of a held modifier from wiping a capture: with Ctrl still
        // held after Ctrl + L, its repeats must not clear L. A modifier pressed while another key
        // is down leaves the capture alone too.
        if (!wasDown && nothingElse) {
            // A modifier pressed on its own starts a new combination.
            key_ = 0;
            ctrl_ = ctrlDown_;
            shift_ = shiftDown_;
            alt_ = altDown_;
        }
        return;
    }
    default:
        if (key == keyDown_)
            return;  // auto-repeat
        keyDown_ = key;
        key_ = key;
        ctrl_ = ctrlDown_;
        shift_ = shiftDown_;
        alt_ = altDown_;
    }
}

void IaKeyCapture::KeyUp(uint16_t key)
{
    switch (key) {
    case kVkShift:
    case kVkControl:
    case kVkMenu:
        (key == kVkShift ? shiftDown_ : key == kVkControl ? ctrlDown_ : altDown_) = false;
        // Without a captured key the display follows the fingers, so a modifier released on its
        // own disappears again.
        if (!key_)
            (key == kVkShift ? shift_ : key == kVkControl ? ctrl_ : alt_) = false;
        return;
    default:
        // Only the key pressed last counts as held; if A is held and B pressed, the later release
        // of A changes nothing.
        if (key == keyDown_)
            keyDown_ = 0;
    }
}

std::string IaKeyCapture::Text() const
{
    std::string text;
    auto add = [&](uint16_t key) {
        std::string name;
        IfVirtKeyToString(key, name);
        text += name;
    };
    if (ctrl_)
        add(kVkControl), text += " + ";
    if (shift_)
        add(kVkShift), text += " + ";
    if (alt_)
        add(kVkMenu), text += " + ";
    if (key_)
        add(key_);
    else if (text.size() >= 3)
        text.erase(text.size() - 3);  // a modifier alone shows only its name
    return text;
}

// Modifiers alone are not an accelerator: the result is false and the caller's key stays as it
// was.
bool IaKeyCapture::GetAccel(AccelKey& key) const
{
    if (!key_)
        return false;
    key.key = key_;
    key.flags = kFVirtKey | kFNoInvert;
    if (alt_)
        key.flags |= kFAlt;
    if (ctrl_)
        key.flags |= kFControl;
    if (shift_)
        key.flags |= kFShift;
    return true;
}
