#pragma once
#include <cstdint>
#include <optional>

// LEB128 decoding shared by the readers of object-format and DWARF bytes. The byte source is a
// callable answering the next byte, or nothing at the end of the input (a source that throws
// at the end may answer plain bytes). Bits beyond the 64th are dropped, so a long run of
// continuation bytes from a damaged file never shifts past the width of the result; the caller
// decides what an early end means.

template <class NextByte>
std::optional<std::uint64_t> TvDecodeUleb(NextByte next) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::optional<std::uint8_t> byte = next();
        if (!byte)
            return std::nullopt;
        if (shift < 64)
            value |= static_cast<std::uint64_t>(*byte & 0x7F) << shift;
        if ((*byte & 0x80) == 0)
            return value;
    }
}

template <class NextByte>
std::optional<std::int64_t> TvDecodeSleb(NextByte next) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    std::uint8_t last = 0;
    do {
        const std::optional<std::uint8_t> byte = next();
        if (!byte)
            return std::nullopt;
        last = *byte;
        if (shift < 64)
            value |= static_cast<std::uint64_t>(last & 0x7F) << shift;
        shift += 7;
    } while (last & 0x80);
    if (shift < 64 && (last & 0x40))
        value |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(value);
}
