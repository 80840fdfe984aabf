#pragma once
#include <cstdint>
#include <string>

// The debugger's debug log: every library writes to it through the kernel, and receives every
// text written by anyone through its logging subscribers.
inline constexpr std::uint32_t kDkLogOutput = 0;
inline constexpr std::uint32_t kDkLogMessage = 1;
inline constexpr std::uint32_t kDkLogWarning = 2;
inline constexpr std::uint32_t kDkLogError = 3;

// Hands the text to the kernel's log (nothing while the kit is not bound).
void DkLog(std::uint32_t severity, const char* text);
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
