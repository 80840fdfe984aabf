#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small routines in the plain style of the debug readers' type-record code: default allocation
// callbacks, big-endian reads from a byte source, length-prefixed names, growable arrays, lists
// and free lists, the names of a module's unnamed and internal namespaces, name and type index
// helpers. Nothing here throws; allocation failures are answered with null.

void* tan_alloc(std::size_t size);
void tan_free(void* block);

// Where the routines below take their bytes from: the next byte (-1 at the end) and a block
// read that answers how many bytes it delivered.
struct TanByteSource {
    int (*readByte)(void* context);
    std::size_t (*readBlock)(void* context, void* buffer, std::size_t count);
    void* context;
};

// Most significant byte first; bytes past the end of the source read as 0.
std::uint16_t tan_read_u16(TanByteSource* source);
std::uint32_t tan_read_u32(TanByteSource* source);

// A length-prefixed name: null for the empty name, else a block of the length byte n and n
// characters (no terminator).
using bytestr = std::uint8_t*;
// A block for a name of `length` characters (zero-filled), null for length 0.
bytestr tan_make_byte_string(std::uint8_t length);
std::uint8_t bytestr_length(const std::uint8_t* name);
const char* bytestr_chars(const std::uint8_t* name);
// Reads a length byte n and n characters; the empty name consumes the length byte only.
// Characters the source cannot deliver stay 0.
bytestr tan_read_byte_string(TanByteSource* source);

// The capacity to grow to: the needed count or twice the current one, whichever is larger
// (the initial value when there is no current capacity).
std::size_t tan_capacity_for(std::size_t current, std::size_t needed, std::size_t initial);
// A new zero-filled array of `capacity` elements holding the old ones; the old array is freed.
// Null (and the old array kept) when memory runs out.
void* tan_grow_array(void* items, std::size_t elementSize, std::size_t oldCount, std::size_t capacity);

struct TanPointerArray {
    std::size_t count;
    std::size_t capacity;
    void** items;
};
inline constexpr std::size_t kTanPointerArrayInitial = 42;
// False when memory runs out (the array is unchanged).
bool tan_pointer_array_append(TanPointerArray* array, void* item);
void tan_pointer_array_free(TanPointerArray* array);

struct TanListNode {
    TanListNode* next;
};
struct TanList {
    TanListNode* head;
    TanListNode* tail;
};
void tan_list_append(TanList* list, TanListNode* node);
// Calls `release` on every node of the chain, first to last.
void tan_list_free(TanListNode* head, void (*release)(TanListNode* node));

// Nodes of one fixed size (60, 24 or 12 bytes in the type-record code) kept for reuse.
struct TanFreeList {
    TanListNode* head;
    std::size_t nodeSize;
};
// A zero-filled node from the list, or a new one.
void* tan_free_list_pop(TanFreeList* list);
void tan_free_list_push(TanFreeList* list, void* node);
void tan_free_list_release(TanFreeList* list);

// The names of a module's unnamed (kind 0) and internal (kind 1) namespace, made once per module
// and kept: "<unnamed namespace 7 (a.c)>", without the parenthesis when the file name is empty.
struct TanNamespaceNames {
    std::string names[2];
};
const char* tan_namespace_name(TanNamespaceNames* names, int kind, long moduleNumber, const char* fileName);
// The text begins with "<" directly followed by the tag.
bool tan_has_namespace_tag(const char* text, const char* tag);

// Name references carry a flag in bit 0.
inline std::uint32_t TvNameIndex(std::uint32_t reference) { return reference & ~1u; }
inline std::uint32_t TvNameIndexShifted(std::uint32_t reference) { return reference >> 1; }

// Type indexes below 100 are predefined; marking index i >= 100 sets entry i - 100. An index
// beyond the table is the internal error "Reference to undefined type" and marks nothing.
void tan_mark_type_reference(std::uint32_t index, std::vector<std::uint8_t>& marks);

int tan_compare(std::int64_t a, std::int64_t b);
bool tan_all_zero(const void* bytes, std::size_t size);
