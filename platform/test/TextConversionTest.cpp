/*
 * Checks the conversion between UTF-8 and wide text in both directions. Valid samples are compared
 * with iconv's result and then converted back. Malformed text and null pointers must both give an
 * empty string.
 */
#include "platform/TextConversion.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// glibc's converter as the reference for valid text.
std::wstring IconvDecode(const std::string& text)
{
    iconv_t cd = ::iconv_open("WCHAR_T", "UTF-8");
    // A UTF-8 character takes at least one byte, so there are never more wide characters than
    // bytes; the extra one keeps the buffer non-empty.
    std::wstring out(text.size() + 1, L'\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(wchar_t);
    const size_t rc = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << text;
    // outLeft counts unused bytes: a two-byte character starts with 3 slots, or 12 bytes, leaves
    // 8, and the size becomes 3 - 2 = 1.
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    return out;
}

TEST(TextConversion, AgreesWithIconvAndRoundTrips)
{
    const std::string samples[] = {
        "",
        "plain ASCII $PROJ_DIR$\\src\\main.c",
        "caf\xC3\xA9 \xC3\x9F",                    // two-byte forms
        "\xE2\x82\xAC 100 \xE6\x97\xA5\xE6\x9C\xAC",  // three-byte forms
        "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",        // four-byte forms up to U+10FFFF
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : samples) {
        const std::wstring wide = IfM2U(text);
        EXPECT_EQ(wide, IconvDecode(text)) << text;
        EXPECT_EQ(IfU2M(wide), text);
    }
    // wchar_t has 32 bits on Linux, so no surrogate pair is needed.
    EXPECT_EQ(IfM2U("\xF0\x9F\x98\x80").size(), 1u);  // one code point per wchar_t
}

TEST(TextConversion, InvalidTextGivesEmptyString)
{
    const char* invalid[] = {
        "ab\x80",            // stray continuation byte
        "\xC3",              // truncated sequence
        "\xC0\xAF",          // overlong '/'
        "\xE0\x80\xAF",      // overlong three-byte form
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xFF",
    };
    // One bad byte voids the whole text: "ab" before the stray byte is not returned either.
    for (const char* text : invalid)
        EXPECT_EQ(IfM2U(text), L"") << text;

    EXPECT_EQ(IfU2M(std::wstring(L"ok") + static_cast<wchar_t>(0xD800)), "");
    // One past U+10FFFF, the last code point.
    EXPECT_EQ(IfU2M(static_cast<wchar_t>(0x110000)), "");
}

TEST(TextConversion, NullAndSingleCharacterForms)
{
    EXPECT_EQ(IfM2U(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(IfU2M(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(IfU2M(L'\u20AC'), "\xE2\x82\xAC");
    EXPECT_EQ(IfM2U(std::string("x")), L"x");
}

}  // namespace
