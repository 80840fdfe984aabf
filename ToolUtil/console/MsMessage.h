#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "ToolUtil/console/MsDiagnosticFormatter.h"
#include "ToolUtil/console/MsMessageArguments.h"
#include "ToolUtil/console/MsMessageId.h"
#include "ToolUtil/general/DiSourceRange.h"

// One message of the console: its kind, its identifier, the source range it is about and its
// text parts in printing order. Copies share the formatted parts.
class MsMessage {
public:
    enum Kind : std::int32_t {
        InternalError = 0,
        OutOfMemory = 1,
        FatalError = 2,
        CommandLineError = 3,
        FixedError = 4,   // error of level 2
        Error = 5,        // error of level 3
        Warning = 6,
        Remark = 7,
        Information = 8,
        Dependency = 9,
        MessageText = 10,
        Output = 11,
    };

    struct TextPart {
        std::shared_ptr<const MsDiagnosticText> text;
        std::uint16_t indent = 0;
    };

    // One operation per kind; errors of both levels share one.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void VisitInternalError(const MsMessage& message) = 0;
        virtual void VisitOutOfMemory(const MsMessage& message) = 0;
        virtual void VisitFatalError(const MsMessage& message) = 0;
        virtual void VisitCommandLineError(const MsMessage& message) = 0;
        virtual void VisitError(const MsMessage& message) = 0;
        virtual void VisitWarning(const MsMessage& message) = 0;
        virtual void VisitRemark(const MsMessage& message) = 0;
        virtual void VisitInformation(const MsMessage& message) = 0;
        virtual void VisitMessageText(const MsMessage& message) = 0;
        virtual void VisitDependency(const MsMessage& message) = 0;
        virtual void VisitOutput(const MsMessage& message) = 0;
    };

    // The first text part is `format` with the arguments, formatted by the process's
    // diagnostic formatter at the start of `range`.
    MsMessage(Kind kind, MsMessageId id, const char* format, const DiSourceRange& range,
              const MsMessageArguments& arguments = MsMessageArguments::Empty());
    // The same message with another kind.
    MsMessage(const MsMessage& other, Kind kind);

    Kind GetKind() const { return kind_; }
    MsMessageId Id() const { return id_; }
    const DiSourceRange& Range() const { return range_; }
    const std::vector<TextPart>& Parts() const { return parts_; }

    // Appends a part formatted like the first, printed after `indent` spaces.
    void AddPart(const char* format, const MsMessageArguments& arguments, std::uint16_t indent);

    // Writes every part in order (each ends with a line feed).
    void WriteText(std::ostream& stream, std::uint32_t width, bool ideForm) const;

    bool IsFatal() const { return kind_ == InternalError || kind_ == OutOfMemory || kind_ == FatalError; }

    // Calls the visitor's operation for the kind. Any other kind is an internal error
    // ("Unknown message kind", module "MsMessage::Visit").
    void Visit(Visitor& visitor) const;

private:
    TextPart MakePart(const char* format, const MsMessageArguments& arguments,
                      std::uint16_t indent) const;

    Kind kind_;
    MsMessageId id_;
    DiSourceRange range_;
    std::vector<TextPart> parts_;
};
