#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

// Reads the operands of DWARF expression byte code held in memory, in the byte order and with
// the address size of the unit the code came from. Reading past the end yields 0xFF bytes and
// leaves the position at the end, so a truncated operand decodes as if padded with 0xFF bytes
// and a LEB128 number stops at the end of the code. Failures are std::runtime_error.
class OgCodeReader {
public:
    OgCodeReader(const std::uint8_t* begin, const std::uint8_t* end, bool littleEndian, std::uint8_t addressSize)
        : begin_(begin), position_(begin), end_(end), littleEndian_(littleEndian), addressSize_(addressSize) {}

    // A reader over [from, to) of the same code with this reader's byte order and address size.
    OgCodeReader Sub(const std::uint8_t* from, const std::uint8_t* to) const {
        return OgCodeReader(from, to, littleEndian_, addressSize_);
    }

    bool AtEnd() const { return position_ >= end_; }
    const std::uint8_t* Begin() const { return begin_; }
    const std::uint8_t* Position() const { return position_; }
    const std::uint8_t* End() const { return end_; }
    std::size_t Offset() const { return static_cast<std::size_t>(position_ - begin_); }
    std::size_t Length() const { return static_cast<std::size_t>(end_ - begin_); }
    bool IsLittleEndian() const { return littleEndian_; }
    std::uint8_t AddressSize() const { return addressSize_; }

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint32_t U32();
    // Two 32-bit halves, the low one first when little-endian.
    std::uint64_t U64();
    // A value of the address size; any size but 1, 2, 4 and 8 raises
    // "GetAddress(): Unsupported address size".
    std::uint64_t Address();
    // Up to 64 bits; further groups are dropped.
    std::uint64_t Uleb();
    // Up to 64 bits, sign-extended from bit 6 of the last group.
    std::int64_t Sleb();
    // Raises "ULEB field too big to fit in 32 bits" for a larger number.
    std::uint32_t Uleb32();
    // One object-format memory-type byte, decoded into a segment memory type.
    std::int32_t MemoryType();

    // The position becomes the start plus the offset, or the end when the offset is not below
    // the length.
    void Seek(std::size_t offset) { position_ = offset < Length() ? begin_ + offset : end_; }
    // Moves by a displacement from the current position; a target outside [begin, end) moves
    // to the end.
    void Jump(std::int64_t displacement) {
        const std::int64_t target = static_cast<std::int64_t>(Offset()) + displacement;
        position_ = target >= 0 && target < static_cast<std::int64_t>(Length()) ? begin_ + target : end_;
    }
    void StepBack() {
        if (position_ > begin_)
            --position_;
    }

private:
    std::optional<std::uint8_t> NextByte();

    const std::uint8_t* begin_;
    const std::uint8_t* position_;
    const std::uint8_t* end_;
    bool littleEndian_;
    std::uint8_t addressSize_;
    bool pastEnd_ = false;
};
