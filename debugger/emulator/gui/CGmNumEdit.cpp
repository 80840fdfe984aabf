/*
 * Reads and writes number texts whose prefix tells the radix, and guards a line edit with the same
 * parser. Every static function trims or formats plain strings, so callers can use them without a
 * widget; keyPressEvent tests the text after each key. The radix given to the constructor affects
 * display only: a decimal field still accepts 0x10 as 16.
 */
#include "debugger/emulator/gui/CGmNumEdit.h"

#include <cstdio>

#include <QApplication>
#include <QKeyEvent>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than any radix, so Parse refuses the character; a minus sign ends here too.
    return 99;
}

// The value of a trimmed, non-empty text; none when a digit does not fit its radix.
std::optional<std::uint64_t> Parse(const std::string& t) {
    // A lone 0 is settled here, before it could be taken for an octal prefix; this also makes t[1]
    // valid below.
    if (t.size() == 1) {
        if (t[0] < '0' || t[0] > '9') return std::nullopt;
        return static_cast<std::uint64_t>(t[0] - '0');
    }
    std::size_t at = 0;
    std::uint64_t radix = 10;
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        radix = 16;
        at = 2;
    } else if (t[0] == '0') {
        radix = 8;
        at = 1;
    }
    std::uint64_t value = 0;
    // 0x1F gives 1 * 16 + 15 = 31 and 017 gives 1 * 8 + 7 = 15, while 08 is refused. A bare 0x has
    // no digits and counts as 0, which lets the user type on.
    for (; at < t.size(); ++at) {
        const int digit = DigitValue(t[at]);
        if (digit >= static_cast<int>(radix)) return std::nullopt;
        value = value * radix + static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

CGmNumEdit::CGmNumEdit(int radix, QWidget* parent) : QLineEdit(parent), radix_(radix) {}

bool CGmNumEdit::IsValidText(const std::string& text) {
    const std::string t = Trimmed(text);
    return t.empty() || Parse(t).has_value();
}

std::optional<std::uint64_t> CGmNumEdit::ValueOf(const std::string& text) {
    const std::string t = Trimmed(text);
    if (t.empty()) return std::nullopt;
    return Parse(t);
}

std::string CGmNumEdit::Format(std::uint64_t value, int radix) {
    // The longest result is a 64-bit octal number: the prefix, 22 digits and the terminator, 24
    // characters.
    char buffer[32];
    if (radix == 8)
        std::snprintf(buffer, sizeof buffer, "0%llo", static_cast<unsigned long long>(value));
    else if (radix == 16)
        std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return buffer;
}

void CGmNumEdit::SetValue(std::uint64_t value) { setText(QString::fromStdString(Format(value, radix_))); }

void CGmNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString before = text();
    // The key is applied first and judged by the whole text, so deletions count too: removing the
    // x from 0x1F would leave 01F and is undone. Listeners to textChanged see the bad text for a
    // moment and must cope with it.
    QLineEdit::keyPressEvent(event);
    if (IsValidText(text().toStdString())) return;
    setText(before);
    selectAll();
    QApplication::beep();
}
