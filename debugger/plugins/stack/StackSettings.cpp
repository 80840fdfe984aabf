/*
 * Keeps the stack plug-in's choices in one shared object and moves them between memory and
 * persistent storage. The first call of Instance builds the object, whose constructor reads the
 * stored keys over the member defaults. The destructor stores the values again when static objects
 * are destroyed. Code that changes a field in between makes the change in memory, and it reaches
 * the storage when Write runs.
 */
#include "debugger/plugins/stack/StackSettings.h"

#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "StackPlugin";

IfPersistentStorage* Storage() { return IfPersistentStorage::GetStorage("Debug"); }

// The flag is assigned only when Load reports success, so a missing key keeps the default or what
// an earlier key set. A non-zero number counts as true.
void LoadFlag(IfPersistentStorage& storage, const char* key, bool& flag) {
    unsigned long number = 0;
    if (storage.Load(kSection, key, number)) flag = number != 0;
}

void LoadNumber(IfPersistentStorage& storage, const char* key, std::uint32_t& value) {
    unsigned long number = 0;
    if (storage.Load(kSection, key, number)) value = static_cast<std::uint32_t>(number);
}

}  // namespace

StackSettings& StackSettings::Instance() {
    static StackSettings settings;
    return settings;
}

StackSettings::StackSettings() { Read(); }

// These values repeat the member initialisers in the header; change both together, or a reset and
// a first start would differ.
void StackSettings::SetDefaults() {
    Enabled = true;
    OverflowWarningsEnabled = true;
    WarningThreshold = 90;
    SpWarningsEnabled = true;
    WarnHow = 0;
    UseTrigger = true;
    TriggerName = "main";
    LimitSize = false;
    ByteLimit = 50;
}
StackSettings::~StackSettings() { Write(); }

void StackSettings::Read() {
    IfPersistentStorage* storage = Storage();
    if (storage == nullptr) return;
    LoadFlag(*storage, "Enabled", Enabled);
    // An older key that set both kinds of warning; the specific keys come after it.
    bool both = true;
    unsigned long number = 0;
    // With WarningsEnabled stored as 0, SpWarningsEnabled as 1 and no OverflowWarningsEnabled,
    // overflow warnings end up off and stack pointer warnings on.
    if (storage->Load(kSection, "WarningsEnabled", number)) {
        both = number != 0;
        OverflowWarningsEnabled = both;
        SpWarningsEnabled = both;
    }
    LoadFlag(*storage, "OverflowWarningsEnabled", OverflowWarningsEnabled);
    LoadNumber(*storage, "WarningThreshold", WarningThreshold);
    LoadFlag(*storage, "SpWarningsEnabled", SpWarningsEnabled);
    // A stored number other than 1 becomes 0, the debug log alone.
    if (storage->Load(kSection, "WarnHow", number)) WarnHow = number == 1 ? 1 : 0;
    LoadFlag(*storage, "UseTrigger", UseTrigger);
    std::string text;
    if (storage->Load(kSection, "TriggerName", text)) TriggerName = text;
    LoadFlag(*storage, "LimitSize", LimitSize);
    LoadNumber(*storage, "ByteLimit", ByteLimit);
}

void StackSettings::Write() const {
    IfPersistentStorage* storage = Storage();
    if (storage == nullptr) return;
    storage->Store(kSection, "Enabled", static_cast<unsigned long>(Enabled));
    storage->Store(kSection, "OverflowWarningsEnabled", static_cast<unsigned long>(OverflowWarningsEnabled));
    storage->Store(kSection, "WarningThreshold", static_cast<unsigned long>(WarningThreshold));
    storage->Store(kSection, "SpWarningsEnabled", static_cast<unsigned long>(SpWarningsEnabled));
    storage->Store(kSection, "WarnHow", static_cast<unsigned long>(WarnHow));
    storage->Store(kSection, "UseTrigger", static_cast<unsigned long>(UseTrigger));
    storage->Store(kSection, "TriggerName", TriggerName);
    storage->Store(kSection, "LimitSize", static_cast<unsigned long>(LimitSize));
    storage->Store(kSection, "ByteLimit", static_cast<unsigned long>(ByteLimit));
}
