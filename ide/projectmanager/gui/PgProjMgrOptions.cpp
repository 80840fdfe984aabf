/*
 * Keeps one set of preferences in memory for the process, reading it from the global storage once
 * and writing it back at the end of its life.
 */
#include "ide/projectmanager/gui/PgProjMgrOptions.h"

#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kSection = "ProjectManager";

// The argument is unsigned, so one comparison covers the whole range: 0 and 1 stay, while 2, 7 or
// a huge number become 2.
int32_t ThreeWay(unsigned long value) { return value <= 1 ? static_cast<int32_t>(value) : 2; }

}  // namespace

PgProjMgrOptions& PgProjMgrOptions::Instance()
{
    // The wrapper binds loading and storing to the static's lifetime; a plain PgProjMgrOptions can
    // be made without touching the storage.
    struct Stored {
        Stored() { options.Load(IfPersistentStorage::GetGlobalOptionStorage()); }
        ~Stored() { options.Store(IfPersistentStorage::GetGlobalOptionStorage()); }
        PgProjMgrOptions options;
    };
    static Stored stored;
    return stored.options;
}

void PgProjMgrOptions::Load(const IfPersistentStorage& storage)
{
    // Shared by all the loads below, and used only after a successful one, so a missing key keeps
    // the member's default.
    unsigned long value = 0;
    if (storage.Load(kSection, "StopBuildOn", value))
        stopBuildOn = ThreeWay(value);
    if (storage.Load(kSection, "EditorSave", value))
        editorSave = ThreeWay(value);
    if (storage.Load(kSection, "SaveWorkspaceBeforeBuild", value))
        saveWorkspaceBeforeBuild = ThreeWay(value);
    if (storage.Load(kSection, "MakeBeforeDebug", value))
        makeBeforeDebug = ThreeWay(value);
    if (storage.Load(kSection, "ReloadLastWorkspace", value))
        reloadLastWorkspace = value != 0;
    if (storage.Load(kSection, "PlaySoundAfterBuild", value))
        playSoundAfterBuild = value != 0;
    if (storage.Load(kSection, "BrowseInfo", value))
        browseInfo = value != 0;
}

void PgProjMgrOptions::Store(IfPersistentStorage& storage) const
{
    storage.Store(kSection, "StopBuildOn", static_cast<unsigned long>(stopBuildOn));
    storage.Store(kSection, "EditorSave", static_cast<unsigned long>(editorSave));
    storage.Store(kSection, "SaveWorkspaceBeforeBuild", static_cast<unsigned long>(saveWorkspaceBeforeBuild));
    storage.Store(kSection, "MakeBeforeDebug", static_cast<unsigned long>(makeBeforeDebug));
    // The options page edits PgReloadLastWorkspaceValue() for this key, not this member.
    storage.Store(kSection, "ReloadLastWorkspace", static_cast<unsigned long>(reloadLastWorkspace ? 1 : 0));
    storage.Store(kSection, "PlaySoundAfterBuild", static_cast<unsigned long>(playSoundAfterBuild ? 1 : 0));
    storage.Store(kSection, "BrowseInfo", static_cast<unsigned long>(browseInfo ? 1 : 0));
}
