/*
 * Lays out messages in their printed forms on the stream the caller passes. The forms are put
 * together from shared steps, SourceExcerpt, PositionPrefix and Text, which are virtual, so
 * overriding one changes the forms that call it. Text leaves the wrapping to the message and hands
 * it the width from WrapWidth. Missing source information is no error: the excerpt or the prefix
 * is then left out.
 */
#include "core/compiler_core/src/message/MsMessageFormatter.h"

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/GeFreshBuf.h"

#include <cctype>
#include <fstream>
#include <ostream>
#include <string>

namespace {

const char* SeverityWord(MsMessage::Kind kind) {
    switch (kind) {
    case MsMessage::FatalError: return "Fatal error";
    case MsMessage::Warning: return "Warning";
    case MsMessage::Remark: return "Remark";
    default: return "Error";
    }
}

// The printed identifier, or empty when the message has none or its tag is not registered.
std::string BracketedId(const MsMessage& message) {
    if (message.Id().IsNone())
        return std::string();
    const std::string text = MsConsole::Instance().MessageIdText(message.Id());
    // A text that starts with a digit is taken as an unregistered identifier, so a bare number is
    // not printed in brackets.
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())))
        return std::string();
    return "[" + text + "]";
}

}  // namespace

std::uint32_t MsMessageFormatter::WrapWidth() const {
    // A negative width means no wrapping and is passed on as 65535, wide enough for ordinary
    // lines; the default 79 goes through unchanged.
    return lineWidth_ < 0 ? 65535u : static_cast<std::uint32_t>(lineWidth_);
}

void MsMessageFormatter::Diagnostic(const MsMessage& message, std::ostream& stream) const {
    GeFreshStreamGuard fresh(stream);
    stream << '\n' << std::flush;
    // A position at the end of the source has no line to show, so only the prefix from
    // PositionPrefix marks it.
    if (!message.Range().Start().IsAtEndOfSource())
        SourceExcerpt(message.Range(), stream);
    PositionPrefix(message.Range(), stream);
    DiagnosticHead(message, stream);
}

void MsMessageFormatter::DiagnosticHead(const MsMessage& message, std::ostream& stream) const {
    GeFreshStreamGuard fresh(stream);
    stream << SeverityWord(message.GetKind()) << BracketedId(message) << ": ";
    Text(message, stream);
}

void MsMessageFormatter::CommandLineError(const MsMessage& message, std::ostream& stream) const {
    GeFreshStreamGuard fresh(stream);
    stream << '\n' << std::flush;
    if (!message.Range().IsNone()) {
        SourceExcerpt(message.Range(), stream);
        PositionPrefix(message.Range(), stream);
    }
    stream << "Command line error: ";
    Text(message, stream);
}

void MsMessageFormatter::InternalError(const MsMessage& message, std::ostream& stream) const {
    GeFreshStreamGuard fresh(stream);
    PositionPrefix(message.Range(), stream);
    stream << "Internal error: ";
    Text(message, stream);
}

void MsMessageFormatter::Information(const MsMessage& message, std::ostream& stream) const {
    Text(message, stream);
}

void MsMessageFormatter::MessageText(const MsMessage& message, std::ostream& stream) const {
    Text(message, stream);
}

void MsMessageFormatter::FatalTrailer(std::ostream& stream) const {
    stream << "Fatal error detected, aborting.\n" << std::flush;
}

void MsMessageFormatter::Text(const MsMessage& message, std::ostream& stream) const {
    GeFreshStreamGuard fresh(stream);
    message.WriteText(stream, WrapWidth(), false);
}

void MsMessageFormatter::SourceExcerpt(const DiSourceRange& range, std::ostream& stream) const {
    const DiSourcePosition start = range.Start();
    // The installed printer goes first; when it answers false, the line is read from the file.
    if (excerptPrinter_ && excerptPrinter_(start, stream))
        return;
    const DiFile* file = start.File();
    if (file == nullptr)
        return;
    std::ifstream in(file->Name());
    if (!in)
        return;
    std::string line;
    for (std::uint32_t n = 0; n < start.Line(); ++n) {
        if (!std::getline(in, line))
            return;
    }
    if (start.Line() == 0)
        return;
    stream << line << '\n';
    // Columns count from 1, so column 5 puts four spaces before the caret, and columns 0 and 1 put
    // none.
    if (start.Column() > 1)
        stream << std::string(start.Column() - 1, ' ');
    stream << "^\n";
}

void MsMessageFormatter::PositionPrefix(const DiSourceRange& range, std::ostream& stream) const {
    const DiSourcePosition start = range.Start();
    if (start.IsAtEndOfSource()) {
        stream << "At end of source  ";
        return;
    }
    if (start.IsNone())
        return;
    if (!start.IsStandardInput()) {
        const DiFile* file = start.File();
        stream << '"' << (file != nullptr ? file->Name() : std::string()) << "\",";
    }
    stream << start.Line() << "  ";
}
