#pragma once
#include <cstddef>
#include <cstdint>

// A chained hash table in the plain style of the type-record code that uses it: a record with
// callbacks, nodes that the caller lays out with a HashNode header, memory through the caller's
// allocation callbacks, and no exceptions. The table never owns the nodes it links.

struct HashTable;

// Every node begins with this header.
struct HashNode {
    HashNode* next;
    std::uint32_t hash;
};

using HashTableHash = std::uint32_t (*)(const void* node, void* argument);
// Non-zero when the two nodes are equal.
using HashTableEqual = int (*)(const void* a, const void* b, void* argument);
// The node to store in place of the given one.
using HashTableCopy = void* (*)(const void* node, HashTable* table);
using HashTableAlloc = void* (*)(std::size_t size);
using HashTableFree = void (*)(void* block);

struct HashTable {
    std::size_t count;
    std::size_t bucketCount;
    HashNode** buckets;  // null until the first insertion
    HashTableHash hash;
    HashTableEqual equal;
    std::size_t nodeSize;
    HashTableCopy copy;  // may be null: the given node is stored itself
    HashTableAlloc alloc;
    HashTableFree free;
    std::size_t initialBucketCount;
    void* context;
};

struct HashTableCursor {
    const HashTable* table;
    std::size_t bucket;
    HashNode* node;
};

inline constexpr std::size_t kHashTableInitialBuckets = 512;

// A new table with 512 initial buckets; null when the allocation fails.
HashTable* HashTableCreate(HashTableHash hash, HashTableEqual equal, std::size_t nodeSize, HashTableCopy copy,
                           HashTableAlloc alloc, HashTableFree free);
// Frees the bucket array and the table; the nodes stay the caller's.
void HashTableDestroy(HashTable* table);
// Effective before the first insertion only.
void HashTableSetInitialSize(HashTable* table, std::size_t bucketCount);
void HashTableSetContext(HashTable* table, void* context);
void* HashTableGetContext(const HashTable* table);

// The stored node equal to `node` when there is one (the given node is left untouched);
// otherwise stores the node (or its copy), and answers it. Null when memory runs out.
void* HashTableInsert(void* node, HashTable* table, void* argument);

// Iteration bucket by bucket, each chain from its head; null at the end.
void* HashTableFirst(const HashTable* table, HashTableCursor* cursor);
void* HashTableNext(HashTableCursor* cursor);
// Calls the callback on every node; the callback may free the node it is given.
void HashTableForEach(const HashTable* table, void (*callback)(void* node, void* argument), void* argument);

// A copy callback: node-size bytes from the table's allocator, copied from the node.
void* HashTableDefaultCopy(const void* node, HashTable* table);
