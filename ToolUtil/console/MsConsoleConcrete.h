/*
 * Declares the console that turns reported diagnostics into messages, queues copies of them and
 * hands each to the primary handler and then to the listeners. The level of a report comes from
 * its default level, the option flags and the overrides, which are set for a whole identifier or
 * for a source range. The counters and the internal-error flag feed the summary and the exit code.
 * Message tables have to be registered before Close, which also releases the information texts
 * that waited for the options to be known.
 */
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "ToolUtil/console/MsConsole.h"

// The console's implementation. Messages wait in a queue of copies, so a message that a
// handler sends while another is being delivered, or that an exception leaves behind, stays
// valid until it is delivered.
class MsConsoleConcrete final : public MsConsole {
public:
    // `standardHandler` is the default handler: the primary handler at first, and again after
    // another primary handler fails. Neither it nor the formatter is owned.
    MsConsoleConcrete(MsMessageHandler& standardHandler, MsMessageFormatter* formatter);
    ~MsConsoleConcrete() override;

    // `texts` is indexed by message number, so it needs highestNumber + 1 entries; a null entry
    // marks a number without a text. The call must come before Close.
    void AddSubSystem(std::string_view tag, const char* const* texts, std::uint16_t highestNumber,
                      const char* tagText) override;
    void WriteDiagnosticsTables(std::ostream& stream) const override;
    std::string MessageIdText(MsMessageId id) const override;
    // Letter case and leading zeros do not matter: "pe0004" gives Pe 4. An unknown tag, missing
    // digits, trailing characters or a number above the table's highest make it answer false.
    bool ParseMessageId(std::string_view text, MsMessageId& id) const override;
    const char* MessageText(MsMessageId id) const override;
    // Answers false, and changes nothing, once the identifier is pinned by an override to
    // FixedError or Fatal.
    bool SetSeverity(MsMessageId id, Level level) override;
    bool SetSeverityFrom(MsMessageId id, Level level, const DiSourcePosition& from) override;
    // The position `at` still belongs to the range. With no open range the call has no effect and
    // answers true.
    bool EndSeverityRange(MsMessageId id, const DiSourcePosition& at) override;
    // Null brings the default handler back.
    void SetHandler(MsMessageHandler* handler) override;
    // Answers the number of listeners after the addition.
    std::size_t AddListener(MsMessageHandler* handler) override;
    void RemoveListener(MsMessageHandler* handler) override;
    void SetStandardStream(std::ostream& stream) override;
    void SetFormatter(MsMessageFormatter* formatter) override;
    MsMessageFormatter* GetFormatter() const override;
    // Answers null when the effective level is Suppressed. The message is not counted until it
    // goes through IssueMessage.
    std::unique_ptr<MsMessage> CreateMessage(Level level, MsMessageId id, const DiSourceRange& range,
                                             const MsMessageArguments& arguments) override;
    void FillMessage(MsMessage& message, MsMessageId id, const DiSourceRange& range,
                     const MsMessageArguments& arguments, std::uint16_t indent) override;
    void Report(Level level, MsMessageId id, const DiSourceRange& range, const quillc::PaSymbol* symbol1,
                const quillc::PaSymbol* symbol2) override;
    void Report(Level level, MsMessageId id, const DiSourceRange& range, const quillc::PaType* type1,
                const quillc::PaType* type2) override;
    void Report(Level level, MsMessageId id, const DiSourceRange& range, const char* string,
                const quillc::PaSymbol* symbol) override;
    void Report(Level level, MsMessageId id, const DiSourceRange& range, const quillc::PaSymbol* symbol,
                const quillc::PaType* type) override;
    void IssueMessage(std::unique_ptr<MsMessage> message) override;
    void CommandLineError(MsMessageId id, const char* string) override;
    void CommandLineError(MsMessageId id) override;
    void SendMessageText(std::string_view text) override;
    void SendInformation(std::string_view text) override;
    void ReportOutOfMemory() override;
    void InternalError(std::string_view module, std::string_view text,
                       const DiSourceRange& range) override;
    void InternalError(std::string_view module, std::string_view text) override;
    void ReportDependency(std::string_view path) override;
    void ReportOutput(std::string_view path) override;
    std::uint16_t ErrorCount() const override { return errors_; }
    std::uint16_t WarningCount() const override { return warnings_; }
    // Answers 3 after an internal error, and then writes nothing; otherwise 2 with errors, 1 with
    // warnings that affect the exit code, else 0.
    int WriteSummary(std::ostream& stream) override;
    MsWorkingProgress& WorkingProgress() override;
    void PollStopRequest() override;
    // Delivers what still waits, so it can throw when a fatal message is in the queue; a further
    // call carries on with the rest.
    void Close() override;
    // Answers the previous mode so that the caller can restore it. Mode 1 is the normal one, mode
    // 2 turns a warning into an internal error, and mode 3 drops errors and warnings uncounted but
    // lets fatal messages through.
    std::int32_t SetReportMode(std::int32_t mode) override;

    void SetQuiet(bool on) override { quiet_ = on; }
    void SetWarningsEnabled(bool on) override { warningsEnabled_ = on; }
    void SetRemarksEnabled(bool on) override { remarksEnabled_ = on; }
    void SetWarningsAffectExitCode(bool on) override { warningsAffectExitCode_ = on; }
    void SetWarningsAreErrors(bool on) override { warningsAreErrors_ = on; }
    void SetIdeHandlerInstalled(bool on) override { ideHandlerInstalled_ = on; }
    void SetSystemFileTest(std::function<bool(const DiSourcePosition&)> test) override;
    void SetFrontEndErrorCounter(std::function<void()> count) override;

    // The level a message of default level `level` gets at `start`.
    Level EffectiveLevel(Level level, MsMessageId id, const DiSourcePosition& start) const;

private:
    // The tag text is copied but the table is kept as a pointer, so the array must outlive the
    // console.
    struct Component {
        const char* const* texts;
        std::uint16_t highestNumber;
        std::string tagText;
    };
    struct RangeLevel {
        DiSourceRange range;
        Level level;
    };

    bool IsPinned(MsMessageId id) const;
    void ReportWith(Level level, MsMessageId id, const DiSourceRange& range,
                    const MsMessageArguments& arguments);
    void SendText(MsMessage::Kind kind, std::string_view text);
    void Send(const MsMessage& message);
    void DeliverQueue();
    void Deliver(const MsMessage& message);
    void CountFrontEndError();

    // The ordered key makes the diagnostics tables come out by tag, not by order of registration.
    std::map<std::uint16_t, Component> components_;
    std::map<MsMessageId, Level> globalOverrides_;
    // A range that covers the position takes precedence over the identifier's global override.
    std::map<MsMessageId, std::vector<RangeLevel>> rangeOverrides_;
    // Not owned; whoever installs a handler must detach it before destroying it.
    MsMessageHandler* primaryHandler_;
    MsMessageHandler& defaultHandler_;
    MsMessageFormatter* formatter_;
    std::vector<MsMessageHandler*> listeners_;
    bool quiet_ = false;
    bool internalErrorSeen_ = false;
    bool remarksEnabled_ = false;
    bool warningsEnabled_ = true;
    bool warningsAffectExitCode_ = false;
    bool deliveringFatal_ = false;
    bool closed_ = false;
    bool warningsAreErrors_ = false;
    bool ideHandlerInstalled_ = false;
    // Saturating: a count that wrapped to 0 would turn a failed compilation into a success.
    std::uint16_t errors_ = 0;
    std::uint16_t warnings_ = 0;
    std::deque<MsMessage> sendQueue_;
    std::int32_t reportMode_ = 1;
    // Built up front so that reporting a failed allocation needs no allocation.
    const MsMessage outOfMemory_;
    std::function<bool(const DiSourcePosition&)> systemFileTest_;
    std::function<void()> frontEndErrorCounter_;
};
