#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

// The bytes of a file in the hex editor: a list of chunks kept between a low mark and a split
// limit, so that an insert or erase changes only the chunks it touches and rebalancing walks
// forwards from the first of them. Offsets run from 0 to the total length; the hex view refuses
// files of 4 GiB or more, so offsets and the length fit 32 bits.
class YbFileImage {
public:
    static constexpr std::size_t kFillLimit = 50000;
    static constexpr std::size_t kReserve = 55000;
    static constexpr std::size_t kSplitLimit = 80000;
    static constexpr std::size_t kLowMark = 20000;
    // The largest image: offsets are 32-bit.
    static constexpr std::uint64_t kMaxLength = 0xFFFFFFFFu;

    YbFileImage() { Init(); }

    void Init();
    void Clear() { Init(); }
    void Append(const void* bytes, std::size_t count);
    // Offsets beyond the end work at the end.
    void Insert(std::uint32_t offset, const std::string& bytes);
    void Erase(std::uint32_t offset, std::uint32_t count);
    void Replace(std::uint32_t offset, std::uint32_t count, const std::string& bytes);
    std::string Read(std::uint32_t offset, std::uint32_t count) const;
    std::uint32_t CopyOut(void* buffer, std::uint32_t size, std::uint32_t offset) const;
    std::optional<std::uint32_t> FindForward(const std::string& pattern, std::uint32_t from) const;
    std::optional<std::uint32_t> FindBackward(const std::string& pattern, std::uint32_t from) const;

    std::uint32_t Total() const { return total_; }
    // The chunks' lengths, in order (for tests of the balance).
    std::vector<std::size_t> ChunkLengths() const;
    // The chunks sum up to the total and none is empty unless the image is.
    bool MinChunkLength() const;

private:
    using Chunks = std::list<std::string>;
    struct Place {
        Chunks::iterator chunk;
        std::uint32_t start;  // offset of the chunk's first byte
    };
    struct ConstPlace {
        Chunks::const_iterator chunk;
        std::uint32_t start;
    };

    Place ChunkAt(std::uint32_t offset);
    ConstPlace ChunkAt(std::uint32_t offset) const;
    bool MatchAt(Chunks::const_iterator chunk, std::size_t at, const std::string& pattern) const;
    void Rebalance(Chunks::iterator from);

    Chunks chunks_;
    std::uint32_t total_ = 0;
};
