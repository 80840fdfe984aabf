/*
 * Routes messages, warnings and errors to a log function, a prompt, the error stream or a queue,
 * depending on process-wide state. Batch mode is tested first: it drops plain messages and sends
 * the rest to the error stream without a prompt. Outside it, messages and warnings can be deferred
 * until DbuFlushDeferredMessages logs them, while errors are shown at once. User errors and
 * DbuFatalError end in an exception, so they don't return to the caller. A separate pending status
 * records that an error occurred until it is cleared.
 */
#include "debugger/driverlib/DbuMessages.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <list>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "platform/Reporter.h"

namespace {

constexpr std::uint32_t kLogMessage = 1, kLogWarning = 2, kLogError = 3;
// Values of the pending status besides 0, which means that none is set.
constexpr std::int16_t kPendingError = -2, kPendingFatal = -4, kHandled = 10;
// Formatted reports are cut at this length rather than overflow.
constexpr std::size_t kFormatBuffer = 2000;

struct State {
    std::string caption;
    bool batch = false;
    // Set by the first fatal error and not reset here, so it holds for the rest of the process.
    bool fatalShown = false;
    bool deferMessages = false;
    bool deferWarnings = false;
    bool warningsDeferred = false;
    // Plain messages and formatted warnings share this queue in order of arrival.
    std::list<std::string> queue;
    std::int16_t pending = 0;
    DbuLogFunction log = nullptr;
};

State& S() {
    static State state;
    return state;
}

std::string Text(unsigned id) {
    std::string text;
    // A loaded resource wins; the built-in texts below keep the three report formats usable
    // without one.
    if (LoadResourceString(id, text)) return text;
    switch (id) {
    case kDbuWarningFormatId: return "Warning: %1%";
    case kDbuUserErrorFormatId: return "User error: %1%";
    case kDbuFatalErrorFormatId: return "Fatal error: %1% \n\nSession aborted!";
    default: return ResString(id);
    }
}

std::string Formatted(unsigned formatId, const std::string& text) {
    return ResFormatStr(ResFormat(Text(formatId).c_str()) % text);
}

std::string VFormat(const char* format, va_list args) {
    char buffer[kFormatBuffer];
    // Cuts the text at 1999 characters and still terminates it.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

void Log(std::uint32_t severity, const std::string& text) {
    // Without a log function the text is dropped silently.
    if (S().log) S().log(severity, text.c_str());
}

void Box(const std::string& text, platform::Reporter::Icon icon) {
    platform::Reporter::Prompt prompt;
    prompt.text = text;
    prompt.caption = S().caption;
    prompt.icon = icon;
    platform::ShowPrompt(prompt);
}

void ToErrorStream(const std::string& text) { std::cerr << text << std::endl; }

}  // namespace

void DbuSetLogFunction(DbuLogFunction log) { S().log = log; }
platform::Reporter* DbuInstallReporter(platform::Reporter* reporter) { return platform::InstallReporter(reporter); }
void DbuSetMessageCaption(const std::string& caption) { S().caption = caption; }
void DbuSetMessageCaptionFromResource(unsigned id) { S().caption = Text(id); }
// A one-way switch: nothing here turns batch mode off again.
void DbuSetBatchMode() { S().batch = true; }
bool DbuIsBatchMode() { return S().batch; }
// Turning deferral off doesn't flush: queued texts wait for DbuFlushDeferredMessages, and newer
// ones may be logged before them.
void DbuSetDeferMessages(bool defer) { S().deferMessages = defer; }
void DbuSetDeferWarnings(bool defer) { S().deferWarnings = defer; }

void DbuShowMessage(const std::string& text) {
    // Batch mode comes before deferral, so a message dropped here doesn't turn up in a later
    // flush.
    if (S().batch) return;
    if (S().deferMessages) S().queue.push_back(text);
    else Log(kLogMessage, text);
}

void DbuMessageF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    DbuShowMessage(text);
}

void DbuMessageFromResource(unsigned id) { DbuShowMessage(Text(id)); }

// Batch runs and deferral take a warning before the user would see it; true when they did.
static bool WarningTaken(const std::string& formatted) {
    // Batch mode wins over deferral: the warning is written at once and isn't queued.
    if (S().batch) {
        ToErrorStream(formatted);
        return true;
    }
    if (S().deferWarnings) {
        S().warningsDeferred = true;
        S().queue.push_back(formatted);
        return true;
    }
    return false;
}

void DbuShowWarning(const std::string& text) {
    const std::string formatted = Formatted(kDbuWarningFormatId, text);
    if (WarningTaken(formatted)) return;
    Log(kLogWarning, formatted);
    Box(formatted, platform::Reporter::Icon::Warning);
}

void DbuWarningF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    DbuShowWarning(text);
}

void DbuWarningFromResource(unsigned id) { DbuShowWarning(Text(id)); }

void DbuWarningDontAsk(const std::string& category, const std::string& text) {
    // The don't-ask-again answers belong to the IDE's framework; outside it the warning is
    // shown like any other.
    DbuShowWarning(text);
}

void DbuWarningDontAskFromResource(const std::string& category, unsigned id) { DbuWarningDontAsk(category, Text(id)); }

// Reports, then throws with the caller's code in batch mode too, so code after a call doesn't run.
// Deferral has no effect here.
void DbuUserError(std::int32_t code, const std::string& text) {
    const std::string formatted = Formatted(kDbuUserErrorFormatId, text);
    if (S().batch) {
        ToErrorStream(formatted);
    } else {
        Log(kLogError, formatted);
        Box(formatted, platform::Reporter::Icon::Information);
    }
    throw DbuErrorException(code);
}

void DbuUserErrorF(std::int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    DbuUserError(code, text);
}

void DbuUserErrorFromResource(std::int32_t code, unsigned id) { DbuUserError(code, Text(id)); }

void DbuShowFatalError(const std::string& text) {
    // Set before the report, so DbuFatalErrorShown is true in batch mode as well, where no prompt
    // appears.
    S().fatalShown = true;
    const std::string formatted = Formatted(kDbuFatalErrorFormatId, text);
    if (S().batch) {
        ToErrorStream(formatted);
        return;
    }
    Log(kLogError, formatted);
    Box(formatted, platform::Reporter::Icon::Error);
}

bool DbuFatalErrorShown() { return S().fatalShown; }

// Unlike DbuShowFatalError, which returns, this ends in an exception with code 1.
void DbuFatalError(const std::string& text) {
    DbuShowFatalError(text);
    throw DbuErrorException(1);
}

void DbuFatalErrorF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    DbuFatalError(text);
}

void DbuFatalErrorFromResource(unsigned id) { DbuFatalError(Text(id)); }

// Unwinds with code 0 and reports nothing itself.
void DbuThrowError() { throw DbuErrorException(0); }

bool DbuFlushDeferredMessages() {
    State& s = S();
    // Leaving early can't lose the warning flag, since it is set only together with a queue entry.
    if (s.queue.empty()) return false;
    // Deferred warnings are logged with message severity and without a prompt; their text already
    // carries the warning format.
    for (const std::string& text : s.queue) Log(kLogMessage, text);
    s.queue.clear();
    // The result tells the caller whether a warning was among the flushed texts.
    const bool warned = s.warningsDeferred;
    s.warningsDeferred = false;
    return warned;
}

void DbuSetPendingStatus(bool fatal) {
    // The first status wins: a fatal error after an ordinary one leaves -2. The handled mark also
    // blocks new ones until DbuClearPendingStatus.
    if (S().pending == 0) S().pending = fatal ? kPendingFatal : kPendingError;
}

bool DbuTakeStatus(std::int16_t& status, bool markHandled) {
    status = S().pending;
    if (status == 0) return false;
    // The status is marked, not removed: with -2 pending, a marking call yields -2 and later calls
    // yield 10, still returning true.
    if (markHandled && status != kHandled) S().pending = kHandled;
    return true;
}

void DbuClearPendingStatus() { S().pending = 0; }
