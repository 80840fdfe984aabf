/*
 * Decides what becomes of a message: which level it gets, whether it is counted and who receives
 * it. The Report methods go through EffectiveLevel(), and what is not suppressed reaches Send(),
 * which counts and queues it; DeliverQueue() then takes messages in order and Deliver() hands each
 * to the primary handler and the listeners. Plain texts wait in the same queue until Close(),
 * which also ends the registration of message tables. A fatal message makes DeliverQueue() throw
 * MsConsoleException after delivery, so a Report call may not return.
 */
#include "ToolUtil/console/MsConsoleConcrete.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "ToolUtil/check/GeAssert.h"

namespace {

using Level = MsConsole::Level;

MsMessageArguments OutOfMemoryArguments() {
    MsMessageArguments arguments;
    arguments.string1 = "Out of memory";
    return arguments;
}

// The message kind of each level but Suppressed.
MsMessage::Kind KindOf(Level level) {
    switch (level) {
    case Level::Fatal: return MsMessage::FatalError;
    case Level::CommandLineError: return MsMessage::CommandLineError;
    case Level::FixedError: return MsMessage::FixedError;
    case Level::Error: return MsMessage::Error;
    case Level::Warning: return MsMessage::Warning;
    // Suppressed would also end up here as a remark, so callers must filter it out first.
    default: return MsMessage::Remark;
    }
}

bool IsInternalErrorKind(MsMessage::Kind kind) {
    return kind == MsMessage::InternalError || kind == MsMessage::OutOfMemory;
}

bool IsInformation(const MsMessage& message) {
    return message.GetKind() == MsMessage::Information || message.GetKind() == MsMessage::MessageText;
}

// Stops at 65535 instead of wrapping to 0, which WriteSummary() would take for a run without
// errors.
void Increment(std::uint16_t& counter) {
    if (counter != 0xFFFF) ++counter;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values other
               // than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Pads to three digits and never cuts: 7 gives "007" and 12345 stays "12345", which still fits the
// buffer.
std::string Number3(std::uint16_t number) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(number));
    return text;
}

}  // namespace

MsConsoleConcrete::MsConsoleConcrete(MsMessageHandler& standardHandler, MsMessageFormatter* formatter)
    : primaryHandler_(&standardHandler),
      defaultHandler_(standardHandler),
      formatter_(formatter),
      outOfMemory_(MsMessage::OutOfMemory, MsMessageId(), "%s", DiSourceRange(), OutOfMemoryArguments()) {}

MsConsoleConcrete::~MsConsoleConcrete() = default;

void MsConsoleConcrete::AddSubSystem(std::string_view tag, const char* const* texts,
                                     std::uint16_t highestNumber, const char* tagText) {
    if (closed_) {
        GeAssert(false, "SubSystem inserted into the console too late");
        return;
    }
    // Only the first two characters of the tag form the key, with '\0' for a missing one. Tags
    // that agree in both share an entry, and the later registration replaces the earlier.
    const MsMessageId id(tag.size() > 0 ? tag[0] : '\0', tag.size() > 1 ? tag[1] : '\0', 0);
    components_[id.TagKey()] = Component{texts, highestNumber, tagText ? tagText : ""};
}

void MsConsoleConcrete::WriteDiagnosticsTables(std::ostream& stream) const {
    for (const auto& [key, component] : components_) {
        if (component.texts == nullptr) continue;
        // Entry 0 is skipped and highestNumber is included, so the table needs highestNumber + 1
        // entries. The counter is wider than 16 bits because a uint16_t could never pass a
        // highestNumber of 65535 and the loop would not end.
        for (unsigned i = 1; i <= component.highestNumber; ++i) {
            if (const char* text = component.texts[i])
                stream << component.tagText << Number3(static_cast<std::uint16_t>(i)) << ":  " << text << '\n';
        }
    }
}

// An unregistered component yields the bare number, such as "012".
std::string MsConsoleConcrete::MessageIdText(MsMessageId id) const {
    const auto found = components_.find(id.TagKey());
    return (found != components_.end() ? found->second.tagText : std::string()) + Number3(id.Number());
}

// Splits the text at its first digit and looks the tag up by its printed form, ignoring case. With
// a registered tag text "ab", "AB12" splits into "AB" and "12", and the value grows from 1 to 12.
// The id is written only on success, and the number need not have a text.
bool MsConsoleConcrete::ParseMessageId(std::string_view text, MsMessageId& id) const {
    const std::size_t digits = text.find_first_of("0123456789");
    if (digits == std::string_view::npos || digits == 0) return false;
    const std::string_view tag = text.substr(0, digits);
    const auto component = std::find_if(components_.begin(), components_.end(), [&](const auto& entry) {
        return EqualIgnoringCase(entry.second.tagText, tag);
    });
    if (component == components_.end()) return false;
    unsigned long value = 0;
    for (char c : text.substr(digits)) {
        if (c < '0' || c > '9') return false;
        // The cap keeps a long row of digits from overflowing. 0x10000 is above any 16-bit
        // highestNumber, so a capped value is rejected below.
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'), 0x10000);
    }
    if (value > component->second.highestNumber) return false;
    id = MsMessageId::FromTagKey(component->first, static_cast<std::uint16_t>(value));
    return true;
}

// Null for an unknown component or a number beyond its table; an empty slot within the table is
// returned as null too.
const char* MsConsoleConcrete::MessageText(MsMessageId id) const {
    const auto found = components_.find(id.TagKey());
    if (found == components_.end() || found->second.texts == nullptr ||
        id.Number() > found->second.highestNumber)
        return nullptr;
    return found->second.texts[id.Number()];
}

// Once a global override sets Fatal or FixedError, the message stays there: both SetSeverity() and
// SetSeverityFrom() refuse further changes.
bool MsConsoleConcrete::IsPinned(MsMessageId id) const {
    const auto found = globalOverrides_.find(id);
    return found != globalOverrides_.end() &&
           (found->second == Level::Fatal || found->second == Level::FixedError);
}

bool MsConsoleConcrete::SetSeverity(MsMessageId id, Level level) {
    if (IsPinned(id)) return false;
    globalOverrides_[id] = level;
    return true;
}

bool MsConsoleConcrete::SetSeverityFrom(MsMessageId id, Level level, const DiSourcePosition& from) {
    if (IsPinned(id)) return false;
    std::vector<RangeLevel>& ranges = rangeOverrides_[id];
    DiSourcePosition start = from;
    // Only the last range can be open, because opening a new one closes its predecessor. A range
    // opened at column 5 and followed by one from column 20 becomes 5 to 20, and the new one runs
    // from 21 to the end.
    if (!ranges.empty() && ranges.back().range.End().IsEnd()) {
        // The open range ends here; the new one starts just after.
        ranges.back().range = DiSourceRange(ranges.back().range.Start(), from);
        start = from.MovedRight(1);
    }
    ranges.push_back({DiSourceRange(start, DiSourcePosition::End()), level});
    return true;
}

// Returns true even when there is no open range to close.
bool MsConsoleConcrete::EndSeverityRange(MsMessageId id, const DiSourcePosition& at) {
    const auto found = rangeOverrides_.find(id);
    if (found != rangeOverrides_.end() && !found->second.empty() &&
        found->second.back().range.End().IsEnd())
        found->second.back().range = DiSourceRange(found->second.back().range.Start(), at);
    return true;
}

void MsConsoleConcrete::SetHandler(MsMessageHandler* handler) {
    // Null brings back the default handler, so primaryHandler_ is never null.
    primaryHandler_ = handler ? handler : &defaultHandler_;
}

std::size_t MsConsoleConcrete::AddListener(MsMessageHandler* handler) {
    if (handler) listeners_.push_back(handler);
    return listeners_.size();
}

void MsConsoleConcrete::RemoveListener(MsMessageHandler* handler) {
    // Removes every entry for this handler, as AddListener() does not check for duplicates.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), handler), listeners_.end());
}

void MsConsoleConcrete::SetStandardStream(std::ostream& stream) { defaultHandler_.SetStream(stream); }

void MsConsoleConcrete::SetFormatter(MsMessageFormatter* formatter) { formatter_ = formatter; }

MsMessageFormatter* MsConsoleConcrete::GetFormatter() const { return formatter_; }

// Applies the rules in a fixed order: range override, else global override, then the promotion of
// warnings, then the filters. A remark raised to Warning by an override becomes an Error when
// warnings count as errors, and so passes the filters for disabled warnings and system files,
// which look only at warnings and remarks.
Level MsConsoleConcrete::EffectiveLevel(Level level, MsMessageId id, const DiSourcePosition& start) const {
    // Returning before the lookups is what keeps these two levels out of reach of options and
    // ranges.
    if (level == Level::Fatal || level == Level::FixedError) return level;
    bool inRange = false;
    if (const auto ranges = rangeOverrides_.find(id); ranges != rangeOverrides_.end()) {
        for (const RangeLevel& entry : ranges->second) {
            if (entry.range.Contains(start)) {
                level = entry.level;
                inRange = true;
                // The first range that contains the position wins, in the order the ranges were
                // added.
                break;
            }
        }
    }
    if (!inRange) {
        if (const auto global = globalOverrides_.find(id); global != globalOverrides_.end())
            level = global->second;
    }
    if (level == Level::Warning && warningsAreErrors_) level = Level::Error;
    const bool warningOrRemark = level == Level::Warning || level == Level::Remark;
    if (!warningsEnabled_ && warningOrRemark) return Level::Suppressed;
    if (!remarksEnabled_ && level == Level::Remark) return Level::Suppressed;
    if (warningOrRemark && systemFileTest_ && systemFileTest_(start)) return Level::Suppressed;
    // SetSeverity() stores levels unchecked, so a value outside 0 to 6 can arrive here and is
    // treated as Suppressed.
    if (static_cast<std::int32_t>(level) < 0 || static_cast<std::int32_t>(level) > 6) return Level::Suppressed;
    return level;
}

// The level is settled here and not looked at again when IssueMessage() sends the message, so
// overrides set in between have no effect on it.
std::unique_ptr<MsMessage> MsConsoleConcrete::CreateMessage(Level level, MsMessageId id,
                                                            const DiSourceRange& range,
                                                            const MsMessageArguments& arguments) {
    const Level effective = EffectiveLevel(level, id, range.Start());
    if (effective == Level::Suppressed) return nullptr;
    return std::make_unique<MsMessage>(KindOf(effective), id, MessageText(id), range, arguments);
}

void MsConsoleConcrete::FillMessage(MsMessage& message, MsMessageId id, const DiSourceRange& range,
                                    const MsMessageArguments& arguments, std::uint16_t indent) {
    // No level check: the part belongs to a message that has already passed one.
    message.AddPart(MessageText(id), arguments, indent);
}

void MsConsoleConcrete::ReportWith(Level level, MsMessageId id, const DiSourceRange& range,
                                   const MsMessageArguments& arguments) {
    const Level effective = EffectiveLevel(level, id, range.Start());
    if (effective == Level::Suppressed) return;
    Send(MsMessage(KindOf(effective), id, MessageText(id), range, arguments));
}

void MsConsoleConcrete::Report(Level level, MsMessageId id, const DiSourceRange& range,
                               const quillc::PaSymbol* symbol1, const quillc::PaSymbol* symbol2) {
    MsMessageArguments arguments;
    arguments.symbol1 = symbol1;
    arguments.symbol2 = symbol2;
    ReportWith(level, id, range, arguments);
}

void MsConsoleConcrete::Report(Level level, MsMessageId id, const DiSourceRange& range,
                               const quillc::PaType* type1, const quillc::PaType* type2) {
    MsMessageArguments arguments;
    arguments.type1 = type1;
    arguments.type2 = type2;
    ReportWith(level, id, range, arguments);
}

void MsConsoleConcrete::Report(Level level, MsMessageId id, const DiSourceRange& range,
                               const char* string, const quillc::PaSymbol* symbol) {
    MsMessageArguments arguments;
    if (string) arguments.string1 = string;
    arguments.symbol1 = symbol;
    ReportWith(level, id, range, arguments);
}

void MsConsoleConcrete::Report(Level level, MsMessageId id, const DiSourceRange& range,
                               const quillc::PaSymbol* symbol, const quillc::PaType* type) {
    MsMessageArguments arguments;
    arguments.symbol1 = symbol;
    arguments.type1 = type;
    ReportWith(level, id, range, arguments);
}

void MsConsoleConcrete::IssueMessage(std::unique_ptr<MsMessage> message) {
    // Accepts the null that CreateMessage() returns for a suppressed message, so callers can pass
    // its result straight on.
    if (message) Send(*message);
}

void MsConsoleConcrete::CommandLineError(MsMessageId id, const char* string) {
    Report(Level::CommandLineError, id, DiSourceRange(), string, static_cast<const quillc::PaSymbol*>(nullptr));
}

void MsConsoleConcrete::CommandLineError(MsMessageId id) {
    // The casts select the symbol and type overload; two bare null pointers would fit several
    // overloads and not compile.
    Report(Level::CommandLineError, id, DiSourceRange(), static_cast<const quillc::PaSymbol*>(nullptr),
           static_cast<const quillc::PaType*>(nullptr));
}

// Bypasses EffectiveLevel(), since these texts have no identifier or level. If Send() delivers
// another message before Close(), the waiting texts go out ahead of it, because both use one
// queue.
void MsConsoleConcrete::SendText(MsMessage::Kind kind, std::string_view text) {
    if (text.empty()) return;
    MsMessageArguments arguments;
    arguments.string1 = std::string(text);
    MsMessage message(kind, MsMessageId(), "%s", DiSourceRange(), arguments);
    // Until the options are applied the texts wait, so that the quiet option still drops them.
    if (!closed_)
        sendQueue_.push_back(std::move(message));
    else
        Send(message);
}

void MsConsoleConcrete::SendMessageText(std::string_view text) { SendText(MsMessage::MessageText, text); }

void MsConsoleConcrete::SendInformation(std::string_view text) { SendText(MsMessage::Information, text); }

void MsConsoleConcrete::ReportDependency(std::string_view path) { SendText(MsMessage::Dependency, path); }

void MsConsoleConcrete::ReportOutput(std::string_view path) { SendText(MsMessage::Output, path); }

// Goes straight to Deliver() with the message built in the constructor, so it is neither queued
// nor counted.
void MsConsoleConcrete::ReportOutOfMemory() { Deliver(outOfMemory_); }

void MsConsoleConcrete::InternalError(std::string_view module, std::string_view text,
                                      const DiSourceRange& range) {
    MsMessageArguments arguments;
    arguments.string1 = "[" + std::string(module) + "]: " + std::string(text);
    Send(MsMessage(MsMessage::InternalError, MsMessageId(), "%s", range, arguments));
}

void MsConsoleConcrete::InternalError(std::string_view module, std::string_view text) {
    InternalError(module, text, DiSourceRange());
}

void MsConsoleConcrete::CountFrontEndError() {
    if (frontEndErrorCounter_) frontEndErrorCounter_();
}

// Mode 3 lets only fatal messages into the queue, but whatever already waits there is still
// delivered.
void MsConsoleConcrete::Send(const MsMessage& message) {
    const MsMessage::Kind kind = message.GetKind();
    if (message.IsFatal() || reportMode_ != 3) {
        if (reportMode_ == 2 && !IsInternalErrorKind(kind)) {
            // The copy has an internal-error kind, so the nested call does not come back to this
            // branch.
            Send(MsMessage(message, MsMessage::InternalError));
            return;
        }
        if (IsInternalErrorKind(kind)) {
            internalErrorSeen_ = true;
            CountFrontEndError();
        } else if (kind >= MsMessage::FatalError && kind <= MsMessage::Error) {
            // The range test above depends on the order of the MsMessage::Kind constants.
            Increment(errors_);
            CountFrontEndError();
        } else if (kind == MsMessage::Warning) {
            Increment(warnings_);
        } else if (IsInformation(message) && quiet_) {
            return;
        }
        sendQueue_.push_back(message);
        // A second fatal message during the delivery of a first means that the handler itself is
        // in trouble. Throwing here instead of delivering prevents endless recursion, and
        // Deliver() reacts by replacing or removing that handler. The message stays in the queue.
        if (message.IsFatal() && deliveringFatal_) throw MsConsoleException(true);
    }
    DeliverQueue();
}

void MsConsoleConcrete::DeliverQueue() {
    while (!sendQueue_.empty()) {
        // A local copy: a handler may send further messages while this one is delivered.
        const MsMessage message = std::move(sendQueue_.front());
        sendQueue_.pop_front();
        // Checked again because texts queued before Close() never went through the quiet test in
        // Send().
        if (quiet_ && IsInformation(message)) continue;
        const bool fatal = message.IsFatal();
        // Deliveries can nest, so the flag is saved and restored instead of cleared: a warning
        // sent while a fatal message is delivered must not reset it.
        const bool outerDeliveringFatal = deliveringFatal_;
        if (fatal) deliveringFatal_ = true;
        try {
            Deliver(message);
        } catch (...) {
            deliveringFatal_ = outerDeliveringFatal;
            throw;
        }
        deliveringFatal_ = outerDeliveringFatal;
        // Thrown only after the handler and the listeners have had the message; anything behind it
        // remains queued for the next delivery.
        if (fatal) throw MsConsoleException(false);
    }
}

void MsConsoleConcrete::Deliver(const MsMessage& message) {
    try {
        primaryHandler_->Handle(message);
    } catch (const MsConsoleException& failure) {
        if (failure.HandlerFailed()) {
            // There is nothing left to fall back on when the default handler fails, so the
            // exception goes to the caller and the listeners are not called.
            if (primaryHandler_ == &defaultHandler_) throw MsConsoleException(false);
            // Takes effect from the next message; the current one is not handed over again.
            primaryHandler_ = &defaultHandler_;
        }
    }
    for (std::size_t i = 0; i < listeners_.size();) {
        MsMessageHandler* listener = listeners_[i];
        bool failed = false;
        try {
            listener->Handle(message);
        } catch (const MsConsoleException& failure) {
            failed = failure.HandlerFailed();
        }
        // The list may have changed during the call: find the listener again.
        const auto at = std::find(listeners_.begin(), listeners_.end(), listener);
        const std::size_t index = static_cast<std::size_t>(at - listeners_.begin());
        if (failed && at != listeners_.end()) {
            listeners_.erase(at);
            // After the erase this index already names the next listener: if the second of three
            // fails, index 1 now holds the former third.
            i = index;
        } else {
            // Continues after the listener's present position. If the one at index 1 removed the
            // one at index 0, it now sits at 0 and the loop goes on with 1, skipping nobody.
            i = (at != listeners_.end() ? index : i) + 1;
        }
    }
}

// Returns the exit code, the gravest result first: 3 after an internal error, which also omits the
// counts, 2 for errors, 1 for warnings if they matter, else 0. Two warnings alone print "Warnings:
// 2" and return 0 unless the option or the IDE handler is set.
int MsConsoleConcrete::WriteSummary(std::ostream& stream) {
    if (!internalErrorSeen_) {
        stream << "\nErrors: ";
        if (errors_ == 0) stream << "none"; else stream << errors_;
        stream << "\nWarnings: ";
        if (warnings_ == 0) stream << "none"; else stream << warnings_;
        stream << '\n';
    }
    stream.flush();
    if (internalErrorSeen_) return 3;
    if (errors_ != 0) return 2;
    if (warnings_ != 0 && (ideHandlerInstalled_ || warningsAffectExitCode_)) return 1;
    return 0;
}

MsWorkingProgress& MsConsoleConcrete::WorkingProgress() {
    static MsWorkingProgressConcrete progress;
    return progress;
}

void MsConsoleConcrete::PollStopRequest() {
    if (YtConsoleAgent* agent = YtGetConsoleAgent()) agent->IsAbortRequested();
}

void MsConsoleConcrete::Close() {
    // Set before delivering, so that texts sent by a handler meanwhile go through Send() instead
    // of waiting for another Close().
    closed_ = true;
    DeliverQueue();
}

std::int32_t MsConsoleConcrete::SetReportMode(std::int32_t mode) {
    const std::int32_t previous = reportMode_;
    // Stored unchecked; Send() reacts to 2 and 3 only, so other values behave like 1.
    reportMode_ = mode;
    return previous;
}

// An empty function switches the test off, as EffectiveLevel() checks for one before calling.
void MsConsoleConcrete::SetSystemFileTest(std::function<bool(const DiSourcePosition&)> test) {
    systemFileTest_ = std::move(test);
}

void MsConsoleConcrete::SetFrontEndErrorCounter(std::function<void()> count) {
    frontEndErrorCounter_ = std::move(count);
}
