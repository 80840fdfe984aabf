#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The project manager module's resources: its strings, menus and accelerator table, compiled
// in as English texts and tables and registered at module start.
namespace PgRes {

enum String : unsigned {
    kStrSaveWorkspace = 18432,
    kStrSaveProject = 18435,
    kStrAddProjectTitle = 18437,
    kStrLoadFailed = 18438,
    kStrOpenWorkspaceTitle = 18448,
    kStrOpenWorkspaceFailed = 18449,
    kStrProjectNotLoaded = 18454,
    kStrSaveProjectFailed = 18468,
    kStrSaveWorkspaceFailed = 18469,
    kStrProjectInWorkspace = 18485,
    kStrConvertOld = 18486,
    kStrSaveWorkspaceAsTitle = 18487,
    kStrWorkspaceFilter = 18573,
    kStrReloadProject = 18576,
    kStrReloadWhileDebugging = 18577,
    kStrReloadWhileBuilding = 18578,
    kStrProjectFilter = 18574,
    kStrToolPrompt = 18514,
    kStrToolVariable = 18515,
    kStrToolTooLong = 18516,
    kStrToolDirectoryVariable = 18517,
    kStrToolStillRunning = 18518,
    kStrToolTerminateFailed = 18519,
    kStrToolListFull = 18520,
    kStrToolNoMenuText = 18521,
    kStrToolNoCommand = 18522,
    kStrToolNewName = 18523,
    kStrToolProgramFilter = 18524,
};

enum Command : uint32_t {
    kCmdOpenWorkspace = 33043,
    kCmdSaveWorkspace = 33044,
    kCmdCloseWorkspace = 33046,
    kCmdAddExistingProject = 33810,
    kCmdConfigureTools = 33028,
};

inline constexpr unsigned kMenuMain = 1280, kMenuView = 1281, kWorkspaceDocStrings = 1282, kMenuToolsFirst = 1313,
                          kMenuToolsSecond = 1360, kMenuFileOpen = 1375, kAccel = 1318;

// The module's compiled-in English texts.
ResHandle EnglishTexts();
// Registers the menus and the accelerator table under `module`.
void RegisterMenus(ResHandle module);

}  // namespace PgRes
