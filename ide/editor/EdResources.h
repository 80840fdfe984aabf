#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The numbers of the editor's resources: menus, accelerators, strings and commands. The module
// compiles in its English texts, menus and key bindings and registers them at start.
namespace EdRes {

// Menus and accelerator tables.
inline constexpr unsigned kMenuEdit = 775, kMenuNavigate = 784, kMenuCodeTemplates = 797, kMenuContext = 783;
inline constexpr unsigned kAccelEditor = 784;
inline constexpr unsigned kDocTemplate = 768;

// Commands.
enum Command : uint32_t {
    kCmdIncrementalSearch = 32811,
    kCmdSaveAll = 33024,
    kCmdGoToLine = 33026,
    kCmdPositionIndicator = 33039,
    kCmdFindBox = 33040,
    kCmdNavigateBack = 33052,
    kCmdNavigateForward = 33053,
    kCmdFindPrevious = 33055,
    kCmdFindSelectedNext = 33056,
    kCmdFindSelectedPrevious = 33057,
    kCmdGoToFunction = 33280,
    kCmdCompleteWord = 33281,
    kCmdToggleBookmark = 33282,
    kCmdNextBookmark = 33283,
    kCmdMarginDoubleClick = 33284,
    kCmdMatchBracket = 33302,
    kCmdSmartIndent = 33305,
    kCmdTemplateFirst = 33306,
    kCmdTemplateLast = 33326,
    kCmdTemplateMenu = 33338,
    kCmdEditTemplateFile = 33339,
    kCmdComment = 33342,
    kCmdUncomment = 33343,
    kCmdOptions = 33344,
    kCmdCloseFile = 57602,
    kCmdSave = 57603,
    kCmdSaveAs = 57604,
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdCopy = 57634,
    kCmdCut = 57635,
    kCmdFind = 57636,
    kCmdPaste = 57637,
    kCmdPasteHistory = 57639,
    kCmdFindNext = 57640,
    kCmdReplace = 57641,
    kCmdSelectAll = 57642,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
    kCmdOverwriteIndicator = 59140,
    // The two buttons of an editor window, which send their ids as commands.
    kButtonGoToFunction = 33280,
    kButtonNextBookmark = 33283,
};
inline constexpr unsigned kMaxTemplateCommands = kCmdTemplateLast - kCmdTemplateFirst + 1;

// Strings.
enum String : unsigned {
    kStrEditorOptions = 17408,
    kStrNoKeywordFile = 17409,
    kStrKeywordFileMissing = 17410,
    kStrRemoveReadOnly = 17411,
    kStrTemplateFileError = 17412,
    kStrTemplateFileFailure = 17413,
    kStrNoTemplateFile = 17414,
    kStrTemplateFileMissing = 17415,
    kStrTemplateTitle = 17416,
    kStrTemplateErrorAtLine = 17423,
    kStrTemplateErrorAtColumn = 17424,
    kStrReloadModified = 17428,
    kStrAlreadyOpen = 17429,
    kStrNoDocument = 17430,
    kStrFilterFirst = 17431,  // 17431 to 17437, and 17461
    kStrFooter = 17438,
    kStrPosition = 17439,
    kStrMirrorKept = 17440,
    kStrKeywordFilter = 17441,
    kStrTemplateFilter = 17442,
    kStrStyleFirst = 17443,  // the fifteen style names
    kStrSample = 17458,
    kStrFontText = 17459,
    kStrFilterLast = 17461,
    kStrSaveAsTitle = 61441,
    kStrOpenFailed = 61697,
    kStrAskToSave = 61699,
    kStrCreateFailed = 61700,
};

// The compiled-in English texts (the module's instance).
ResHandle EnglishTexts();
// Enters the module's menus and accelerator tables under MODULE; RemoveModule takes them out.
void RegisterMenus(ResHandle module);

}  // namespace EdRes
