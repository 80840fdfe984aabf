/*
 * Hands out storage by moving position_ through the current block and opens another when the rest
 * is too small. A request larger than a block gets an allocation of its own, while the current
 * block stays in use. Clear frees them all, which ends the life of every pointer handed out.
 */
#include "ide/projectmanager/engine/browse/GeArena.h"

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

// With an alignment of 16, 1 becomes 16 and 17 becomes 32.
size_t AlignUp(size_t n) { return (n + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

GeArena::GeArena(size_t blockSize) : blockSize_(AlignUp(blockSize == 0 ? 1 : blockSize)) {}

GeArena::~GeArena() { Clear(); }

void GeArena::NewBlock()
{
    // new[] of bytes is aligned for any fundamental type; sizes stay multiples of the alignment.
    records_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
    start_ = position_ = records_.back().get();
}

void* GeArena::Allocate(size_t n)
{
    const size_t size = AlignUp(n == 0 ? 1 : n);
    if (start_ == nullptr)
        NewBlock();
    if (size > blockSize_) {
        records_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        return records_.back().get();
    }
    if (position_ + size >= start_ + blockSize_)
        NewBlock();
    void* result = position_;
    position_ += size;
    return result;
}

void GeArena::Reserve(size_t n)
{
    if (start_ == nullptr || position_ + AlignUp(n) >= start_ + blockSize_)
        NewBlock();
}

void GeArena::Clear()
{
    while (!records_.empty())
        records_.pop_back();
    // Null makes the next Allocate or Reserve open a block.
    start_ = position_ = nullptr;
}
