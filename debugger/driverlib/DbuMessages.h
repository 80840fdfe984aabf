#pragma once
#include <cstdint>
#include <string>

#include "debugger/driverlib/DbuExport.h"

// How a driver tells the user about warnings and errors, and the status it owes the kernel
// after a failure. Process-wide: the batch-mode switch set by one module holds for all.

// Thrown by the user-error and fatal-error functions; 0 is an error, 1 a fatal error.
class DBU_API DbuErrorException {
public:
    explicit DbuErrorException(std::int32_t code) : code_(code) {}
    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};

// Where texts for the debug log go: the driver hands in its kit's log at start-up.
using DbuLogFunction = void (*)(std::uint32_t severity, const char* text);
DBU_API void DbuSetLogFunction(DbuLogFunction log);

namespace platform {
class Reporter;
}
// The driver library carries its own copy of the platform layer: a GUI host installs here the
// reporter its message boxes go through (null: standard error again); the one replaced is
// returned. Same contract as platform::InstallReporter.
DBU_API platform::Reporter* DbuInstallReporter(platform::Reporter* reporter);

DBU_API void DbuSetMessageCaption(const std::string& caption);
DBU_API void DbuSetMessageCaptionFromResource(unsigned id);
DBU_API void DbuSetBatchMode();
DBU_API bool DbuIsBatchMode();
DBU_API void DbuSetDeferMessages(bool defer);
DBU_API void DbuSetDeferWarnings(bool defer);

DBU_API void DbuShowMessage(const std::string& text);
DBU_API void DbuMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
DBU_API void DbuMessageFromResource(unsigned id);
DBU_API void DbuShowWarning(const std::string& text);
DBU_API void DbuWarningF(const char* format, ...) __attribute__((format(printf, 1, 2)));
DBU_API void DbuWarningFromResource(unsigned id);
DBU_API void DbuWarningDontAsk(const std::string& category, const std::string& text);
DBU_API void DbuWarningDontAskFromResource(const std::string& category, unsigned id);
[[noreturn]] DBU_API void DbuUserError(std::int32_t code, const std::string& text);
[[noreturn]] DBU_API void DbuUserErrorF(std::int32_t code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] DBU_API void DbuUserErrorFromResource(std::int32_t code, unsigned id);
DBU_API void DbuShowFatalError(const std::string& text);
// Whether a fatal error has been shown in this process: the session it aborted ("Session
// aborted!") must not be reported as a completed run.
DBU_API bool DbuFatalErrorShown();
[[noreturn]] DBU_API void DbuFatalError(const std::string& text);
[[noreturn]] DBU_API void DbuFatalErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] DBU_API void DbuFatalErrorFromResource(unsigned id);
[[noreturn]] DBU_API void DbuThrowError();

// Writes the queued texts to the debug log; true when warnings were among them.
DBU_API bool DbuFlushDeferredMessages();

DBU_API void DbuSetPendingStatus(bool fatal);
DBU_API bool DbuTakeStatus(std::int16_t& status, bool markHandled);
DBU_API void DbuClearPendingStatus();

// Texts of the reports.
inline constexpr unsigned kDbuWarningFormatId = 25672;
inline constexpr unsigned kDbuUserErrorFormatId = 25673;
inline constexpr unsigned kDbuFatalErrorFormatId = 25674;
