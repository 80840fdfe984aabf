/*
 * Keeps one diagnostic formatter for the whole process behind an atomic pointer that starts at a
 * built-in plain one. The plain formatter expands a format in a single pass and stores the
 * finished string, so writing the text later needs neither the format nor the arguments.
 */
#include "ToolUtil/console/MsDiagnosticFormatter.h"

#include <atomic>
#include <ostream>
#include <string>

#include "ToolUtil/console/MsMessageArguments.h"

namespace {

class PlainText final : public MsDiagnosticText {
public:
    explicit PlainText(std::string text) : text_(std::move(text)) {}
    // Width and record form are ignored: the text follows its indentation unwrapped.
    void Write(std::ostream& stream, std::uint16_t indent, std::uint32_t, bool) const override {
        stream << std::string(indent, ' ') << text_ << '\n';
    }

private:
    std::string text_;
};

// An unset string yields a shared empty one, so the returned reference stays valid.
const std::string& StringArgument(const MsMessageArguments& arguments, char which) {
    static const std::string none;
    const std::optional<std::string>& slot = which == '2' ? arguments.string2 : arguments.string1;
    return slot ? *slot : none;
}

// The string placeholders of the front end's placeholder language; every other placeholder
// stands as written.
class PlainFormatter final : public MsDiagnosticFormatter {
public:
    std::shared_ptr<const MsDiagnosticText> Format(const char* format, const DiSourcePosition&,
                                                   const MsMessageArguments& arguments) const override {
        std::string text;
        for (const char* p = format ? format : ""; *p; ++p) {
            if (p[0] == '%' && p[1] == '%') {
                text += '%';
                ++p;
            } else if (p[0] == '%' && p[1] == 's') {
                const bool quoted = p[2] == 'q';
                // For "%sq2", `after` first points at the '2', selects string 2 and moves past it.
                // Without a digit, string 1 is used and the next character stays ordinary text.
                const char* after = p + (quoted ? 3 : 2);
                const char which = (*after == '1' || *after == '2') ? *after : '1';
                if (*after == '1' || *after == '2') ++after;
                const std::string& value = StringArgument(arguments, which);
                // The inserted value is not scanned again, so a "%" inside an argument is printed
                // as it is.
                text += quoted ? '"' + value + '"' : value;
                // Steps back by one because the loop's own increment moves on to `after`.
                p = after - 1;
            } else {
                text += *p;
            }
        }
        return std::make_shared<PlainText>(std::move(text));
    }
};

const PlainFormatter plainFormatter;
std::atomic<const MsDiagnosticFormatter*> installedFormatter{&plainFormatter};

}  // namespace

const MsDiagnosticFormatter& MsGetDiagnosticFormatter() { return *installedFormatter.load(); }

const MsDiagnosticFormatter* MsSetDiagnosticFormatter(const MsDiagnosticFormatter* formatter) {
    // Replacing null here keeps the pointer non-null, which MsGetDiagnosticFormatter relies on
    // when it dereferences it.
    return installedFormatter.exchange(formatter ? formatter : &plainFormatter);
}
