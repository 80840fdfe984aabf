#pragma once
#include <cstddef>

namespace quillc {

// Sets the general allocator up for a unit of a hundred thousand lines, once per process,
// before the front end starts: its heap grows in large steps, keeps what was freed at its top
// for the next allocations instead of giving it back, serves blocks of up to tens of megabytes
// itself, and takes huge pages. A unit fills tens of megabytes of heap; a fault per small page,
// and the faults again after every trim, cost more than the front end's own work. Left out in
// builds with the address sanitizer, whose allocator is not the system's.
void PrepareHeapForUnit();

// The compiler's small-object free lists; blocks above a few hundred bytes go to the general
// allocator. A block is released with the size it was allocated with. Blocks are aligned for
// pointers and 64-bit words only.
constexpr std::size_t kPoolAlignment = 8;
void* PoolAllocate(std::size_t size);
void PoolRelease(void* block, std::size_t size);
// Gives the free lists `size` bytes at `memory` (aligned for kPoolAlignment) to cut blocks from,
// before they map fresh chunks; the memory is the pool's from then on and is never returned.
// Memory the process has touched already costs nothing more to use.
void PoolAdopt(void* memory, std::size_t size);

// Gives a class small-object allocation from the compiler's free lists. The translation, the
// debug statements and the optimizer's passes make and drop trees, blocks and statements by
// the hundred thousand; the general allocator spends more on them than the work itself. A
// class that derives from this must have a virtual destructor if it is deleted through a base
// (the sized delete has to see the object's own size), and no member aligned beyond
// kPoolAlignment. The compiler runs on one thread.
class PooledObject {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
};

}  // namespace quillc

namespace quillc {

// The same free lists for the nodes and small arrays of the containers the translation and the
// passes fill per statement and per variable.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    static_assert(alignof(T) <= kPoolAlignment, "the pool's blocks are not aligned for this type");
    T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { PoolRelease(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace quillc
