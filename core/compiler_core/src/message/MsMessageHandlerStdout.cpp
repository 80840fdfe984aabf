/*
 * Sends each kind of message to its printed form. Handle builds a short-lived visitor on the
 * current stream and lets the message call back the method for its kind, so a stream set by
 * SetStream takes effect with the next message. Errors, warnings and remarks share the formatter's
 * diagnostic form.
 */
#include "core/compiler_core/src/message/MsMessageHandlerStdout.h"

#include "core/compiler_core/src/message/MsMessageFormatter.h"
#include "ToolUtil/console/MsMessage.h"

#include <cstdio>
#include <iostream>

class MsMessageHandlerStdout::Visitor : public MsMessage::Visitor {
public:
    Visitor(std::ostream& stream, const MsMessageFormatter& formatter) : stream_(stream), formatter_(formatter) {}

    void VisitInternalError(const MsMessage& m) override { formatter_.InternalError(m, stream_); }
    // Nothing may be allocated here: memory has run out.
    void VisitOutOfMemory(const MsMessage&) override { std::fputs("Out of memory\n", stderr); }
    void VisitFatalError(const MsMessage& m) override { formatter_.Diagnostic(m, stream_); }
    void VisitCommandLineError(const MsMessage& m) override { formatter_.CommandLineError(m, stream_); }
    void VisitError(const MsMessage& m) override { formatter_.Diagnostic(m, stream_); }
    void VisitWarning(const MsMessage& m) override { formatter_.Diagnostic(m, stream_); }
    void VisitRemark(const MsMessage& m) override { formatter_.Diagnostic(m, stream_); }
    // Information and message texts go to std::cout whatever stream the handler holds, so
    // SetStream does not move them.
    void VisitInformation(const MsMessage& m) override { formatter_.Information(m, std::cout); }
    void VisitMessageText(const MsMessage& m) override { formatter_.MessageText(m, std::cout); }
    void VisitDependency(const MsMessage&) override {}
    void VisitOutput(const MsMessage&) override {}

private:
    std::ostream& stream_;
    const MsMessageFormatter& formatter_;
};

MsMessageHandlerStdout::MsMessageHandlerStdout(std::ostream& stream, const MsMessageFormatter& formatter)
    : stream_(&stream), formatter_(formatter) {}

void MsMessageHandlerStdout::Handle(const MsMessage& message) {
    Visitor visitor(*stream_, formatter_);
    message.Visit(visitor);
    // The trailer must follow the message itself, and it goes to the handler's stream.
    if (message.IsFatal())
        formatter_.FatalTrailer(*stream_);
}
