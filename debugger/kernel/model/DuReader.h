#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <istream>
#include <map>
#include <string>

#include "debugger/kernel/model/GeFilteringIstream.h"
#include "debugger/kernel/model/TvCrcExtractor.h"

// The input of every application-file reader (hex images, ELF, the object format): the
// kernel's open file stream seen through the CRC extractor, with the primitive reads the
// readers share. Every primitive checks the stream after reading and throws TavroError when the
// input is short or malformed; nothing read from the file is trusted to size an allocation
// beyond the bytes that actually arrive.
class DuReader {
public:
    // Codes: 1 a record tag without a size entry, 2 a size code that gives no length (also used
    // by the object-file reader for malformed records), 3 a character that is not a hex digit,
    // 5 a failed CRC check, 6 end of file inside a read, 7 an ELF header that is not accepted.
    class TavroError : public std::exception {
    public:
        explicit TavroError(int code) : code_(code) {}
        int Code() const { return code_; }
        const char* what() const noexcept override { return "Malformed application file"; }

    private:
        int code_;
    };

    DuReader(std::string fileName, std::istream& file);
    DuReader(const DuReader&) = delete;
    DuReader& operator=(const DuReader&) = delete;

    const std::string& FileName() const { return fileName_; }
    std::istream& Stream() { return stream_; }

    // The running CRC of every byte read so far; readers read it and reset it to 0.
    std::uint16_t& Crc() { return stream_.GetFilter().Crc(); }

    bool IsBigEndian() const { return bigEndian_; }
    void SetBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }

    // 0 when the object format's record layout tables are consistent, -1 otherwise.
    static int CheckTables();

    std::uint8_t GetByte();
    std::uint16_t Read16();
    std::uint32_t Read32();
    void Read(std::size_t count, void* buffer);
    // `length` bytes as a text, the length cut to 8, 16 or 32 bits. A short read answers the bytes
    // that were there and leaves the stream failed, so that the next checked read throws 6.
    std::string ReadString8(std::uint32_t length);
    std::string ReadString16(std::uint32_t length);
    std::string ReadString32(std::uint32_t length);
    void Skip(std::uint64_t count);
    // The bytes between the current position and the end of the file, so that a reader can check
    // a count from the file before it sizes anything by it; the largest number when the stream
    // cannot tell.
    std::uint64_t BytesLeft();
    void Seek(std::uint64_t position);

    // LEB128 numbers (groups beyond bit 63 are dropped).
    std::int64_t ReadVarint();
    std::uint64_t ReadVarintUnsigned();

    // Two upper-case hex digits, high digit first; the byte is added to the running sum.
    std::uint8_t ReadHexByte();
    std::uint8_t HexSum() const { return hexSum_; }
    void ResetHexSum() { hexSum_ = 0; }

    // Object-format record skipping.
    void ReadSizeTable();
    void SkipUnknownRecord(std::uint8_t tag);
    // Skips one record of a known tag by its layout; `wide` selects the two-byte form of the
    // indices and counts whose width depends on the module.
    void SkipRecord(bool wide, std::uint8_t tag);

private:
    void CheckStream();
    std::string ReadText(std::uint64_t length);
    const std::uint8_t* SkipByLayout(const std::uint8_t* layout, bool wide, std::uint8_t tag, int depth);
    std::uint64_t ReadCount(std::uint8_t kind, bool wide);

    std::string fileName_;
    std::streambuf* source_;
    GeFilteringIstream<TvCrcExtractor> stream_;
    std::map<std::uint8_t, std::uint8_t> sizeTable_;
    std::uint8_t hexSum_ = 0;
    bool bigEndian_ = true;
};
