/*
 * Converts an integer to digits by repeated division, filling the buffer from its end and then
 * moving the text to the front. The format picks base and letter case, and one digit loop serves
 * all the bases. Decimal prints a sign and a magnitude, the other bases print the masked bit
 * pattern.
 */
#include "ToolUtil/ssvalue/SsIntegerText.h"

#include <cstring>

namespace {

using U128 = unsigned __int128;

U128 Low128(const SsWord* v) {
    U128 x = 0;
    for (int i = 3; i >= 0; --i) x = (x << 32) | v[i];
    return x;
}

}  // namespace

bool SsIntegerToText(const SsWord* v, unsigned bits, bool isSigned, char* buffer,
                     std::uint16_t length, const char* format) {
    unsigned base;
    bool upper = false;
    const char* lengthText;
    if (std::strcmp(format, "d") == 0 || std::strcmp(format, "D") == 0) {
        base = 10;
        lengthText = "integral ToDecimalString";
    } else if (std::strcmp(format, "b") == 0) {
        base = 2;
        lengthText = "integer ToBinString";
    } else if (std::strcmp(format, "o") == 0) {
        base = 8;
        lengthText = "integer ToOctString";
    } else if (std::strcmp(format, "x") == 0 || std::strcmp(format, "X") == 0) {
        base = 16;
        upper = format[0] == 'X';
        lengthText = "integer ToHexString";
    } else {
        return false;
    }
    if (length < 30 || length > 254) {
        SsAbstractType::ReportError(v, lengthText);
        return true;
    }

    U128 magnitude = Low128(v);
    bool negative = false;
    if (base == 10) {
        // Word 4 holds the sign only because the payload is normalized, so decimal output needs no
        // look at the width.
        negative = isSigned && (v[4] & 0x80000000u);
        if (negative) magnitude = U128(0) - magnitude;  // -2^127 still fits unsigned
    } else if (bits < 128) {
        // Cuts off the sign extension: -1 in 8 bits prints as "ff". A shift by 128 would be
        // undefined, hence the test of the width.
        magnitude &= (U128(1) << bits) - 1;
    }

    // Built from the end of the buffer, then moved to its start.
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int pos = length - 1;
    buffer[pos] = '\0';
    const int first = 0;
    do {
        // The lowest index written is 1, so a length of 30 holds 28 characters; a 40-bit pattern
        // in binary then gives "Error".
        if (pos - 1 < first + 1) {  // at most length - 2 characters
            std::strcpy(buffer, "Error");
            return true;
        }
        buffer[--pos] = digits[unsigned(magnitude % base)];
        magnitude /= base;
    } while (magnitude != 0);
    if (negative) {
        if (pos - 1 < first + 1) {
            std::strcpy(buffer, "Error");
            return true;
        }
        buffer[--pos] = '-';
    }
    // Source and target can overlap, which rules out memcpy; the count includes the terminator.
    std::memmove(buffer, buffer + pos, std::size_t(length - pos));
    return true;
}
