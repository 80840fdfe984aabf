#pragma once
#include <vector>

#include "ide/editor/core/EdText.h"

// The offsets of every line end (carriage return) of a buffer, ascending. They are kept in
// blocks of a bounded size, each with a shift added to all its entries, so an edit erases and
// inserts inside one block and moves the later blocks by changing their shifts: the cost of an
// edit grows with the number of blocks (a thousandth of the line count), not with the lines.
class EdLineIndex {
public:
    EdLineIndex();
    size_t Count() const { return count_; }
    EdOffset At(size_t index) const;
    // Index of the first line end at or after OFFSET (Count() when none).
    size_t LowerBound(EdOffset offset) const;
    // An edit of the text: the line ends in [start, end) are removed, the line ends at START +
    // each of NEWENDS are inserted, and the later ones move by DELTA.
    void Replace(EdOffset start, EdOffset end, const std::vector<EdOffset>& newEnds, long long delta);
    void Append(EdOffset offset);
    void Clear();

private:
    struct Block {
        long long shift = 0;
        std::vector<EdOffset> entries;  // each plus shift is an offset
        size_t first = 0;               // index of the block's first entry
        EdOffset Last() const { return entries.back() + shift; }
    };
    size_t BlockOf(EdOffset offset) const;  // first block whose last entry is >= offset
    void Renumber(size_t fromBlock);
    void SplitIfLarge(size_t block);

    std::vector<Block> blocks_;
    size_t count_ = 0;
};
