/*
 * Creates the process's single console on first use and supplies the fallback that prints messages
 * in plain form. Instance() asks the installed factory for a console or, without one, builds it
 * around a static PlainHandler. That handler gets a message through Handle(), which lets the
 * message call back the Visit method for its kind. The choice of factory is made once, so a later
 * SetFactory() no longer changes the console.
 */
#include "ToolUtil/console/MsConsole.h"

#include <atomic>
#include <cstdio>
#include <iostream>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsoleConcrete.h"

namespace {

// The standard handler of a console built without the compiler's message formatter: the
// severity word, the identifier and the text, no source excerpt. Programs and tests that use
// the console without the compiler's handlers still see every message.
class PlainHandler final : public MsMessageHandler, private MsMessage::Visitor {
public:
    void Handle(const MsMessage& message) override {
        // Kept for Diagnostic(), which is given only the severity word and takes the identifier
        // and text from here.
        message_ = &message;
        message.Visit(*this);
        if (message.IsFatal()) *stream_ << "Fatal error detected, aborting.\n" << std::flush;
    }
    void SetStream(std::ostream& stream) override { stream_ = &stream; }

private:
    void Diagnostic(const char* word) {
        *stream_ << '\n' << word;
        // An identifier with tag key 0 gets no brackets, so the line starts "Error: " instead of
        // "Error[...]: ".
        if (message_->Id().TagKey() != 0)
            *stream_ << '[' << MsConsole::Instance().MessageIdText(message_->Id()) << ']';
        *stream_ << ": ";
        message_->WriteText(*stream_, 0, false);
    }
    void VisitInternalError(const MsMessage& m) override {
        *stream_ << "Internal error: ";
        m.WriteText(*stream_, 0, false);
    }
    // Writes through stdio, so this line does not follow a stream set with SetStream().
    void VisitOutOfMemory(const MsMessage&) override { std::fputs("Out of memory\n", stderr); }
    void VisitFatalError(const MsMessage&) override { Diagnostic("Fatal error"); }
    void VisitCommandLineError(const MsMessage& m) override {
        *stream_ << "\nCommand line error: ";
        m.WriteText(*stream_, 0, false);
    }
    void VisitError(const MsMessage&) override { Diagnostic("Error"); }
    void VisitWarning(const MsMessage&) override { Diagnostic("Warning"); }
    void VisitRemark(const MsMessage&) override { Diagnostic("Remark"); }
    void VisitInformation(const MsMessage& m) override { m.WriteText(std::cout, 0, false); }
    void VisitMessageText(const MsMessage& m) override { m.WriteText(std::cout, 0, false); }
    void VisitDependency(const MsMessage&) override {}
    void VisitOutput(const MsMessage&) override {}

    std::ostream* stream_ = &std::cerr;
    const MsMessage* message_ = nullptr;
};

std::unique_ptr<MsConsole> MakePlainConsole() {
    // Its construction finishes before that of the console in Instance(), so it is destroyed later
    // and the console's reference to it stays valid at exit.
    static PlainHandler handler;
    return std::make_unique<MsConsoleConcrete>(handler, nullptr);
}

std::atomic<MsConsole::Factory> installedFactory{nullptr};

}  // namespace

MsConsole::Factory MsConsole::SetFactory(Factory factory) { return installedFactory.exchange(factory); }

MsConsole& MsConsole::Instance() {
    static const std::unique_ptr<MsConsole> console = [] {
        const Factory factory = installedFactory.load();
        return factory ? factory() : MakePlainConsole();
    }();
    return *console;
}

void MsGeInternalError(const char* text) { MsConsole::Instance().InternalError(GeAssertModule, text); }
