#pragma once
#include <cstdint>
#include <iosfwd>

// A code or data label of the object format: two 32-bit words, the first holding a 4-bit kind
// (low bits, signed) and a 28-bit index, the second a value (offset or address). Kind 3
// (absolute) labels carry a memory type (0-15) or a plain number (16 and up) as their index;
// DWARF location values are absolute labels too.
class TvLabel {
public:
    enum Kind : std::int32_t { kNone = 0, kLoc = 1, kExt = 2, kAbs = 3, kSfb = 4, kSfe = 5 };

    TvLabel() = default;
    TvLabel(std::int32_t kind, std::uint32_t index, std::uint32_t value)
        : word0_((index << 4) | (static_cast<std::uint32_t>(kind) & 0xF)), value_(value) {}

    // The kind as a signed 4-bit number.
    std::int32_t Kind() const { return static_cast<std::int32_t>(word0_ << 28) >> 28; }
    std::uint32_t Index() const { return word0_ >> 4; }
    std::uint32_t Value() const { return value_; }
    std::uint32_t Word0() const { return word0_; }

    bool operator==(const TvLabel& other) const = default;

private:
    std::uint32_t word0_ = 0;
    std::uint32_t value_ = 0;
};

// Label order: kind (signed), then index, then value.
struct ElfKeyLess {
    bool operator()(const TvLabel& a, const TvLabel& b) const;
};

// "<->", "<Loc 3:1f>", "<Abs CODE:100>", "<Abs 16:0>"; an illegal kind is an internal error.
std::ostream& operator<<(std::ostream& stream, const TvLabel& label);
