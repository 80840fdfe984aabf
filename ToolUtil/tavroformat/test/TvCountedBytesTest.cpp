#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ToolUtil/tavroformat/TvCountedBytes.h"

namespace {

std::optional<std::vector<std::uint8_t>> Read(const std::string& bytes, std::string* rest = nullptr) {
    std::istringstream in(bytes);
    auto result = TvReadCountedBytes(in);
    if (rest)
        *rest = std::string(std::istreambuf_iterator<char>(in), {});
    return result;
}

TEST(TvCountedBytes, ReadsTheCountedBytesAndNoMore) {
    std::string rest;
    const auto bytes = Read(std::string("\x03" "abcde", 6), &rest);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::vector<std::uint8_t>({'a', 'b', 'c'}), *bytes);
    EXPECT_EQ("de", rest);

    const auto empty = Read(std::string("\x00", 1));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(TvCountedBytes, ALongCountReadsAcrossPieces) {
    std::string input("\x90\x4E", 2);  // 10000
    input += std::string(10000, 'x');
    const auto bytes = Read(input);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(10000u, bytes->size());
}

TEST(TvCountedBytes, ShortInputGivesNothing) {
    EXPECT_FALSE(Read(""));
    EXPECT_FALSE(Read("\x80"));                      // ends inside the count
    EXPECT_FALSE(Read("\x05" "abc"));                // ends inside the bytes
    // A huge count from a damaged file fails on the bytes that are there, allocating no more.
    EXPECT_FALSE(Read("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc"));
}

}  // namespace
