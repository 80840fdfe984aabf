/*
 * Converts between UTF-8 bytes and wide strings that hold one code point per wchar_t. Each
 * direction walks its input once and gives up at the first invalid unit, so a caller gets the
 * whole text or an empty string and no partial result. The pointer and single-character overloads
 * only wrap their argument in a view and pass it to the view overloads, which hold the loop.
 */
#include "platform/TextConversion.h"

#include <optional>

namespace {

// Decodes strict UTF-8: overlong forms, surrogates and code points beyond U+10FFFF are refused.
std::optional<std::wstring> DecodeUtf8(std::string_view text)
{
    std::wstring out;
    // A code point takes at least one byte, so the byte count is an upper bound for the result's
    // length.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1; cp = lead & 0x1F; min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2; cp = lead & 0x0F; min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3; cp = lead & 0x07; min = 0x10000;
        } else {
            return std::nullopt;
        }
        // The lead byte needs extra more bytes after it: with a lead of 0xE2 (extra 2) and two
        // bytes left, 2 <= 2 refuses the cut-off sequence. Since i is below the size, the
        // subtraction cannot wrap.
        if (text.size() - i <= static_cast<size_t>(extra))
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The bytes 0xC1 0xBF decode to 0x7F, below the two-byte minimum 0x80, and are refused as
        // overlong.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

bool AppendUtf8(std::string& out, wchar_t ch)
{
    const auto cp = static_cast<char32_t>(ch);
    // The conversion to an unsigned type turns a negative wchar_t into a huge value, which the
    // range check also refuses.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return true;
}

}  // namespace

std::wstring IfM2U(std::string_view text)
{
    // Invalid input and empty input give the same result, so a caller that must tell them apart
    // has to look at the input.
    return DecodeUtf8(text).value_or(std::wstring());
}

std::wstring IfM2U(const char* text)
{
    return text ? IfM2U(std::string_view(text)) : std::wstring();
}

std::string IfU2M(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        if (!AppendUtf8(out, ch))
            return std::string();
    }
    return out;
}

std::string IfU2M(const wchar_t* text)
{
    return text ? IfU2M(std::wstring_view(text)) : std::string();
}

std::string IfU2M(wchar_t ch)
{
    return IfU2M(std::wstring_view(&ch, 1));
}
