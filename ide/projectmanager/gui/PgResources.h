/*
 * Numbers the texts, commands and menus of the project manager and declares the two functions that
 * supply what stands behind the numbers. EnglishTexts yields a handle to the text table, and
 * RegisterMenus puts the menus and accelerators under the module handle it is given. Both enums
 * are unscoped with a fixed underlying type, so an id goes to an integer parameter without a cast,
 * as when PgSccCommands.cpp builds a ResFormat from a text id. Texts start at 18432, commands at
 * 33024 and menus at 1280, so the three ranges stay apart.
 */
#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The project manager module's resources: its strings, menus and accelerator table, compiled
// in as English texts and tables and registered at module start.
namespace PgRes {

// The entries are grouped by topic, not by number: kStrSaveWorkspace, the lowest with 18432, comes
// after 18501. C++ accepts two enumerators of equal value without a word, so a new number has to
// be compared with the whole list, not only with its neighbours.
enum String : unsigned {
    // Builds and debugging.
    kStrCloseDebugSession = 18443,
    kStrMakeBeforeDebug = 18444,
    kStrSaveWorkspaceBeforeBuild = 18470,
    kStrSaveWorkspaceBeforeBuildFailed = 18471,
    kStrSaveProjectBeforeBuild = 18472,
    kStrSaveProjectBeforeBuildFailed = 18473,
    kStrDebuggerNotLoaded = 18476,
    kStrDebuggerNotStarted = 18477,
    kStrUnknownDebugOption = 18478,
    kStrNoDebugFile = 18479,
    kStrDebugFileMissing = 18480,
    kStrBatchNameEmpty = 18500,
    kStrBatchNameTaken = 18501,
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
    // The workspace window and its tree.
    kStrAddFilesTitle = 18433,
    kStrRemoveItems = 18434,
    kStrRemoveProject = 18439,
    kStrAddGroupTitle = 18446,
    kStrCloseWhileBuilding = 18450,
    kStrTooManyFiles = 18453,
    kStrAlreadyMember = 18461,
    kStrAddEditorFile = 18467,
    kStrOverview = 18493,
    kStrSourceFilter = 18494,
    kStrViewerExpandFailed = 18496,
    kStrViewerStartFailed = 18497,
    kStrSaveWorkspaceTitle = 18498,
    kStrWorkspaceSaveFilter = 18499,
    kStrWorkspaceWindow = 18572,
    kStrTreeHeader = 18575,
    kStrOpenIncludeEntry = 18460,
    kStrIncludeNotFound = 18464,
    kStrCounterpartEntry = 18465,
    kStrNoCounterpart = 18466,
    kStrGoToDefinitionEntry = 18550,
    kStrGoToDefinitionOfEntry = 18551,
    kStrSccEntry1 = 18552,
    kStrSccEntry2 = 18553,
    kStrSccEntry3 = 18554,
    kStrSccEntry4 = 18555,
};

// The source-control commands have an enum of their own in PgSccCommands.h, with numbers from
// 33900 to 33925 that fall inside this range. A number added here must not repeat one of those:
// PgSccCommands::IsCommand would claim it, as it claims 33902 for a check-in.
enum Command : uint32_t {
    // Builds and debugging.
    kCmdMake = 33036,
    kCmdStopBuild = 33037,
    kCmdDebug = 33038,
    kCmdRestartDebug = 33054,
    kCmdClean = 33808,
    kCmdRebuildAll = 33824,
    kCmdBatchBuild = 33882,
    kCmdDebugFromCommandLine = 33937,
    kCmdOpenWorkspace = 33043,
    kCmdSaveWorkspace = 33044,
    kCmdCloseWorkspace = 33046,
    kCmdAddExistingProject = 33810,
    kCmdConfigureTools = 33028,
    // The workspace window and its tree.
    kCmdSaveAll = 33024,
    kCmdShowWorkspace = 33793,
    kCmdCompile = 33035,
    kCmdAddFiles = 33805,
    kCmdNodeOptions = 33807,
    kCmdAddGroup = 33812,
    kCmdTreeProcess = 33815,
    kCmdMakeSelected = 33816,
    kCmdCleanSelected = 33817,
    kCmdSetActiveProject = 33821,
    kCmdRebuildSelected = 33823,
    kCmdRemove = 33881,
    kCmdFitColumns = 33887,
    kCmdImportProject = 33888,
    kCmdAddEditorFile = 33938,
    kCmdGoToDefinition = 33879,
    kCmdSwitchHeaderSource = 33936,
};

// The document strings (1282) and the accelerator table (1318) are numbered in among the menus, so
// a new menu number has to step over them too.
inline constexpr unsigned kMenuMain = 1280, kMenuView = 1281, kWorkspaceDocStrings = 1282, kMenuToolsFirst = 1313,
                          kMenuToolsSecond = 1360, kMenuFileOpen = 1375, kMenuNavigate = 1376, kAccel = 1318,
                          kMenuTreeContext = 1285;

// The module's compiled-in English texts.
ResHandle EnglishTexts();
// Registers the menus and the accelerator table under `module`.
void RegisterMenus(ResHandle module);

}  // namespace PgRes
