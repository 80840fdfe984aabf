/*
 * Exercises the support pieces used for reading type data: shared attribute sets, a hash table
 * with nodes chained inside the caller's structures, a growing text buffer, and small helpers for
 * bytes, arrays, lists and names. The tests check not only results but also storage: how many
 * registry entries exist, when capacities grow, and which node address comes back. Memory obtained
 * through the C-style functions is given back by hand, in the order these interfaces need: nodes
 * before their table or list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/typemodel/HashTable.h"
#include "debugger/kernel/typemodel/OgAttributeSet.h"
#include "debugger/kernel/typemodel/TanSupport.h"
#include "debugger/kernel/typemodel/strbuf.h"

namespace {

TEST(OgAttributeSet, EqualContentsShareOneEntry) {
    // The registry is shared by the whole program, so the tests compare with a starting size
    // instead of assuming zero.
    const std::size_t before = OgAttributeSet::RegistrySize();
    {
        OgAttributeSet empty;
        OgAttributeSet a = empty.With(3, true);
        OgAttributeSet b = OgAttributeSet().With(3, true);
        EXPECT_TRUE(a == b);
        // The count is the highest bit ever set or cleared plus one: bit 3 gives 4. Testing beyond
        // it, as with bit 40, answers false.
        EXPECT_EQ(a.BitCount(), 4u);
        EXPECT_TRUE(a.Test(3));
        EXPECT_FALSE(a.Test(2));
        EXPECT_FALSE(a.Test(40));

        // Four clear bits are not the empty set: the bit counts differ.
        OgAttributeSet cleared = a.With(3, false);
        EXPECT_EQ(cleared.BitCount(), 4u);
        EXPECT_FALSE(cleared.Test(3));
        EXPECT_FALSE(cleared == empty);
        // Clearing bit 0 gives one clear bit, then clearing bit 3 extends the set to four, the
        // same contents as cleared.
        EXPECT_TRUE(cleared == OgAttributeSet().With(0, false).With(3, false));

        // Sets across word boundaries and in any order of building.
        OgAttributeSet wide = empty.With(70, true).With(1, true);
        EXPECT_TRUE(wide == empty.With(1, true).With(70, false).With(70, true));
        EXPECT_EQ(wide.BitCount(), 71u);
        EXPECT_EQ(OgAttributeSet::RegistrySize(), before + 4);  // bit 3, four clear bits, wide, and 1+70-clear
    }
    EXPECT_EQ(OgAttributeSet::RegistrySize(), before);
}

TEST(OgAttributeSet, TheLastReleaseRemovesTheEntry) {
    // Created before the size is read, so that holding the empty set does not disturb the
    // differences below.
    const OgAttributeSet empty;
    const std::size_t before = OgAttributeSet::RegistrySize();
    OgAttributeSet a = OgAttributeSet().With(5, true);
    OgAttributeSet b = a;
    EXPECT_EQ(OgAttributeSet::RegistrySize(), before + 1);
    // Drops one of two handles to the same entry; a still holds it, so the registry keeps its
    // size.
    b = empty;
    EXPECT_EQ(OgAttributeSet::RegistrySize(), before + 1);
    a.Release();
    EXPECT_EQ(OgAttributeSet::RegistrySize(), before);
    OgAttributeSet again = OgAttributeSet().With(5, true);
    EXPECT_EQ(OgAttributeSet::RegistrySize(), before + 1);
    a = again;  // a released handle may be assigned again
    EXPECT_TRUE(a == again);
}

struct Node {
    // Must stay the first member: the table gets just a node address and no offset, and finds its
    // link and stored hash there.
    HashNode header;
    int key;
};

// Unsigned arithmetic wraps modulo 2^32, which is well defined; key 2 gives 1013904226. The
// multiplier is odd, so different keys never share a full hash, though they may share a bucket.
std::uint32_t HashKey(const void* node, void*) { return static_cast<std::uint32_t>(static_cast<const Node*>(node)->key) * 2654435761u; }
int EqualKeys(const void* a, const void* b, void*) { return static_cast<const Node*>(a)->key == static_cast<const Node*>(b)->key; }

TEST(HashTable, GrowsAtOneAndAHalfNodesPerBucket) {
    HashTable* table = HashTableCreate(HashKey, EqualKeys, sizeof(Node), HashTableDefaultCopy, tan_alloc, tan_free);
    ASSERT_NE(table, nullptr);
    // The bucket array is not allocated until the first insertion.
    EXPECT_EQ(table->buckets, nullptr);
    std::vector<Node*> stored;
    for (int key = 0; key < 342; ++key) {
        // Lives for one pass of the loop, so the table has to store a copy.
        Node node{{nullptr, 0}, key};
        stored.push_back(static_cast<Node*>(HashTableInsert(&node, table, nullptr)));
        EXPECT_NE(stored.back(), &node);  // the copy callback made the stored node
        // The 342nd node triggers the doubling: 341 * 1.5 = 511.5 still fits into 512 buckets, 342
        // * 1.5 = 513 does not.
        EXPECT_EQ(table->bucketCount, key < 341 ? 512u : 1024u) << key;
    }
    // An equal node answers the stored one and is not counted.
    Node again{{nullptr, 0}, 17};
    // Node 17 was stored before the table grew; the same address comes back, so growing relinks
    // nodes without moving them.
    EXPECT_EQ(HashTableInsert(&again, table, nullptr), stored[17]);
    EXPECT_EQ(table->count, 342u);

    HashTableCursor cursor;
    std::vector<bool> seen(342);
    int visited = 0;
    for (void* n = HashTableFirst(table, &cursor); n; n = HashTableNext(&cursor)) {
        seen[static_cast<Node*>(n)->key] = true;
        ++visited;
    }
    // 342 visits together with 342 different keys mean that no node was skipped or met twice.
    EXPECT_EQ(visited, 342);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 342);

    // The copies are freed here, before the table that links them goes away. The callback frees
    // the very node it is given, so the walk may not read that node afterwards.
    HashTableForEach(table, [](void* node, void*) { tan_free(node); }, nullptr);
    HashTableDestroy(table);
    EXPECT_EQ(HashTableFirst(nullptr, &cursor), nullptr);
}

TEST(HashTable, StoresTheGivenNodeWithoutACopyCallback) {
    HashTable* table = HashTableCreate(HashKey, EqualKeys, sizeof(Node), nullptr, tan_alloc, tan_free);
    // Set before the first insertion, while there are no buckets yet. Two nodes stay below the
    // growth limit, so the 4 remains.
    HashTableSetInitialSize(table, 4);
    int context = 0;
    HashTableSetContext(table, &context);
    EXPECT_EQ(HashTableGetContext(table), &context);
    Node a{{nullptr, 0}, 1}, b{{nullptr, 0}, 1}, c{{nullptr, 0}, 2};
    EXPECT_EQ(HashTableInsert(&a, table, nullptr), &a);
    // b has the key of a, so the stored a is returned and b is not linked in.
    EXPECT_EQ(HashTableInsert(&b, table, nullptr), &a);
    EXPECT_EQ(HashTableInsert(&c, table, nullptr), &c);
    EXPECT_EQ(table->bucketCount, 4u);
    EXPECT_EQ(a.header.hash, HashKey(&a, nullptr));
    HashTableCursor cursor;
    int count = 0;
    for (void* n = HashTableFirst(table, &cursor); n; n = HashTableNext(&cursor)) ++count;
    EXPECT_EQ(count, 2);
    // The nodes are local variables here, so destroying the table has to leave them alone.
    HashTableDestroy(table);
}

TEST(strbuf, AccumulatesAndGrows) {
    strbuf* sink = strbuf_new(tan_alloc, tan_free);
    ASSERT_NE(sink, nullptr);
    EXPECT_STREQ(strbuf_text(sink), "");
    EXPECT_EQ(sink->capacity, 200u);
    // The argument itself contains percent signs; formatting it again would read arguments that
    // were never passed.
    EXPECT_EQ(strbuf_printf(sink, "%s", "100% %d"), 7);  // passed through, not formatted
    EXPECT_EQ(strbuf_printf(sink, "<%d:%s>", 42, "x"), 6);
    EXPECT_STREQ(strbuf_text(sink), "100% %d<42:x>");

    const std::string big(500, 'b');
    strbuf_append(sink, big.c_str());  // doubling is not enough: length + twice the text
    // Doubling 200 gives 400, too little for 13 + 500 characters and the terminator. The new
    // capacity is 13 + 2 * 500 + 1 = 1014.
    EXPECT_EQ(sink->capacity, 13u + 1000u + 1u);
    strbuf_append(sink, "z");
    EXPECT_EQ(std::string(strbuf_text(sink)), "100% %d<42:x>" + big + "z");
    const std::string longer(3000, 'q');
    EXPECT_EQ(strbuf_printf(sink, "%s%d", longer.c_str(), 7), 3001);
    EXPECT_EQ(std::strlen(strbuf_text(sink)), 13u + 500u + 1u + 3001u);
    strbuf_free(sink);
}

TEST(strbuf, WritesOutThroughTheCallback) {
    std::string written;
    strbuf* sink = strbuf_new_file(tan_alloc, &written, tan_free);
    // Set before the first output. The callback receives the target given at creation, and the
    // buffer's own text stays empty.
    strbuf_set_output(sink, [](const char* text, void* target) { *static_cast<std::string*>(target) += text; });
    strbuf_printf(sink, "%s", "%d");
    strbuf_printf(sink, "[%03d]", 7);
    strbuf_append(sink, "!");
    EXPECT_EQ(written, "%d[007]!");
    EXPECT_STREQ(strbuf_text(sink), "");
    strbuf_free(sink);
}

// A byte source over a fixed buffer that runs dry.
struct Bytes {
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    TanByteSource Source() {
        return {[](void* c) {
                    auto* b = static_cast<Bytes*>(c);
                    // Bytes are 0 to 255, so -1 can mark the end without being mistaken for data.
                    return b->at < b->data.size() ? int(b->data[b->at++]) : -1;
                },
                [](void* c, void* buffer, std::size_t n) {
                    auto* b = static_cast<Bytes*>(c);
                    // The position never passes the size, so the subtraction cannot wrap; at the
                    // end it gives 0 and nothing is copied.
                    const std::size_t take = std::min(n, b->data.size() - b->at);
                    std::memcpy(buffer, b->data.data() + b->at, take);
                    b->at += take;
                    return take;
                },
                this};
    }
};

TEST(TanSupport, ReadsNumbersAndNamesFromASource) {
    Bytes bytes{{0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0, 3, 'a', 'b', 'c', 5, 'x'}};
    TanByteSource source = bytes.Source();
    // The first byte is the high one: 0x12, 0x34 gives 0x1234.
    EXPECT_EQ(tan_read_u16(&source), 0x1234);
    EXPECT_EQ(tan_read_u32(&source), 0xDEADBEEFu);
    EXPECT_EQ(tan_read_byte_string(&source), nullptr);  // the empty name: one byte
    // Two bytes, four bytes and the single length byte 0 make 7.
    EXPECT_EQ(bytes.at, 7u);
    bytestr abc = tan_read_byte_string(&source);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(bytestr_length(abc), 3);
    EXPECT_EQ(std::string(bytestr_chars(abc), 3), "abc");
    // A name longer than what is left: the missing characters stay zero.
    bytestr cut = tan_read_byte_string(&source);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(bytestr_length(cut), 5);
    // The explicit length 5 keeps the zero characters, which would otherwise end the string after
    // x.
    EXPECT_EQ(std::string(bytestr_chars(cut), 5), std::string("x\0\0\0\0", 5));
    EXPECT_EQ(tan_read_u16(&source), 0);  // past the end
    tan_free(abc);
    tan_free(cut);
    EXPECT_EQ(bytestr_length(nullptr), 0);
}

TEST(TanSupport, ArraysListsAndFreeLists) {
    EXPECT_EQ(tan_capacity_for(0, 1, 42), 42u);
    EXPECT_EQ(tan_capacity_for(42, 43, 42), 84u);
    EXPECT_EQ(tan_capacity_for(4, 100, 42), 100u);

    TanPointerArray array{0, 0, nullptr};
    std::vector<int> values(100);
    for (int& v : values) ASSERT_TRUE(tan_pointer_array_append(&array, &v));
    // The capacity goes 42, 84, 168; the 85th element causes the last step. Growing by a fixed 42
    // would have stopped at 126.
    EXPECT_EQ(array.capacity, 168u);
    EXPECT_EQ(array.items[99], &values[99]);
    tan_pointer_array_free(&array);

    TanListNode a, b, c;
    TanList list{nullptr, nullptr};
    for (TanListNode* n : {&a, &b, &c}) tan_list_append(&list, n);
    EXPECT_EQ(list.head, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(list.tail, &c);
    EXPECT_EQ(c.next, nullptr);

    TanFreeList free{nullptr, 24};
    auto* node = static_cast<std::uint8_t*>(tan_free_list_pop(&free));
    // Fills the whole node, so the zeros found after the next pop show that reuse clears old
    // contents.
    std::memset(node, 0xAB, 24);
    tan_free_list_push(&free, node);
    auto* reused = static_cast<std::uint8_t*>(tan_free_list_pop(&free));
    EXPECT_EQ(reused, node);
    EXPECT_TRUE(tan_all_zero(reused, 24));
    // The node goes back first, because the release can reach just what is on the list.
    tan_free_list_push(&free, reused);
    tan_free_list_release(&free);
    EXPECT_EQ(free.head, nullptr);
}

TEST(TanSupport, NamespaceNames) {
    TanNamespaceNames names;
    EXPECT_STREQ(tan_namespace_name(&names, 0, 7, "a.c"), "<unnamed namespace 7 (a.c)>");
    // The first name made for kind 0 stays in this object, and the later number and file are
    // ignored. The next checks therefore use a new object; kind 1 has its own slot there.
    EXPECT_STREQ(tan_namespace_name(&names, 0, 8, "b.c"), "<unnamed namespace 7 (a.c)>");  // kept
    TanNamespaceNames other;
    EXPECT_STREQ(tan_namespace_name(&other, 0, 7, ""), "<unnamed namespace 7>");
    EXPECT_STREQ(tan_namespace_name(&other, 1, 7, nullptr), "<internal namespace 7>");
    EXPECT_TRUE(tan_has_namespace_tag("<unnamed namespace 7>", "unnamed namespace"));
    // The tag has to follow a "<" at the very start, so one leading space is enough to fail.
    EXPECT_FALSE(tan_has_namespace_tag(" <unnamed namespace 7>", "unnamed namespace"));
    EXPECT_FALSE(tan_has_namespace_tag("<internal namespace 7>", "unnamed namespace"));
}

// At namespace scope because the handler lambda below captures nothing and could not reach a local
// string.
std::string lastInternalError;

TEST(TanSupport, IndexHelpers) {
    EXPECT_EQ(TvNameIndex(7), 6u);
    EXPECT_EQ(TvNameIndexShifted(7), 3u);
    EXPECT_EQ(tan_compare(-5, 3), -1);
    EXPECT_EQ(tan_compare(3, 3), 0);
    EXPECT_EQ(tan_compare(4, 3), 1);

    std::vector<std::uint8_t> marks(2);
    // Marks are indexed by type number minus 100: 99 lies below and is ignored, 101 sets entry 1,
    // and 102 would need an entry 2 that the vector lacks.
    tan_mark_type_reference(99, marks);
    tan_mark_type_reference(101, marks);
    EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 1}));
    GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char* text) { lastInternalError = text; });
    tan_mark_type_reference(102, marks);
    // Puts the earlier handler back so that later tests do not report into this string.
    GeSetInternalErrorHandler(previous);
    EXPECT_EQ(lastInternalError, "Reference to undefined type");
    EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 1}));
}

}  // namespace
