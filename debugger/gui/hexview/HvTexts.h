#pragma once
#include <cstdint>

class ResInstance;

// The hex views' compiled-in texts by their string ids. %1% is a placeholder (boost::format).
namespace HvText {
inline constexpr const char* kCaretStatus = "Address %1%";                  // 19558
inline constexpr const char* kNotFound = "The search text was not found.";  // 19559
inline constexpr const char* kBadPattern =
    "The search text is not valid: hex digits make whole units (two digits a byte).";  // 19482
inline constexpr const char* kLengthsDiffer =
    "The replacement must be as long as the search text: the memory cannot grow or shrink.";  // 19560
inline constexpr const char* kReadOnlySuffix = " [Read Only]";                                // 19563
inline constexpr const char* kReloadQuestion =
    "%1%\nThe file was changed outside the editor. Reload it and lose your changes?";  // 19564
inline constexpr const char* kPrintPages = "Printing takes %1% pages. Print anyway?";  // 19585
inline constexpr const char* kTooLarge =
    "%1%\nThe file is too large for the hex view: it opens files below 4 GiB.";  // 19592
}  // namespace HvText

namespace HvTextId {
inline constexpr unsigned kCaretStatus = 19558;
inline constexpr unsigned kNotFound = 19559;
inline constexpr unsigned kBadPattern = 19482;
inline constexpr unsigned kLengthsDiffer = 19560;
inline constexpr unsigned kReadOnlySuffix = 19563;
inline constexpr unsigned kReloadQuestion = 19564;
inline constexpr unsigned kTooLarge = 19592;
inline constexpr unsigned kPrintPages = 19585;
}  // namespace HvTextId

// The texts as a string table, for the module that shows the hex views.
const ResInstance* HvResources();
