#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A read cursor over the bytes of an ELF file held in memory, with the file's byte order, the
// DWARF format (32- or 64-bit) of the unit being read and the target's address size. Every read
// is checked against a limit (the end of the section or unit being read), so malformed lengths
// and offsets end in an ElfRead::FormatError and never read outside the file. Values are assembled
// byte by byte, so the host's byte order never matters.
class DwarfCursor {
public:
    DwarfCursor(const std::uint8_t* data, std::size_t size, std::string name);

    void SetLittleEndian(bool littleEndian) { littleEndian_ = littleEndian; }
    bool LittleEndian() const { return littleEndian_; }
    bool Is64BitFormat() const { return is64_; }
    void SetAddressSize(std::uint8_t size) { addressSize_ = size; }
    std::uint8_t AddressSize() const { return addressSize_; }
    const std::string& Name() const { return name_; }

    std::uint64_t Tell() const { return pos_; }
    // Positions beyond the limit are refused as malformed data.
    void Seek(std::uint64_t position);
    // Reads after this point stop at `limit` (never beyond the file).
    void SetLimit(std::uint64_t limit);
    std::uint64_t Limit() const { return limit_; }
    std::uint64_t Remaining() const { return limit_ - pos_; }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::uint64_t ReadUleb128();
    // A ULEB128 that must fit 32 bits ("ULEB field too big to fit in 32 bits").
    std::uint32_t ReadUleb32();
    std::int64_t ReadSleb128();
    // A DWARF initial length; sets the 64-bit format flag.
    std::uint64_t ReadInitialLength();
    // An address of the current address size (1, 2, 4 or 8 bytes).
    std::uint64_t GetAddress();
    std::string ReadCString();
    // The same text as a view into the file's bytes.
    std::string_view ReadCStringView();
    // `length` bytes at the cursor, which moves past them.
    std::string_view ReadBlock(std::uint64_t length);
    void Skip(std::uint64_t length);

    // The zero-terminated text at `offset`, read no further than `end`, without moving.
    std::string_view CStringAt(std::uint64_t offset, std::uint64_t end) const;

    [[noreturn]] void Fail(const std::string& message) const;

private:
    void Need(std::uint64_t count) const;

    const std::uint8_t* data_;
    std::uint64_t size_;
    std::string name_;
    std::uint64_t pos_ = 0;
    std::uint64_t limit_;
    bool littleEndian_ = false;
    bool is64_ = false;
    std::uint8_t addressSize_ = 0;
};
