#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The editor's text units. Texts are wide strings (one wchar_t per Unicode code point; a line
// end inside the editor is one carriage return). Bytes of a file that are not UTF-8 are kept as
// the code points U+DC80..U+DCFF, one per byte, so that they are written back unchanged.
using EdString = std::wstring;
using EdOffset = size_t;

inline constexpr wchar_t kEdLineEnd = L'\r';
inline constexpr EdOffset kEdNoOffset = static_cast<EdOffset>(-1);

// Display width of a character that is not a tab: 2 for the wide characters of East Asian
// scripts (what the system's double-byte characters were), else 1.
inline int EdCharWidth(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    if (u < 0x1100)
        return 1;
    if ((u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF && u != 0x303F) || (u >= 0xAC00 && u <= 0xD7A3) ||
        (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
        (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x1F300 && u <= 0x1F64F) || (u >= 0x20000 && u <= 0x3FFFD))
        return 2;
    return 1;
}

// Bytes a character takes in the narrow (UTF-8) form used at the component interfaces; a kept
// byte that was not UTF-8 takes one.
inline int EdNarrowWidth(wchar_t c)
{
    const uint32_t u = static_cast<uint32_t>(c);
    if (u < 0x80 || (u >= 0xDC80 && u <= 0xDCFF))
        return 1;
    if (u < 0x800)
        return 2;
    if (u < 0x10000)
        return 3;
    return 4;
}

// Letter, digit or underscore by the "C" locale's wide classification: the word characters of
// searches and word-wise movement.
inline bool EdIsWordChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// Letter, digit or underscore including the letters of other scripts: the word characters of
// word completion (the system locale's classification).
bool EdIsLocaleWordChar(wchar_t c);
bool EdIsLocaleLetter(wchar_t c);
