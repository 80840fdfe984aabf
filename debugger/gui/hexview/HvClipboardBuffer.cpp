/*
 * Keeps the units last copied or cut together with their layout, and turns them into a flat byte
 * block and back. A block is checked in full before Fill changes anything, so a refused one leaves
 * the buffer alone. Apart from this, a separate function maps a cell state to the colours of a row
 * segment.
 */
#include "debugger/gui/hexview/HvClipboardBuffer.h"

#include <cstring>

#include "debugger/gui/hexview/HvRowSegment.h"

namespace {

template <class T>
void PutLittle(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

template <class T>
T GetLittle(const std::string& in, std::size_t at) {
    T value = 0;
    // Each byte passes through unsigned char, because a plain char of 0x80 or more may be negative
    // and its sign bits would spill into the higher bytes.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (T(static_cast<unsigned char>(in[at + i])) << (8 * i)));
    return value;
}

}  // namespace

HvClipboardBuffer& HvClipboardBuffer::Instance() {
    static HvClipboardBuffer buffer;
    return buffer;
}

void HvClipboardBuffer::Fill(const void* data, std::uint32_t bytes, bool order, std::uint16_t bits, std::uint16_t width,
                             std::uint16_t group) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    units.assign(begin, begin + bytes);
    byteLength = bytes;
    byteOrder = order ? 1 : 0;
    bitsPerUnit = bits;
    bytesPerUnit = width;
    unitsPerGroup = group;
}

std::string HvClipboardBuffer::ToBinaryData() const {
    std::string block;
    PutLittle<std::uint32_t>(block, byteLength);
    block += static_cast<char>(byteOrder);
    block += '\0';
    PutLittle<std::uint16_t>(block, bitsPerUnit);
    PutLittle<std::uint16_t>(block, bytesPerUnit);
    PutLittle<std::uint16_t>(block, unitsPerGroup);
    // Relies on byteLength being the size of units, which Fill keeps true.
    block.append(reinterpret_cast<const char*>(units.data()), byteLength);
    return block;
}

bool HvClipboardBuffer::FromBinaryData(const std::string& block) {
    if (block.size() < kHeaderSize) return false;
    const auto length = GetLittle<std::uint32_t>(block, 0);
    const auto bits = GetLittle<std::uint16_t>(block, 6);
    const auto width = GetLittle<std::uint16_t>(block, 8);
    const auto group = GetLittle<std::uint16_t>(block, 10);
    // The size test above keeps this subtraction from wrapping: a block of 20 bytes allows a
    // length of up to 8. The width is checked before the remainder is taken, so a width of 0 never
    // divides.
    if (length > block.size() - kHeaderSize || (width != 1 && width != 2 && width != 4) || length % width != 0 ||
        group < 1)
        return false;
    Fill(block.data() + kHeaderSize, length, block[4] != 0, bits, width, group);
    return true;
}

void HvGetCellColors(std::uint8_t state, HvRowSegment& segment) {
    constexpr std::uint32_t kRed = 0xFF0000, kBlack = 0x000000;
    // Bit 4 turns the text red and the remaining bits pick the background, so state 5 is red on
    // the background of state 1.
    const bool red = (state & 4) != 0;
    segment.state = state;
    switch (state & ~4) {
    case 0:
        segment.textColour = red ? kRed : HvRowSegment::kSystemText;
        segment.backColour = HvRowSegment::kSystemWindow;
        break;
    case 1:
        segment.textColour = red ? kRed : kBlack;
        segment.backColour = 0xFFE000;
        break;
    case 2:
        segment.textColour = red ? kRed : kBlack;
        segment.backColour = 0x9696FF;
        break;
    case 3:
        segment.textColour = red ? kRed : kBlack;
        segment.backColour = 0x78F078;
        break;
    default: break;  // a state this view does not know keeps the colours
    }
}
