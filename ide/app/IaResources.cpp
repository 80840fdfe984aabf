/*
 * Holds the program's English texts and its menu, toolbar and accelerator definitions as
 * compiled-in data. The texts form one constant table that EnglishTexts wraps and hands out as a
 * resource handle. RegisterMenus passes the other definitions to IfGuiResources under the module
 * handle its caller gives. Command numbers tie the parts together: the same number stands in a
 * menu item, a toolbar button, an accelerator and the text that describes the command, so a
 * changed number has to change in all of them.
 */
#include "ide/app/IaResources.h"

#include <Qt>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace IaRes {

namespace {

// Messages and command descriptions share this table, so a number may stand for one text only,
// whichever enum it comes from. A plain number is a command for which the header has no name. In a
// command's text the part before the line break is a full sentence and the part after it a short
// name, as in "Opens an existing document" and "Open". The placeholders are filled by position:
// for kStrWrongComponent the platform check supplies the file first and the advice second, so a
// translation or a new wording must keep the meaning of %1% and %2%. The entries do not follow the
// order of their numbers.
constexpr ResStringEntry kTexts[] = {
    {kStrOleFailed, "The IDE could not initialise its component services."},
    {kStrNoLogModule, "The log window module (logpane) could not be loaded. The IDE starts without message windows."},
    {kStrNoEditorModule, "The editor module (scribepad) could not be loaded. The IDE starts without the editor."},
    {kStrNoFindModule,
     "The find in files module (filegrep) could not be loaded. The IDE starts without Find in Files."},
    {kStrNoProjectModule,
     "The project manager module (planview) could not be loaded. The IDE starts without workspaces and projects."},
    {kStrBadCommandLine,
     "Invalid command line:\n%1%\n\nUsage: benchide [file | --SELFTEST <argument> | --DBG <four or more arguments>]"},
    {kStrNoPlatformFile, "The platform description %1% could not be read. The installed components are not checked."},
    {kStrBadPlatformFile, "The platform description %1% is not valid.\n\n%2%"},
    {kStrPlatformAdvice, "The installation is incomplete or inconsistent. Please reinstall the product."},
    {kStrWrongComponent, "The component %1% does not have the version this installation requires.\n\n%2%"},
    {kStrKeyColumns, "Command\nPrimary\nSecondary"},
    {kStrFontText, "%1%, %2% pt"},
    {kStrCollecting, "Collecting the installed components..."},
    {kStrCollectFailed, "The list of installed components could not be completed."},
    {kStrCollected, "Ready"},
    {kStrKeyTaken, "The key %1% is already in use."},
    {kStrKeyTakenDescribed, "The key %1% is already assigned to the command \"%2%\" (%3%)."},
    {kStrKeyTakenNamed, "The key %1% is already assigned to the command \"%2%\"."},
    {kStrKeyModule, "The command belongs to %1%."},
    {kStrEditorNotStarted, "The external editor could not be started:\n%1%"},
    {kStrEditorBadVariable,
     "The editor arguments\n%1%\nhold the variable %2%, which the external editor does not know."},
    {kStrDdeNoServer, "The DDE editor %1% does not answer."},
    {kStrDdeCommandFailed, "The DDE editor did not carry out the command\n%1%"},
    {kStrDdeNoTopic, "A DDE command string has no topic: begin it with the topic and a blank."},
    {kStrEditorFilter, "Programs|*|All Files (*.*)|*||"},
    {kStrEditorNoApplication, "Please enter the editor program."},
    {kStrEditorNoArguments,
     "No arguments are given to the editor: it will not know which file to open. Do you want to enter them?"},
    {kStrEditorNoService, "No DDE service is given. Do you want to enter it?"},
    {kStrNoEditorConfig, "The editor configuration is not available."},
    {kStrNoTextEditor, "The text editor is not available."},
    {kCmdSplitSideBySide, "Splits the editor area into panes side by side\nSplit Side by Side"},
    {kCmdSplitStacked, "Splits the editor area into panes one above the other\nSplit Stacked"},
    {kCmdMoveToNextPane, "Moves the tabs of the active pane to the next pane\nMove to Next Pane"},
    {kCmdMoveToPreviousPane, "Moves the tabs of the active pane to the previous pane\nMove to Previous Pane"},
    {kCmdCloseOtherTabs, "Closes every tab of the active pane but the current one\nClose Other Tabs"},
    {kCmdClosePane, "Closes the active pane with its tabs\nClose Pane"},
    {kCmdCloseAllTabs, "Closes every tab of the active pane\nClose All Tabs"},
    {kCmdCloseCurrentTab, "Closes the current tab\nClose Tab"},
    {kCmdFileNew, "Creates a new document\nNew"},
    {kCmdFileOpen, "Opens an existing document\nOpen"},
    {kCmdAppExit, "Quits the application\nExit"},
    {kCmdAppAbout, "Displays program information\nAbout"},
    {kCmdComboBox, "Finds the text typed in the box\nFind Box"},
    {57603, "Saves the active document\nSave"},
    {33024, "Saves every open document\nSave All"},
    {57607, "Prints the active document\nPrint"},
    {57635, "Cuts the selection to the clipboard\nCut"},
    {57634, "Copies the selection to the clipboard\nCopy"},
    {57637, "Inserts the clipboard's text\nPaste"},
    {57643, "Undoes the last action\nUndo"},
    {57644, "Redoes the action undone last\nRedo"},
    {57640, "Finds the next occurrence of the find box's text\nFind Next"},
    {33055, "Finds the previous occurrence of the find box's text\nFind Previous"},
    {57636, "Finds a text\nFind"},
    {kCmdDebug, "Makes the active project and starts the debugger\nDebug"},
    {kCmdToggleToolBar, "Shows or hides the main toolbar\nToggle Toolbar"},
};

// Shortens the menu definition below. In the text, "&" marks the access key, and a tab separates
// the name from the shortcut shown beside it.
IfMenuItem Cmd(const char* text, uint32_t id) { return IfMenuItem::Command(text, id); }

}  // namespace

ResHandle EnglishTexts()
{
    // Built on the first call and kept until the program ends, so the handle stays valid for as
    // long as callers need it, and every call returns the same address. The table is given kTexts,
    // which also lasts for the whole run.
    static const ResStringTable table(kTexts);
    return &table;
}

// Adds three definitions under the same module: the menu, the toolbar and the accelerators. Edit,
// Navigate and Project hold nothing but entry points, so their items come from what is inserted
// there; the other menus mix entry points with fixed commands. Each recent list starts with a
// single item that carries the first number of its list. In the toolbar, zeros stand between the
// groups and count as places: starting from 0 at kCmdFileNew, kCmdComboBox is at 14, which is the
// value of kCmdComboButton. A button or a zero added before it means changing that constant too.
void RegisterMenus(ResHandle module)
{
    using E = IfMenuItem;
    // The entry points where the modules' menu parts go, with the separators that frame them
    // while they have items: "[" one before, "]" one after.
    IfGuiResources::AddMenu(
        module, IfResourceKey(kMainMenu),
        {{E::Popup("&File",
                   {Cmd("&New\tCtrl+N", kCmdFileNew), Cmd("&Open...\tCtrl+O", kCmdFileOpen),
                    Cmd("&Close", kCmdFileClose), E::EntryPoint("[$IP_FILE_OPEN$"), E::EntryPoint("[$IP_FILE$"),
                    E::Separator(), Cmd("New &Workspace", kCmdNewWorkspace), E::Separator(),
                    Cmd("Page Set&up...", kCmdPageSetup), Cmd("P&rint Setup...", kCmdPrintSetup), E::Separator(),
                    E::Popup("Recent &Files", {Cmd("Recent File", kCmdRecentFile1)}),
                    E::Popup("Recent &Workspaces", {Cmd("Recent Workspace", kCmdRecentWorkspace1)}), E::Separator(),
                    Cmd("E&xit", kCmdAppExit)}),
          E::Popup("&Edit", {E::EntryPoint("$IP_EDIT_TOP$]"), E::EntryPoint("$IP_EDIT_BOTTOM$")}),
          E::Popup("&View", {E::EntryPoint("$IP_VIEW_TOP$]"), E::EntryPoint("$IP_VIEW_MESSAGES_TOP$"),
                             E::EntryPoint("$IP_VIEW_MESSAGES$]"), E::EntryPoint("$IP_VIEW$"), E::Separator(),
                             Cmd("&Toolbar", kCmdToggleToolBar)}),
          E::Popup("&Navigate", {E::EntryPoint("$IP_NAVIGATE_BOTTOM$")}),
          E::Popup("&Project", {E::EntryPoint("$IP_MAIN$"), E::EntryPoint("[$IP_PROJECT$")}),
          E::Popup("&Tools", {E::EntryPoint("$IP_TOOLS_APP$]"), E::EntryPoint("$IP_TOOLS_USER_CONFIG$]"),
                              E::EntryPoint("$IP_CODE_TEMPLATES$]"), E::EntryPoint("$IP_TOOLS$"), E::Separator(),
                              Cmd("&Options...", kCmdOptions)}),
          E::Popup("&Window",
                   {Cmd("&Close Tab", kCmdCloseCurrentTab), Cmd("Close &All Tabs", kCmdCloseAllTabs),
                    Cmd("Close &Other Tabs", kCmdCloseOtherTabs), Cmd("Close &Pane", kCmdClosePane), E::Separator(),
                    Cmd("Split &Stacked", kCmdSplitStacked), Cmd("Split Side by S&ide", kCmdSplitSideBySide),
                    E::Separator(), Cmd("Move to &Next Pane", kCmdMoveToNextPane),
                    Cmd("Move to P&revious Pane", kCmdMoveToPreviousPane)}),
          E::Popup("&Help", {E::EntryPoint("$IP_HELP$]"), E::EntryPoint("$IP_HELP_TARGET$]"),
                             E::EntryPoint("$IP_HELP_TARGET_LIST$]"), E::EntryPoint("$IP_HELP_COMMON$]"),
                             Cmd("&About...", kCmdAppAbout)})}});
    // The main toolbar: file and edit commands, the command combo box in the place of button 14
    // (the find box, with the find commands after it) and the debug button.
    IfGuiResources::AddToolBar(
        module, IfResourceKey(kMainToolBar),
        {{kCmdFileNew, kCmdFileOpen, 57603, 33024,        0,     57607, 0,     57635, 57634,    57637, 0,
          57643,       57644,        0,     kCmdComboBox, 57640, 33055, 57636, 0,     kCmdDebug}});
    // The menu texts only show a shortcut; these entries bind the keys. A change to Ctrl+N or
    // Ctrl+O therefore has to be made here and in the File menu's text. The table has the same
    // number as the main menu, 256, and is kept apart from it by being registered through a call
    // of its own.
    IfGuiResources::AddAccelTable(module, IfResourceKey(kMainAccel),
                                  {{Qt::Key_N, IfAccel::Ctrl, kCmdFileNew},
                                   {Qt::Key_O, IfAccel::Ctrl, kCmdFileOpen},
                                   {Qt::Key_F4, IfAccel::Ctrl, kCmdCloseCurrentTab}});
}

}  // namespace IaRes
