#pragma once
#include <cstddef>
#include <deque>
#include <memory>

// A block allocator for many small objects that are released together: the source browser's
// parse trees. One pointer bump per object, one heap allocation per block, one pass to free a
// whole parse. Objects placed here are never destroyed, so they must not need destructors.
// Every allocation is aligned for any object type, so whatever is placed here may be used
// as it stands.
class GeArena {
public:
    explicit GeArena(size_t blockSize);
    ~GeArena();
    GeArena(const GeArena&) = delete;
    GeArena& operator=(const GeArena&) = delete;

    void* Allocate(size_t n);
    // Makes sure the current block has room for n more bytes.
    void Reserve(size_t n);
    // Releases everything, the latest storage first.
    void Clear();

    size_t BlockCount() const { return records_.size(); }

private:
    void NewBlock();

    std::deque<std::unique_ptr<std::byte[]>> records_;
    size_t blockSize_;
    std::byte* start_ = nullptr;
    std::byte* position_ = nullptr;
};

inline void* operator new(size_t size, GeArena& arena) { return arena.Allocate(size); }
// Used only when a constructor throws: the storage comes back with Clear.
inline void operator delete(void*, GeArena&) {}
