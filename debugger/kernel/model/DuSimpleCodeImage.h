#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

// The flash loaders' simple code image of a debug file, gathered record by record: a header
// (0x7F "QLX", a zero word, the total of data bytes, a zero half-word), data records of
// {segment type, address, bytes}, and an end record whose checksum makes the sum of all bytes
// before it zero (mod 2^32). The flash loader reads this layout back, so it is fixed byte for
// byte; multi-byte fields are big-endian.
class DuSimpleCodeImage {
public:
    static constexpr std::uint8_t kCode = 1;

    // Bytes at an address of a segment type; bytes that continue the record added last join it.
    // False for bytes that run past the 32-bit address space (nothing is added).
    bool Add(std::uint8_t segmentType, std::uint32_t address, const std::uint8_t* bytes, std::size_t count);

    // Writes the records sorted by segment type and address, those that touch joined into one.
    void Write(std::ostream& output);

private:
    struct Record {
        std::uint8_t segmentType;
        std::uint32_t address;
        std::vector<std::uint8_t> bytes;
        std::uint64_t End() const { return std::uint64_t{address} + bytes.size(); }
    };

    void Data(std::ostream& output, const std::uint8_t* bytes, std::size_t count);
    void Word(std::ostream& output, std::uint32_t value);

    std::vector<Record> records_;
    std::uint32_t sum_ = 0;
};
