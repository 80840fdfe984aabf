#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

// Records that a stream carries as a LEB128 byte count followed by that many bytes. The bytes
// are read in pieces, so that a count from a damaged file cannot allocate more than the input
// actually holds.

// The byte source of TvDecodeUleb/TvDecodeSleb over a stream: nothing at the end of the input.
class TvStreamBytes {
public:
    explicit TvStreamBytes(std::istream& in) : in_(in) {}
    std::optional<std::uint8_t> operator()() {
        const int byte = in_.get();
        if (byte == std::char_traits<char>::eof())
            return std::nullopt;
        return static_cast<std::uint8_t>(byte);
    }

private:
    std::istream& in_;
};

// The bytes of one counted record; nothing when the input ends inside the count or the bytes.
std::optional<std::vector<std::uint8_t>> TvReadCountedBytes(std::istream& in);
