#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The numbers of the log module's resources: its menus, key table, strings and commands. The
// module compiles in its English texts and tables and registers them at start.
namespace IlRes {

inline constexpr unsigned kMenuContext = 4003, kMenuEdit = 4004, kAccel = 4005;

enum Command : uint32_t {
    kCmdViewFirst = 36608,  // the View-menu entries of the first sixteen categories
    kCmdViewLast = 36623,
    kCmdClear = 36625,
    kCmdNextMessage = 36626,
    kCmdPreviousMessage = 36627,
    kCmdNothing = 36628,
    kCmdOptions = 36631,
    kCmdBuildStatus = 33286,  // the status bar pane that shows the build's counts
    kCmdCopy = 57634,
    kCmdSelectAll = 57642,
};

enum String : unsigned {
    kStrFrameTitle = 24576,
    kStrBuildCounts = 24577,
    kStrLogFileFilter = 24578,
    kStrNoLogFileName = 24579,
    kStrLogFileReadOnly = 24580,
    kStrOptionsPage = 24581,
    kStrBuildMessages = 24582,
    kStrBuildFile = 24583,
    kStrBuildLine = 24584,
    kStrFindFile = 24585,
    kStrFindLine = 24586,
    kStrFindText = 24587,
    kStrDebugColumn = 24588,
    kStrOptionsItem = 24589,
    kStrToolOutput = 24590,
    kStrToolColumn = 24591,
    kStrBuild = 24592,
    kStrFindInFiles = 24593,
    kStrDebugLog = 24594,
};

ResHandle EnglishTexts();
void RegisterMenus(ResHandle module);

}  // namespace IlRes
