/*
 * Carves chunks of raw memory into records for callers, which construct and destroy the objects
 * themselves.
 */
#include "core/compiler_core/src/dataflow/EctRecordPool.h"

#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// Keeps each record in a chunk aligned: with an alignment of 16, a size of 24 becomes 32.
std::size_t Rounded(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }
}  // namespace

EctRecordPoolBase::EctRecordPoolBase(std::size_t recordSize) : recordSize_(Rounded(recordSize)) {}

EctRecordPoolBase::~EctRecordPoolBase() {
    for (void* chunk : chunks_) ::operator delete(chunk);
}

void* EctRecordPoolBase::Allocate() {
    if (free_ == nullptr) {
        auto* chunk = static_cast<char*>(::operator new(recordSize_* kChunkRecords));
        chunks_.push_back(chunk);
        FreeRecord* next = nullptr;
        // Going from the last record down makes the first one the head of the list.
        for (std::size_t i = kChunkRecords; i-- > 0;) {
            auto* record = reinterpret_cast<FreeRecord*>(chunk + i * recordSize_);
            record->next = next;
            next = record;
        }
        free_ = next;
    }
    FreeRecord* record = free_;
    free_ = record->next;
    return record;
}

// The link overwrites the record's first bytes, so its object must already be destroyed.
void EctRecordPoolBase::Free(void* record) {
    auto* freed = static_cast<FreeRecord*>(record);
    freed->next = free_;
    free_ = freed;
}
