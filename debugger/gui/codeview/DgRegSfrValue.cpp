/*
 * Turns register values into text of a fixed number of digits for their bit width, and typed text
 * back into numbers. The formatter reports prefix and digits separately so that a caller can tell
 * them apart. Where it omits the prefix in base 2, 8 or 16 there is a single digit below 8, or a
 * lone bit, which the parser reads as the same number in decimal.
 */
#include "debugger/gui/codeview/DgRegSfrValue.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than any base used, so the one test digit >= base refuses both foreign characters and
    // digits too high for the base.
    return 99;
}

}  // namespace

std::string DgRegSfrLabel(const std::string& name, const std::string& displayText) {
    if (!displayText.empty()) return displayText;
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void DgRegSfrFormatValue(std::uint64_t value, std::uint32_t n, int base, std::string& text, int& prefixLength,
                         int& digitCount) {
    text.clear();
    prefixLength = digitCount = 0;
    const auto groups = [&](std::uint32_t bits, std::uint32_t count) {
        for (std::uint32_t g = count; g-- > 0;) {
            const std::uint32_t shift = g * bits;
            // Shifting a 64-bit value by 64 or more is undefined, so digits beyond bit 63 are
            // written as 0.
            text += kDigits[shift < 64 ? (value >> shift) & ((1u << bits) - 1) : 0];
        }
    };
    switch (base) {
    case 2:
        digitCount = static_cast<int>(n);
        if (n > 1) {
            text = "0b";
            prefixLength = 2;
        }
        groups(1, n);
        break;
    case 8: {
        // Rounds up to whole digits: 8 bits need 3, so 255 shows as 0377. Hexadecimal below does
        // the same with 4 bits, and 10 bits give 3 digits.
        const std::uint32_t d = (n + 2) / 3;
        if (d > 1) {
            text = "0";
            prefixLength = 1;
        }
        digitCount = static_cast<int>(d);
        groups(3, d);
        break;
    }
    case 10:
        text = std::to_string(value);
        digitCount = static_cast<int>(text.size());
        break;
    default: {
        if (n > 1) {
            text = "0x";
            prefixLength = 2;
        }
        const std::uint32_t d = (n + 3) / 4;
        digitCount = static_cast<int>(d);
        groups(4, d);
        break;
    }
    }
}

bool DgRegSfrParseValue(const std::string& typed, std::uint64_t& value) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    std::string text = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.erase(0, 2);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        text.erase(0, 2);
    } else if (text[0] == '0') {
        // The leading 0 stays in the text, so a lone "0" is still a number. "010" gives 8, while
        // "08" is refused.
        base = 8;
    }
    // Reached by a bare "0x" or "0b", which has no digits left.
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (const char c : text) {
        const int digit = DigitValue(c);
        if (digit >= base) return false;
        // A value that does not fit 64 bits is refused rather than wrapped.
        if (result > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) return false;
        result = result * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    value = result;
    return true;
}
