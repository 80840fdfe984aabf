/*
 * Decodes fixed-width integers, addresses and LEB128 numbers from a bounded byte range. The wider
 * reads are built from U8, so its one bounds check covers every width. U8 also records in pastEnd_
 * whether its latest byte was real, and NextByte turns that into an empty optional, which ends a
 * LEB128 number at the end of the range.
 */
#include "ToolUtil/debuginfo/OgCodeReader.h"

#include <stdexcept>

#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvLeb.h"

std::uint8_t OgCodeReader::U8() {
    if (position_ >= end_) {
        pastEnd_ = true;
        return 0xFF;
    }
    // Only this flag tells a real 0xFF byte from the padding, so it must be cleared on each good
    // read, for instance after a Seek back.
    pastEnd_ = false;
    return *position_++;
}

std::uint16_t OgCodeReader::U16() {
    // Separate statements fix the order of the two reads. Bytes 12 34 give 0x3412 little-endian
    // and 0x1234 big-endian.
    const std::uint16_t first = U8();
    const std::uint16_t second = U8();
    return littleEndian_ ? static_cast<std::uint16_t>(first | second << 8)
                         : static_cast<std::uint16_t>(first << 8 | second);
}

std::uint32_t OgCodeReader::U32() {
    const std::uint32_t first = U16();
    const std::uint32_t second = U16();
    return littleEndian_ ? (first | second << 16) : (first << 16 | second);
}

std::uint64_t OgCodeReader::U64() {
    const std::uint64_t first = U32();
    const std::uint64_t second = U32();
    return littleEndian_ ? (first | second << 32) : (first << 32 | second);
}

std::uint64_t OgCodeReader::Address() {
    switch (addressSize_) {
    case 1: return U8();
    case 2: return U16();
    case 4: return U32();
    case 8: return U64();
    default: throw std::runtime_error("GetAddress(): Unsupported address size");
    }
}

// A number cut short by the end of the code reads as 0; the caller sees PastEnd().
std::uint64_t OgCodeReader::Uleb() {
    return TvDecodeUleb([this] { return NextByte(); }).value_or(0);
}

std::int64_t OgCodeReader::Sleb() {
    return TvDecodeSleb([this] { return NextByte(); }).value_or(0);
}

std::optional<std::uint8_t> OgCodeReader::NextByte() {
    const std::uint8_t byte = U8();
    if (pastEnd_)
        return std::nullopt;
    return byte;
}

std::uint32_t OgCodeReader::Uleb32() {
    const std::uint64_t value = Uleb();
    // 0xFFFFFFFF itself still passes.
    if (value > 0xFFFFFFFFu)
        throw std::runtime_error("ULEB field too big to fit in 32 bits");
    return static_cast<std::uint32_t>(value);
}

std::int32_t OgCodeReader::MemoryType() { return OgSegmentConstants::TypeOfKindCode(U8()); }
