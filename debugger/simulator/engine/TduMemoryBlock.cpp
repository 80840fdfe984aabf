/*
 * Stores simulated memory as a map from page number to page, and splits each access into pieces
 * that stay within one page. Addresses are masked first, then Find looks at the cached page before
 * it searches the map. Write creates the pages it needs and moves the cache to them, while Read
 * leaves missing pages missing. Flat blocks bypass all this and use page 0 alone.
 */
#include "debugger/simulator/engine/TduMemoryBlock.h"

#include <algorithm>
#include <stdexcept>

TduMemoryBlock::TduMemoryBlock(std::uint64_t addressMask, std::uint32_t pageSize, std::uint8_t fill, bool flat)
    : pageSize_(pageSize), flat_(flat), addressMask_(addressMask), offsetMask_(pageSize - 1), fill_(fill) {
    // Any other size would split addresses into pages that overlap.
    if (pageSize < 2 || (pageSize & (pageSize - 1)) != 0) throw std::invalid_argument("page size not a power of two");
    while ((std::uint32_t{1} << pageShift_) != pageSize) ++pageShift_;
    // Find dereferences cached_ without a check, so it must point at a page from the start.
    // Inserting into a std::map keeps iterators valid, so it stays good as pages are added.
    cached_ = pages_.emplace(0u, Page(pageSize, fill)).first;
}

TduMemoryBlock::Pages::iterator TduMemoryBlock::Find(std::uint32_t page) {
    return cached_->first == page ? cached_ : pages_.find(page);
}

// Creates a missing page but leaves cached_ where it was.
TduMemoryBlock::Page& TduMemoryBlock::GetPage(std::uint64_t address) {
    const std::uint32_t page = PageOf(address & addressMask_);
    auto found = Find(page);
    if (found == pages_.end()) found = pages_.emplace(page, Page(pageSize_, fill_)).first;
    return found->second;
}

std::uint16_t TduMemoryBlock::Read(std::uint64_t address, std::uint32_t count, std::uint8_t* out, bool keepCache) {
    // Needed by the arithmetic below: with no bytes left, a + left - 1 would fall before the
    // start, and at a page boundary a whole page would be copied.
    if (count == 0) return 0;
    std::uint64_t a = address & addressMask_;
    if (flat_) {
        const Page& bytes = pages_.begin()->second;
        for (std::uint32_t i = 0; i < count; ++i) out[i] = a + i < pageSize_ ? bytes[a + i] : 0;
        return 0;
    }
    std::uint64_t left = count;
    std::uint32_t page = PageOf(a);
    auto found = Find(page);
    for (;;) {
        const std::uint32_t offset = static_cast<std::uint32_t>(a & offsetMask_);
        // Tests whether the final byte lies in this page. With 256-byte pages, 0x20 bytes from
        // 0x1F0 end at 0x20F, so page 1 gives 0x10 bytes and page 2 the rest.
        const bool last = ((a + left - 1) >> pageShift_) == page;
        const std::uint64_t piece = last ? left : pageSize_ - offset;
        if (found != pages_.end()) {
            if (!keepCache) cached_ = found;
            std::copy_n(found->second.begin() + offset, piece, out);
        } else {
            // A page never written reads as fill bytes and is not created, so reading does not
            // enlarge the map.
            std::fill_n(out, piece, fill_);
        }
        if (last) return 0;
        out += piece;
        left -= piece;
        // Masking again wraps the access: under mask 0xFFFF, 16 bytes from 0xFFF8 take 8 there and
        // 8 from address 0.
        a = (a + piece) & addressMask_;
        page = PageOf(a);
        found = Find(page);
    }
}

std::uint16_t TduMemoryBlock::Write(std::uint64_t address, std::uint32_t count, const std::uint8_t* in) {
    if (count == 0) return 0;
    std::uint64_t a = address & addressMask_;
    if (flat_) {
        Page& bytes = pages_.begin()->second;
        for (std::uint32_t i = 0; i < count; ++i)
            if (a + i < pageSize_) bytes[a + i] = in[i];
        return 0;
    }
    std::uint64_t left = count;
    for (;;) {
        const std::uint32_t page = PageOf(a);
        auto found = Find(page);
        if (found == pages_.end()) found = pages_.emplace(page, Page(pageSize_, fill_)).first;
        // Unlike Read, a write has no way to keep the cached page as it was.
        cached_ = found;
        const std::uint32_t offset = static_cast<std::uint32_t>(a & offsetMask_);
        const bool last = ((a + left - 1) >> pageShift_) == page;
        const std::uint64_t piece = last ? left : pageSize_ - offset;
        std::copy_n(in, piece, found->second.begin() + offset);
        if (last) return 0;
        in += piece;
        left -= piece;
        a = (a + piece) & addressMask_;
    }
}
