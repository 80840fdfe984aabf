#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "ToolUtil/general/DiSourcePosition.h"

struct MsMessageArguments;

// One formatted diagnostic text: a part of a message, shared by every copy of the message.
class MsDiagnosticText {
public:
    virtual ~MsDiagnosticText() = default;
    // Writes `indent` spaces and the text, wrapping lines at `width` columns counted from the
    // stream's current column (0: no wrapping), and ends with a line feed. `ideForm` is set
    // when the text goes into a record of the tool-output protocol.
    virtual void Write(std::ostream& stream, std::uint16_t indent, std::uint32_t width,
                       bool ideForm) const = 0;
};

// Turns a message table's format and a message's arguments into a diagnostic text. The front
// end installs its own, which knows its placeholder language and its types and symbols; the
// default knows only the string placeholders (below), enough for the console's own messages
// and for programs that run without the front end.
class MsDiagnosticFormatter {
public:
    virtual ~MsDiagnosticFormatter() = default;
    // `start` is the start of the message's source range. A null format gives an empty text.
    virtual std::shared_ptr<const MsDiagnosticText> Format(const char* format,
                                                           const DiSourcePosition& start,
                                                           const MsMessageArguments& arguments) const = 0;
};

// The formatter used for every message of the process. The default replaces "%s" and "%s1"
// by string 1, "%s2" by string 2, "%sq" (also "%sq1", "%sq2") by the string in double quotes
// and "%%" by "%"; other placeholders stand as written. It does not wrap.
const MsDiagnosticFormatter& MsGetDiagnosticFormatter();
// Installs a formatter (not owned; null restores the default) and answers the previous one.
const MsDiagnosticFormatter* MsSetDiagnosticFormatter(const MsDiagnosticFormatter* formatter);
