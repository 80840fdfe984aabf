#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "ToolUtil/console/MsConsoleException.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/console/MsMessageArguments.h"
#include "ToolUtil/console/MsMessageHandler.h"
#include "ToolUtil/console/MsMessageId.h"
#include "ToolUtil/console/MsWorkingProgress.h"
#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/DiSourceRange.h"

class MsMessageFormatter;
namespace quillc {
class PaSymbol;
class PaType;
}  // namespace quillc

// The one message console of the compiler. Every diagnostic and informational line passes
// through it: it owns the components' message tables, decides each message's effective level
// from its default level, the options and per-range overrides, counts errors and warnings,
// delivers messages to the primary handler and the listeners, stops the compilation after
// fatal and internal errors, and turns its counts into the exit code.
class MsConsole {
public:
    enum class Level : std::int32_t {
        Fatal = 0,             // cannot be changed by options or pragmas
        CommandLineError = 1,
        FixedError = 2,        // cannot be changed either
        Error = 3,
        Warning = 4,
        Remark = 5,            // shown only when remarks are enabled
        Suppressed = 6,        // not reported at all
    };

    // Thrown by the process's allocation-failure handler; the driver answers it with
    // ReportOutOfMemory and exit code 3.
    class BadAlloc : public std::bad_alloc {
    public:
        const char* what() const noexcept override { return "Out of memory"; }
    };

    // What MsConsole::Instance builds the process's console with. The compiler installs a
    // factory that supplies its standard-output handler and formatter; without one the console
    // gets a plain handler writing to standard error and no formatter.
    using Factory = std::unique_ptr<MsConsole> (*)();
    // Must be called before the first Instance(); answers the previous factory.
    static Factory SetFactory(Factory factory);
    // The process's console, built on first use and destroyed at process exit.
    static MsConsole& Instance();

    virtual ~MsConsole() = default;

    virtual void AddSubSystem(std::string_view tag, const char* const* texts,
                              std::uint16_t highestNumber, const char* tagText) = 0;
    virtual void WriteDiagnosticsTables(std::ostream& stream) const = 0;
    virtual std::string MessageIdText(MsMessageId id) const = 0;
    virtual bool ParseMessageId(std::string_view text, MsMessageId& id) const = 0;
    virtual const char* MessageText(MsMessageId id) const = 0;
    virtual bool SetSeverity(MsMessageId id, Level level) = 0;
    virtual bool SetSeverityFrom(MsMessageId id, Level level, const DiSourcePosition& from) = 0;
    virtual bool EndSeverityRange(MsMessageId id, const DiSourcePosition& at) = 0;
    virtual void SetHandler(MsMessageHandler* handler) = 0;
    virtual std::size_t AddListener(MsMessageHandler* handler) = 0;
    // Takes a listener off the list, so that it can be deleted; one not listed is ignored.
    virtual void RemoveListener(MsMessageHandler* handler) = 0;
    virtual void SetStandardStream(std::ostream& stream) = 0;
    virtual void SetFormatter(MsMessageFormatter* formatter) = 0;
    virtual MsMessageFormatter* GetFormatter() const = 0;
    // Null when the effective level is Suppressed; the caller owns the message.
    virtual std::unique_ptr<MsMessage> CreateMessage(Level level, MsMessageId id,
                                                     const DiSourceRange& range,
                                                     const MsMessageArguments& arguments) = 0;
    virtual void FillMessage(MsMessage& message, MsMessageId id, const DiSourceRange& range,
                             const MsMessageArguments& arguments, std::uint16_t indent) = 0;
    virtual void Report(Level level, MsMessageId id, const DiSourceRange& range,
                        const quillc::PaSymbol* symbol1, const quillc::PaSymbol* symbol2) = 0;
    virtual void Report(Level level, MsMessageId id, const DiSourceRange& range,
                        const quillc::PaType* type1, const quillc::PaType* type2) = 0;
    virtual void Report(Level level, MsMessageId id, const DiSourceRange& range,
                        const char* string, const quillc::PaSymbol* symbol) = 0;
    virtual void Report(Level level, MsMessageId id, const DiSourceRange& range,
                        const quillc::PaSymbol* symbol, const quillc::PaType* type) = 0;
    virtual void IssueMessage(std::unique_ptr<MsMessage> message) = 0;
    virtual void CommandLineError(MsMessageId id, const char* string) = 0;
    virtual void CommandLineError(MsMessageId id) = 0;
    virtual void SendMessageText(std::string_view text) = 0;
    virtual void SendInformation(std::string_view text) = 0;
    virtual void ReportOutOfMemory() = 0;
    virtual void InternalError(std::string_view module, std::string_view text,
                               const DiSourceRange& range) = 0;
    virtual void InternalError(std::string_view module, std::string_view text) = 0;
    virtual void ReportDependency(std::string_view path) = 0;
    virtual void ReportOutput(std::string_view path) = 0;
    virtual std::uint16_t ErrorCount() const = 0;
    virtual std::uint16_t WarningCount() const = 0;
    virtual int WriteSummary(std::ostream& stream) = 0;
    virtual MsWorkingProgress& WorkingProgress() = 0;
    virtual void PollStopRequest() = 0;
    virtual void Close() = 0;
    // 1 normal; 2 every message becomes an internal error; 3 only fatal and internal-error
    // messages pass. Answers the previous mode.
    virtual std::int32_t SetReportMode(std::int32_t mode) = 0;

    // Set by the console's option subsystem after the command line is parsed.
    virtual void SetQuiet(bool on) = 0;
    virtual void SetWarningsEnabled(bool on) = 0;
    virtual void SetRemarksEnabled(bool on) = 0;
    virtual void SetWarningsAffectExitCode(bool on) = 0;
    virtual void SetWarningsAreErrors(bool on) = 0;
    // Set when the IDE message handler is installed: warnings then affect the exit code too.
    virtual void SetIdeHandlerInstalled(bool on) = 0;

    // The front end's part in the console's decisions: whether a position lies in a file it
    // marked as a system file (warnings and remarks there are dropped), and its own error
    // count, which it reads to skip work after errors. Both are optional.
    virtual void SetSystemFileTest(std::function<bool(const DiSourcePosition&)> test) = 0;
    virtual void SetFrontEndErrorCounter(std::function<void()> count) = 0;
};

// Reports an internal error under the module of the internal checks; installed as the
// compiler's handler of failed checks (GeSetInternalErrorHandler), it makes every failed
// GeAssert end the compilation through the console.
void MsGeInternalError(const char* text);

// Sets a report mode for a scope and restores the previous one at its end.
class MsReportModeGuard {
public:
    explicit MsReportModeGuard(std::int32_t mode, MsConsole& console = MsConsole::Instance())
        : console_(console), previous_(console.SetReportMode(mode)) {}
    ~MsReportModeGuard() { console_.SetReportMode(previous_); }
    MsReportModeGuard(const MsReportModeGuard&) = delete;
    MsReportModeGuard& operator=(const MsReportModeGuard&) = delete;

private:
    MsConsole& console_;
    std::int32_t previous_;
};
