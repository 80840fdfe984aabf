/*
 * Holds the debugger's options in one object and moves them to and from a settings section of
 * plain numbers. Load starts from the defaults and replaces each value whose key is found, and
 * Store writes them back under the same keys. Set changes only the values in memory and tells the
 * handlers, so a change outlives the module only if Store runs afterwards.
 */
#include "debugger/gui/module/DgDebugOptions.h"

#include "ToolUtil/general/GeEvent.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "DebugOptions";

// Leaves value untouched when the key cannot be loaded, so the caller's default survives.
void Read(const IfPersistentStorage& storage, const char* key, bool& value) {
    unsigned long stored = 0;
    if (storage.Load(kSection, key, stored)) value = stored != 0;
}

void Read(const IfPersistentStorage& storage, const char* key, int& value) {
    unsigned long stored = 0;
    // Number stores -1 as 4294967295; the inner cast turns that back into -1 even where unsigned
    // long has 64 bits.
    if (storage.Load(kSection, key, stored)) value = static_cast<int>(static_cast<std::int32_t>(stored));
}

void Read(const IfPersistentStorage& storage, const char* key, std::uint32_t& value) {
    unsigned long stored = 0;
    if (storage.Load(kSection, key, stored)) value = static_cast<std::uint32_t>(stored);
}

// Stored as the storage writes numbers: the low 32 bits.
unsigned long Number(int value) { return static_cast<std::uint32_t>(value); }

}  // namespace

DgDebugOptions& DgDebugOptions::Instance() {
    static DgDebugOptions options;
    return options;
}

void DgDebugOptions::Load(const IfPersistentStorage& storage) {
    // Without this reset a missing key would keep the value of an earlier Load.
    values_ = Values();
    Read(storage, "AlwaysPickAllInstances", values_.alwaysPickAllInstances);
    Read(storage, "SrcClrAuto", values_.sourceColorAutomatic);
    Read(storage, "SrcClr", values_.sourceColor);
    Read(storage, "StepMode", values_.stepMode);
    Read(storage, "StlDepth", values_.containerDepth);
    Read(storage, "UpdateInterval", values_.updateInterval);
    Read(storage, "GlobalIntegerFormat", values_.globalIntegerFormat);
}

void DgDebugOptions::Store(IfPersistentStorage& storage) const {
    storage.Store(kSection, "AlwaysPickAllInstances", Number(values_.alwaysPickAllInstances));
    storage.Store(kSection, "SrcClrAuto", Number(values_.sourceColorAutomatic));
    storage.Store(kSection, "SrcClr", static_cast<unsigned long>(values_.sourceColor));
    storage.Store(kSection, "StepMode", Number(values_.stepMode));
    storage.Store(kSection, "StlDepth", Number(values_.containerDepth));
    storage.Store(kSection, "UpdateInterval", Number(values_.updateInterval));
    storage.Store(kSection, "GlobalIntegerFormat", Number(values_.globalIntegerFormat));
}

bool DgDebugOptions::Set(const Values& values) {
    if (values == values_) return false;
    values_ = values;
    // The new values are already in place here, so a handler that calls Get sees them.
    GeEvent<ChangeEvent>::Notify(ChangeEvent());
    return true;
}
