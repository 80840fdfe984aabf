/*
 * Converts numbers to and from fixed-width binary, decimal or hexadecimal text, and runs a line
 * edit on top of that. The text shown is the only store of the value: setting, reading and
 * toggling a bit all pass through Format and Parse. Key presses are filtered before the base class
 * sees them, and a double click is turned into a digit index for ToggleBit. A separate helper
 * trims a string to its last lines.
 */
#include "debugger/gui/hexview/CNumEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>

namespace {

const char* DecimalFormat(std::uint8_t digits) {
    switch (digits) {
    case 3: return "%03d";
    case 10: return "%010d";
    default: return "%05d";
    }
}

// Zero marks an unsupported width; Format then answers empty text and Parse answers 0.
int HexWidth(std::uint8_t digits) { return digits == 2 || digits == 4 || digits == 6 || digits == 8 ? digits : 0; }

}  // namespace

CNumEdit::CNumEdit(std::uint8_t radix, QWidget* parent) : QLineEdit(parent), radix_(radix) {}

std::string CNumEdit::Format(unsigned long value, std::uint8_t radix, std::uint8_t digits) {
    char buffer[64] = {};
    switch (radix) {
    case 2: {
        std::string bits;
        // Digits run from the highest bit down, so 5 in 4 digits gives "0101"; positions from 64
        // up are '0' without a shift.
        for (int i = digits - 1; i >= 0; --i) bits += i < 64 && ((value >> i) & 1) != 0 ? '1' : '0';
        return bits;
    }
    case 10: std::snprintf(buffer, sizeof buffer, DecimalFormat(digits), static_cast<int>(value)); return buffer;
    case 16:
        if (HexWidth(digits) == 0) return {};
        std::snprintf(buffer, sizeof buffer, "%0*lX", HexWidth(digits), value);
        return buffer;
    default: return {};
    }
}

unsigned long CNumEdit::Parse(const std::string& text, std::uint8_t radix, std::uint8_t digits) {
    if (text.empty()) return 0;
    switch (radix) {
    case 2: {
        unsigned long value = 0;
        for (char c : text) value = (value << 1) + (c == '1' ? 1 : 0);
        return value;
    }
    case 10: {
        int value = 0;
        return std::sscanf(text.c_str(), "%10d", &value) == 1 ? static_cast<unsigned long>(value) : 0;
    }
    case 16: {
        unsigned long value = 0;
        char format[16];
        // Four digits give "%4lX", which stops the scan after four characters. For an unsupported
        // width the check below returns before this format is used.
        std::snprintf(format, sizeof format, "%%%dlX", HexWidth(digits));
        return HexWidth(digits) != 0 && std::sscanf(text.c_str(), format, &value) == 1 ? value : 0;
    }
    default: return 0;
    }
}

bool CNumEdit::Accepts(char ch, std::uint8_t radix) {
    switch (radix) {
    case 2: return ch == '0' || ch == '1';
    case 10: return ch >= '0' && ch <= '9';
    case 16: return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    default: return false;
    }
}

void CNumEdit::SetValue(unsigned long value) { setText(QString::fromStdString(Format(value, radix_, digits_))); }

unsigned long CNumEdit::GetValue() const { return Parse(text().toStdString(), radix_, digits_); }

// The index counts from the left, so 0 is the highest bit: with 4 digits, index 0 turns 5 ("0101")
// into 13 ("1101"). The result is written back in the box's own radix.
void CNumEdit::ToggleBit(int index) {
    std::string bits = Format(GetValue(), 2, digits_);
    if (index < 0 || index >= static_cast<int>(bits.size())) return;
    bits[index] = bits[index] == '1' ? '0' : '1';
    SetValue(Parse(bits, 2, digits_));
}

void CNumEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Keys that yield no single character, such as the arrows, skip the filter so that editing and
    // navigation still work.
    if (typed.size() != 1 || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Escape || typed[0] == QChar('\n')) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed[0] == QChar('\r')) return;
    // A character outside Latin-1 converts to 0, which no radix accepts.
    if (!Accepts(typed[0].toLatin1(), radix_)) {
        if (radix_ == 2 || radix_ == 10 || radix_ == 16) QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CNumEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!bitToggle_) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QString shown = text();
    const QFontMetrics metrics(font());
    // Where the text begins: the caret's place before its first character.
    const int saved = cursorPosition();
    // The caret is moved only to measure where the text starts, then put back; x becomes the
    // distance from there.
    setCursorPosition(0);
    const int x = event->position().toPoint().x() - cursorRect().center().x();
    setCursorPosition(saved);
    int index = 0;
    for (int i = 0; i < shown.size(); ++i) {
        index = i;
        // The first digit whose right edge lies beyond x is the one hit: with digits 8 pixels
        // wide, x = 20 gives index 2. A click past the last of digits_ digits ends at index
        // digits_, which the check after the loop drops.
        if (metrics.horizontalAdvance(shown.left(i + 1)) > x) break;
        if (i + 1 >= digits_) {
            index = i + 1;
            break;
        }
    }
    if (index < digits_ && index < shown.size()) ToggleBit(index);
}

void KeepLastLines(std::string& text, int count) {
    if (count <= 0) return;
    std::size_t at = std::string::npos;
    for (int n = 0; n < count; ++n) {
        // Each search resumes just before the last line feed found. One at position 0 ends the
        // search, since 0 - 1 would wrap round and start again from the end.
        at = at == 0 ? std::string::npos : text.rfind('\n', at == std::string::npos ? std::string::npos : at - 1);
        if (at == std::string::npos) return;
    }
    text.erase(0, at);
}
