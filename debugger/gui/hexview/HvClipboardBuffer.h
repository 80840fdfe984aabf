#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The units of the last copy or cut of any hex view of the process, with the layout of the
// view they came from: paste accepts them only in a view of the same layout. Its exchange form
// with the system clipboard is the "BinaryData" block: a 12-byte little-endian header (byte
// length u32, byte order u8, reserved u8, bits per unit u16, bytes per unit u16, units per group
// u16) followed by the unit bytes in memory order.
struct HvClipboardBuffer {
    static constexpr const char* kFormatName = "BinaryData";
    static constexpr std::size_t kHeaderSize = 12;

    std::uint32_t byteLength = 0;
    std::uint8_t byteOrder = 1;
    std::uint16_t bitsPerUnit = 8;
    std::uint16_t bytesPerUnit = 1;
    std::uint16_t unitsPerGroup = 1;
    std::vector<std::uint8_t> units;

    static HvClipboardBuffer& Instance();

    void Fill(const void* data, std::uint32_t bytes, bool order, std::uint16_t bits, std::uint16_t width,
              std::uint16_t group);
    std::string ToBinaryData() const;
    // Takes a block from the clipboard. It is outside input: the stated length must fit the
    // block, the unit width be 1, 2 or 4 and divide the length, and a group hold a unit at
    // least; otherwise the buffer stays as it was and the answer is false.
    bool FromBinaryData(const std::string& block);
};
