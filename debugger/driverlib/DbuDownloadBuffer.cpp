/*
 * Keeps copies of memory blocks and hands them back as they stand or cut into fixed-size pages.
 * The page path runs in order: AddBlock, Sort or SortAndMerge, PreparePages to list page
 * addresses, then GetPage to build one page from the blocks held at that moment. Blocks added
 * after PreparePages get no new pages until it runs again. Separately, two process-wide expanders
 * answer feature variables with TRUE or FALSE, as last set through the functions at the end.
 */
#include "debugger/driverlib/DbuDownloadBuffer.h"

#include <algorithm>
#include <string>

#include "common/shellkit/IfArgVarExpander.h"

namespace {

bool Before(const DkLocationRecord& a, const DkLocationRecord& b) {
    return a.zone != b.zone ? a.zone < b.zone : a.address < b.address;
}

// One feature variable of the driver, answered through the framework's argument variables for as
// long as the library is loaded.
class FeatureExpander : public IfArgVarExpander {
public:
    FeatureExpander(const char* name, bool value) : name_(name), value_(value) {}
    bool Expand(std::string& text) override {
        // The whole text must equal the name; a variable inside a longer text is left unexpanded.
        if (text != name_) return false;
        text = value_ ? "TRUE" : "FALSE";
        return true;
    }
    void Set(bool value) { value_ = value; }

private:
    // A bare pointer, so the name must outlive the expander; both instances pass string literals.
    const char* name_;
    bool value_;
};

FeatureExpander& LiveRead() {
    // Built on first use, so a setter that runs before `registered` is initialized still finds a
    // complete object.
    static FeatureExpander expander("$LIVE_READ_SUPPORTED$", true);
    return expander;
}
FeatureExpander& ResetWhileExecuting() {
    static FeatureExpander expander("$RESET_WHILE_EXECUTING_SUPPORTED$", false);
    return expander;
}
// Both are known to the framework from the library's load on, asked or not.
[[maybe_unused]] const bool registered = (LiveRead(), ResetWhileExecuting(), true);

}  // namespace

void DbuDownloadBuffer::AddBlock(const DkLocationRecord& location, std::uint32_t length, const std::uint8_t* data) {
    blocks_.push_back(Block{location, std::vector<std::uint8_t>(data, data + length)});
}

const std::uint8_t* DbuDownloadBuffer::GetBlock(std::size_t n, DkLocationRecord& location,
                                                std::uint32_t& length) const {
    if (n >= blocks_.size()) return nullptr;
    location = blocks_[n].location;
    length = static_cast<std::uint32_t>(blocks_[n].data.size());
    return blocks_[n].data.data();
}

void DbuDownloadBuffer::Sort() {
    std::stable_sort(blocks_.begin(), blocks_.end(),
                     [](const Block& a, const Block& b) { return Before(a.location, b.location); });
}

void DbuDownloadBuffer::SortAndMerge() {
    Sort();
    std::vector<Block> merged;
    for (Block& block : blocks_) {
        if (!merged.empty()) {
            Block& last = merged.back();
            // Joins on exact contact only: 16 bytes at 0x100 take in a block at 0x110, but not one
            // at 0x108 or 0x111. `last` grows with each join, so a whole chain ends up in one
            // block.
            if (last.location.zone == block.location.zone &&
                last.location.address + last.data.size() == block.location.address) {
                last.data.insert(last.data.end(), block.data.begin(), block.data.end());
                continue;
            }
        }
        merged.push_back(std::move(block));
    }
    blocks_ = std::move(merged);
}

bool DbuDownloadBuffer::PreparePages(std::uint32_t pageSize, std::uint8_t fill) {
    // Cleared before the size check, so a rejected size leaves no pages from an earlier call.
    pages_.clear();
    if (pageSize == 0 || (pageSize & (pageSize - 1)) != 0) return false;
    pageSize_ = pageSize;
    fill_ = fill;
    if (blocks_.empty()) return true;
    page_.assign(pageSize, fill);
    const std::uint64_t mask = pageSize - 1;
    for (const Block& block : blocks_) {
        // Rounds down to the page start: with 256-byte pages, 0x1234 gives 0x1200. The mask is 64
        // bits wide so that its complement keeps the upper address bits.
        const DkLocationRecord first{block.location.zone, 0, block.location.address & ~mask};
        // Only the last listed page is compared, so blocks out of address order can list a page
        // twice.
        if (pages_.empty() || pages_.back().zone != first.zone || pages_.back().address != first.address)
            pages_.push_back(first);
        std::uint64_t offset = block.location.address & mask;
        std::uint64_t remaining = block.data.size();
        // With 256-byte pages, 0x120 bytes at 0x1F0 start at offset 0xF0 and add pages 0x200 and
        // 0x300 to 0x100. A block ending exactly on a page boundary adds none.
        while (offset + remaining > pageSize) {
            const DkLocationRecord& last = pages_.back();
            pages_.push_back(DkLocationRecord{last.zone, 0, last.address + pageSize});
            remaining -= pageSize - offset;
            offset = 0;
        }
    }
    return true;
}

const std::uint8_t* DbuDownloadBuffer::GetPage(std::size_t n, DkLocationRecord& location) {
    if (n >= pages_.size()) return nullptr;
    std::fill(page_.begin(), page_.end(), fill_);
    const DkLocationRecord page = pages_[n];
    const std::uint64_t start = page.address, end = page.address + pageSize_;
    for (const Block& block : blocks_) {
        const std::uint64_t from = block.location.address, to = from + block.data.size();
        if (block.location.zone != page.zone || to < start) continue;
        if (from >= start && from < end) {
            const std::uint64_t n = std::min<std::uint64_t>(block.data.size(), end - from);
            std::copy_n(block.data.begin(), n, page_.begin() + (from - start));
            // Ending the scan here relies on address order, with no later block holding bytes for
            // this page.
            if (to > end) break;
        } else if (from < start) {
            // The block began on an earlier page: for page 0x200, a block from 0x1F0 to 0x310
            // skips 0x10 bytes and fills all 256.
            const std::uint64_t n = std::min<std::uint64_t>(to - start, pageSize_);
            std::copy_n(block.data.begin() + (start - from), n, page_.begin());
        }
    }
    location = page;
    return page_.data();
}

void DbuSetLiveReadSupported(bool supported) { LiveRead().Set(supported); }

bool DbuSetResetWhileExecutingSupported(bool supported) {
    ResetWhileExecuting().Set(supported);
    return supported;
}
