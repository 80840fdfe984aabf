/*
 * Turns arbitrary byte strings into XML element names and back. Encoding escapes whatever could
 * not stand in a name at its position, and decoding undoes exactly that form and copies everything
 * else.
 */
#include "platform/xmlkit/PxXmlName.h"

namespace pxxml {

namespace {

bool IsNameStart(unsigned char ch)
{
    // Bytes from 0x80 up count as name characters, so UTF-8 letters pass unescaped.
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch >= 0x80;
}

bool IsNameChar(unsigned char ch)
{
    return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    // Lower-case digits are refused because EncodeName writes upper case only; "_x4a_" therefore
    // stays as it is.
    return -1;
}

}  // namespace

std::string EncodeName(std::string_view name)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto ch = static_cast<unsigned char>(name[i]);
        const bool plain = i == 0 ? IsNameStart(ch) : IsNameChar(ch);
        // The text "_x41_" is written as "_x5F_x41_" and decodes to itself; without this it would
        // come back as "A".
        const bool startsEscape = ch == '_' && i + 1 < name.size() && name[i + 1] == 'x';
        if (plain && !startsEscape) {
            out.push_back(static_cast<char>(ch));
        } else {
            out += "_x";
            out.push_back(digits[ch >> 4]);
            out.push_back(digits[ch & 15]);
            out.push_back('_');
        }
    }
    return out;
}

std::string DecodeName(std::string_view encoded)
{
    std::string out;
    out.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '_' && i + 4 < encoded.size() && encoded[i + 1] == 'x' && encoded[i + 4] == '_') {
            const int high = HexValue(encoded[i + 2]);
            const int low = HexValue(encoded[i + 3]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Four here and one from the loop skip the five characters of the escape.
                i += 4;
                continue;
            }
        }
        out.push_back(encoded[i]);
    }
    return out;
}

}  // namespace pxxml
