#pragma once
#include <cstdint>
#include <iosfwd>

// Inserter for a value in hexadecimal with a "0x" prefix. A non-zero size (in bytes) sets the
// field width to room for the digits, the prefix and, for a signed value, the sign. A signed
// value is written with a minus sign and its magnitude. With the fixed-width flag the digits
// are zero-filled to the field width (less the prefix), and a signed value that is not
// negative gets a blank in place of the sign.
struct GeHexValue {
    GeHexValue(std::uint64_t value, std::uint32_t size = 0, bool isSigned = false, bool fixedWidth = false)
        : value(value), size(size), isSigned(isSigned), fixedWidth(fixedWidth) {}

    std::uint64_t value;
    std::uint32_t size : 30;
    bool isSigned;
    bool fixedWidth;
};

std::ostream& operator<<(std::ostream& stream, const GeHexValue& hex);
