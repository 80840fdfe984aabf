#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// A cursor over the whole ELF file that knows the file's byte order, whether the unit being read
// uses the 64-bit DWARF format, and the target's address size. Every reader of the file's
// sections reads through it; multi-byte values are assembled byte by byte, so the host's byte
// order never matters. Copies share the stream. Malformed data raises ElfRead::FormatError; a
// stream that has failed, or an address size no target has, is an internal error.
class ElfIstream {
public:
    // Big-endian, 32-bit format, address size 0 until the creator sets them.
    ElfIstream(std::istream& stream, std::string name) : stream_(&stream), name_(std::move(name)) {}

    bool IsLittleEndian() const { return littleEndian_; }
    void SetLittleEndian(bool littleEndian) { littleEndian_ = littleEndian; }
    bool Is64BitFormat() const { return is64Bit_; }
    std::uint8_t AddressSize() const { return addressSize_; }
    void SetAddressSize(std::uint8_t size) { addressSize_ = size; }
    const std::string& Name() const { return name_; }
    std::istream& Stream() const { return *stream_; }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::uint64_t ReadUleb128();
    std::uint32_t ReadUleb32();
    std::int64_t ReadSleb128();
    // A DWARF initial length; 0xFFFFFFFF announces the 64-bit format and a 64-bit length.
    std::uint64_t ReadInitialLength();
    std::uint64_t GetAddress();
    std::string ReadCString();
    // Exactly `length` bytes; refused when the length is 2^32 or more or runs past the end of
    // the file.
    void ReadBlock(std::uint64_t length, std::vector<std::uint8_t>& block);
    std::uint64_t Tell() const;
    void Seek(std::uint64_t position);
    // Bytes from the current position to the end of the file.
    std::uint64_t Remaining();

    [[noreturn]] void Fail(const std::string& message) const;

private:
    void CheckState() const;

    std::istream* stream_;
    std::string name_;
    bool littleEndian_ = false;
    bool is64Bit_ = false;
    std::uint8_t addressSize_ = 0;
};

// Reads fixed-width values from a block of bytes in memory (location expressions and other
// attribute blocks), in the byte order of the unit's ElfIstream. Reading past the end yields 0xFF
// bytes and does not advance.
class ElfBlockReader {
public:
    ElfBlockReader(const std::uint8_t* start, const std::uint8_t* end, bool littleEndian, std::uint8_t addressSize)
        : start_(start), cursor_(start), end_(end), littleEndian_(littleEndian), addressSize_(addressSize) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::uint64_t GetAddress();

    const std::uint8_t* Start() const { return start_; }
    const std::uint8_t* Cursor() const { return cursor_; }
    const std::uint8_t* End() const { return end_; }
    bool AtEnd() const { return cursor_ >= end_; }

private:
    const std::uint8_t* start_;
    const std::uint8_t* cursor_;
    const std::uint8_t* end_;
    bool littleEndian_;
    std::uint8_t addressSize_;
};
