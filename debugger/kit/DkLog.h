#pragma once
#include <cstdint>
#include <string>

// The debugger's debug log: every library writes to it through the kernel, and receives every
// text written by anyone through its logging subscribers.
inline constexpr std::uint32_t kDkLogOutput = 0;
inline constexpr std::uint32_t kDkLogMessage = 1;
inline constexpr std::uint32_t kDkLogWarning = 2;
inline constexpr std::uint32_t kDkLogError = 3;

// Hands the text to the kernel's log; while the kit is not bound, to the sink given below.
void DkLog(std::uint32_t severity, const char* text);
// Where an unbound kit's log texts go: the kernel itself, which carries a kit for its binder but
// is no client of itself, hands in its own log.
using DkLogSink = void (*)(std::uint32_t severity, const char* text);
void DkSetLogSink(DkLogSink sink);
inline void DkLogText(std::uint32_t severity, const std::string& text) { DkLog(severity, text.c_str()); }
inline void DkLogOutput(const char* text) { DkLog(kDkLogOutput, text); }
inline void DkLogMessage(const char* text) { DkLog(kDkLogMessage, text); }
inline void DkLogWarning(const char* text) { DkLog(kDkLogWarning, text); }
inline void DkLogError(const char* text) { DkLog(kDkLogError, text); }

// Receives every log text of the session while it exists.
class DkLoggingSubscriber {
public:
    DkLoggingSubscriber();
    virtual ~DkLoggingSubscriber();
    DkLoggingSubscriber(const DkLoggingSubscriber&) = delete;
    DkLoggingSubscriber& operator=(const DkLoggingSubscriber&) = delete;
    virtual void OnLog(std::uint32_t severity, const std::string& text) = 0;
};

// Client slot 16: the kernel's log broadcast reaching this library.
void DkDispatchLog(std::uint32_t severity, const char* text);
