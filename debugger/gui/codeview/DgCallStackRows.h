#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One row of the Call Stack window: the pending call of the stop's statement (row 0) or a frame
// of the context handler (row k shows frame k - 1).
struct DgCallStackRow {
    enum Kind : std::int32_t { kFrame = 0, kPendingCall = 1 };
    std::int32_t kind = kFrame;
    std::string functionText;
    std::string argumentsText;
    // The function's short name; empty when the frame has no function.
    std::string functionNameText;
    bool hasFunction = false;
    bool hasBreakpoints = false;
    // The categories of the user breakpoints at the frame's location, true when one is enabled.
    std::map<std::string, bool> categories;
};

// The rows the window shows, built from the kernel's stop and the context handler's frames, and
// the text a row is drawn with; kept apart from the window so that they are tested headless.
class DgCallStackRows {
public:
    // The pending-call row first, then one row per frame, innermost first.
    static std::vector<DgCallStackRow> Fill();
    // The function text, with the arguments in parentheses when the row has a function and
    // `showArguments`; the overlay form ends with a blank.
    static std::string Text(const DgCallStackRow& row, bool showArguments, bool overlay);
    // What the overlay draws after the text in the tool-tip colours; empty without a function name.
    static std::string OverlayExtra(const DgCallStackRow& row);
};
