#include "core/compiler_core/src/parser/edg_specific/PaDiagnosticFormatter.h"

#include "ToolUtil/console/MsMessageArguments.h"
#include "ToolUtil/general/GeFreshBuf.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

#include <ostream>
#include <sstream>
#include <string>

namespace {

constexpr std::uint32_t kContinuationIndent = 10;

class WrappedText final : public MsDiagnosticText {
public:
    explicit WrappedText(std::string text) : text_(std::move(text)) {}

    void Write(std::ostream& stream, std::uint16_t indent, std::uint32_t width, bool ideForm) const override {
        std::string out(indent, ' ');
        std::uint32_t column = static_cast<std::uint32_t>(GeFreshBuf::ColumnOf(stream)) + indent;
        const std::string continuation(indent + kContinuationIndent, ' ');
        std::size_t position = 0;
        while (position < text_.size()) {
            const std::size_t lineFeed = text_.find('\n', position);
            const std::size_t end = lineFeed == std::string::npos ? text_.size() : lineFeed;
            // One line of the text, broken at blanks where it would pass the width.
            std::size_t start = position;
            while (width != 0 && column + (end - start) > width) {
                const std::size_t room = width > column ? width - column : 0;
                std::size_t blank = text_.rfind(' ', start + room);
                if (blank == std::string::npos || blank < start || blank >= end)
                    blank = text_.find(' ', start);
                if (blank == std::string::npos || blank >= end || blank == start)
                    break;
                out.append(text_, start, blank - start);
                out += '\n';
                out += continuation;
                column = static_cast<std::uint32_t>(continuation.size());
                start = blank + 1;
            }
            out.append(text_, start, end - start);
            if (lineFeed == std::string::npos)
                break;
            out += '\n';
            column = 0;
            position = lineFeed + 1;
        }
        out += '\n';
        stream << out;
    }

private:
    std::string text_;
};

// The entity placeholders "%n", with "f" (the full name, in C the name) and "d" (the line of
// the declaration) and "1" or "2" for the message's first or second symbol, become the
// symbol's quoted name; answers the characters the placeholder takes.
std::size_t EntityText(const char* p, const MsMessageArguments& arguments, std::string& out) {
    std::size_t length = 2;
    bool declared = false;
    while (p[length] == 'f' || p[length] == 'd') {
        declared = declared || p[length] == 'd';
        ++length;
    }
    const bool second = p[length] == '2';
    if (p[length] == '1' || p[length] == '2')
        ++length;
    const quillc::PaSymbol* symbol = second ? arguments.symbol2 : arguments.symbol1;
    std::string text = symbol != nullptr ? '"' + symbol->Name() + '"' : std::string();
    if (symbol != nullptr && declared)
        text += " (declared at line " + std::to_string(symbol->SourceRange().Start().Line()) + ")";
    for (const char c : text)
        out += c == '%' ? std::string("%%") : std::string(1, c);
    return length;
}

// The type placeholders "%t", "%t1" and "%t2" become the C spelling of the message's types and
// the entity placeholders the symbols' names; the string placeholders are left to the plain
// formatter ("%" doubled where a type's or a name's text holds one).
std::string WithTypes(const char* format, const MsMessageArguments& arguments) {
    std::string out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += "%%";
            ++p;
            continue;
        }
        if (p[0] == '%' && p[1] == 'n') {
            p += EntityText(p, arguments, out) - 1;
            continue;
        }
        if (p[0] != '%' || p[1] != 't') {
            out += *p;
            continue;
        }
        const bool second = p[2] == '2';
        const quillc::PaType* type = second ? arguments.type2 : arguments.type1;
        std::ostringstream text;
        if (type != nullptr)
            type->ToString(text);
        for (const char c : text.str())
            out += c == '%' ? std::string("%%") : std::string(1, c);
        p += (p[2] == '1' || p[2] == '2') ? 2 : 1;
    }
    return out;
}

}  // namespace

std::shared_ptr<const MsDiagnosticText> PaDiagnosticFormatter::Format(const char* format,
                                                                      const DiSourcePosition& start,
                                                                      const MsMessageArguments& arguments) const {
    std::ostringstream plain;
    const std::string withTypes = format != nullptr ? WithTypes(format, arguments) : std::string();
    placeholders_.Format(format != nullptr ? withTypes.c_str() : nullptr, start, arguments)->Write(plain, 0, 0, false);
    std::string text = plain.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return std::make_shared<WrappedText>(std::move(text));
}

void PaInstallDiagnosticFormatter() {
    static const PaDiagnosticFormatter formatter(MsGetDiagnosticFormatter());
    MsSetDiagnosticFormatter(&formatter);
}
