#pragma once
#include <cstdint>
#include <map>
#include <vector>

// The byte store behind one simulated memory (code, the register pages, external data). Bytes
// are addressed through the block's address mask and kept in pages created by their first write;
// bytes never written read as the fill byte. A flat block is one array instead: reads beyond it
// give 0 and writes beyond it are dropped. The page of the last access is kept at hand, so the
// page map is searched only when an access leaves that page.
class TduMemoryBlock {
public:
    using Page = std::vector<std::uint8_t>;

    // `pageSize` is a power of two of at least 2 bytes.
    TduMemoryBlock(std::uint64_t addressMask, std::uint32_t pageSize, std::uint8_t fill, bool flat);
    TduMemoryBlock(const TduMemoryBlock&) = delete;
    TduMemoryBlock& operator=(const TduMemoryBlock&) = delete;

    // 0 always. With `keepCache` the page kept at hand stays as it was (instruction fetches).
    std::uint16_t Read(std::uint64_t address, std::uint32_t count, std::uint8_t* out, bool keepCache);
    std::uint16_t Write(std::uint64_t address, std::uint32_t count, const std::uint8_t* in);
    // The page holding the address, created full of the fill byte when missing.
    Page& GetPage(std::uint64_t address);

    // Page 0, which exists from construction and never moves: the whole block when its mask
    // lies within one page, so that the execution core may address it directly.
    std::uint8_t* FirstPage() { return pages_.begin()->second.data(); }
    const std::uint8_t* FirstPage() const { return pages_.begin()->second.data(); }
    std::uint32_t PageSize() const { return pageSize_; }
    std::size_t PageCount() const { return pages_.size(); }

private:
    using Pages = std::map<std::uint32_t, Page>;

    std::uint32_t PageOf(std::uint64_t address) const { return static_cast<std::uint32_t>(address >> pageShift_); }
    Pages::iterator Find(std::uint32_t page);

    Pages pages_;
    std::uint32_t pageSize_;
    bool flat_;
    Pages::iterator cached_;
    std::uint64_t addressMask_;
    std::uint32_t offsetMask_;
    std::uint32_t pageShift_ = 0;
    std::uint8_t fill_;
};
