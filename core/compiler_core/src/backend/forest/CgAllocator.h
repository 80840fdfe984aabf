#pragma once
#include <cstddef>

// An arena of fixed-size blocks for records that are never freed one by one: derivation nodes
// of the rewriter and the register allocator's nodes. Freeing the arena gives back all records;
// it keeps the blocks for the records of the next function, so that every function does not take
// fresh memory from the system again. The blocks are deleted with the arena.
class CgAllocator {
public:
    static constexpr std::size_t kLargestRequest = 32680;

    CgAllocator() = default;
    CgAllocator(const CgAllocator&) = delete;
    CgAllocator& operator=(const CgAllocator&) = delete;
    ~CgAllocator();

    // Zeroed memory of `size` bytes, aligned for pointers. A request larger than a block can
    // hold is an internal check and answers null.
    void* Allocate(std::size_t size);
    void Free();
    std::size_t BlockCount() const;  // the blocks holding records

private:
    struct Block;
    Block* last_ = nullptr;
    Block* spare_ = nullptr;  // blocks given back by Free, for the next records
};
