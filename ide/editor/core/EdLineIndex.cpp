/*
 * Keeps a sorted list of line-end offsets in blocks of about 1024, so that an edit need not
 * rewrite the whole list. Each block has a shift that is added to its stored entries, which moves
 * the block in one step, and the index of its first entry. Lookups are binary searches, first over
 * the blocks and then inside one. Replace applies an edit and ends by restoring the block numbers
 * and the total.
 */
#include "ide/editor/core/EdLineIndex.h"

#include <algorithm>

namespace {
constexpr size_t kBlockSize = 1024;
}

EdLineIndex::EdLineIndex() = default;

void EdLineIndex::Clear()
{
    blocks_.clear();
    count_ = 0;
}

// INDEX must be below the number of entries. With blocks starting at 0 and 1024, index 1500 is
// entry 476 of the second.
EdOffset EdLineIndex::At(size_t index) const
{
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), index, [](size_t i, const Block& b) { return i < b.first; });
    const Block& block = *(it - 1);
    return block.entries[index - block.first] + block.shift;
}

size_t EdLineIndex::BlockOf(EdOffset offset) const
{
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), offset, [](const Block& b, EdOffset o) { return b.Last() < o; });
    return static_cast<size_t>(it - blocks_.begin());
}

size_t EdLineIndex::LowerBound(EdOffset offset) const
{
    const size_t b = BlockOf(offset);
    if (b == blocks_.size())
        return count_;
    const Block& block = blocks_[b];
    // The search uses the block's stored numbers: with a shift of 100, offset 150 is looked up as
    // 50. A negative result means that the whole block lies after OFFSET.
    const long long rel = static_cast<long long>(offset) - block.shift;
    auto it = std::lower_bound(block.entries.begin(), block.entries.end(), static_cast<EdOffset>(std::max(rel, 0LL)));
    if (rel < 0)
        it = block.entries.begin();
    return block.first + static_cast<size_t>(it - block.entries.begin());
}

void EdLineIndex::Renumber(size_t fromBlock)
{
    size_t first = fromBlock == 0 ? 0 : blocks_[fromBlock - 1].first + blocks_[fromBlock - 1].entries.size();
    for (size_t b = fromBlock; b < blocks_.size(); ++b) {
        blocks_[b].first = first;
        first += blocks_[b].entries.size();
    }
    count_ = first;
}

void EdLineIndex::SplitIfLarge(size_t b)
{
    if (blocks_[b].entries.size() <= 2 * kBlockSize)
        return;
    // The first 1024 entries stay and the rest move to a new block. Its first index is not set
    // here, so Renumber has to follow.
    Block upper;
    upper.shift = blocks_[b].shift;
    auto& entries = blocks_[b].entries;
    upper.entries.assign(entries.begin() + static_cast<long>(kBlockSize), entries.end());
    entries.resize(kBlockSize);
    blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1, std::move(upper));
}

void EdLineIndex::Append(EdOffset offset)
{
    if (blocks_.empty() || blocks_.back().entries.size() >= kBlockSize) {
        Block block;
        block.first = count_;
        blocks_.push_back(std::move(block));
    }
    Block& last = blocks_.back();
    last.entries.push_back(offset - last.shift);
    ++count_;
}

// Removes the entries from START up to but not including END, moves the later ones by DELTA and
// adds START + k for each k in NEWENDS, which must ascend. With 10, 20, 30 and Replace(15, 25,
// {3}, -5), 20 goes, 30 becomes 25 and 18 comes in.
void EdLineIndex::Replace(EdOffset start, EdOffset end, const std::vector<EdOffset>& newEnds, long long delta)
{
    size_t b = BlockOf(start);
    if (b == blocks_.size()) {
        // Nothing at or after START: the new line ends go to the end.
        for (EdOffset k : newEnds)
            Append(start + k);
        return;
    }
    // Erase the removed line ends; they may span several blocks.
    size_t eb = b;
    while (eb < blocks_.size()) {
        Block& block = blocks_[eb];
        const long long lo = static_cast<long long>(start) - block.shift;
        const long long hi = static_cast<long long>(end) - block.shift;
        auto first = std::lower_bound(block.entries.begin(), block.entries.end(), static_cast<EdOffset>(std::max(lo, 0LL)));
        auto last = std::lower_bound(block.entries.begin(), block.entries.end(), static_cast<EdOffset>(std::max(hi, 0LL)));
        if (lo < 0)
            first = block.entries.begin();
        if (hi < 0)
            last = block.entries.begin();
        // Noted before the erase, which makes the iterators invalid. If the range reached the
        // block's end, the next block may hold more of it.
        const bool reachesEnd = last == block.entries.end();
        block.entries.erase(first, last);
        if (!reachesEnd)
            break;
        ++eb;
    }
    // Shift: inside the block that holds the first later entry, only the entries from END on.
    if (eb < blocks_.size() && delta != 0) {
        Block& block = blocks_[eb];
        const long long hi = static_cast<long long>(end) - block.shift;
        auto from = hi < 0 ? block.entries.begin() : std::lower_bound(block.entries.begin(), block.entries.end(), static_cast<EdOffset>(hi));
        if (from == block.entries.begin()) {
            block.shift += delta;
        } else {
            for (auto it = from; it != block.entries.end(); ++it)
                *it = static_cast<EdOffset>(static_cast<long long>(*it) + delta);
        }
        for (size_t later = eb + 1; later < blocks_.size(); ++later)
            blocks_[later].shift += delta;
    }
    // Insert the new line ends into block B (the first touched one, possibly empty now).
    Block& target = blocks_[b];
    // A block moved by DELTA can have a shift above START: with shift 50 and START 20, the offset
    // 25 would have to be stored as -25.
    const long long base = static_cast<long long>(start) - target.shift;
    auto at = base < 0 ? target.entries.begin() : std::lower_bound(target.entries.begin(), target.entries.end(), static_cast<EdOffset>(base));
    if (base < 0 && !newEnds.empty()) {
        // The block's entries were shifted below START's numbering; rebase them.
        for (EdOffset& e : target.entries)
            e = static_cast<EdOffset>(static_cast<long long>(e) + target.shift);
        target.shift = 0;
        at = std::lower_bound(target.entries.begin(), target.entries.end(), start);
    }
    std::vector<EdOffset> inserted;
    inserted.reserve(newEnds.size());
    for (EdOffset k : newEnds)
        inserted.push_back(static_cast<EdOffset>(static_cast<long long>(start + k) - target.shift));
    target.entries.insert(at, inserted.begin(), inserted.end());
    // Drop emptied blocks, split a block that grew too large, renumber.
    size_t firstChanged = b;
    // Runs backwards, so that an erase does not move the blocks still to be looked at.
    for (size_t i = blocks_.size(); i-- > b;) {
        if (blocks_[i].entries.empty())
            blocks_.erase(blocks_.begin() + static_cast<long>(i));
    }
    if (b < blocks_.size())
        SplitIfLarge(b);
    // If the tail was dropped, FIRSTCHANGED equals the block count, and the call just sets the
    // total again.
    Renumber(std::min(firstChanged, blocks_.size() == 0 ? 0 : firstChanged));
    if (blocks_.empty())
        count_ = 0;
}
