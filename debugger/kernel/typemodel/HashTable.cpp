/*
 * Links caller-laid-out nodes into chains, one chain per bucket. Insertion hashes the node,
 * allocates the bucket array on first use, searches a single chain for an equal node and otherwise
 * puts the node or its copy at the chain's head, doubling the array when the load passes two
 * thirds. A cursor or a callback then walks the buckets in index order. All memory comes through
 * the callbacks stored in the table.
 */
#include "debugger/kernel/typemodel/HashTable.h"

#include <cstring>

namespace {

// The array has to start zeroed, because a null head is what marks an empty chain.
HashNode** NewBuckets(const HashTable* table, std::size_t count) {
    auto** buckets = static_cast<HashNode**>(table->alloc(count * sizeof(HashNode*)));
    if (buckets) std::memset(buckets, 0, count * sizeof(HashNode*));
    return buckets;
}

// Doubles the bucket array and relinks every node by its stored hash. A failed allocation keeps
// the table as it is: longer chains, still correct.
void Grow(HashTable* table) {
    const std::size_t newCount = table->bucketCount * 2;
    HashNode** buckets = NewBuckets(table, newCount);
    if (!buckets) return;
    for (std::size_t b = 0; b < table->bucketCount; ++b) {
        HashNode* node = table->buckets[b];
        while (node) {
            HashNode* next = node->next;
            // The bucket index depends on the array size, so the stored hash is reduced again:
            // hash 700 sits in bucket 188 of 512 and moves to bucket 700 of 1024.
            HashNode*& head = buckets[node->hash % newCount];
            node->next = head;
            head = node;
            node = next;
        }
    }
    table->free(table->buckets);
    table->buckets = buckets;
    table->bucketCount = newCount;
}

}  // namespace

HashTable* HashTableCreate(HashTableHash hash, HashTableEqual equal, std::size_t nodeSize, HashTableCopy copy,
                           HashTableAlloc alloc, HashTableFree free) {
    auto* table = static_cast<HashTable*>(alloc(sizeof(HashTable)));
    if (!table) return nullptr;
    *table = HashTable{0, 0, nullptr, hash, equal, nodeSize, copy, alloc, free, kHashTableInitialBuckets, nullptr};
    return table;
}

void HashTableDestroy(HashTable* table) {
    if (!table) return;
    // Read out first, because the last call frees the record that holds the callback.
    HashTableFree free = table->free;
    if (table->buckets) free(table->buckets);
    free(table);
}

void HashTableSetInitialSize(HashTable* table, std::size_t bucketCount) {
    if (bucketCount > 0) table->initialBucketCount = bucketCount;
}

void HashTableSetContext(HashTable* table, void* context) { table->context = context; }

void* HashTableGetContext(const HashTable* table) { return table->context; }

void* HashTableInsert(void* node, HashTable* table, void* argument) {
    const std::uint32_t hash = table->hash(node, argument);
    if (!table->buckets) {
        table->buckets = NewBuckets(table, table->initialBucketCount);
        if (!table->buckets) return nullptr;
        table->bucketCount = table->initialBucketCount;
    }
    HashNode*& head = table->buckets[hash % table->bucketCount];
    // Stored hashes are not compared here, so `equal` also sees nodes that merely share the bucket
    // and must tell them apart itself.
    for (HashNode* stored = head; stored; stored = stored->next) {
        if (table->equal(stored, node, argument)) return stored;
    }
    auto* linked = static_cast<HashNode*>(table->copy ? table->copy(node, table) : node);
    if (!linked) return nullptr;
    linked->hash = hash;
    linked->next = head;
    head = linked;
    ++table->count;
    // With 512 buckets the 342nd node triggers growth, as 1026 > 1024. After a failed growth the
    // next stored node tries again.
    if (table->count * 3 > table->bucketCount * 2) Grow(table);
    return linked;
}

void* HashTableFirst(const HashTable* table, HashTableCursor* cursor) {
    *cursor = HashTableCursor{table, 0, nullptr};
    if (!table || !table->buckets) return nullptr;
    for (; cursor->bucket < table->bucketCount; ++cursor->bucket) {
        if ((cursor->node = table->buckets[cursor->bucket])) return cursor->node;
    }
    return nullptr;
}

// The current node's link is read here, so that node must still be alive. An insertion between
// calls can relink the chains and make the walk miss or repeat nodes.
void* HashTableNext(HashTableCursor* cursor) {
    if (!cursor->node) return nullptr;
    if ((cursor->node = cursor->node->next)) return cursor->node;
    const HashTable* table = cursor->table;
    for (++cursor->bucket; cursor->bucket < table->bucketCount; ++cursor->bucket) {
        if ((cursor->node = table->buckets[cursor->bucket])) return cursor->node;
    }
    return nullptr;
}

void HashTableForEach(const HashTable* table, void (*callback)(void* node, void* argument), void* argument) {
    if (!table || !table->buckets) return;
    // The link is read before the callback runs, so the callback may free the node.
    for (std::size_t b = 0; b < table->bucketCount; ++b) {
        for (HashNode* node = table->buckets[b]; node;) {
            HashNode* next = node->next;
            // Once callbacks have freed nodes the chains dangle; HashTableDestroy can still
            // follow, since it reads no node.
            callback(node, argument);
            node = next;
        }
    }
}

// `nodeSize` must cover the HashNode header too. The copied header values do not matter, as
// HashTableInsert overwrites both.
void* HashTableDefaultCopy(const void* node, HashTable* table) {
    void* copy = table->alloc(table->nodeSize);
    if (copy) std::memcpy(copy, node, table->nodeSize);
    return copy;
}
