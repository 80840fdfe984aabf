// The option pages of the SAM8 descriptor as dialog templates: the General options, the
// compiler, the assembler, the linker and the librarian. Controls carry the ids of their
// options; positions and sizes are dialog units.
#include "ide/targetdesc/Sam8Pages.h"

namespace sam8 {

namespace {

using K = ResControlKind;

// Fields run id, kind, caption, left, top, width, height. Each choice is a combo box 11 units
// below the top of its group box. The combo height of 60 exceeds the box's 28 because, as in
// Windows dialog templates, it includes the dropped-down list.
constexpr ResDialogControl kGeneralTarget[] = {
    {1005, K::ComboBox, "", 14, 18, 150, 60},
    {1006, K::GroupBox, "Processor variant", 7, 7, 266, 28},
    {1106, K::ComboBox, "", 14, 51, 150, 60},
    {1104, K::GroupBox, "Code model", 7, 40, 266, 28},
    {1107, K::ComboBox, "", 14, 84, 150, 60},
    {1105, K::GroupBox, "Data model", 7, 73, 266, 28},
    {1244, K::CheckBox, "Enable EEPROM", 7, 106, 220, 10},
};

// A box around plain radio buttons is 14 units plus 12 per button high: two buttons give 38, from
// 7 to 45. Controls inside a box start at 14 instead of 7. The three folder rows repeat every 26
// units, with the edit 10 below its label.
constexpr ResDialogControl kGeneralOutput[] = {
    {2101, K::RadioButton, "&Executable", 14, 18, 220, 10},
    {2102, K::RadioButton, "&Library", 14, 30, 220, 10},
    {2100, K::GroupBox, "O&utput file", 7, 7, 266, 38},
    {2103, K::GroupBox, "Output &directories", 7, 48, 266, 84},
    {2104, K::Label, "E&xecutables/libraries:", 14, 60, 252, 8},
    {2105, K::Edit, "", 14, 70, 252, 12},
    {2106, K::Label, "&Object files:", 14, 86, 252, 8},
    {2107, K::Edit, "", 14, 96, 252, 12},
    {2108, K::Label, "Li&st files:", 14, 112, 252, 8},
    {2109, K::Edit, "", 14, 122, 252, 12},
};

// Combo box 2202 has width 0, so the control exists in the dialog but shows nothing. A file row is
// an edit 246 wide and a 16 wide button: 7 + 246 ends at 253, a gap of 4 leads to 257, and the
// button ends at 273, in line with the full-width fields.
constexpr ResDialogControl kGeneralLibrary[] = {
    {2200, K::Label, "&Library:", 7, 7, 266, 8},
    {2201, K::ComboBox, "", 7, 17, 150, 60},
    {2202, K::ComboBox, "", 7, 33, 0, 12},
    {2203, K::Label, "Description:", 7, 35, 266, 8},
    {2204, K::MultiLineEdit, "", 7, 45, 266, 40},
    {2208, K::Label, "&Configuration file:", 7, 89, 266, 8},
    {2209, K::Edit, "", 7, 99, 246, 12},
    {2210, K::Button, "...", 257, 99, 16, 12},
    {2205, K::Label, "Li&brary file:", 7, 115, 266, 8},
    {2206, K::Edit, "", 7, 125, 246, 12},
    {2207, K::Button, "...", 257, 125, 16, 12},
};

// The scanf half stands above the printf half although its ids are higher. Place on the page
// follows from the coordinates, not from the ids. Each formatter has a box with its list and, 5
// units below the box, a multi-line field.
constexpr ResDialogControl kGeneralLibraryOptions[] = {
    {2224, K::ComboBox, "", 14, 18, 150, 60},
    {2223, K::GroupBox, "&Scanf formatter", 7, 7, 266, 28},
    {2225, K::MultiLineEdit, "", 7, 40, 266, 40},
    {2221, K::ComboBox, "", 14, 95, 150, 60},
    {2220, K::GroupBox, "&Printf formatter", 7, 84, 266, 28},
    {2222, K::MultiLineEdit, "", 7, 117, 266, 40},
};

// The ampersand marks the access key. In a Windows dialog a label's key moves the focus to the
// next control, so the label should stay directly before its edit.
constexpr ResDialogControl kGeneralStackHeap[] = {
    {1245, K::Label, "&Stack size:", 7, 7, 266, 8},
    {1243, K::Edit, "", 7, 17, 266, 12},
};

// The nine captions use nine different access keys: n, a, d, t, o, s, u, p and r. A new caption
// needs a letter that is still free, or the key no longer picks a single control. The three-button
// box is 14 + 3 * 12 = 50 high.
constexpr ResDialogControl kCompilerLanguage[] = {
    {2313, K::CheckBox, "E&nable multibyte support", 7, 7, 220, 10},
    {2307, K::RadioButton, "&Allow Norvik extensions", 14, 32, 220, 10},
    {2308, K::RadioButton, "Relaxe&d ISO/ANSI", 14, 44, 220, 10},
    {2309, K::RadioButton, "S&trict ISO/ANSI", 14, 56, 220, 10},
    {2306, K::GroupBox, "Language c&onformance", 7, 21, 266, 50},
    {2311, K::RadioButton, "&Signed", 14, 87, 220, 10},
    {2312, K::RadioButton, "&Unsigned", 14, 99, 220, 10},
    {2310, K::GroupBox, "&Plain 'char' is", 7, 76, 266, 38},
    {2305, K::CheckBox, "&Require prototypes", 7, 119, 220, 10},
};

// Checkboxes without a box follow each other every 14 units, 10 for the control and 4 for the gap,
// giving 7, 21 and 35. The next one would go at 49.
constexpr ResDialogControl kCompilerCode[] = {
    {1203, K::CheckBox, "Enable 'tiny_func' run-time library calls", 7, 7, 220, 10},
    {1246, K::CheckBox, "Place constants and string literals in code segment", 7, 21, 220, 10},
    {1249, K::CheckBox, "Enable byte alignment of data", 7, 35, 220, 10},
};

// The last three controls have width 0 and so take no room, even though their positions fall
// within the list box, which spans 76 to 136. Keep the width at 0: any real width would draw them
// over the list.
constexpr ResDialogControl kCompilerOptimizations[] = {
    {2321, K::RadioButton, "Si&ze", 7, 7, 220, 10},
    {2322, K::RadioButton, "&Speed", 7, 19, 220, 10},
    {2323, K::ComboBox, "", 14, 44, 150, 60},
    {2320, K::GroupBox, "Optimizations", 7, 33, 266, 28},
    {2324, K::Label, "&Enabled transformations:", 7, 66, 266, 8},
    {2325, K::ListBox, "", 7, 76, 266, 60},
    {2326, K::RadioButton, "size_slave(invisible)", 7, 92, 0, 12},
    {2327, K::RadioButton, "speed_slave(invisible)", 7, 92, 0, 12},
    {2328, K::ComboBox, "", 7, 94, 0, 12},
};

// The module type box spans 51 to 108 and holds a checkbox as well as the two radio buttons, so
// the height rule for boxes with only radio buttons does not fit here. The controls inside are
// indented to 14.
constexpr ResDialogControl kCompilerOutput[] = {
    {2334, K::CheckBox, "O&bject module name:", 7, 7, 220, 10},
    {2335, K::Edit, "", 7, 21, 266, 12},
    {2336, K::CheckBox, "&Generate debug information", 7, 37, 220, 10},
    {2333, K::CheckBox, "&Override default", 14, 62, 220, 10},
    {2330, K::GroupBox, "&Module type", 7, 51, 266, 57},
    {2331, K::RadioButton, "&Program Module", 14, 76, 220, 10},
    {2332, K::RadioButton, "&Library Module", 14, 88, 220, 10},
};

// The last checkbox has an id well away from the other five, which run from 28736 to 28740. Ids
// need not be consecutive, so a control can be added without renumbering its neighbours.
constexpr ResDialogControl kCcList[] = {
    {28736, K::CheckBox, "&Output list file", 7, 7, 220, 10},
    {28737, K::CheckBox, "&Assembler mnemonics", 7, 21, 220, 10},
    {28738, K::CheckBox, "&Diagnostics", 7, 35, 220, 10},
    {28739, K::CheckBox, "O&utput assembler file", 7, 49, 220, 10},
    {28740, K::CheckBox, "&Include source", 7, 63, 220, 10},
    {28762, K::CheckBox, "I&nclude call frame information", 7, 77, 220, 10},
};

// Labels precede their fields in the table even when their id is higher, as with 28723 and 28722.
// The last field ends at 197 + 40 = 237, too low for the usual page height of 170, which is why
// this page is 248 high in the dialog table.
constexpr ResDialogControl kCcPreprocessor[] = {
    {28723, K::Label, "&Defined symbols: (one per line)", 7, 7, 266, 8},
    {28722, K::MultiLineEdit, "", 7, 17, 266, 40},
    {28724, K::CheckBox, "&Preprocessor output to file", 7, 61, 220, 10},
    {28725, K::CheckBox, "Preserve &comments", 7, 75, 220, 10},
    {28726, K::CheckBox, "&Generate #line directives", 7, 89, 220, 10},
    {28765, K::Label, "P&reinclude file:", 7, 103, 266, 8},
    {28763, K::Edit, "", 7, 113, 246, 12},
    {28764, K::Button, "...", 257, 113, 16, 12},
    {28721, K::Label, "&Additional include directories: (one per line)", 7, 129, 266, 8},
    {28720, K::MultiLineEdit, "", 7, 139, 266, 40},
    {28766, K::CheckBox, "&Ignore standard include directories", 7, 183, 220, 10},
    {28767, K::MultiLineEdit, "", 7, 197, 266, 40},
};

// Four label and edit pairs repeat every 26 units, with labels at 21, 47, 73 and 99. The last edit
// ends at 121, and 4 units on, at 125, comes the closing checkbox.
constexpr ResDialogControl kCcDiagnostics[] = {
    {28752, K::CheckBox, "E&nable remarks", 7, 7, 220, 10},
    {28753, K::Label, "&Suppress these diagnostics:", 7, 21, 266, 8},
    {28754, K::Edit, "", 7, 31, 266, 12},
    {28755, K::Label, "Treat these as &remarks:", 7, 47, 266, 8},
    {28756, K::Edit, "", 7, 57, 266, 12},
    {28757, K::Label, "Treat these as &warnings:", 7, 73, 266, 8},
    {28758, K::Edit, "", 7, 83, 266, 12},
    {28759, K::Label, "Treat these as &errors:", 7, 99, 266, 8},
    {28760, K::Edit, "", 7, 109, 266, 12},
    {28761, K::CheckBox, "&Treat all warnings as errors", 7, 125, 220, 10},
};

// One dialog shared by the compiler, the assembler and the linker, which each add
// "COMMON-EXTRAOPTIONS". The linker's JoinexUseExtraOptions is declared with id 2600 and
// JoinexExtraOptions with 2602 and 2601, so changing an id here means changing the declarations
// too.
constexpr ResDialogControl kCommonExtraoptions[] = {
    {2600, K::CheckBox, "&Use command line options", 7, 7, 220, 10},
    {2601, K::Label, "&Command line options:  (one per line)", 7, 21, 266, 8},
    {2602, K::MultiLineEdit, "", 7, 31, 266, 40},
};

// The combo box starts at 31 and the next control at 47: on the page a closed combo counts as 12
// units plus the gap of 4, whatever its template height of 60 says.
constexpr ResDialogControl kAsmLanguage[] = {
    {1141, K::CheckBox, "User symbols are &case sensitive", 7, 7, 220, 10},
    {1170, K::Label, "Macro quote characters", 7, 21, 266, 8},
    {1169, K::ComboBox, "", 7, 31, 150, 60},
    {1142, K::CheckBox, "Enable &multibyte support", 7, 47, 220, 10},
};

// A single checkbox still needs its own table, since DeclareAssembler adds a page named
// "ASM-OUTPUT".
constexpr ResDialogControl kAsmOutput[] = {
    {2410, K::CheckBox, "&Generate debug information", 7, 7, 220, 10},
};

// The ids jump about; the table is in order from top to bottom instead. The "Lines/page:" checkbox
// doubles as the caption of the edit below it. The last checkbox ends at 231 + 10 = 241, hence the
// page height of 252.
constexpr ResDialogControl kAsmList[] = {
    {1158, K::CheckBox, "Output list file", 7, 7, 220, 10},
    {1160, K::CheckBox, "Include header", 7, 21, 220, 10},
    {1159, K::CheckBox, "Include listing", 7, 35, 220, 10},
    {1155, K::CheckBox, "#included text", 7, 49, 220, 10},
    {1164, K::CheckBox, "Macro definitions", 7, 63, 220, 10},
    {1163, K::CheckBox, "Macro expansions", 7, 77, 220, 10},
    {1162, K::CheckBox, "Macro execution info", 7, 91, 220, 10},
    {1146, K::CheckBox, "Assembled lines only", 7, 105, 220, 10},
    {1165, K::CheckBox, "Multiline code", 7, 119, 220, 10},
    {1172, K::CheckBox, "Lines/page:", 7, 133, 220, 10},
    {1173, K::Edit, "", 7, 147, 266, 12},
    {1175, K::Label, "Tab spacing:", 7, 163, 266, 8},
    {1176, K::Edit, "", 7, 173, 266, 12},
    {1147, K::CheckBox, "Include cross reference", 7, 189, 220, 10},
    {1200, K::CheckBox, "#defines", 7, 203, 220, 10},
    {1201, K::CheckBox, "Internal symbols", 7, 217, 220, 10},
    {1152, K::CheckBox, "Dual line spacing", 7, 231, 220, 10},
};

// Control 2441 is a label, so nothing can be typed there, unlike the compiler's preprocessor page,
// where a multi-line edit stands under the similar checkbox.
constexpr ResDialogControl kAsmPreprocessor[] = {
    {2445, K::Label, "&Defined symbols: (one per line)", 7, 7, 266, 8},
    {2444, K::MultiLineEdit, "", 7, 17, 266, 40},
    {2440, K::CheckBox, "Ignore &standard include directories:", 7, 61, 220, 10},
    {2441, K::Label, "Astd includes", 7, 75, 266, 8},
    {2443, K::Label, "&Additional include directories: (one per line)", 7, 87, 266, 8},
    {2442, K::MultiLineEdit, "", 7, 97, 266, 40},
};

// Two separate choices: the boxed pair turns warnings on or off, and the three buttons below at 7
// choose which warnings are meant. "Enable" comes first although its id is the higher one. The
// last edit ends at 172, so the page is 183 high.
constexpr ResDialogControl kAsmDiagnostics[] = {
    {1192, K::RadioButton, "&Enable", 14, 18, 220, 10},
    {1191, K::RadioButton, "&Disable", 14, 30, 220, 10},
    {2605, K::GroupBox, "&Warnings", 7, 7, 266, 38},
    {1190, K::RadioButton, "&All warnings", 7, 50, 220, 10},
    {1194, K::RadioButton, "&Just warning:", 7, 62, 220, 10},
    {1196, K::RadioButton, "Warnings &from:", 7, 74, 220, 10},
    {1195, K::Edit, "", 7, 88, 266, 12},
    {1199, K::Edit, "", 7, 104, 266, 12},
    {1198, K::Label, "to:", 7, 120, 266, 8},
    {1197, K::Edit, "", 7, 130, 266, 12},
    {2603, K::CheckBox, "&Max number of errors:", 7, 146, 220, 10},
    {2604, K::Edit, "", 7, 160, 266, 12},
};

// A box with one checkbox is 14 + 12 = 26 high, and the file name edit follows 5 units below it,
// outside the box. The format list stands above the variant list. The last checkbox ends at 209,
// so this page is 220 high.
constexpr ResDialogControl kJoinexOutput[] = {
    {30256, K::CheckBox, "Override default", 14, 18, 220, 10},
    {30260, K::GroupBox, "Output file", 7, 7, 266, 26},
    {30257, K::Edit, "", 7, 38, 266, 12},
    {30248, K::Label, "Output format:", 7, 54, 266, 8},
    {30251, K::ComboBox, "", 7, 64, 150, 60},
    {30250, K::Label, "Format variant:", 7, 80, 266, 8},
    {30255, K::ComboBox, "", 7, 90, 150, 60},
    {30259, K::Label, "Static", 7, 106, 266, 8},
    {30258, K::Label, "Secondary output file:", 7, 116, 266, 8},
    {30332, K::RadioButton, "Debug information 1", 14, 139, 220, 10},
    {30333, K::RadioButton, "Debug information 2", 14, 151, 220, 10},
    {30261, K::GroupBox, "Format", 7, 128, 266, 38},
    {30334, K::CheckBox, "Runtime control", 7, 171, 220, 10},
    {30335, K::CheckBox, "Io emulation", 7, 185, 220, 10},
    {30355, K::CheckBox, "Buffered term output", 7, 199, 220, 10},
};

// Format stands above variant, as on the linker's Output page. The variant list starts at 121 with
// height 60, reaching 181 when open; only its closed part has to fit in the page height of 170.
constexpr ResDialogControl kJoinexExtraOutput[] = {
    {30347, K::CheckBox, "Allow extra output", 7, 7, 220, 10},
    {30339, K::CheckBox, "Generate extra output", 7, 21, 220, 10},
    {30343, K::Label, "Xextra out override:", 7, 35, 266, 8},
    {30340, K::CheckBox, "Xextra out override", 7, 45, 220, 10},
    {30338, K::Edit, "", 7, 59, 266, 12},
    {30345, K::Label, "Extra output format:", 7, 75, 266, 8},
    {30344, K::Label, "Extra output format", 7, 85, 266, 8},
    {30341, K::ComboBox, "", 7, 95, 150, 60},
    {30346, K::Label, "Extra format variant:", 7, 111, 266, 8},
    {30342, K::ComboBox, "", 7, 121, 150, 60},
};

// The page has a single field, so the edit is 120 high where the other multi-line fields have 40.
// It ends at 137, within the standard page.
constexpr ResDialogControl kJoinexDefine[] = {
    {30305, K::Label, "Defined symbols:  (one per line)", 7, 7, 266, 8},
    {30306, K::MultiLineEdit, "", 7, 17, 266, 120},
};

// The range check buttons have descending ids, 30310 to 30308, so position and id run in opposite
// directions; identify them by id. The "Warnings/Errors" box holds just the suppress-all checkbox
// and ends at 130. The three lists of diagnostics follow below it, every 26 units from 135.
constexpr ResDialogControl kJoinexError[] = {
    {30262, K::CheckBox, "Always generate output", 7, 7, 220, 10},
    {30264, K::CheckBox, "Segment overlap warnings", 7, 21, 220, 10},
    {30265, K::CheckBox, "No global type checking", 7, 35, 220, 10},
    {30310, K::RadioButton, "&Generate errors", 14, 60, 220, 10},
    {30309, K::RadioButton, "Generate &warnings", 14, 72, 220, 10},
    {30308, K::RadioButton, "Di&sabled", 14, 84, 220, 10},
    {30307, K::GroupBox, "Range checks", 7, 49, 266, 50},
    {30312, K::CheckBox, "Suppress all warnings", 14, 115, 220, 10},
    {30286, K::GroupBox, "Warnings/Errors", 7, 104, 266, 26},
    {30317, K::Label, "Suppress these diagnostics:", 7, 135, 266, 8},
    {30313, K::Edit, "", 7, 145, 266, 12},
    {30318, K::Label, "Treat these as warnings:", 7, 161, 266, 8},
    {30314, K::Edit, "", 7, 171, 266, 12},
    {30319, K::Label, "Treat these as errors:", 7, 187, 266, 8},
    {30315, K::Edit, "", 7, 197, 266, 12},
};

// The symbol buttons sit in a box from 35 to 85, while the two list format buttons stand free at 7
// under a plain label. The last checkbox ends at 220, which sets the page height of 231.
constexpr ResDialogControl kJoinexList[] = {
    {30266, K::CheckBox, "Generate linker listing", 7, 7, 220, 10},
    {30271, K::CheckBox, "Segment map", 7, 21, 220, 10},
    {30268, K::RadioButton, "None", 14, 46, 220, 10},
    {30269, K::RadioButton, "Symbol listing", 14, 58, 220, 10},
    {30270, K::RadioButton, "Module map", 14, 70, 220, 10},
    {30267, K::GroupBox, "Symbols", 7, 35, 266, 50},
    {30278, K::CheckBox, "Lines/page:", 7, 90, 220, 10},
    {30272, K::Edit, "", 7, 104, 266, 12},
    {30316, K::Label, "Module-local symbols:", 7, 120, 266, 8},
    {30311, K::ComboBox, "", 7, 130, 150, 60},
    {30330, K::CheckBox, "Include suppressed", 7, 146, 220, 10},
    {30331, K::CheckBox, "Module summary", 7, 160, 220, 10},
    {30354, K::Label, "List output format", 7, 174, 266, 8},
    {30352, K::RadioButton, "List output format 1", 7, 184, 220, 10},
    {30353, K::RadioButton, "List output format 2", 7, 196, 220, 10},
    {30356, K::CheckBox, "Overlay system map", 7, 210, 220, 10},
};

// The configuration file row has two buttons, so its edit is 226 wide, 20 less than in a row with
// one button. It ends at 233, the buttons span 237 to 253 and 257 to 273, and the gaps stay at 4.
constexpr ResDialogControl kJoinexInclude[] = {
    {30283, K::Label, "Include paths:  (one per line)", 7, 7, 266, 8},
    {30284, K::MultiLineEdit, "", 7, 17, 266, 40},
    {30279, K::CheckBox, "Override default", 14, 72, 220, 10},
    {30282, K::GroupBox, "Linker configuration file", 7, 61, 266, 26},
    {30324, K::Label, "Linker configuration file", 7, 92, 266, 8},
    {30281, K::Edit, "", 7, 102, 226, 12},
    {30280, K::Button, "...", 237, 102, 16, 12},
    {30323, K::Button, "...", 257, 102, 16, 12},
};

// Laid out in two columns of 130 units, 7 to 137 and 143 to 273, because one column would need
// nearly twice the height. The raw binary file edit is cut to 110 to make room for its button. The
// CRC16 caption writes the polynomial with its top bit, 0x11021, while the CRC32 caption leaves
// that bit out.
constexpr ResDialogControl kJoinexProcessing[] = {
    {30290, K::CheckBox, "Fill unused code memory", 7, 7, 130, 10},
    {30291, K::Label, "Fill pattern:", 7, 21, 130, 8},
    {30292, K::Edit, "", 7, 31, 130, 12},
    {30293, K::CheckBox, "Generate checksum", 7, 47, 130, 10},
    {30297, K::Label, "Size:", 7, 61, 130, 8},
    {30296, K::ComboBox, "", 7, 71, 130, 60},
    {30298, K::RadioButton, "Arithmetic sum", 7, 87, 130, 10},
    {30299, K::RadioButton, "CRC16 (0x11021)", 7, 99, 130, 10},
    {30300, K::RadioButton, "CRC32 (0x4C11DB7)", 7, 111, 130, 10},
    {30301, K::RadioButton, "CRC polynomial:", 7, 123, 130, 10},
    {30302, K::Edit, "", 7, 137, 130, 12},
    {30321, K::Label, "Complement:", 7, 153, 130, 8},
    {30304, K::ComboBox, "", 7, 163, 130, 60},
    {30322, K::Label, "Bit order:", 7, 179, 130, 8},
    {30320, K::ComboBox, "", 7, 189, 130, 60},
    {30351, K::Edit, "", 143, 7, 130, 12},
    {30350, K::CheckBox, "Override program entry label", 143, 23, 130, 10},
    {30348, K::RadioButton, "Program entry label select 1", 143, 37, 130, 10},
    {30349, K::RadioButton, "Program entry label select 2", 143, 49, 130, 10},
    {30362, K::Label, "Raw binary file:", 143, 63, 130, 8},
    {30366, K::Label, "Raw binary file", 143, 73, 130, 8},
    {30357, K::Edit, "", 143, 83, 110, 12},
    {30358, K::Button, "...", 257, 83, 16, 12},
    {30363, K::Label, "Raw binary symbol:", 143, 99, 130, 8},
    {30359, K::Edit, "", 143, 109, 130, 12},
    {30364, K::Label, "Raw binary segment:", 143, 125, 130, 8},
    {30360, K::Edit, "", 143, 135, 130, 12},
    {30365, K::Label, "Raw binary align:", 143, 151, 130, 8},
    {30361, K::Edit, "", 143, 161, 130, 12},
    {30369, K::Label, "Crc align:", 143, 177, 130, 8},
    {30367, K::Edit, "", 143, 187, 130, 12},
    {30370, K::Label, "Crc initial value:", 143, 203, 130, 8},
    {30368, K::Edit, "", 143, 213, 130, 12},
};

// The ids tie this page to the declarations: 11140 and 11124 belong to PACKOOutOverride, 11139 to
// PACKOOutputFile. The edit's behaviour enables it only while the checkbox is set.
constexpr ResDialogControl kPackoOutput[] = {
    {11140, K::CheckBox, "Override default", 14, 18, 220, 10},
    {11124, K::GroupBox, "Output file", 7, 7, 266, 26},
    {11139, K::Edit, "", 7, 38, 266, 12},
};

// Each entry gives page name, title, width, height and controls. The name is the key that AddPages
// uses; titles repeat, with "Output" on five pages. A page is 170 high, or more if its lowest
// control needs it, plus 11: "ASM-LIST" ends at 241, so 252. A closed combo box counts as 12 here.
// A new control near the bottom may call for a new height.
constexpr ResDialog kDialogs[] = {
    {"GENERAL-TARGET", "Target", 280, 170, kGeneralTarget},
    {"GENERAL-OUTPUT", "Output", 280, 170, kGeneralOutput},
    {"GENERAL-LIBRARY", "Library Configuration", 280, 170, kGeneralLibrary},
    {"GENERAL-LIBRARY-OPTIONS", "Library Options", 280, 170, kGeneralLibraryOptions},
    {"GENERAL-STACK-HEAP", "Stack/Heap", 280, 170, kGeneralStackHeap},
    {"COMPILER-LANGUAGE", "Language", 280, 170, kCompilerLanguage},
    {"COMPILER-CODE", "Code", 280, 170, kCompilerCode},
    {"COMPILER-OPTIMIZATIONS", "Optimizations", 280, 170, kCompilerOptimizations},
    {"COMPILER-OUTPUT", "Output", 280, 170, kCompilerOutput},
    {"CC-LIST", "List", 280, 170, kCcList},
    {"CC-PREPROCESSOR", "Preprocessor", 280, 248, kCcPreprocessor},
    {"CC-DIAGNOSTICS", "Diagnostics", 280, 170, kCcDiagnostics},
    {"COMMON-EXTRAOPTIONS", "Extra Options", 280, 170, kCommonExtraoptions},
    {"ASM-LANGUAGE", "Language", 280, 170, kAsmLanguage},
    {"ASM-OUTPUT", "Output", 280, 170, kAsmOutput},
    {"ASM-LIST", "List", 280, 252, kAsmList},
    {"ASM-PREPROCESSOR", "Preprocessor", 280, 170, kAsmPreprocessor},
    {"ASM-DIAGNOSTICS", "Diagnostics", 280, 183, kAsmDiagnostics},
    {"JOINEX-OUTPUT", "Output", 280, 220, kJoinexOutput},
    {"JOINEX-EXTRA-OUTPUT", "Extra Output", 280, 170, kJoinexExtraOutput},
    {"JOINEX-DEFINE", "#define", 280, 170, kJoinexDefine},
    {"JOINEX-ERROR", "Diagnostics", 280, 220, kJoinexError},
    {"JOINEX-LIST", "List", 280, 231, kJoinexList},
    {"JOINEX-INCLUDE", "Config", 280, 170, kJoinexInclude},
    {"JOINEX-PROCESSING", "Processing", 280, 236, kJoinexProcessing},
    {"PACKO-OUTPUT", "Output", 280, 170, kPackoOutput},
};

}  // namespace

// The span copies nothing; it points at the table, which has static storage and so stays valid for
// the whole run. Its length comes from the array, so a new entry in the table is picked up without
// a change here.
const std::span<const ResDialog> kPages = kDialogs;

}  // namespace sam8
