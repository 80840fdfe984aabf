#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Fixed-size records for the short-lived objects the analyses make by the thousand (block
// elements, contexts, value numbers): a free list threaded through the records, grown a chunk
// of 1,024 records at a time and given back to the system only when the program ends, so the
// insertions and erasures of the optimisers allocate nothing once the pool has grown. A record's
// address never decides an order anywhere; the pool hands out whatever record is free.
class EctRecordPoolBase {
public:
    static constexpr std::size_t kChunkRecords = 1024;

    explicit EctRecordPoolBase(std::size_t recordSize);
    ~EctRecordPoolBase();
    EctRecordPoolBase(const EctRecordPoolBase&) = delete;
    EctRecordPoolBase& operator=(const EctRecordPoolBase&) = delete;

    void* Allocate();
    void Free(void* record);
    std::size_t ChunkCount() const { return chunks_.size(); }

private:
    struct FreeRecord {
        FreeRecord* next;
    };
    std::size_t recordSize_;
    std::vector<void*> chunks_;
    FreeRecord* free_ = nullptr;
};

// The pool of one record type; one per type for the whole compilation.
template <class T>
class EctRecordPool {
public:
    template <class... Args>
    static T* New(Args&&... args) {
        void* record = Pool().Allocate();
        return new (record) T(std::forward<Args>(args)...);
    }
    static void Delete(T* record) {
        if (record == nullptr) return;
        record->~T();
        Pool().Free(record);
    }
    static EctRecordPoolBase& Pool() {
        static EctRecordPoolBase pool(sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T));
        return pool;
    }
};
