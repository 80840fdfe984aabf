#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The debugger module's string and command ids, and its English texts.
namespace DgRes {

enum : unsigned {
    kStrSingleStepQuestion = 19491,
    kStrFileChanged = 19492,
    kStrDriverError = 19493,
    kStrRunToFailed = 19494,
    kStrStartReasonOther = 19506,
    kStrStartReasonCannotLoad = 19507,
    kStrStartReasonNoEntry = 19508,
    kStrStartReasonRefused = 19509,
    kStrStartReasonVersion = 19510,
    kStrStartError = 19511,
    kStrFlashLoaderError = 19513,
    kStrLoadFailed = 19514,
    kStrStopFailed = 19518,
    kStrScriptFailed = 19519,
    kStrMacroFilter = 19522,
    kStrMacroTitle = 19523,
    kStrMacroName = 19524,
    kStrMacroParameters = 19525,
    kStrMacroFile = 19526,
    kStrBuiltInFunction = 19527,
    kStrMacroNotAFile = 19528,
    kStrBadContainerDepth = 19587,
    kStrBadUpdateInterval = 19588,
};

// The main debugger commands.
enum : std::uint32_t {
    kCmdGo = 34308,
    kCmdStop = 34309,
    kCmdRestart = 34310,
    kCmdStepInto = 34311,
    kCmdReset = 34312,
    kCmdStepOver = 34392,
    kCmdStepOut = 34403,
    kCmdRefresh = 34439,
    kCmdMacros = 34413,
    kCmdLogFile = 34386,
    kCmdMemoryRestore = 34502,
    kCmdMemorySave = 34503,
    kCmdControlBar = 33042,
};

// The accelerator table and the tool bar of the debugger.
enum : unsigned { kAccelDebug = 1810, kToolbarDebug = 1817 };

ResHandle EnglishTexts();
// Registers the module's accelerator table and tool bar under the module's instance.
void RegisterResources(ResHandle module);

}  // namespace DgRes
