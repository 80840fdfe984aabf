#pragma once
#include <cstdint>
#include <string>

class IfPersistentStorage;

// A 32-bit setting read from a storage when it is made (the default when the key is missing)
// and written back when it goes, unless told not to.
class PgPersistentValue {
public:
    PgPersistentValue(IfPersistentStorage& storage, std::string section, std::string key, uint32_t defaultValue);
    ~PgPersistentValue();
    PgPersistentValue(const PgPersistentValue&) = delete;
    PgPersistentValue& operator=(const PgPersistentValue&) = delete;

    uint32_t value;
    bool noWriteBack = false;

private:
    IfPersistentStorage& storage_;
    std::string key_, section_;
};

// The module's one value "ReloadLastWorkspace" (section "ProjectManager", default 0): made when
// the module loads, written back when it unloads, edited by the options page. The options
// object stores the same key at unload too, earlier: this value is the one that stays.
PgPersistentValue& PgReloadLastWorkspaceValue();
