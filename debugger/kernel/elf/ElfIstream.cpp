/*
 * Decodes the numbers, strings and blocks of an ELF file in either byte order. ElfIstream reads
 * from a stream and refuses bad input: a stream in a bad state raises an internal error, while
 * malformed values throw a FormatError with the file name and position. ElfBlockReader decodes
 * bytes already in memory and does not fail at their end but yields 0xFF. In both, the wider reads
 * are built from the narrower ones.
 */
#include "debugger/kernel/elf/ElfIstream.h"

#include "debugger/kernel/elf/ElfRead.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

void ElfIstream::CheckState() const {
    if (!stream_->good()) DuInternalError("ElfRead: Stream in bad state");
}

std::uint8_t ElfIstream::ReadU8() {
    const int byte = stream_->get();
    // A fixed-size value cut by the end of the file has no meaning; reading on would only feed
    // the callers' loops with made-up bytes.
    if (byte == std::char_traits<char>::eof()) CheckState();
    return static_cast<std::uint8_t>(byte);
}

std::uint16_t ElfIstream::ReadU16() {
    // Two statements fix the order of the reads, which operands of a single expression would not.
    // Bytes 34 12 give 0x1234 in little-endian and 0x3412 in big-endian.
    const std::uint16_t first = ReadU8();
    const std::uint16_t second = ReadU8();
    return littleEndian_ ? static_cast<std::uint16_t>(second << 8 | first) : static_cast<std::uint16_t>(first << 8 | second);
}

std::uint32_t ElfIstream::ReadU32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = ReadU8();
        value = littleEndian_ ? value | byte << (8 * i) : value << 8 | byte;
    }
    return value;
}

std::uint64_t ElfIstream::ReadU64() {
    const std::uint64_t first = ReadU32();
    const std::uint64_t second = ReadU32();
    return littleEndian_ ? second << 32 | first : first << 32 | second;
}

std::uint64_t ElfIstream::ReadUleb128() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
        const int byte = stream_->get();
        if (byte == std::char_traits<char>::eof()) break;  // the stream stays failed
        // Bits beyond 64 are dropped, but their bytes are still consumed so that the next field
        // starts in the right place. Example: AC 02 gives 0x2C + (2 << 7) = 300.
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80)) break;
    }
    return value;
}

std::uint32_t ElfIstream::ReadUleb32() {
    const std::uint64_t value = ReadUleb128();
    if (value >> 32) Fail("ULEB field too big to fit in 32 bits");
    return static_cast<std::uint32_t>(value);
}

std::int64_t ElfIstream::ReadSleb128() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    int byte = 0;
    for (;;) {
        byte = stream_->get();
        if (byte == std::char_traits<char>::eof()) return static_cast<std::int64_t>(value);
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80)) break;
    }
    // Bit 0x40 of the last byte is the sign and is copied into all higher bits: 7E becomes -2.
    // With shift at 64 or more no bits are left to fill, and the shift itself would be undefined.
    if (shift < 64 && (byte & 0x40)) value |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(value);
}

std::uint64_t ElfIstream::ReadInitialLength() {
    const std::uint32_t length = ReadU32();
    // Set anew for each length, so a 32-bit unit after a 64-bit one is not taken for 64-bit.
    is64Bit_ = length == 0xFFFFFFFFu;
    return is64Bit_ ? ReadU64() : length;
}

std::uint64_t ElfIstream::GetAddress() {
    switch (addressSize_) {
    case 1: return ReadU8();
    case 2: return ReadU16();
    case 4: return ReadU32();
    case 8: return ReadU64();
    default: DuInternalError("GetAddress(): Unsupported address size");
    }
}

std::string ElfIstream::ReadCString() {
    std::string text;
    // The terminator is consumed but not stored. Text that runs into the end of the file is
    // returned as it is and leaves the stream at eof, which the next CheckState reports.
    std::getline(*stream_, text, '\0');
    return text;
}

std::uint64_t ElfIstream::Remaining() {
    CheckState();
    const std::streampos here = stream_->tellg();
    stream_->seekg(0, std::ios::end);
    const std::streampos end = stream_->tellg();
    // Measuring moves the stream to its end, so the caller's position must be restored.
    stream_->seekg(here);
    if (here < 0 || end < here) return 0;
    return static_cast<std::uint64_t>(end - here);
}

void ElfIstream::ReadBlock(std::uint64_t length, std::vector<std::uint8_t>& block) {
    if (length >= (std::uint64_t{1} << 32)) Fail("Block size too large");
    CheckState();
    // The length comes from the file: it sizes the block only when the file holds that many
    // bytes.
    if (length > Remaining()) Fail("Block extends beyond the end of the file");
    block.resize(static_cast<std::size_t>(length));
    stream_->read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(length));
}

std::uint64_t ElfIstream::Tell() const {
    const std::streampos position = stream_->tellg();
    // A failed stream has no position, so 0 stands in and Fail can still build its message.
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

void ElfIstream::Seek(std::uint64_t position) {
    CheckState();
    stream_->seekg(static_cast<std::streamoff>(position));
}

void ElfIstream::Fail(const std::string& message) const { throw ElfRead::FormatError(name_, Tell(), message); }

// Past the end the cursor stays put and each byte reads as 0xFF. A little-endian 32-bit read of a
// block with only 01 02 03 left gives 0xFF030201, so callers must check the length themselves.
std::uint8_t ElfBlockReader::ReadU8() { return cursor_ < end_ ? *cursor_++ : 0xFF; }

std::uint16_t ElfBlockReader::ReadU16() {
    const std::uint16_t first = ReadU8();
    const std::uint16_t second = ReadU8();
    return littleEndian_ ? static_cast<std::uint16_t>(second << 8 | first) : static_cast<std::uint16_t>(first << 8 | second);
}

std::uint32_t ElfBlockReader::ReadU32() {
    const std::uint32_t first = ReadU16();
    const std::uint32_t second = ReadU16();
    return littleEndian_ ? second << 16 | first : first << 16 | second;
}

std::uint64_t ElfBlockReader::ReadU64() {
    const std::uint64_t first = ReadU32();
    const std::uint64_t second = ReadU32();
    return littleEndian_ ? second << 32 | first : first << 32 | second;
}

std::uint64_t ElfBlockReader::GetAddress() {
    switch (addressSize_) {
    case 1: return ReadU8();
    case 2: return ReadU16();
    case 4: return ReadU32();
    case 8: return ReadU64();
    // Sizes other than 1, 2, 4 and 8 are an internal error, as in the stream reader.
    default: DuInternalError("GetAddress(): Unsupported address size");
    }
}
