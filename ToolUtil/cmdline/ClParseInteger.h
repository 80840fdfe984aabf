#pragma once
#include <string>

// Reads an integer in base 10, 8 or 16, or, with base 0, in the base its C-style prefix names
// ("0x" hexadecimal, "0" octal, else decimal). Leading white space is skipped; nothing may
// follow the number, and it must lie in [minimum, maximum]. Otherwise std::invalid_argument is
// thrown with a text such as "Expected a decimal integer between 1 and 99: '150'"; a bound
// that is the smallest or largest int counts as no bound.
int ClParseInteger(const std::string& text, int minimum, int maximum, int base);
