#pragma once
#include <cstdint>
#include <iosfwd>

// Writes a 64-bit integer in the stream's base: decimal (signed; also when the stream names no
// base), octal, or hexadecimal with upper-case digits; with a plus sign when the stream shows
// positive signs and a base prefix when it shows the base.
std::ostream& GeWriteInt64(std::ostream& stream, std::int64_t value);
