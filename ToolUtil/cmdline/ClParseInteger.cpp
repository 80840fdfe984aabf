/*
 * Turns text into a bounded int through strtoll; every refusal goes through one helper that words
 * the message from the base and the bounds.
 */
#include "ToolUtil/cmdline/ClParseInteger.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const std::string& text, int minimum, int maximum, int base) {
    std::string message = "Expected ";
    switch (base) {
    case 10: message += "a decimal "; break;
    case 8: message += "an octal "; break;
    case 16: message += "a hexadecimal "; break;
    default: message += "an "; break;
    }
    message += "integer";
    const bool hasMinimum = minimum != INT_MIN;
    const bool hasMaximum = maximum != INT_MAX;
    if (hasMinimum && hasMaximum) {
        message += " between " + std::to_string(minimum) + " and " + std::to_string(maximum);
    } else if (hasMinimum) {
        message += " greater than " + std::to_string(minimum);
    } else if (hasMaximum) {
        message += " less than " + std::to_string(maximum);
    }
    throw std::invalid_argument(message + ": '" + text + "'");
}

}  // namespace

int ClParseInteger(const std::string& text, int minimum, int maximum, int base) {
    // With any other base the prefix decides, and the message says just "an integer".
    if (base != 10 && base != 8 && base != 16) base = 0;
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // strtoll would skip white space again and accept an empty text as 0: both are checked here.
    if (start == text.size() || std::isspace(static_cast<unsigned char>(text[start]))) {
        Refuse(text, minimum, maximum, base);
    }
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, base);
    // Comparing with size() refuses "5x", "5 " and a text with an embedded null character.
    const bool complete = end != begin && static_cast<std::size_t>(end - text.c_str()) == text.size();
    // The bounds are compared in long long, before the cast, so 2147483648 is refused instead of
    // wrapping.
    if (!complete || errno == ERANGE || value < minimum || value > maximum) Refuse(text, minimum, maximum, base);
    return static_cast<int>(value);
}
