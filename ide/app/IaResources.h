#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The numbers of the IDE program's resources: its main menu and accelerator table, its
// strings and its commands. The program compiles in its English texts and tables and
// registers them at start.
namespace IaRes {

inline constexpr unsigned kMainMenu = 256;
inline constexpr unsigned kMainAccel = 256;
inline constexpr unsigned kMainToolBar = 261;
// The make-and-restart image the main toolbar's image list gains after its buttons' images.
inline constexpr unsigned kRestartImage = 270;
// The main toolbar's button that the command combo box takes the place of.
inline constexpr int kCmdComboButton = 14;

enum Command : uint32_t {
    kCmdNewWorkspace = 32813,
    kCmdSplitSideBySide = 32803,
    kCmdSplitStacked = 32804,
    kCmdRemoveEmptyPanes = 32805,
    kCmdMoveToNextPane = 32806,
    kCmdMoveToPreviousPane = 32807,
    kCmdCloseOtherTabs = 32808,
    kCmdOptions = 33029,
    kCmdClosePane = 33033,
    kCmdCloseAllTabs = 33034,
    kCmdCloseTab = 33047,
    kCmdDebug = 33038,
    kCmdComboBox = 33040,
    kCmdToggleToolBar = 33041,
    kCmdCloseCurrentTab = 33049,
    kCmdFileProperties = 33051,
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileClose = 57602,
    kCmdPageSetup = 57605,
    kCmdPrintSetup = 57606,
    kCmdRecentFile1 = 57616,
    kCmdRecentWorkspace1 = 57624,
    kCmdAppExit = 57665,
    kCmdAppAbout = 57664,
};

enum String : unsigned {
    kStrOleFailed = 16384,
    kStrNoLogModule = 16386,
    kStrNoEditorModule = 16393,
    kStrNoFindModule = 16394,
    kStrNoProjectModule = 16395,
    kStrBadCommandLine = 16396,
    kStrNoPlatformFile = 16397,
    kStrBadPlatformFile = 16398,
    kStrPlatformAdvice = 16399,
    kStrWrongComponent = 16402,
    kStrKeyColumns = 16387,
    kStrFontText = 16404,
    kStrCollecting = 16405,
    kStrCollectFailed = 16406,
    kStrCollected = 16407,
    kStrKeyTaken = 16389,
    kStrKeyTakenDescribed = 16390,
    kStrKeyTakenNamed = 16391,
    kStrKeyModule = 16392,
    kStrEditorNotStarted = 16408,
    kStrEditorBadVariable = 16409,
    kStrDdeNoServer = 16410,
    kStrDdeCommandFailed = 16411,
    kStrDdeNoTopic = 16412,
    kStrEditorFilter = 16413,
    kStrEditorNoApplication = 16414,
    kStrEditorNoArguments = 16415,
    kStrEditorNoService = 16416,
    kStrNoEditorConfig = 16417,
    kStrNoTextEditor = 16418,
};

// The program's compiled-in English texts.
ResHandle EnglishTexts();
// Registers the main menu, the main toolbar and the program's accelerator table under `module`.
void RegisterMenus(ResHandle module);

}  // namespace IaRes
