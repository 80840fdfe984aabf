#include <gtest/gtest.h>

#include <vector>

#include "ToolUtil/tavroformat/TvLeb.h"

namespace {

struct Source {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    std::optional<std::uint8_t> operator()() {
        if (at >= bytes.size())
            return std::nullopt;
        return bytes[at++];
    }
};

TEST(TvLeb, DecodesAndStopsAtTheEnd) {
    struct Case { std::vector<std::uint8_t> bytes; std::optional<std::uint64_t> u; std::optional<std::int64_t> s; };
    const Case cases[] = {
        {{0x02}, 2, 2},
        {{0x7F}, 127, -1},
        {{0x80, 0x01}, 128, 128},
        {{0xE5, 0x8E, 0x26}, 624485, 624485},
        {{0xC0, 0xBB, 0x78}, 1973696, -123456},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, UINT64_MAX, -1},
        // Continuation bytes past the 64th bit are dropped, never shifted in.
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 1, 1},
        {{0x80}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Source u{c.bytes};
        EXPECT_EQ(TvDecodeUleb(std::ref(u)), c.u);
        Source s{c.bytes};
        EXPECT_EQ(TvDecodeSleb(std::ref(s)), c.s);
    }
}

}  // namespace
