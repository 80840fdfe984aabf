/*
 * Supplies the project manager's user-interface resources: English texts kept by number, and menus
 * whose items send command numbers. The two meet in the kCmd ids: where a command has both a text
 * and a menu item, they carry the same id. EnglishTexts hands out one lasting table, while
 * RegisterMenus enters its menus in IfGuiResources under the module handle its caller passes. Menu
 * labels are written in the menus themselves and do not come from the text table, so rewording a
 * command means changing both places.
 */
#include "ide/projectmanager/gui/PgResources.h"

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace PgRes {

namespace {

// Marks such as %1% stand for arguments by number, so a reworded text has to keep the marks it
// has. File filters are pairs of label and pattern divided by bars and closed by two bars;
// semicolons divide several patterns of one pair. Each kCmd text is a sentence, a line break and a
// short name. The %3% of kStrReloadProject follows the question mark without a space, so a text
// put there brings its own gap, as kStrReloadWhileBuilding does with two leading line breaks.
// kWorkspaceDocStrings has seven fields divided by line breaks, the first one empty, so no break
// may be dropped.
constexpr ResStringEntry kTexts[] = {
    {kStrSaveWorkspace, "Do you want to save the changes to the workspace?"},
    {kStrSaveProject, "Do you want to save the changes to the project %1%?"},
    {kStrAddProjectTitle, "Add Existing Project"},
    {kStrLoadFailed, "The project %1% could not be loaded."},
    {kStrOpenWorkspaceTitle, "Open Workspace"},
    {kStrOpenWorkspaceFailed, "The workspace %1% could not be opened."},
    {kStrProjectNotLoaded, "The project %1% of the workspace could not be loaded. It is removed from the workspace."},
    {kStrSaveProjectFailed, "The project %1% could not be saved. Close anyway?"},
    {kStrSaveWorkspaceFailed, "The workspace %1% could not be saved."},
    {kStrProjectInWorkspace, "The project is already in the workspace."},
    {kStrConvertOld,
     "The project has the format of an earlier version. It is converted and saved in the current format. Continue?"},
    {kStrSaveWorkspaceAsTitle, "Save Workspace As"},
    {kStrWorkspaceFilter, "Workspace Files (*.ztw)|*.ztw|All Files (*.*)|*||"},
    {kStrProjectFilter, "Project Files (*.ztp)|*.ztp|All Files (*.*)|*||"},
    {kStrReloadProject, "The project %1% (%2%) was changed outside the IDE. Do you want to reload it?%3%"},
    {kStrReloadWhileDebugging, "\n\nThe debug session is ended first."},
    {kStrReloadWhileBuilding, "\n\nThe running build is stopped first."},
    {kStrToolPrompt, "Enter the arguments of %1%:"},
    {kStrToolVariable, "The argument variable %1% in \"%2%\" cannot be expanded."},
    {kStrToolTooLong,
     "The command line \"%1%\" is too long: command and arguments must be shorter than %2% characters."},
    {kStrToolDirectoryVariable, "The argument variable %1% in the initial directory cannot be expanded."},
    {kStrToolStillRunning,
     "A tool started from the Tools menu is still running. Do you want to stop it?\n\nYes stops it, No leaves it "
     "running, Cancel starts nothing."},
    {kStrToolTerminateFailed, "The running tool could not be stopped: %1%"},
    {kStrToolListFull, "No more tools can be added."},
    {kStrToolNoMenuText, "The tool needs a menu text."},
    {kStrToolNoCommand, "The tool needs a command."},
    {kStrToolNewName, "New Tool"},
    {kStrToolProgramFilter, "Programs|*|All Files (*.*)|*||"},
    {kStrOpenIncludeEntry, "Open \"%1%\""},
    {kStrIncludeNotFound, "The include file %1% could not be found."},
    {kStrCounterpartEntry, "Switch to Header/Source File"},
    {kStrNoCounterpart, "No matching header or source file was found."},
    {kStrGoToDefinitionEntry, "Go to Definition"},
    {kStrGoToDefinitionOfEntry, "Go to Definition of %1%"},
    {kStrSccEntry1, "Check In"},
    {kStrSccEntry2, "Check Out"},
    {kStrSccEntry3, "Undo Check Out"},
    {kStrSccEntry4, "Get Latest Version"},
    {kCmdGoToDefinition, "Goes to the definition of the symbol at the caret\nGo to Definition"},
    {kCmdSwitchHeaderSource, "Opens the header or source file of the current file\nSwitch to Header/Source File"},
    {kCmdConfigureTools, "Adds, removes and edits the tools of the Tools menu\nConfigure Tools"},
    {kStrAddFilesTitle, "Add Files to %1%"},
    {kStrRemoveItems, "Do you want to remove the selected items from the project?"},
    {kStrRemoveProject, "Do you want to remove the project %1% from the workspace?"},
    {kStrAddGroupTitle, "Add Group to %1%"},
    {kStrCloseWhileBuilding, "The workspace cannot be closed while a build is running."},
    {kStrTooManyFiles, "Too many files were selected at once."},
    {kStrAlreadyMember, "The file is already a member of the project."},
    {kStrAddEditorFile, "Add \"%1%\""},
    {kStrOverview, "Overview"},
    {kStrSourceFilter, "All Files (*.*)|*|Source Files (*.c;*.h;*.s18;*.msa;*.inc)|*.c;*.h;*.s18;*.msa;*.inc|"
                       "Library Files (*.r18)|*.r18||"},
    {kStrViewerExpandFailed, "The viewer %1% could not be started: its command line %2% could not be expanded."},
    {kStrViewerStartFailed, "The viewer could not be started: %1%"},
    {kStrSaveWorkspaceTitle, "Save Workspace"},
    {kStrWorkspaceSaveFilter, "Workspace Files (*.ztw)|*.ztw|All Files (*.*)|*||"},
    {kStrWorkspaceWindow, "Workspace"},
    {kStrTreeHeader, "Files"},
    {kStrCloseDebugSession, "A debug session is running. Do you want to end it?"},
    {kStrMakeBeforeDebug, "Do you want to make the project before debugging it?"},
    {kStrSaveWorkspaceBeforeBuild, "Do you want to save the changes to the workspace before the build?"},
    {kStrSaveWorkspaceBeforeBuildFailed, "The workspace %1% could not be saved. Build anyway?"},
    {kStrSaveProjectBeforeBuild, "Do you want to save the changes to the project %1% before the build?"},
    {kStrSaveProjectBeforeBuildFailed, "The project %1% could not be saved. Build anyway?"},
    {kStrDebuggerNotLoaded, "The debugger library %1% could not be loaded."},
    {kStrDebuggerNotStarted, "The debugger could not be started."},
    {kStrUnknownDebugOption, "Unknown command line option: %1%"},
    {kStrNoDebugFile, "The configuration has no file to debug."},
    {kStrDebugFileMissing, "The file to debug does not exist:"},
    {kStrBatchNameEmpty, "Enter a name for the batch."},
    {kStrBatchNameTaken, "A batch of this name exists already."},
    {kWorkspaceDocStrings, "\nWorkspace\nWorkspace\nWorkspace Files (*.ztw)\n.ztw\nWorkspace\nWorkspace"},
    {kCmdOpenWorkspace, "Opens a workspace\nOpen Workspace"},
    {kCmdSaveWorkspace, "Saves the workspace and its projects\nSave Workspace"},
    {kCmdCloseWorkspace, "Closes the workspace\nClose Workspace"},
    {kCmdAddExistingProject, "Adds an existing project to the workspace\nAdd Existing Project"},
    {kCmdCompile, "Compiles or assembles the file of the active editor\nCompile"},
    {kCmdMake, "Builds what is out of date in the active configuration\nMake"},
    {kCmdStopBuild, "Stops the running build\nStop Build"},
    {kCmdDebug, "Makes the active configuration when needed and starts the debugger\nDebug"},
    {kCmdRestartDebug, "Makes the active configuration and restarts the debug session\nMake and Restart Debugger"},
    {kCmdClean, "Deletes the outputs of the active configuration\nClean"},
    {kCmdRebuildAll, "Builds the active configuration completely\nRebuild All"},
    {kCmdBatchBuild, "Builds batches of configurations\nBatch Build"},
    {kCmdCreateProject, "Creates a new project in the workspace\nCreate New Project"},
    {kCmdStartupScreen, "Shows the start-up screen\nStart-up Screen"},
    {kStrEmptyProjectName, "Empty project"},
    {kStrEmptyProjectDescription, "A project without files, with the configurations Debug and Release."},
    {kStrCreateProjectFilter, "Project Files (*.ztp)|*.ztp||"},
    {kStrReplaceProjectFile, "The file %1% exists already. Do you want to replace it?"},
    {kStrExampleNotOpened, "The example could not be copied, or it has no workspace to open."},
    {kStrExampleOverwrite,
     "The folder %1% holds a copy of the example already. Do you want to overwrite its files with the example's?"},
    {kStrHelpNoProgram, "No program is set up to open files of the type %1%."},
    {kStrHelpFileNotFound, "The file %1% does not exist."},
    {kStrHelpNotADocument, "%1% is not a document or a web address and is not opened."},
    {kStrHelpDefaultPage, "Help Contents"},
    {kStrHelpIndex, "Help Index"},
    {kStrHelpSearch, "Search Help"},
    {kStrSccOpenFailed, "The source control project of %1% could not be opened."},
    {kStrSccConnectFailed, "The source control provider %1% could not be connected."},
    {kStrSccProviderUnknown, "The source control provider %1% is not installed."},
    {kStrSccNoComment, "(The source control provider takes no comment.)"},
    {kStrSccProviderSkipped, "The source control provider %1% is not used: %2%"},
    {kStrSccNoDefaultProvider, "No default source control provider is set."},
    {kStrSccRegistryIncomplete, "its registration is incomplete."},
    {kStrSccNotLoaded, "its library could not be loaded."},
    {kStrSccNoProvider, "No source control provider is installed or chosen."},
    {kStrSccUserNameLong, "The user name is too long for source control."},
    {kStrSccNoUserName, "The user name could not be read."},
    {kStrSccEntryMissing, "The source control library lacks the entry %1%."},
    {kStrSccLoadFailed, "The source control library could not be loaded."},
    {kStrSccCloseFailed, "The source control project %1% could not be closed."},
    {kStrSccDiffFailed, "The file could not be compared."},
    {kStrSccOutsideInstallation, "the library %1% is not in the installation's folders."},
};

}  // namespace

// Returns the same address on every call. The table belongs to this function and lives until
// static objects are destroyed at program exit, so a caller may keep the handle but must not
// delete it.
ResHandle EnglishTexts()
{
    // Built on the first call, and only once even when several threads arrive together, as the
    // language guarantees for local statics. The array is passed without a count, so a new text
    // needs just its entry in kTexts.
    static const ResStringTable table(kTexts);
    return &table;
}

// Enters each menu under the pair of module and key, so whoever looks one up needs the same two
// values. Items stand in the order in which they are listed. In a label, & marks the letter that
// picks the item while the menu is open: "C&lean" reads Clean and answers to l, because c already
// belongs to "&Compile".
void RegisterMenus(ResHandle module)
{
    using E = IfMenuItem;
    // Make, Rebuild All and Clean here carry the ids whose texts speak of the active
    // configuration, unlike the tree's context menu, which has separate ids for them. The source
    // control commands are given as plain numbers, so a change of those ids has to be repeated
    // here by hand. The numbers do not follow the menu order, for example 33903, then 33908, then
    // 33923, so an id cannot be worked out from an item's position.
    IfGuiResources::AddMenu(
        module, IfResourceKey(kMenuMain),
        {{E::Command("Create &New Project...", kCmdCreateProject),
          E::Command("Add &Existing Project...", kCmdAddExistingProject), E::Separator(),
          E::Command("&Compile", kCmdCompile), E::Command("&Make", kCmdMake),
          E::Command("&Rebuild All", kCmdRebuildAll), E::Command("C&lean", kCmdClean),
          E::Command("&Batch Build...", kCmdBatchBuild), E::Separator(), E::Command("Stop &Build", kCmdStopBuild),
          E::Separator(), E::Command("&Options...", kCmdNodeOptions),
          E::Command("Con&figurations...", kCmdConfigurations), E::Separator(), E::Command("&Debug", kCmdDebug),
          E::Separator(),
          E::Popup("S&ource Control",
                   {E::Command("&Add Project to Source Control", 33900),
                    E::Command("&Remove Project from Source Control", 33901), E::Separator(),
                    E::Command("Check &In...", 33902), E::Command("Check &Out...", 33903),
                    E::Command("&Undo Check Out", 33908), E::Command("&Get Latest Version", 33923), E::Separator(),
                    E::Command("&Compare", 33904), E::Command("&History", 33920), E::Command("&Properties", 33925),
                    E::Separator(), E::Command("Re&fresh Status", 33905)})}});
    // The save item's id has a text that promises to save the projects along with the workspace,
    // although the label names only the workspace.
    IfGuiResources::AddMenu(
        module, IfResourceKey(kMenuFileOpen),
        {{E::Command("Open &Workspace...", kCmdOpenWorkspace), E::Command("&Save Workspace", kCmdSaveWorkspace),
          E::Command("Clos&e Workspace", kCmdCloseWorkspace), E::Separator(),
          E::Command("Start-up Scree&n...", kCmdStartupScreen)}});
    // The separator keeps the command for the Tools menu's own entries apart from the two settings
    // for files.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuToolsFirst),
                            {{E::Command("&Configure Tools...", kCmdConfigureTools), E::Separator(),
                              E::Command("File E&xtensions...", kCmdToolchainExtensions),
                              E::Command("File &Viewers...", kCmdFileViewers)}});
    // The commands sit one level down, inside the single popup "Tree", so code that wants them has
    // to go through that popup and not read the top level. Compile and Options share their ids
    // with the main menu, whereas Make, Rebuild All and Clean use the ids ending in Selected;
    // swapping in the main menu's ids would send a different command. Rebuild All answers to b
    // here because r is taken by Remove, while in the main menu it has r.
    IfGuiResources::AddMenu(
        module, IfResourceKey(kMenuTreeContext),
        {{E::Popup("Tree",
                   {E::Command("Add &Files...", kCmdAddFiles), E::Command("Add &Group...", kCmdAddGroup),
                    E::Separator(), E::Command("&Remove", kCmdRemove), E::Separator(),
                    E::Command("&Options...", kCmdNodeOptions),
                    E::Command("Set as &Active Project", kCmdSetActiveProject), E::Separator(),
                    E::Command("&Compile", kCmdCompile), E::Command("&Make", kCmdMakeSelected),
                    E::Command("Re&build All", kCmdRebuildSelected), E::Command("C&lean", kCmdCleanSelected)})}});
    // Begins with a separator, so that its two commands stand apart from items placed before them.
    // Both ids also have a text in kTexts.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuNavigate),
                            {{E::Separator(), E::Command("Go to &Definition", kCmdGoToDefinition),
                              E::Command("Switch to &Header/Source File", kCmdSwitchHeaderSource)}});
    // The view and second tools parts have no items yet: the windows that fill them come later.
    for (unsigned empty : {kMenuView, kMenuToolsSecond})
        IfGuiResources::AddMenu(module, IfResourceKey(empty), {});
    // Registered without keys, so this table binds no shortcut; the letters marked with & in the
    // labels are a matter of the menus and do not depend on it.
    IfGuiResources::AddAccelTable(module, IfResourceKey(kAccel), {});
}

}  // namespace PgRes
