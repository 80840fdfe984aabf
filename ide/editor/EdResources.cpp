/*
 * Holds the editor's built-in resources as tables in code: the English texts, the menus and the
 * key bindings. EnglishTexts wraps the text table in a handle, while RegisterMenus enters menus
 * and accelerators under the module handle it is given. Menus and keys carry the same command ids,
 * so a command reaches its handler under one number whichever way the user starts it. EdPackage
 * refers to the menus and the accelerator table by their ids when it is built.
 */
#include "ide/editor/EdResources.h"

#include <Qt>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace EdRes {

namespace {

// Entries stand in ascending order of id. Marks such as %1% are numbered places for arguments:
// kStrTemplateErrorAtColumn filled with t.txt, 12, 5 and text 17418 reads "t.txt(12,5): A quoted
// text is not closed." A translation may move the marks but must keep their numbers. Several ids
// form runs that have to stay unbroken: the fifteen style names count up from kStrStyleFirst, so
// the third is 17443 + 2 = 17445, and the colour names 33284 to 33300 match the entry ids of the
// colour menu. The file filters pair a description with its patterns, each closed by a bar.
constexpr ResStringEntry kTexts[] = {
    {kStrEditorOptions, "&Options..."},
    {kStrNoKeywordFile, "Please name the keyword file."},
    {kStrKeywordFileMissing, "The keyword file does not exist."},
    {kStrRemoveReadOnly, "The file is read-only. Do you want to make it writable and save it?"},
    {kStrTemplateFileError, "Cannot read the code template file: %1%"},
    {kStrTemplateFileFailure, "Cannot read the code template file %1%."},
    {kStrNoTemplateFile, "Please name the code template file."},
    {kStrTemplateFileMissing, "The code template file does not exist."},
    {kStrTemplateTitle, "Code template: %1%"},
    {17417, "The template has no name."},
    {17418, "A quoted text is not closed."},
    {17419, "A comma or \"=\" is expected here."},
    {17420, "The header ends after a backslash."},
    {17422, "Text before the first %1% line."},
    {kStrTemplateErrorAtLine, "%1%(%2%): %3%"},
    {kStrTemplateErrorAtColumn, "%1%(%2%,%3%): %4%"},
    {17425, "A double quote inside a word."},
    {17426, "A default value is missing after \"=\"."},
    {17427, "A field name is expected before \"=\"."},
    {kStrReloadModified, "%1%\nThe file was changed outside the editor. Do you want to reload it and lose your changes?"},
    {kStrAlreadyOpen, "The file is already open in another editor window. Choose another name."},
    {kStrNoDocument, "Editor"},
    {17431, "C/C++ source files|*.c;*.cpp;*.cc;*.cxx|"},
    {17432, "C/C++ header files|*.h;*.hpp;*.hh|"},
    {17433, "Assembler files|*.msa;*.s;*.asm|"},
    {17434, "Assembler include files|*.inc|"},
    {17435, "Linker command files|*.xcl|"},
    {17436, "Text files|*.txt|"},
    {17437, "Macro files|*.mac|"},
    {kStrFooter, "Page %1% of %2%"},
    {kStrPosition, "Ln %1%, Col %2%"},
    {kStrMirrorKept, "The new contents could not replace the file. They are kept in %1%; the file %2% is unchanged."},
    {kStrKeywordFilter, "Keyword files|*.txt|"},
    {kStrTemplateFilter, "Template files|*.txt|"},
    {17443, "Plain text"},
    {17444, "C keyword"},
    {17445, "Assembler keyword"},
    {17446, "Preprocessor"},
    {17447, "Assembler directive"},
    {17448, "Number"},
    {17449, "String"},
    {17450, "Character"},
    {17451, "Operator"},
    {17452, "C comment"},
    {17453, "C++ comment"},
    {17454, "Assembler comment"},
    {17455, "Block comment"},
    {17456, "User keyword"},
    {17457, "Label"},
    {kStrSample, "AaBbYyZz 0123"},
    {kStrFontText, "%1%, %2% pt"},
    {17461, "Assembler list files|*.lst|"},
    {33284, "Black"},
    {33285, "Dark red"},
    {33286, "Dark green"},
    {33287, "Olive"},
    {33288, "Navy"},
    {33289, "Purple"},
    {33290, "Teal"},
    {33291, "Silver"},
    {33292, "Gray"},
    {33293, "Red"},
    {33294, "Green"},
    {33295, "Yellow"},
    {33296, "Blue"},
    {33297, "Fuchsia"},
    {33298, "Aqua"},
    {33299, "White"},
    {33300, "Automatic"},
    {kStrSaveAsTitle, "Save As"},
    {kStrOpenFailed, "Failed to open document."},
    {kStrAskToSave, "Save changes to %1%?"},
    {kStrCreateFailed, "Failed to create empty document."},
};

// Shortens the tables below. In the text, an ampersand marks the access letter, and what follows
// the tab is the key shown beside the entry.
IfMenuItem Cmd(const char* text, uint32_t id) { return IfMenuItem::Command(text, id); }

}  // namespace

// The table is built at the first call and lives until the process ends, so each call returns the
// same handle and callers must not free it.
ResHandle EnglishTexts()
{
    static const ResStringTable table(kTexts);
    return &table;
}

// Each menu is entered under its own id. In the context menu the "(none)" entry holds the place of
// the templates and carries kCmdTemplateFirst, the first of the 21 template commands (33326 -
// 33306 + 1). Adding or removing an entry before that pop-up shifts its index, which has to stay
// 6: three clipboard commands, a separator, the bookmark and the line command take 0 to 5.
void RegisterMenus(ResHandle module)
{
    // The leading separator sets these commands off from the entries above them, as EdPackage
    // places this menu at the bottom of the Edit menu.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuEdit),
                            {{IfMenuItem::Separator(), Cmd("&Find...\tCtrl+F", kCmdFind), Cmd("&Replace...\tCtrl+H", kCmdReplace),
                              Cmd("Incremental &Search...\tCtrl+I", kCmdIncrementalSearch), Cmd("Find &Next\tF3", kCmdFindNext),
                              Cmd("Find Pre&vious\tShift+F3", kCmdFindPrevious), IfMenuItem::Separator(),
                              Cmd("&Go to Line...\tCtrl+G", kCmdGoToLine), Cmd("Toggle &Bookmark\tCtrl+F2", kCmdToggleBookmark),
                              Cmd("Next Boo&kmark\tF2", kCmdNextBookmark), Cmd("&Match Brackets\tCtrl+B", kCmdMatchBracket),
                              Cmd("Complete &Word\tCtrl+Space", kCmdCompleteWord), IfMenuItem::Separator(),
                              Cmd("Smart &Indent\tCtrl+T", kCmdSmartIndent), Cmd("Bloc&k Comment\tCtrl+K", kCmdComment),
                              Cmd("Block &Uncomment\tCtrl+Shift+K", kCmdUncomment), Cmd("Paste from &History...", kCmdPasteHistory)}});
    // This id, 784, is also the number of the accelerator table below; the two are entered by
    // different calls, as different kinds of resource.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuNavigate),
                            {{Cmd("Navigate &Backward\tAlt+Left", kCmdNavigateBack), Cmd("Navigate &Forward\tAlt+Right", kCmdNavigateForward),
                              Cmd("Go to &Function...", kCmdGoToFunction)}});
    // EdMfcDocumentCmdHandler enables the second entry only while templates are switched on and a
    // template file is named.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuCodeTemplates),
                            {{Cmd("&Insert Code Template\tCtrl+Shift+Space", kCmdTemplateMenu), Cmd("&Edit Code Templates", kCmdEditTemplateFile)}});
    // The context menu: its first pop-up is shown; the pop-up at index 6 gets the templates.
    IfGuiResources::AddMenu(module, IfResourceKey(kMenuContext),
                            {{IfMenuItem::Popup("Editor", {Cmd("Cu&t", kCmdCut), Cmd("&Copy", kCmdCopy), Cmd("&Paste", kCmdPaste),
                                                           IfMenuItem::Separator(), Cmd("Toggle &Bookmark", kCmdToggleBookmark),
                                                           Cmd("&Go to Line...", kCmdGoToLine),
                                                           IfMenuItem::Popup("Code &Templates", {Cmd("(none)", kCmdTemplateFirst)}),
                                                           Cmd("&Find...", kCmdFind), Cmd("&Replace...", kCmdReplace)})}});
    // These entries make the keys work; the key names in the menu texts are only display, so a
    // changed key must be changed in both places. One key may stand several times with different
    // modifiers: F3 alone finds the next match, with Shift the previous one, and with Ctrl or
    // Ctrl+Shift it looks for the selected text. The two Ctrl forms of F3 have no menu entry, so
    // this table is the only place here that binds them. In the other direction, Paste from
    // History, Go to Function and Edit Code Templates have no key.
    IfGuiResources::AddAccelTable(module, IfResourceKey(kAccelEditor),
                                  {{Qt::Key_F, IfAccel::Ctrl, kCmdFind},
                                   {Qt::Key_H, IfAccel::Ctrl, kCmdReplace},
                                   {Qt::Key_I, IfAccel::Ctrl, kCmdIncrementalSearch},
                                   {Qt::Key_F3, 0, kCmdFindNext},
                                   {Qt::Key_F3, IfAccel::Shift, kCmdFindPrevious},
                                   {Qt::Key_F3, IfAccel::Ctrl, kCmdFindSelectedNext},
                                   {Qt::Key_F3, IfAccel::Ctrl | IfAccel::Shift, kCmdFindSelectedPrevious},
                                   {Qt::Key_G, IfAccel::Ctrl, kCmdGoToLine},
                                   {Qt::Key_F2, IfAccel::Ctrl, kCmdToggleBookmark},
                                   {Qt::Key_F2, 0, kCmdNextBookmark},
                                   {Qt::Key_B, IfAccel::Ctrl, kCmdMatchBracket},
                                   {Qt::Key_Space, IfAccel::Ctrl, kCmdCompleteWord},
                                   {Qt::Key_T, IfAccel::Ctrl, kCmdSmartIndent},
                                   {Qt::Key_K, IfAccel::Ctrl, kCmdComment},
                                   {Qt::Key_K, IfAccel::Ctrl | IfAccel::Shift, kCmdUncomment},
                                   {Qt::Key_Space, IfAccel::Ctrl | IfAccel::Shift, kCmdTemplateMenu},
                                   {Qt::Key_Left, IfAccel::Alt, kCmdNavigateBack},
                                   {Qt::Key_Right, IfAccel::Alt, kCmdNavigateForward}});
}

}  // namespace EdRes
