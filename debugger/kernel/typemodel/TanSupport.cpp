/*
 * Gives type-record code its memory, big-endian input and simple containers, as free functions
 * over structs the caller owns. Blocks come from tan_alloc, and whatever goes back through
 * tan_free must have come from there. Integers and length bytes arrive one at a time through
 * NextByte, name characters in one go from readBlock. Pointer arrays grow through tan_capacity_for
 * and tan_grow_array, while the free list keeps its chain inside the idle nodes themselves.
 */
#include "debugger/kernel/typemodel/TanSupport.h"

#include <cstring>
#include <new>

#include "ToolUtil/check/GeAssert.h"

void* tan_alloc(std::size_t size) { return ::operator new(size, std::nothrow); }

void tan_free(void* block) { ::operator delete(block); }

namespace {

std::uint32_t NextByte(TanByteSource* source) {
    const int byte = source->readByte(source->context);
    return byte < 0 ? 0u : static_cast<std::uint32_t>(byte & 0xFF);
}

}  // namespace

std::uint16_t tan_read_u16(TanByteSource* source) {
    // The high byte needs its own statement because the operands of | have no fixed evaluation
    // order. Bytes 0x12, 0x34 give 0x1234; a source that ends after 0x12 gives 0x1200.
    const std::uint32_t high = NextByte(source);
    return static_cast<std::uint16_t>((high << 8) | NextByte(source));
}

std::uint32_t tan_read_u32(TanByteSource* source) {
    const std::uint32_t high = tan_read_u16(source);
    return (high << 16) | tan_read_u16(source);
}

bytestr tan_make_byte_string(std::uint8_t length) {
    if (length == 0) return nullptr;
    auto* name = static_cast<bytestr>(tan_alloc(std::size_t(length) + 1));
    if (!name) return nullptr;
    std::memset(name, 0, std::size_t(length) + 1);
    name[0] = length;
    return name;
}

std::uint8_t bytestr_length(const std::uint8_t* name) { return name ? name[0] : 0; }

const char* bytestr_chars(const std::uint8_t* name) { return name ? reinterpret_cast<const char*>(name + 1) : ""; }

bytestr tan_read_byte_string(TanByteSource* source) {
    const auto length = static_cast<std::uint8_t>(NextByte(source));
    bytestr name = tan_make_byte_string(length);
    if (name) source->readBlock(source->context, name + 1, length);
    return name;
}

std::size_t tan_capacity_for(std::size_t current, std::size_t needed, std::size_t initial) {
    // With an initial value of 42, the first append gets 42 slots and the 43rd item doubles them
    // to 84.
    const std::size_t grown = current == 0 ? initial : current * 2;
    return grown > needed ? grown : needed;
}

void* tan_grow_array(void* items, std::size_t elementSize, std::size_t oldCount, std::size_t capacity) {
    // Dividing tests for overflow before the product is formed. A capacity below oldCount would
    // let the copy run past the new block.
    if (capacity < oldCount || (elementSize && capacity > SIZE_MAX / elementSize)) return nullptr;
    void* grown = tan_alloc(capacity * elementSize);
    if (!grown) return nullptr;
    std::memset(grown, 0, capacity * elementSize);
    if (items) {
        std::memcpy(grown, items, oldCount * elementSize);
        tan_free(items);
    }
    return grown;
}

bool tan_pointer_array_append(TanPointerArray* array, void* item) {
    if (array->count == array->capacity) {
        const std::size_t capacity = tan_capacity_for(array->capacity, array->count + 1, kTanPointerArrayInitial);
        void* grown = tan_grow_array(array->items, sizeof(void*), array->count, capacity);
        if (!grown) return false;
        array->items = static_cast<void**>(grown);
        array->capacity = capacity;
    }
    array->items[array->count++] = item;
    return true;
}

// Frees the slots only, not the items they point to. The reset leaves an empty array that can be
// appended to again.
void tan_pointer_array_free(TanPointerArray* array) {
    tan_free(array->items);
    *array = TanPointerArray{0, 0, nullptr};
}

void tan_list_append(TanList* list, TanListNode* node) {
    node->next = nullptr;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
}

void tan_list_free(TanListNode* head, void (*release)(TanListNode* node)) {
    while (head) {
        // Read first, since release may free the node that holds the link.
        TanListNode* next = head->next;
        release(head);
        head = next;
    }
}

void* tan_free_list_pop(TanFreeList* list) {
    void* node = list->head;
    if (node)
        list->head = list->head->next;
    else
        node = tan_alloc(list->nodeSize);
    // A reused node still carries the list link in its first bytes, so clearing must come after
    // the head has moved on. nodeSize must be large enough for that link.
    if (node) std::memset(node, 0, list->nodeSize);
    return node;
}

void tan_free_list_push(TanFreeList* list, void* node) {
    auto* link = static_cast<TanListNode*>(node);
    link->next = list->head;
    list->head = link;
}

void tan_free_list_release(TanFreeList* list) {
    tan_list_free(list->head, [](TanListNode* node) { tan_free(node); });
    list->head = nullptr;
}

const char* tan_namespace_name(TanNamespaceNames* names, int kind, long moduleNumber, const char* fileName) {
    // Once an entry is filled, later calls ignore moduleNumber and fileName. The returned pointer
    // refers to the string kept in names, so it depends on that struct staying alive.
    std::string& name = names->names[kind == 0 ? 0 : 1];
    if (name.empty()) {
        name = std::string("<") + (kind == 0 ? "unnamed namespace" : "internal namespace") + " " +
               std::to_string(moduleNumber);
        if (fileName && *fileName) name += std::string(" (") + fileName + ")";
        name += ">";
    }
    return name.c_str();
}

bool tan_has_namespace_tag(const char* text, const char* tag) {
    return text && text[0] == '<' && std::strncmp(text + 1, tag, std::strlen(tag)) == 0;
}

void tan_mark_type_reference(std::uint32_t index, std::vector<std::uint8_t>& marks) {
    if (index < 100) return;
    // Smaller indexes have already returned, so the subtraction cannot wrap. With 3 marks, index
    // 102 sets the last one and 103 is refused.
    if (index - 100 >= marks.size()) {
        GeInternalError("Reference to undefined type");
        return;
    }
    marks[index - 100] = 1;
}

// Comparing rather than subtracting avoids overflow when the values lie far apart.
int tan_compare(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool tan_all_zero(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        if (p[i]) return false;
    }
    return true;
}
