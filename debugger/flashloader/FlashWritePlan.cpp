/*
 * Turns address-ordered records into the list of erase and write units that program them. The
 * description is checked first; then each record is copied piece by piece into one staging buffer,
 * which is opened on the page holding the next byte and flushed as a unit when its chunk or block
 * is full or a later record starts beyond it. Only one chunk is open at a time and only the
 * previous block is remembered, so the records have to arrive in ascending order. A plan with an
 * error carries no units.
 */
#include "debugger/flashloader/FlashWritePlan.h"

#include <algorithm>
#include <cstddef>

namespace {

// Also the starting value of previousBlock_, so the first unit of a plan always erases.
constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

// Addresses are worked in 64 bits so a block or record ending at the top of the 32-bit
// space cannot wrap around.
class Planner {
public:
    Planner(std::uint64_t usable, std::uint32_t page, std::uint8_t filler, const std::vector<FlashBlock>& blocks)
        : usable_(usable), page_(page), filler_(filler), blocks_(blocks), buffer_(usable, filler) {}

    // Returns false when a byte lies in no block. With pages of 0x100, 0x200 usable bytes and a
    // block at 0x1000 of size 0x400, 0x300 bytes at 0x1010 become 0x1F0 bytes in the chunk at
    // 0x1000 and 0x110 in the chunk at 0x1200.
    bool Add(const SimpleCodeRecord& record) {
        if (record.data.empty()) return true;
        std::uint64_t a = record.address;
        const std::uint64_t end = a + record.data.size();
        // A chunk left open by the previous record is kept when this one starts inside it, so both
        // share one write of their common pages.
        if (open_ && (a >= chunkEnd_ || a >= blockEnd_)) Flush();
        while (a < end) {
            if (!open_ && !Open(a)) return false;
            // At least 1, because the open chunk and block both contain a; the loop therefore
            // always advances.
            const std::uint64_t n = std::min({chunkEnd_ - a, blockEnd_ - a, end - a});
            std::copy_n(record.data.begin() + static_cast<std::ptrdiff_t>(a - record.address), n,
                        buffer_.begin() + static_cast<std::ptrdiff_t>(a - chunkStart_));
            a += n;
            fillEnd_ = a - chunkStart_;
            if (a == chunkEnd_ || a == blockEnd_) Flush();
        }
        return true;
    }

    std::vector<FlashWriteUnit> Finish() {
        if (open_) Flush();
        return std::move(units_);
    }

private:
    bool Open(std::uint64_t a) {
        block_ = kNoBlock;
        // Where blocks overlap, the first one listed wins.
        for (std::size_t i = 0; i < blocks_.size() && block_ == kNoBlock; ++i)
            if (blocks_[i].start <= a && a < std::uint64_t{blocks_[i].start} + blocks_[i].size) block_ = i;
        if (block_ == kNoBlock) return false;
        blockStart_ = blocks_[block_].start;
        blockEnd_ = blockStart_ + blocks_[block_].size;
        // Rounded down to a page, not to a multiple of the usable size. Blocks start on page
        // boundaries, so this cannot fall below blockStart_ and the offset worked out in Flush
        // cannot go negative.
        chunkStart_ = a / page_ * page_;
        chunkEnd_ = chunkStart_ + usable_;
        open_ = true;
        return true;
    }

    void Flush() {
        FlashWriteUnit unit;
        unit.erase = block_ != previousBlock_;
        unit.address = static_cast<std::uint32_t>(blockStart_);
        unit.blockSize = unit.erase ? blocks_[block_].size : 0;
        unit.offset = static_cast<std::uint32_t>(chunkStart_ - blockStart_);
        // Rounded up to whole pages: 0x110 bytes filled with pages of 0x100 give 0x200.
        unit.count = static_cast<std::uint32_t>((fillEnd_ + page_ - 1) / page_ * page_);
        unit.data = buffer_;
        units_.push_back(std::move(unit));
        // Without this refill, gaps in the next chunk would repeat bytes of this one.
        std::fill(buffer_.begin(), buffer_.end(), filler_);
        previousBlock_ = block_;
        open_ = false;
    }

    const std::uint64_t usable_;
    const std::uint32_t page_;
    const std::uint8_t filler_;
    const std::vector<FlashBlock>& blocks_;
    std::vector<std::uint8_t> buffer_;
    std::vector<FlashWriteUnit> units_;
    bool open_ = false;
    std::size_t block_ = kNoBlock, previousBlock_ = kNoBlock;
    std::uint64_t blockStart_ = 0, blockEnd_ = 0, chunkStart_ = 0, chunkEnd_ = 0, fillEnd_ = 0;
};

FlashPlanError CheckDescription(const std::vector<SimpleCodeRecord>& records, std::uint32_t usableSize,
                                std::uint32_t pageSize, const std::vector<FlashBlock>& blocks) {
    if (pageSize == 0) return FlashPlanError::kPageSizeZero;
    if (usableSize < pageSize) return FlashPlanError::kBufferSmallerThanPage;
    for (const FlashBlock& block : blocks)
        if (block.start % pageSize != 0 || block.size % pageSize != 0) return FlashPlanError::kBlockNotOnPages;
    // A record starting inside or before the previous one would have pages written twice,
    // the second time over an unerased page.
    std::uint64_t previousEnd = 0;
    for (const SimpleCodeRecord& record : records) {
        if (record.data.empty()) continue;
        // Records that merely touch are accepted: one ending at 0x1100 may be followed by one
        // starting there.
        if (record.address < previousEnd) return FlashPlanError::kRecordsNotAscending;
        previousEnd = std::uint64_t{record.address} + record.data.size();
    }
    return FlashPlanError::kNone;
}

}  // namespace

FlashWritePlan PlanFlashWrites(const std::vector<SimpleCodeRecord>& records, std::uint32_t usableSize,
                               std::uint32_t pageSize, std::uint8_t filler, const std::vector<FlashBlock>& blocks) {
    FlashWritePlan plan;
    plan.error = CheckDescription(records, usableSize, pageSize, blocks);
    if (plan.error != FlashPlanError::kNone) return plan;
    // Whole pages only: 1000 usable bytes with pages of 256 become 768.
    Planner planner(usableSize / pageSize * std::uint64_t{pageSize}, pageSize, filler, blocks);
    for (const SimpleCodeRecord& record : records) {
        if (!planner.Add(record)) {
            plan.error = FlashPlanError::kDataInNoBlock;
            return plan;
        }
    }
    plan.units = planner.Finish();
    return plan;
}
