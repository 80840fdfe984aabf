/*
 * Keeps the last exit code of the target program as text and puts it in place of "$EXIT_CODE$".
 * DlsSetExitCode fills one shared record, either called directly or by the exit breakpoint, and
 * the expander reads it; a lock keeps the flag and the text in step.
 */
#include "debugger/plugins/libsupport/DlsExitCode.h"

#include <mutex>
#include <string>

#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/plugins/libsupport/DlsTexts.h"

namespace {

// Set on the kernel's execution thread, read by whoever expands the variable.
struct ExitCode {
    std::mutex lock;
    bool valid = false;
    std::string text;
};

ExitCode& State() {
    static ExitCode state;
    return state;
}

}  // namespace

void DlsSetExitCode(std::int32_t code) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().valid = true;
    State().text = std::to_string(code);
}

void DlsClearExitCode() {
    std::lock_guard<std::mutex> hold(State().lock);
    State().valid = false;
    State().text.clear();
}

bool ExitCodeExpander::Expand(std::string& text) {
    // Only the whole text counts as a match, not one that contains the variable. On false the text
    // is left as it was.
    if (text != "$EXIT_CODE$") return false;
    std::lock_guard<std::mutex> hold(State().lock);
    if (!State().valid) return false;
    text = State().text;
    return true;
}

DlsExitBreak::DlsExitBreak(const DcLocation& at) : DkBreakpoint(at, kDkBreakpointCode) {}

int DlsExitBreak::Execute() {
    DcLocation rr14;
    std::uint16_t value = 0;
    std::uint8_t status = 0;
    // The cast makes the 16-bit register signed: 0xFFFF is stored as "-1". If the register cannot
    // be located or read, the code stored earlier stays, and the exit is reported all the same.
    if (DkRegister::LocationOf("RR14", rr14) && DkReadMemory16(rr14, 1, &value, 16, &status) == 0 && status == 0)
        DlsSetExitCode(static_cast<std::int16_t>(value));
    DkLogMessage(kDlsExitReached);
    return 1;
}
