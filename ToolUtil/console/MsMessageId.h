#pragma once
#include <compare>
#include <cstdint>

// Identifies one message of the console's tables: a two-letter component tag and a 16-bit
// number, packed as first letter (bits 31-24), second letter (23-16) and number (15-0).
// Ordered by the tag key (first letter * 256 + second letter), then by the number, which is
// the order of the packed code. The identifier 0 means "no identifier".
class MsMessageId {
public:
    constexpr MsMessageId() = default;
    constexpr MsMessageId(char first, char second, std::uint16_t number)
        : code_((std::uint32_t{static_cast<unsigned char>(first)} << 24) |
                (std::uint32_t{static_cast<unsigned char>(second)} << 16) | number) {}
    // MsMessageId("Pe", 177); a tag of fewer than two letters is padded with zero letters.
    constexpr MsMessageId(const char* tag, std::uint16_t number)
        : MsMessageId(tag[0], tag[0] ? tag[1] : '\0', number) {}

    static constexpr MsMessageId FromCode(std::uint32_t code) {
        MsMessageId id;
        id.code_ = code;
        return id;
    }
    static constexpr MsMessageId FromTagKey(std::uint16_t tagKey, std::uint16_t number) {
        return FromCode((std::uint32_t{tagKey} << 16) | number);
    }

    constexpr std::uint32_t Code() const { return code_; }
    constexpr std::uint16_t TagKey() const { return static_cast<std::uint16_t>(code_ >> 16); }
    constexpr std::uint16_t Number() const { return static_cast<std::uint16_t>(code_); }
    constexpr bool IsNone() const { return code_ == 0; }

    constexpr auto operator<=>(const MsMessageId&) const = default;

private:
    std::uint32_t code_ = 0;
};
