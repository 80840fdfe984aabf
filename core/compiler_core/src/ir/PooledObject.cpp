#include "core/compiler_core/src/ir/PooledObject.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace quillc {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// The general allocator's heap as far as it was advised to take huge pages.
std::uintptr_t heapAdvisedEnd = 0;

// Advises the heap grown since the last call to take huge pages. The heap is one range below
// the program break, so what lies between the last advised end and the break is new heap.
void AdviseHeapGrowth() {
    if (heapAdvisedEnd == 0)
        return;
    const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (top <= heapAdvisedEnd)
        return;
    ::madvise(reinterpret_cast<void*>(heapAdvisedEnd), top - heapAdvisedEnd, MADV_HUGEPAGE);
    heapAdvisedEnd = top;
}

// Free lists of small blocks by size class, cut from large chunks. Blocks go back to their list
// and are reused; the chunks live as long as the process, as the objects of a compilation may.
class SmallObjectPool {
public:
    void* Allocate(std::size_t size) {
        const std::size_t bucket = (size + kGrain - 1) / kGrain;
        if (bucket >= kBuckets)
            return ::operator new(size);
        if (Free* head = free_[bucket]) {
            free_[bucket] = head->next;
            return head;
        }
        const std::size_t bytes = bucket * kGrain;
        if (left_ < bytes) {
            if (adopted_.empty()) {
                next_ = static_cast<char*>(NewChunk());
                left_ = kChunk;
                AdviseHeapGrowth();
            } else {
                next_ = static_cast<char*>(adopted_.back().memory);
                left_ = adopted_.back().size;
                adopted_.pop_back();
            }
        }
        void* block = next_;
        next_ += bytes;
        left_ -= bytes;
        return block;
    }
    void Adopt(void* memory, std::size_t size) { adopted_.push_back(Adopted{memory, size}); }
    void Release(void* block, std::size_t size) {
        const std::size_t bucket = (size + kGrain - 1) / kGrain;
        if (bucket >= kBuckets) {
            ::operator delete(block);
            return;
        }
        auto* node = static_cast<Free*>(block);
        node->next = free_[bucket];
        free_[bucket] = node;
    }

private:
    // A chunk on a huge-page boundary, so that the system can back it with one page: a unit's
    // trees take a hundred megabytes, and a fault per small page costs more than the nodes.
    static void* NewChunk() {
        void* raw = ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
        if (aligned > start)
            ::munmap(raw, aligned - start);
        if (start + kChunk > aligned)
            ::munmap(reinterpret_cast<void*>(aligned + kChunk), start + kChunk - aligned);
        ::madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }

    struct Free {
        Free* next;
    };
    // Blocks in steps of a word: the trees' nodes come in many sizes a word apart, and rounding
    // them to two words would cost a tenth of the trees' memory.
    static constexpr std::size_t kGrain = kPoolAlignment, kBuckets = 64, kChunk = kHugePage;
    struct Adopted {
        void* memory;
        std::size_t size;
    };
    Free* free_[kBuckets] = {};
    std::vector<Adopted> adopted_;   // memory given to the pool, used before fresh chunks
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

SmallObjectPool& Pool() {
    static auto* pool = new SmallObjectPool();  // never destroyed: objects may outlive static objects
    return *pool;
}

}  // namespace

void PrepareHeapForUnit() {
#if !defined(__SANITIZE_ADDRESS__)
    if (heapAdvisedEnd != 0)
        return;
    constexpr int kStep = 64 << 20;
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TOP_PAD, kStep);
    ::mallopt(M_TRIM_THRESHOLD, 2 * kStep);
    // A block one page larger than the free space at the heap's top makes the heap take its
    // first large step now; from that block on, the heap is advised.
    const std::size_t top = ::mallinfo2().keepcost;
    void* volatile probe = std::malloc(top + 4096);
    if (probe == nullptr)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(probe) & ~std::uintptr_t{4095};
    std::free(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // A block outside the break's heap (the allocator fell back to mapped memory) is left alone.
    if (start >= end || end - start > 2 * static_cast<std::uintptr_t>(kStep))
        return;
    heapAdvisedEnd = start;
    AdviseHeapGrowth();
#endif
}

void* PoolAllocate(std::size_t size) { return Pool().Allocate(size); }
void PoolRelease(void* block, std::size_t size) { Pool().Release(block, size); }
void PoolAdopt(void* memory, std::size_t size) { Pool().Adopt(memory, size); }
void* PooledObject::operator new(std::size_t size) { return Pool().Allocate(size); }
void PooledObject::operator delete(void* block, std::size_t size) { Pool().Release(block, size); }

}  // namespace quillc
