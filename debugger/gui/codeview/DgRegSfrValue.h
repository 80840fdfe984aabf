#pragma once
#include <cstdint>
#include <string>

// The label of a register row: its display text, else the part of its name after the last dot.
std::string DgRegSfrLabel(const std::string& name, const std::string& displayText);
// A register value of `bitCount` bits as the window shows it in base 2, 8, 10 or 16 (any other
// base is 16), with the length of its prefix ("0x", "0b", "0") and its number of digits.
void DgRegSfrFormatValue(std::uint64_t value, std::uint32_t bitCount, int base, std::string& text, int& prefixLength,
                         int& digitCount);
// A typed value: "0x"/"0X" hexadecimal, "0b"/"0B" binary, a leading 0 octal, else decimal, with
// blanks around it. A value beyond 64 bits is refused, not wrapped.
bool DgRegSfrParseValue(const std::string& text, std::uint64_t& value);
