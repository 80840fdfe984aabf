#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsAbstractType.h"

// Text of an integral value (160-bit normalized payload of a type of `bits` bits) in one of the
// integral formats: "d" and "D" decimal (signed when the type is), "b", "o", "x" and "X" the bit
// pattern truncated to `bits`. `length` (terminator included) must lie from 30 to 254, else the
// format's text is reported and nothing is written; digits that do not fit give "Error".
// Answers false, writing and reporting nothing, for a format that is none of these: each type
// reports that with its own text.
bool SsIntegerToText(const SsWord* v, unsigned bits, bool isSigned, char* buffer,
                     std::uint16_t length, const char* format);
