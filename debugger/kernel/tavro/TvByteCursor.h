#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kernel/tavro/TvInternalError.h"

// Reads the numbers and strings of a payload held in memory. Every read is checked against the
// bytes that remain; a payload that ends inside a field is malformed input.
class TvByteCursor {
public:
    TvByteCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit TvByteCursor(const std::vector<std::uint8_t>& bytes) : TvByteCursor(bytes.data(), bytes.size()) {}

    bool AtEnd() const { return position_ >= size_; }
    std::size_t Remaining() const { return size_ - position_; }
    std::size_t Position() const { return position_; }

    std::uint8_t Byte() {
        Need(1);
        return data_[position_++];
    }
    std::uint64_t Uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const std::uint8_t byte = Byte();
            if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
    }
    std::int64_t Sleb() {
        std::int64_t value = 0;
        unsigned shift = 0;
        std::uint8_t byte;
        do {
            byte = Byte();
            if (shift < 64) value |= static_cast<std::int64_t>(static_cast<std::uint64_t>(byte & 0x7F) << shift);
            shift += 7;
        } while (byte & 0x80);
        if (shift < 64 && (byte & 0x40)) value |= static_cast<std::int64_t>(~std::uint64_t{0} << shift);
        return value;
    }
    std::vector<std::uint8_t> Bytes(std::size_t count) {
        Need(count);
        std::vector<std::uint8_t> bytes(data_ + position_, data_ + position_ + count);
        position_ += count;
        return bytes;
    }
    // A ULEB128 length, then that many characters.
    std::string String() {
        const std::uint64_t length = Uleb();
        if (length > Remaining()) throw TvFormatError("Payload ends inside a string");
        std::string text(reinterpret_cast<const char*>(data_ + position_), static_cast<std::size_t>(length));
        position_ += static_cast<std::size_t>(length);
        return text;
    }

private:
    void Need(std::size_t count) const {
        if (count > Remaining()) throw TvFormatError("Payload ends inside a field");
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A payload of the object format: a ULEB128 length and that many bytes, read in pieces so that
// a length larger than the input ends with the input.
class record_reader;
std::vector<std::uint8_t> TvReadPayload(record_reader& reader);
