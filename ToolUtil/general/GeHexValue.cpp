/*
 * Writes a number as sign, prefix and hexadecimal digits, saving the stream's format first and
 * restoring it last.
 */
#include "ToolUtil/general/GeHexValue.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "ToolUtil/general/GeFormat.h"

std::ostream& operator<<(std::ostream& stream, const GeHexValue& hex) {
    stream << GeSaveFormat << std::hex;
    // A signed 4-byte value gets 8 + 2 + 1 = 11 columns; size 0 keeps the width the caller set.
    if (hex.size != 0) stream.width(2 * static_cast<std::streamsize>(hex.size) + 2 + (hex.isSigned ? 1 : 0));
    const bool negative = hex.isSigned && static_cast<std::int64_t>(hex.value) < 0;
    // Unsigned subtraction wraps, so even the smallest 64-bit value yields its correct magnitude.
    const std::uint64_t magnitude = negative ? 0 - hex.value : hex.value;

    if (hex.fixedWidth) {
        // Taking the width off the stream keeps it from padding the sign or prefix; of 11 columns,
        // 8 remain for digits.
        std::streamsize width = stream.width(0);
        const std::streamsize prefix = hex.isSigned ? 3 : 2;
        if (width > prefix) width -= prefix;
        if (negative) {
            stream << '-';
        } else if (hex.isSigned && width != 0) {
            stream << ' ';
        }
        stream << "0x" << std::noshowbase << std::setfill('0') << std::setw(static_cast<int>(width)) << magnitude;
    } else {
        stream << std::showbase;
        if (hex.value == 0) {
            // The library writes a zero without its base prefix.
            stream << "0x0";
        } else if (negative && stream.width() != 0) {
            // Formatted together so that the field width pads sign and digits as one.
            std::ostringstream text;
            text << '-' << std::hex << std::showbase << magnitude;
            stream << text.str();
        } else if (negative) {
            stream << '-' << magnitude;
        } else {
            stream << magnitude;
        }
    }
    return stream << GeRestoreFormat;
}
