/*
 * Gathers the contents of the call stack rows and turns a row into text without needing a widget.
 * Fill reads the pending call from the stop context and the frames from the context handler; the
 * view then uses Text for painting and measuring, and adds OverlayExtra for tool tips.
 */
#include "debugger/gui/codeview/DgCallStackRows.h"

#include "debugger/gui/session/DgContextHandler.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkSymbol.h"

namespace {

// The statement kinds of calls: direct, through a pointer and virtual.
constexpr std::uint32_t kDirectCall = 5, kPointerCall = 7, kVirtualCall = 8;

// Returns an empty string when there is no statement, no call of a listed kind or no called
// symbol. A virtual call to `run` gives "virtual run".
std::string PendingCallText() {
    const DkStatement statement = DkContext::GetStopContext().GetStatement();
    if (statement.IsEmpty()) return std::string();
    const std::uint32_t kind = statement.GetKind();
    // Calls through a function type (kinds 6 and 9) would name the type, which the kernel's
    // statements do not give; they show no text.
    if (kind != kDirectCall && kind != kPointerCall && kind != kVirtualCall) return std::string();
    const DkSymbol called(statement.GetCalledFunction());
    if (!called.GetHandle()) return std::string();
    return (kind == kVirtualCall ? "virtual " : "") + called.GetName();
}

}  // namespace

std::vector<DgCallStackRow> DgCallStackRows::Fill() {
    std::vector<DgCallStackRow> rows;
    DgCallStackRow pending;
    pending.kind = DgCallStackRow::kPendingCall;
    pending.functionText = PendingCallText();
    // Added even when its text is empty, because the view relies on row k showing frame k - 1.
    rows.push_back(pending);
    if (!DgContextHandler::Exists()) return rows;
    const DgContextHandler& handler = DgContextHandler::Instance();
    for (unsigned frame = 0; frame < handler.FrameCount(); ++frame) {
        DgCallStackRow row;
        row.functionText = handler.FrameFunctionText(frame);
        row.hasFunction = handler.FrameHasFunction(frame);
        row.argumentsText = handler.FrameArgumentsText(frame);
        row.functionNameText = handler.FrameFunctionName(frame);
        // Fills the row's categories as well as returning the flag.
        row.hasBreakpoints = handler.BreakpointCategoriesAtFrame(frame, row.categories);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Function "main" with arguments "argc=1" gives "main ( argc=1 )".
std::string DgCallStackRows::Text(const DgCallStackRow& row, bool showArguments, bool overlay) {
    std::string text = row.functionText;
    if (row.hasFunction && showArguments) text += " ( " + row.argumentsText + " )";
    if (overlay) text += " ";
    return text;
}

// For the name "f" the result is " f(  ) " when the function text is also "f", and " f "
// otherwise.
std::string DgCallStackRows::OverlayExtra(const DgCallStackRow& row) {
    if (row.functionNameText.empty()) return std::string();
    return " " + row.functionNameText + (row.functionNameText == row.functionText ? "(  ) " : " ");
}
