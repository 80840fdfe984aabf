#pragma once
#include <string>
#include <string_view>

// Conversion between the narrow texts that the tools keep in files and at library interfaces,
// and the wide texts of the GUI and the engine. The narrow code page is UTF-8 here; wchar_t
// holds one Unicode code point. A text that is not valid in its encoding converts to an empty
// string, so a damaged name never turns into a different, valid one.
std::wstring IfM2U(std::string_view text);
std::wstring IfM2U(const char* text);
std::string IfU2M(std::wstring_view text);
std::string IfU2M(const wchar_t* text);
std::string IfU2M(wchar_t ch);
