#pragma once
#include <cstddef>

// An arena of fixed-size blocks for records that are never freed one by one: derivation nodes
// of the rewriter and the register allocator's nodes. Freeing the arena deletes all blocks.
class CgAllocator {
public:
    static constexpr std::size_t kLargestRequest = 32680;

    CgAllocator() = default;
    CgAllocator(const CgAllocator&) = delete;
    CgAllocator& operator=(const CgAllocator&) = delete;
    ~CgAllocator() { Free(); }

    // Zeroed memory of `size` bytes, aligned for pointers. A request larger than a block can
    // hold is an internal check and answers null.
    void* Allocate(std::size_t size);
    void Free();
    std::size_t BlockCount() const;

private:
    struct Block;
    Block* last_ = nullptr;
};
