/*
 * Merges the accelerators that modules bring with the user's stored key bindings and derives the
 * active accelerator table from the result. Installing a part records its keys as defaults and
 * copies those the user does not hold into the user's maps; the stored bindings are read once,
 * just before the first such copy. RebuildTable then turns module-local commands into dynamic ids,
 * hands the table to the sink and saves. While installing_ is set, rebuilding is held back so that
 * a part causes one rebuild at its end, not one per key.
 */
#include "ide/app/IaAccelManager.h"

#include <algorithm>
#include <cstdio>

#include "common/shellkit/IfLanguage.h"
#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "Accelerators4";
// DecorateMenu adds no shortcut text to ids from 57616 to 57631, both included, or from 65280 up.
constexpr uint32_t kFirstRecentFile = 57616, kLastRecentFile = 57631, kFirstSystemCommand = 65280;

std::string IndexedKey(const char* prefix, unsigned index)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%u", prefix, index);
    return key;
}

bool ReadEntry(const std::string& key, AccelKey& accel, AccelBinding& binding)
{
    IfPerIStream in(IfPersistentStorage::GetGlobalOptionStorage(), kSection, key.c_str());
    // Read wider than they are kept, so that the range test sees the real value: 0x10041 is
    // refused instead of being cut to 0x41. Code 0 is refused too, as it means no key.
    int flags = 0, code = 0;
    unsigned short command = 0;
    in >> flags >> code >> binding.module >> command >> binding.name >> binding.description;
    if (!in.IsGood() || flags < 0 || flags > 0xFF || code <= 0 || code > 0xFFFF)
        return false;
    accel = {static_cast<uint8_t>(flags), static_cast<uint16_t>(code)};
    binding.command = command;
    return true;
}

void WriteEntry(const std::string& key, const AccelKey& accel, const AccelBinding& binding)
{
    // The field order must stay the one ReadEntry extracts.
    IfPerOStream out(IfPersistentStorage::GetGlobalOptionStorage(), kSection, key.c_str());
    out << int{accel.flags} << int{accel.key} << binding.module << int{binding.command} << binding.name
        << binding.description;
}

// Whether a binding of the map already serves the command (a non-dynamic command by its id, a
// dynamic one by its module and local id).
bool HasCommand(const AccelBindings& map, const AccelBinding& binding)
{
    // Equality of bindings covers module and command only, so differing texts do not matter. The
    // map is ordered by key, hence the scan.
    return std::any_of(map.begin(), map.end(), [&](const auto& entry) { return entry.second == binding; });
}

}  // namespace

IaAccelManager::IaAccelManager() = default;

IaAccelManager::~IaAccelManager() = default;

void IaAccelManager::SetTableSink(TableSink sink)
{
    sink_ = std::move(sink);
    // The current table goes out at once, so a sink set late misses nothing. An empty sink
    // detaches the old one.
    if (sink_)
        sink_(table_);
}

bool IaAccelManager::InstallAccelPart(IfAccelPartImpl& part)
{
    installing_ = true;
    // A part that is already installed is not loaded again, and the call returns false.
    std::unique_ptr<IfAccelTable> loaded = parts_.count(&part) ? nullptr : part.Load();
    if (!loaded) {
        installing_ = false;
        return false;
    }
    const ResHandle module = part.Module();
    std::vector<uint32_t>& acquired = parts_[&part];
    std::vector<uint32_t> ids;
    for (const IfAccel& entry : *loaded) {
        // Ids are acquired for every entry, even those the loop below skips; UninstallAccelPart
        // releases exactly the ones listed in acquired. The ids vector stays index for index with
        // the loaded table.
        const uint32_t id = IfDynamicCmdAcquireID(module, entry.command);
        ids.push_back(id);
        if (IfIsDynamicCommandID(id))
            acquired.push_back(id);
    }
    const std::string moduleName = module ? IfLanguageNeutralFileName(IfGetModuleFileName(module)) : std::string();
    // Recorded before the loop, because the first LoadUserBindings rebuilds the table and looks
    // modules up here.
    partModules_[&part] = {moduleName, module};

    bool added = false;
    for (size_t i = 0; i < loaded->size(); ++i) {
        const AccelKey key = IaAccelKeyOf((*loaded)[i]);
        if (!key.key)
            continue;
        // Bindings keep the module-local id; RebuildTable makes it dynamic again.
        const uint32_t local = IfIsDynamicCommandID(ids[i]) ? IfDynamicCmd2ModuleLocal(ids[i]) : ids[i];
        const auto texts = IfCmdResourceString(module, local);
        AccelBinding binding{moduleName, static_cast<uint16_t>(local), texts.second, texts.first};
        // The first default to claim a key keeps it, whether primary or secondary.
        if (defaultPrimary_.count(key) || defaultSecondary_.count(key))
            continue;
        if (part.GetAccelType() == 1) {
            // A second key for a command that has a default primary key is dropped.
            if (HasCommand(defaultPrimary_, binding))
                continue;
            defaultPrimary_[key] = binding;
            // Must come before the test of the user's maps: a default entered earlier would occupy
            // the key and make the loader drop the user's own binding for it.
            LoadUserBindings();
            if (!InUserMaps(key))
                userPrimary_[key] = binding;
        } else {
            defaultSecondary_[key] = binding;
            LoadUserBindings();
            if (!InUserMaps(key))
                userSecondary_[key] = binding;
        }
        added = true;
    }
    installing_ = false;
    if (added)
        RebuildTable();
    return true;
}

bool IaAccelManager::UninstallAccelPart(IfAccelPartImpl& part)
{
    auto found = parts_.find(&part);
    if (found != parts_.end()) {
        for (uint32_t id : found->second)
            IfDynamicCmdReleaseID(id);
        parts_.erase(found);
    }
    // The part's bindings stay in the maps, so its keys are still saved; RebuildTable leaves them
    // out of the table once their module cannot be found.
    partModules_.erase(&part);
    RebuildTable();
    return true;
}

bool IaAccelManager::LoadUserBindings()
{
    // Later calls repeat the first result without reading the storage again.
    if (loaded_)
        return loadResult_;
    loaded_ = true;
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    int primaries = 0, secondaries = 0;
    {
        IfPerIStream in(storage, kSection, "nPrimary");
        in >> primaries;
        // Without a readable primary count nothing is loaded, and the defaults fill the user's
        // maps.
        if (!in.IsGood())
            return loadResult_ = false;
    }
    {
        IfPerIStream in(storage, kSection, "nSecondary");
        in >> secondaries;
    }
    // The counts are outside input: no binding set comes near this many entries, and reading
    // a count of millions of missing entries would stall the start-up.
    constexpr int kMaxEntries = 1024;
    // A negative count reads nothing, and 5000 stops after Prim1023. An unreadable entry is
    // skipped without ending the loop.
    for (int i = 0; i < std::min(primaries, kMaxEntries); ++i) {
        AccelKey key;
        AccelBinding binding;
        if (!ReadEntry(IndexedKey("Prim", static_cast<unsigned>(i)), key, binding))
            continue;
        if (!binding.module.empty())
            binding.module = IfLanguageNeutralFileName(binding.module);
        if (!InUserMaps(key))
            userPrimary_[key] = binding;
    }
    for (int i = 0; i < std::min(secondaries, kMaxEntries); ++i) {
        AccelKey key;
        AccelBinding binding;
        // Primaries are already in place, so a secondary entry for the same key is dropped.
        if (ReadEntry(IndexedKey("Sec", static_cast<unsigned>(i)), key, binding) && !InUserMaps(key))
            userSecondary_[key] = binding;
    }
    const bool installing = installing_;
    // Lowered for this one rebuild, which would otherwise return at once when called from
    // InstallAccelPart, then put back so the rest of the installation stays quiet.
    installing_ = false;
    RebuildTable();
    installing_ = installing;
    return loadResult_ = true;
}

ResHandle IaAccelManager::ModuleNamed(const std::string& name) const
{
    // The loaded modules are those whose parts are installed; a language-specific file name
    // names the same module.
    const std::string specific = IfLanguageSpecificFileName(name);
    for (const auto& [part, module] : partModules_)
        if (module.second && (module.first == specific || module.first == name))
            return module.second;
    return moduleLookup_ ? moduleLookup_(name) : nullptr;
}

void IaAccelManager::RebuildTable()
{
    if (installing_)
        return;
    shortcuts_.clear();
    table_.clear();
    auto add = [&](const AccelBindings& map, bool primary) {
        for (const auto& [key, binding] : map) {
            uint32_t id = 0;
            if (binding.module.empty()) {
                id = binding.command;
            } else if (ResHandle module = ModuleNamed(binding.module)) {
                id = IfModuleLocalCmd2Dynamic(module, binding.command);
            }
            // A command that resolves to no id is left out of the table only; its binding remains
            // in the user's map and is saved.
            if (!id)
                continue;
            table_.push_back(IaAccelOf(key, id));
            // With two primary keys for one command the later in map order shows: of F5 (0x74) and
            // F6 (0x75), F6.
            if (primary)
                shortcuts_[id] = key;
        }
    };
    add(userPrimary_, true);
    add(userSecondary_, false);
    if (sink_)
        sink_(table_);
    Save();
}

void IaAccelManager::Save() const
{
    // Every module's keys rebuild the table while the program starts; the bindings are written
    // again only when they differ from those written last.
    auto same = [](const AccelBindings& a, const AccelBindings& b) {
        // Names and descriptions are compared separately because the equality of AccelBinding
        // ignores them.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && x.second == y.second && x.second.name == y.second.name &&
                   x.second.description == y.second.description;
        });
    };
    // saved_ makes the first call write even when both maps are empty and so equal the empty
    // copies.
    if (saved_ && same(savedPrimary_, userPrimary_) && same(savedSecondary_, userSecondary_))
        return;
    saved_ = true;
    savedPrimary_ = userPrimary_;
    savedSecondary_ = userSecondary_;
    IfPersistentStorage& storage = IfPersistentStorage::GetGlobalOptionStorage();
    storage.DeleteKey(kSection, "nPrimary");
    // Entries past a smaller new count are not deleted, but the loader stops at the count: going
    // from 5 to 3 leaves Prim3 and Prim4 unread.
    IfPerOStream(storage, kSection, "nPrimary") << static_cast<unsigned>(userPrimary_.size());
    storage.DeleteKey(kSection, "nSecondary");
    IfPerOStream(storage, kSection, "nSecondary") << static_cast<unsigned>(userSecondary_.size());
    unsigned index = 0;
    for (const auto& [key, binding] : userPrimary_)
        WriteEntry(IndexedKey("Prim", index++), key, binding);
    index = 0;
    for (const auto& [key, binding] : userSecondary_)
        WriteEntry(IndexedKey("Sec", index++), key, binding);
}

void IaAccelManager::ShortcutText(uint32_t command, std::string& text) const
{
    auto found = shortcuts_.find(command);
    if (found != shortcuts_.end())
        AccelKeyText(found->second.flags, found->second.key, text);
}

void IaAccelManager::DecorateMenu(IfMenu& menu) const
{
    std::function<void(std::vector<IfMenuItem>&)> walk = [&](std::vector<IfMenuItem>& items) {
        for (IfMenuItem& item : items) {
            if (item.kind == IfMenuItem::Kind::Popup) {
                walk(item.items);
                continue;
            }
            if (item.kind != IfMenuItem::Kind::Command)
                continue;
            // Cuts off the text of an earlier decoration, so repeated calls do not pile up keys
            // and a removed shortcut disappears. Text without a tab stays whole.
            item.text = item.text.substr(0, item.text.find('\t'));
            if (item.id == 0 || item.id >= kFirstSystemCommand ||
                (item.id >= kFirstRecentFile && item.id <= kLastRecentFile))
                continue;
            std::string key;
            ShortcutText(item.id, key);
            if (!key.empty())
                item.text += '\t' + key;
        }
    };
    walk(menu.items);
}

void IaAccelManager::SetPrimaryBindings(const AccelBindings& bindings)
{
    userPrimary_ = bindings;
    // Must precede the callback: menu texts come from shortcuts_, which the rebuild refills.
    RebuildTable();
    if (menusChanged_)
        menusChanged_();
}

void IaAccelManager::SetSecondaryBindings(const AccelBindings& bindings)
{
    userSecondary_ = bindings;
    // Changes the table but adds nothing to shortcuts_, which is filled from the primary map
    // alone.
    RebuildTable();
    if (menusChanged_)
        menusChanged_();
}
