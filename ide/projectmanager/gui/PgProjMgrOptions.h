#pragma once
#include <cstdint>

class IfPersistentStorage;

// The project manager's preferences around builds and debugging, in section "ProjectManager"
// of the global settings: loaded on first use, stored when the module unloads (the options page
// edits them in memory). Integers: 0, 1 or 2 (any other stored value reads as 2).
struct PgProjMgrOptions {
    enum StopBuildOn : int32_t { StopOnWarnings = 0, StopOnErrors = 1, NeverStop = 2 };
    enum Choice : int32_t { Never = 0, Ask = 1, Always = 2 };

    int32_t stopBuildOn = NeverStop;
    int32_t editorSave = Always;
    int32_t saveWorkspaceBeforeBuild = Always;
    int32_t makeBeforeDebug = Always;
    bool reloadLastWorkspace = true;
    bool playSoundAfterBuild = true;
    bool browseInfo = true;

    // The one object of the process, loaded from the global settings on the first call and
    // stored when the module's static data goes.
    static PgProjMgrOptions& Instance();

    void Load(const IfPersistentStorage& storage);
    void Store(IfPersistentStorage& storage) const;
};
