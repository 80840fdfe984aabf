#include "core/compiler_core/src/optimizer/GoOptimizationLevel.h"

#include <cctype>
#include <stdexcept>

namespace {
std::int32_t level = 3;
}

std::int32_t GoOptimizationLevel() { return level; }

void GoSetOptimizationLevel(std::int32_t value) { level = value; }

void GoParseOptimizationLevel(const std::string& text) {
    if (text == "Disable") {
        level = 0;
    } else if (text.empty() || text == "Low") {
        level = 3;
    } else if (text == "Medium") {
        level = 6;
    } else if (text == "High") {
        level = 9;
    } else {
        // Unsigned decimal digits only: a sign or anything after the number is refused, and so
        // is a value above 9 however many digits it has.
        std::size_t i = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        const std::string digits = text.substr(0, i);
        const std::size_t firstNonZero = digits.find_first_not_of('0');
        const bool small = firstNonZero == std::string::npos || digits.size() - firstNonZero == 1;
        if (i == 0 || i != text.size() || !small)
            throw std::invalid_argument("Invalid optimization level: " + text);
        level = firstNonZero == std::string::npos ? 0 : digits[firstNonZero] - '0';
    }
}
