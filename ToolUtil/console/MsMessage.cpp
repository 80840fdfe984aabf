/*
 * Builds messages out of formatted text parts and dispatches them by kind to a visitor. Formatting
 * happens once, when a part is added, through the formatter installed at that moment; later
 * writing just replays the stored parts with their indents.
 */
#include "ToolUtil/console/MsMessage.h"

#include "ToolUtil/console/MsConsole.h"

MsMessage::MsMessage(Kind kind, MsMessageId id, const char* format, const DiSourceRange& range,
                     const MsMessageArguments& arguments)
    : kind_(kind), id_(id), range_(range) {
    // MakePart reads range_, so the part is added in the body, after the members are initialised.
    parts_.push_back(MakePart(format, arguments, 0));
}

// Copies the message and then changes the kind; the parts are shared, not formatted again.
MsMessage::MsMessage(const MsMessage& other, Kind kind) : MsMessage(other) { kind_ = kind; }

MsMessage::TextPart MsMessage::MakePart(const char* format, const MsMessageArguments& arguments,
                                        std::uint16_t indent) const {
    const MsDiagnosticFormatter& formatter = MsGetDiagnosticFormatter();
    const DiSourcePosition start = range_.Start();
    if (!arguments.literal) return {formatter.Format(format, start, arguments), indent};
    // A literal text must not be read as a format: it becomes the first string argument.
    MsMessageArguments literal = arguments;
    // With the flag cleared, the formatter sees an ordinary message whose two strings are the text
    // and its suffix. For the text "50%s" with string 1 " x" the output is "50%s x".
    literal.literal = false;
    literal.string2 = arguments.string1;
    literal.string1 = format ? format : "";
    return {formatter.Format("%s1%s2", start, literal), indent};
}

void MsMessage::AddPart(const char* format, const MsMessageArguments& arguments,
                        std::uint16_t indent) {
    parts_.push_back(MakePart(format, arguments, indent));
}

void MsMessage::WriteText(std::ostream& stream, std::uint32_t width, bool ideForm) const {
    for (const TextPart& part : parts_)
        if (part.text) part.text->Write(stream, part.indent, width, ideForm);
}

void MsMessage::Visit(Visitor& visitor) const {
    switch (kind_) {
    case InternalError: visitor.VisitInternalError(*this); break;
    case OutOfMemory: visitor.VisitOutOfMemory(*this); break;
    case FatalError: visitor.VisitFatalError(*this); break;
    case CommandLineError: visitor.VisitCommandLineError(*this); break;
    case FixedError:
    case Error: visitor.VisitError(*this); break;
    case Warning: visitor.VisitWarning(*this); break;
    case Remark: visitor.VisitRemark(*this); break;
    case Information: visitor.VisitInformation(*this); break;
    case MessageText: visitor.VisitMessageText(*this); break;
    case Dependency: visitor.VisitDependency(*this); break;
    case Output: visitor.VisitOutput(*this); break;
    // Reached with a value outside the enumeration, such as a cast integer.
    default: MsConsole::Instance().InternalError("MsMessage::Visit", "Unknown message kind"); break;
    }
}
