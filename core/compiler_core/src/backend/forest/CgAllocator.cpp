/*
 * Hands out memory by advancing through the newest block, and takes a spare or new block when the
 * request does not fit. No destructors run for the records, and Free makes their memory available
 * for reuse.
 */
#include "core/compiler_core/src/backend/forest/CgAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ToolUtil/check/GeAssert.h"

struct CgAllocator::Block {
    Block* previous;
    std::size_t used;  // bytes of the payload handed out
    alignas(std::max_align_t) unsigned char payload[kLargestRequest];
};


void* CgAllocator::Allocate(std::size_t size) {
    if (size > kLargestRequest) {
        GeAssert(false, "Too large request (%d)", static_cast<int>(size));
        return nullptr;
    }
    // With 16-byte alignment a request of 13 bytes takes 16, so the next record starts aligned.
    const std::size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    // The unrounded size is tested, so used may end past the payload; the next request then opens
    // another block.
    if (!last_ || last_->used + size > kLargestRequest) {
        Block* block = spare_;
        if (block)
            spare_ = block->previous;
        else
            block = new Block;
        block->previous = last_;
        block->used = 0;
        last_ = block;
    }
    void* memory = last_->payload + last_->used;
    last_->used += rounded;
    // Reused blocks still hold old records, hence the clearing per request.
    std::memset(memory, 0, size);
    return memory;
}

void CgAllocator::Free() {
    while (last_) {
        Block* previous = last_->previous;
        last_->previous = spare_;
        spare_ = last_;
        last_ = previous;
    }
}

CgAllocator::~CgAllocator() {
    // Free moves all blocks to the spare list, so one loop deletes them.
    Free();
    while (spare_) {
        Block* previous = spare_->previous;
        delete spare_;
        spare_ = previous;
    }
}

std::size_t CgAllocator::BlockCount() const {
    std::size_t count = 0;
    for (const Block* b = last_; b; b = b->previous) ++count;
    return count;
}
