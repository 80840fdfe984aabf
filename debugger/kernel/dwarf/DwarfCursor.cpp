/*
 * Decodes DWARF primitives from a byte buffer at a moving position. Reads of a known size first
 * pass Need, which throws through Fail before the position moves. The wider integers are built on
 * ReadU32 and the byte-order flag, so that flag and the address size must be set before the reads
 * that use them. CStringAt stands apart: it uses neither the position nor the limit.
 */
#include "debugger/kernel/dwarf/DwarfCursor.h"

#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/dwarf/DwarfInternalError.h"

DwarfCursor::DwarfCursor(const std::uint8_t* data, std::size_t size, std::string name)
    : data_(data), size_(size), name_(std::move(name)), limit_(size) {}

void DwarfCursor::Fail(const std::string& message) const { throw ElfRead::FormatError(name_, pos_, message); }

void DwarfCursor::Need(std::uint64_t count) const {
    // Seek and SetLimit keep pos_ at or below limit_, so the subtraction cannot wrap, whereas pos_
    // + count could for a huge count.
    if (count > limit_ - pos_) Fail("Unexpected end of data");
}

void DwarfCursor::Seek(std::uint64_t position) {
    // A position equal to the limit is allowed and leaves nothing to read.
    if (position > limit_) Fail("Offset outside the data");
    pos_ = position;
}

void DwarfCursor::SetLimit(std::uint64_t limit) {
    // A later call may also raise the limit again, up to the size of the data.
    limit_ = limit < size_ ? limit : size_;
    if (pos_ > limit_) pos_ = limit_;
}

std::uint8_t DwarfCursor::ReadU8() {
    Need(1);
    return data_[pos_++];
}

std::uint16_t DwarfCursor::ReadU16() {
    Need(2);
    const std::uint8_t* p = data_ + pos_;
    pos_ += 2;
    return littleEndian_ ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[1] | p[0] << 8);
}

std::uint32_t DwarfCursor::ReadU32() {
    Need(4);
    const std::uint8_t* p = data_ + pos_;
    pos_ += 4;
    std::uint32_t value = 0;
    // Big-endian bytes 12 34 56 78 are taken from the last to the first and give 0x12345678.
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(p[littleEndian_ ? i : 3 - i]) << (8 * i);
    return value;
}

std::uint64_t DwarfCursor::ReadU64() {
    const std::uint64_t first = ReadU32();
    const std::uint64_t second = ReadU32();
    return littleEndian_ ? (second << 32 | first) : (first << 32 | second);
}

std::uint64_t DwarfCursor::ReadUleb128() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte;
    do {
        byte = ReadU8();
        // The bytes E5 8E 26 give 0x65 + (0x0E << 7) + (0x26 << 14) = 624485. Bits beyond 64 are
        // dropped, but their bytes are still consumed.
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    return value;
}

std::uint32_t DwarfCursor::ReadUleb32() {
    const std::uint64_t value = ReadUleb128();
    if (value >> 32) Fail("ULEB field too big to fit in 32 bits");
    return static_cast<std::uint32_t>(value);
}

std::int64_t DwarfCursor::ReadSleb128() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    std::uint8_t byte;
    do {
        byte = ReadU8();
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    // Bit 0x40 of the last byte is the sign: a single 7F becomes -1. The guard avoids an undefined
    // shift by 64 or more.
    if (shift < 64 && (byte & 0x40)) value |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(value);
}

std::uint64_t DwarfCursor::ReadInitialLength() {
    const std::uint32_t length = ReadU32();
    // 0xffffffff announces a 64-bit length; other values clear the flag again.
    is64_ = length == 0xffffffffu;
    return is64_ ? ReadU64() : length;
}

std::uint64_t DwarfCursor::GetAddress() {
    switch (addressSize_) {
        case 1: return ReadU8();
        case 2: return ReadU16();
        case 4: return ReadU32();
        case 8: return ReadU64();
        // The size starts at 0, so an address read before SetAddressSize ends here.
        default: DwarfInternalError("GetAddress(): Unsupported address size");
    }
}

std::string DwarfCursor::ReadCString() { return std::string(ReadCStringView()); }

std::string_view DwarfCursor::ReadCStringView() {
    const std::uint64_t start = pos_;
    std::uint64_t end = pos_;
    while (end < limit_ && data_[end] != 0) ++end;
    if (end == limit_) Fail("Unterminated string");
    // The position passes the terminator, which the view leaves out.
    pos_ = end + 1;
    return std::string_view(reinterpret_cast<const char*>(data_ + start), end - start);
}

std::string_view DwarfCursor::ReadBlock(std::uint64_t length) {
    if (length >> 32) Fail("Block size too large");
    Need(length);
    std::string_view block(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return block;
}

void DwarfCursor::Skip(std::uint64_t length) {
    Need(length);
    pos_ += length;
}

std::string_view DwarfCursor::CStringAt(std::uint64_t offset, std::uint64_t end) const {
    // Unlike ReadCStringView, text without a terminator simply stops at `end`.
    if (end > size_) end = size_;
    if (offset >= end) return {};
    std::uint64_t p = offset;
    while (p < end && data_[p] != 0) ++p;
    return std::string_view(reinterpret_cast<const char*>(data_ + offset), p - offset);
}
