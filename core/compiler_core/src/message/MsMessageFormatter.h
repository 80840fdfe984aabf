#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>

#include "ToolUtil/general/DiSourcePosition.h"
#include "ToolUtil/general/DiSourceRange.h"

class MsMessage;

// Prints the compiler's messages on a text stream: the diagnostic form with source excerpt,
// position prefix and severity head, the command-line-error and internal-error forms, plain
// information texts and the fatal trailer. Message texts are wrapped at the line width,
// counted from the stream's current column.
class MsMessageFormatter {
public:
    // Writes the source line and its marker for a position of the front end's own source line
    // sequence; answers false when the position is not the front end's.
    using ExcerptPrinter = std::function<bool(const DiSourcePosition&, std::ostream&)>;

    MsMessageFormatter() = default;
    virtual ~MsMessageFormatter() = default;

    virtual void Diagnostic(const MsMessage& message, std::ostream& stream) const;
    virtual void DiagnosticHead(const MsMessage& message, std::ostream& stream) const;
    virtual void CommandLineError(const MsMessage& message, std::ostream& stream) const;
    virtual void InternalError(const MsMessage& message, std::ostream& stream) const;
    virtual void Information(const MsMessage& message, std::ostream& stream) const;
    virtual void MessageText(const MsMessage& message, std::ostream& stream) const;
    virtual void FatalTrailer(std::ostream& stream) const;
    virtual void Text(const MsMessage& message, std::ostream& stream) const;
    virtual void SourceExcerpt(const DiSourceRange& range, std::ostream& stream) const;
    virtual void PositionPrefix(const DiSourceRange& range, std::ostream& stream) const;

    // -1 turns wrapping off.
    void SetLineWidth(std::int32_t width) { lineWidth_ = width; }
    std::int32_t LineWidth() const { return lineWidth_; }

    void SetExcerptPrinter(ExcerptPrinter printer) { excerptPrinter_ = std::move(printer); }

private:
    std::uint32_t WrapWidth() const;

    std::int32_t lineWidth_ = 79;
    ExcerptPrinter excerptPrinter_;
};
