#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace quilla {

// Owns the records of one kind that the engine makes by the ten thousand (statements,
// expressions), at stable addresses. They are made in blocks of about 64 KB: one allocation
// per record costs more than assembling the line did.
//
// Once a module is written and listed its records are dead except for the few that later
// modules still reach (a DEFINE'd symbol keeps its statement and value). Recycle() takes the
// records made so far back for reuse, except those pinned with Pin(); the pinned ones keep their
// place and contents and are skipped when records are handed out again. So a source of many
// modules needs the memory of its largest module, not of all of them.
template <typename T>
class AsmPool {
public:
    T& Make() {
        for (;;) {
            if (used_ == kBlock) {
                if (next_ == blocks_.size())
                    blocks_.push_back(Block{std::make_unique<T[]>(kBlock), std::make_unique<bool[]>(kBlock)});
                block_ = next_++;
                used_ = 0;
            }
            Block& b = blocks_[block_];
            const size_t i = used_++;
            if (b.pinned[i]) continue;
            ++size_;
            if (!b.fresh) {
                // A record of an earlier module: start it afresh (keeping its buffers when the
                // record knows how).
                T* p = &b.items[i];
                if constexpr (requires { p->Reuse(); }) {
                    p->Reuse();
                } else {
                    p->~T();
                    new (p) T();
                }
            }
            return b.items[i];
        }
    }

    // Marks a record that must survive the next Recycle(). Returns false when it was already
    // marked (so that a walk over linked records can stop there).
    bool Pin(const T* p) {
        for (Block& b : blocks_) {
            if (p < b.items.get() || p >= b.items.get() + kBlock) continue;
            bool& flag = b.pinned[static_cast<size_t>(p - b.items.get())];
            if (flag) return false;
            flag = true;
            return true;
        }
        return false;
    }

    // Forgets every pin: called before the live records are marked again.
    void ClearPins() {
        for (Block& b : blocks_) std::fill(b.pinned.get(), b.pinned.get() + kBlock, false);
    }

    // Takes every record not pinned back for reuse.
    void Recycle() {
        for (Block& b : blocks_) b.fresh = false;
        next_ = 0;
        used_ = kBlock;
        size_ = 0;
    }

    size_t size() const { return size_; }  // records handed out since the last Recycle()

private:
    static constexpr size_t kBlock = sizeof(T) >= 65536 ? 1 : 65536 / sizeof(T);
    struct Block {
        std::unique_ptr<T[]> items;
        std::unique_ptr<bool[]> pinned;
        bool fresh = true;  // no record of it handed out before the last Recycle()
    };
    std::vector<Block> blocks_;
    size_t block_ = 0;  // the block records are taken from
    size_t next_ = 0;   // the block to take from when that one is used up
    size_t used_ = kBlock;
    size_t size_ = 0;
};

}  // namespace quilla
