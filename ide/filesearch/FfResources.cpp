/*
 * Supplies the English texts of the find-in-files search and ties its command to the Edit menu and
 * a keyboard shortcut, both through kCmdFindInFiles.
 */
#include "ide/filesearch/FfResources.h"

#include <Qt>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace FfRes {

namespace {

// The search fills the placeholders by position, so the argument order in Run must match: 2
// matches in 3 files give "Total number of occurrences: 2 in 3 files searched."
constexpr ResStringEntry kTexts[] = {
    {kStrSummary, "Total number of occurrences: %1% in %2% files searched."},
    {kStrCannotRead, "Cannot read %1%: %2%"},
    {kStrSearchError, "Error while searching %1%"},
    {kStrStopped, "The search was stopped."},
    {25348, "Source files (C, C++, headers, assembler)"},
    {25349, "C/C++ source and header files"},
    {25350, "C/C++ source files"},
    {25351, "Header files"},
    {25352, "Assembler files"},
    {25353, "Device description files"},
    {25354, "Macro files"},
    {25355, "Linker command files"},
    {25356, "All files"},
    {kStrStop, "&Stop"},
    {kStrFind, "&Find"},
    {kStrFilterIcf, "Linker configuration files"},
    {kCmdFindInFiles, "Searches files for a text\nFind in Files"},
};

}  // namespace

ResHandle EnglishTexts()
{
    // Static because callers get its address; it is built on the first call.
    static const ResStringTable table(kTexts);
    return &table;
}

void RegisterMenus(ResHandle module)
{
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuEdit),
                            {{IfMenuItem::Separator(), IfMenuItem::Command("Find in F&iles...\tCtrl+Shift+F", kCmdFindInFiles)}});
    // The menu text above spells out the same keys, so change both together.
    IfGuiResources::AddAccelTable(module, IfResourceKey(kAccel), {{Qt::Key_F, IfAccel::Ctrl | IfAccel::Shift, kCmdFindInFiles}});
}

}  // namespace FfRes
