/*
 * Supplies the chunk memory behind the record arenas. Chunks come from MapAligned, or from the
 * heap when mapping fails, and each one's mapped flag decides how it is freed. RecordArena only
 * advances a pointer through its chunks, while BodyArena also destroys its records and can hand
 * finished chunks to a caller.
 */
#include "core/compiler_core/src/parser/frontend/FeIlStore.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <sys/mman.h>

namespace fe {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A chunk of `size` bytes (a multiple of kHugePage) starting on a huge-page boundary: mapped
// with room to spare, then the unaligned ends given back.
void* MapAligned(std::size_t size) {
    // The extra huge page guarantees an aligned start: for 2 MB, 4 MB are mapped, and if they
    // begin at 3 MB, the range from 4 to 6 MB is kept.
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

// Frees memory only; the records' destructors must have run before.
RecordArena::~RecordArena() {
    for (const Chunk& chunk : chunks_) {
        if (chunk.mapped)
            ::munmap(chunk.base, chunk.size);
        else
            ::operator delete(chunk.base);
    }
}

void* RecordArena::Allocate(std::size_t size, std::size_t alignment) {
    std::size_t pad = (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
    if (next_ == nullptr || pad + size > left_) {
        // The rest of the old chunk is abandoned. A 3 MB request gets a 4 MB chunk.
        const std::size_t chunk = (size + kHugePage - 1) / kHugePage * kHugePage;
        Chunk made{MapAligned(chunk), chunk, true};
        if (made.base == nullptr)
            made = Chunk{::operator new(chunk), chunk, false};   // throws when memory is out
        chunks_.push_back(made);
        next_ = static_cast<char*>(made.base);
        left_ = chunk;
        pad = 0;
    }
    char* result = next_ + pad;
    next_ = result + size;
    left_ -= pad + size;
    return result;
}

template <class T>
BodyArena<T>::~BodyArena() {
    for (std::size_t i = released_; i < chunks_.size(); ++i) {
        Destroy(i);
        if (chunks_[i].mapped)
            ::munmap(chunks_[i].base, kChunk);
        else
            std::free(chunks_[i].base);
    }
}

template <class T>
void BodyArena<T>::NewChunk() {
    static_assert(kChunk == kHugePage);
    Chunk made{MapAligned(kChunk), true};
    // The fallback must be aligned to kChunk too, because Header finds a chunk's header by masking
    // a record's address.
    if (made.base == nullptr)
        made = Chunk{std::aligned_alloc(kChunk, kChunk), false};
    if (made.base == nullptr)
        throw std::bad_alloc();
    chunks_.push_back(made);
    next_ = reinterpret_cast<T*>(static_cast<char*>(made.base) + kFirst);
    left_ = kPerChunk;
}

template <class T>
void BodyArena<T>::Destroy(std::size_t index) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
        T* first = std::launder(reinterpret_cast<T*>(static_cast<char*>(chunks_[index].base) + kFirst));
        // Only the last chunk can be partly filled; left_ tells how many slots were never
        // constructed.
        const std::size_t count = index + 1 == chunks_.size() ? kPerChunk - left_ : kPerChunk;
        for (std::size_t i = 0; i < count; ++i)
            first[i].~T();
    }
}

template <class T>
void BodyArena<T>::Release(std::uint32_t regions, void (*take)(void* memory, std::size_t size)) {
    while (released_ < chunks_.size() && Header(chunks_[released_].base)->regions <= regions) {
        Destroy(released_);
        // Must follow Destroy, which still needs left_. Zero then makes the next Make start a new
        // chunk.
        if (released_ + 1 == chunks_.size()) {
            next_ = nullptr;
            left_ = 0;
        }
        take(chunks_[released_++].base, kChunk);
    }
}

// The member bodies are in this file, so each record type used with BodyArena needs a line here.
template class BodyArena<Expression>;
template class BodyArena<Statement>;

}  // namespace fe
