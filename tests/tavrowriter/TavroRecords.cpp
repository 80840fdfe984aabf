#include "tests/tavrowriter/TavroRecords.h"

#include <array>

#include "ToolUtil/tavroformat/TvPut.h"

namespace tavrotest {
namespace {

// Segment-code byte of each memory type 0-16.
constexpr std::array<std::int32_t, 17> kSegmentCodes = {0, 1, 7, 2, 16, 13, 12, 14, 10, 8, 15, 11, 9, 3, 4, 5, 6};

constexpr std::uint8_t Reverse(std::uint8_t byte) {
    std::uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((byte & (1u << bit)) != 0)
            result = static_cast<std::uint8_t>(result | (0x80u >> bit));
    }
    return result;
}

// The register after shifting i * 2^8 through the polynomial eight times, most significant bit
// first.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i << 8;
        for (int step = 0; step < 8; ++step)
            r = (r & 0x8000) != 0 ? ((r << 1) ^ 0x8005) : (r << 1);
        table[i] = static_cast<std::uint16_t>(r);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::int32_t TavroSegmentCode(std::int32_t memoryType) {
    if (memoryType < 0 || memoryType >= static_cast<std::int32_t>(kSegmentCodes.size()))
        return -1;
    return kSegmentCodes[static_cast<std::size_t>(memoryType)];
}

Bytes ResourceTupleBody(const std::vector<std::uint32_t>& resources, std::uint32_t namesIndex,
                        std::optional<std::uint32_t> old) {
    // Counts of 1-4 and 8 are coded in the flags; any other count follows them.
    std::uint32_t countKind = 20;
    switch (resources.size()) {
        case 1: countKind = 0; break;
        case 2: countKind = 4; break;
        case 3: countKind = 8; break;
        case 4: countKind = 12; break;
        case 8: countKind = 16; break;
        default: break;
    }
    Bytes body;
    TvPutULeb(countKind | (old ? 1u : 0u) | (namesIndex == 0 ? 2u : 0u), body);
    if (old)
        TvPutULeb(*old, body);
    if (namesIndex != 0)
        TvPutULeb(namesIndex, body);
    if (countKind == 20)
        TvPutULeb(resources.size(), body);
    for (std::uint32_t resource : resources)
        TvPutULeb(resource, body);
    return body;
}

std::uint16_t TavroCrc16(const std::uint8_t* data, std::size_t length, std::uint16_t start) {
    std::uint16_t crc = start;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>(((crc << 8) & 0xFFFF) ^ kTable[(crc >> 8) ^ Reverse(data[i])]);
    return crc;
}

}  // namespace tavrotest
