/*
 * Decodes the count and then collects the bytes chunk by chunk, so the result grows only after a
 * chunk has arrived in full.
 */
#include "ToolUtil/tavroformat/TvCountedBytes.h"

#include <algorithm>

#include "ToolUtil/tavroformat/TvLeb.h"

std::optional<std::vector<std::uint8_t>> TvReadCountedBytes(std::istream& in) {
    const std::optional<std::uint64_t> length = TvDecodeUleb(TvStreamBytes(in));
    if (!length)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char chunk[4096];
    while (bytes.size() < *length) {
        // A count of 5000 is read as 4096 and then 904 bytes.
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(sizeof chunk, *length - bytes.size()));
        in.read(chunk, want);
        if (in.gcount() != want)
            return std::nullopt;
        bytes.insert(bytes.end(), chunk, chunk + want);
    }
    return bytes;
}
