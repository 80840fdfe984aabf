/*
 * Supplies the debugger's English texts and registers its keys and tool bar with the framework.
 * The texts sit in a constant table that EnglishTexts wraps once and returns as a resource handle.
 * RegisterResources ties keys and buttons to command ids, and the same ids have their texts in the
 * table, so a command is described in one place however it is reached.
 */
#include "debugger/gui/module/DgResources.h"

#include <Qt>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace {

// The ids 4220 to 4236 are those of the source-colour menu, which fetches each item's caption by
// its id; a colour added there needs a text here. The marks %1% and %2% are places for values such
// as a file name or a reason, so a reworded text has to keep them. A command's text has two parts
// divided by a newline, a full sentence and then a short name, as in "Reset the target" and
// "Reset".
constexpr ResStringEntry kTexts[] = {
    {DgRes::kStrSingleStepQuestion,
     "No breakpoint can be set at '%1%'. Running to it single-steps the program, which may take a long time. "
     "Continue?"},
    {DgRes::kStrFileChanged, "The application file has changed on disk. Do you want to reload it?"},
    {DgRes::kStrDriverError, "The driver reported an error. The debug session is restarted."},
    {DgRes::kStrRunToFailed, "Run to '%1%' is not possible: the location cannot be found."},
    {DgRes::kStrStartReasonOther, "The library could not be loaded, or it is not one this debugger can use."},
    {DgRes::kStrStartReasonCannotLoad, "The library could not be loaded (it is missing or damaged)."},
    {DgRes::kStrStartReasonNoEntry, "The library has no debugger entry."},
    {DgRes::kStrStartReasonRefused, "The library refused to start."},
    {DgRes::kStrStartReasonVersion, "The library has a version that this debugger cannot use."},
    {DgRes::kStrStartError, "The debug session could not load %1%.\n%2%"},
    {DgRes::kStrFlashLoaderError, "The flash loader could not be set up."},
    {DgRes::kStrLoadFailed, "Failed to load the application %1%."},
    {DgRes::kStrStopFailed, "The target did not stop."},
    {DgRes::kStrScriptFailed, "The batch script %1% could not be written."},
    {DgRes::kStrMacroFilter, "Macro files (*.mac)"},
    {DgRes::kStrMacroTitle, "Macro Configuration"},
    {DgRes::kStrMacroName, "Name"},
    {DgRes::kStrMacroParameters, "Parameters"},
    {DgRes::kStrMacroFile, "File"},
    {DgRes::kStrBuiltInFunction, "built-in"},
    {DgRes::kStrMacroNotAFile, "Only existing files can be added to the list of macro files."},
    {DgRes::kStrBadContainerDepth, "The container depth must be a number greater than 0."},
    {DgRes::kStrBadUpdateInterval, "The update interval must be a number of milliseconds greater than 0."},
    {4220, "Black"},
    {4221, "Dark red"},
    {4222, "Dark green"},
    {4223, "Dark yellow"},
    {4224, "Dark blue"},
    {4225, "Dark magenta"},
    {4226, "Dark cyan"},
    {4227, "Dark grey"},
    {4228, "Light grey"},
    {4229, "Red"},
    {4230, "Green"},
    {4231, "Yellow"},
    {4232, "Blue"},
    {4233, "Magenta"},
    {4234, "Cyan"},
    {4235, "White"},
    {4236, "Automatic"},
    {DgRes::kCmdGo, "Run the program\nGo"},
    {DgRes::kCmdStop, "Stop the program\nBreak"},
    {DgRes::kCmdRestart, "Restart the debug session and load the application again\nRestart"},
    {DgRes::kCmdStepInto, "Step into the next statement\nStep Into"},
    {DgRes::kCmdReset, "Reset the target\nReset"},
    {DgRes::kCmdStepOver, "Step over the next statement\nStep Over"},
    {DgRes::kCmdStepOut, "Step out of the current function\nStep Out"},
    {DgRes::kCmdMacros, "Choose and register macro files\nMacros"},
    {DgRes::kCmdRefresh, "Refresh the debugger windows\nRefresh"},
    {DgRes::kCmdLogFile, "Copy the debug log into a file\nLog File"},
    {DgRes::kCmdMemorySave, "Save target memory to a memory image file\nMemory Save"},
    {DgRes::kCmdMemoryRestore, "Restore target memory from a memory image file\nMemory Restore"},
};

}  // namespace

ResHandle DgRes::EnglishTexts() {
    // The table is built at the first call and lives until the program ends, so the returned
    // pointer stays valid and is the same at every call.
    static const ResStringTable table(kTexts);
    return &table;
}

void DgRes::RegisterResources(ResHandle module) {
    // F5 and F11 appear twice and differ only in the modifier: F5 alone runs the program and
    // Shift+F5 stops it; F11 steps in and Shift+F11 steps out.
    IfGuiResources::AddAccelTable(module, IfResourceKey(uint32_t{kAccelDebug}),
                                  {{Qt::Key_F5, 0, kCmdGo},
                                   {Qt::Key_F5, IfAccel::Shift, kCmdStop},
                                   {Qt::Key_F10, 0, kCmdStepOver},
                                   {Qt::Key_F11, 0, kCmdStepInto},
                                   {Qt::Key_F11, IfAccel::Shift, kCmdStepOut}});
    // The zeros are no command ids; they divide the list into three groups: restart, stop and
    // reset, then the three steps, then go.
    IfGuiResources::AddToolBar(
        module, IfResourceKey(uint32_t{kToolbarDebug}),
        {{kCmdRestart, kCmdStop, kCmdReset, 0, kCmdStepOver, kCmdStepInto, kCmdStepOut, 0, kCmdGo}});
}
