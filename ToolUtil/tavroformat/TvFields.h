#pragma once
#include <cstdint>

// The fixed-width fields of the object format and the bounds of the lengths a file gives, for
// every reader of records, whatever holds its bytes (a buffer, a stream) and however it reports a
// fault. Tavro files hold their numbers most significant byte first; the debug-information
// files of other makers that the debugger reads may hold them the other way round.

constexpr std::uint16_t TvGet16(const std::uint8_t* bytes, bool bigEndian = true) {
    return bigEndian ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
                     : static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

constexpr std::uint32_t TvGet32(const std::uint8_t* bytes, bool bigEndian = true) {
    const std::uint32_t first = TvGet16(bytes, bigEndian);
    const std::uint32_t second = TvGet16(bytes + 2, bigEndian);
    return bigEndian ? (first << 16 | second) : (second << 16 | first);
}

// Whether a length that a file gives fits in the bytes that remain: checked before anything is
// allocated, copied or skipped by it.
constexpr bool TvLengthFits(std::uint64_t length, std::uint64_t remaining) { return length <= remaining; }

// Whether `count` items of at least `itemSize` bytes each fit in the bytes that remain (without
// the product, which a count from a damaged file could make overflow). Items of no size always fit.
constexpr bool TvItemsFit(std::uint64_t count, std::uint64_t itemSize, std::uint64_t remaining) {
    return itemSize == 0 || count <= remaining / itemSize;
}
