/*
 * Supplies the log module's compiled-in English texts and registers its context menu, its Edit
 * menu additions and its key table under the numbers from the header. The module's start takes the
 * text table first, then registers the menus, and makes its menu and key parts last, because those
 * look the resources up by number.
 */
#include "ide/logview/IlResources.h"

#include <Qt>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace IlRes {

namespace {

// A command's text has two parts split by a line feed: the longer description, then the short
// name.
constexpr ResStringEntry kTexts[] = {
    {kStrFrameTitle, "Messages"},
    {kStrBuildCounts, "Errors: %1%, Warnings: %2%"},
    {kStrLogFileFilter, "Text files (*.txt)|*.txt|All files (*.*)|*.*||"},
    {kStrNoLogFileName, "Please name the build log file."},
    {kStrLogFileReadOnly, "The build log file is read-only. Please choose another file."},
    {kStrOptionsPage, "Messages"},
    {kStrBuildMessages, "Messages"},
    {kStrBuildFile, "File"},
    {kStrBuildLine, "Line"},
    {kStrFindFile, "File"},
    {kStrFindLine, "Line"},
    {kStrFindText, "String"},
    {kStrDebugColumn, "Log"},
    {kStrOptionsItem, "&Options..."},
    {kStrToolOutput, "Tool Output"},
    {kStrToolColumn, "Output"},
    {kStrBuild, "Build"},
    {kStrFindInFiles, "Find in Files"},
    {kStrDebugLog, "Debug Log"},
    {kCmdClear, "Removes every line of the window\nClear All"},
    {kCmdNextMessage, "Goes to the next message\nNext Message"},
    {kCmdPreviousMessage, "Goes to the previous message\nPrevious Message"},
    {kCmdOptions, "Sets the options of the message windows\nOptions"},
};

IfMenuItem Cmd(const char* text, uint32_t id) { return IfMenuItem::Command(text, id); }

}  // namespace

ResHandle EnglishTexts()
{
    // Static, so that the handle stays valid after the return and repeated calls give the same
    // table.
    static const ResStringTable table(kTexts);
    return &table;
}

void RegisterMenus(ResHandle module)
{
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuContext),
                            {{IfMenuItem::Popup("Log", {Cmd("&Copy", kCmdCopy), Cmd("Select &All", kCmdSelectAll), Cmd("C&lear All", kCmdClear)})}});
    // The key names after the tabs are label text; the keys themselves come from the table below,
    // so change both together.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuEdit),
                            {{IfMenuItem::Separator(), Cmd("Next Messa&ge\tF4", kCmdNextMessage), Cmd("Previous Message\tShift+F4", kCmdPreviousMessage)}});
    IfGuiResources::AddAccelTable(module, IfResourceKey(kAccel),
                                  {{Qt::Key_F4, 0, kCmdNextMessage}, {Qt::Key_F4, IfAccel::Shift, kCmdPreviousMessage}});
}

}  // namespace IlRes
