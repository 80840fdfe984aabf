/*
 * Answers questions about Tavro types and scoped names by walking chains of linked records. Many
 * type queries first peel typedefs and attributes off through a shared loop, then test the record
 * beneath. Scoped-name queries climb from a record to its parent or target until they meet the
 * kind they want. Sizes, memory names and default pointers come from the settings that
 * merge_memory_info gathers in the universe, so these answers depend on what was merged before the
 * call. Walks written as loops are bounded by TvDepthGuard::kLimit, so a cycle in the records ends
 * in a fatal error or an early result.
 */
#include <algorithm>

#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

namespace {

// `size` is only a fallback for when the universe gives no size for the code. Zero means there is
// none to offer, so the size of bool or wchar_t has to come from the universe.
struct BasicType {
    std::uint32_t code;
    const char* name;
    std::uint32_t size;
};

// The codes have gaps, so the table must be searched and not indexed: code 45 sits at position 14.
constexpr BasicType kBasicTypes[] = {
    {1, "unsigned char", 1},  {2, "signed char", 1}, {3, "unsigned short", 2},       {4, "short", 2},
    {5, "unsigned int", 2},   {6, "int", 2},         {7, "unsigned long", 4},        {8, "long", 4},
    {9, "float", 4},          {10, "double", 8},     {11, "long double", 8},         {12, "void", 0},
    {13, "...", 0},           {14, "__address__", 2}, {45, "unsigned long long", 8}, {46, "long long", 8},
    {47, "bool", 0},          {48, "wchar_t", 0},    {54, "char", 1},
};

const BasicType* FindBasic(std::uint32_t code) {
    for (const BasicType& basic : kBasicTypes) {
        if (basic.code == code) return &basic;
    }
    return nullptr;
}

// The position is the memory index, and its order must agree with memory_value_of_index and
// memory_index_of_subtag: 0 to 7 are the numbered data memories, 8 to 15 the numbered code
// memories, 16 onward the named ones. Indexes 23 and 24 have no built-in name, so memory_name
// needs one from the universe for them.
constexpr const char* kBuiltInMemoryNames[kAttributeMemoryCount] = {
    "DATA0", "DATA1", "DATA2", "DATA3", "DATA4",       "DATA5", "DATA6", "DATA7", "CODE0",
    "CODE1", "CODE2", "CODE3", "CODE4", "CODE5",       "CODE6", "CODE7", "DATA",  "IDATA",
    "XDATA", "BIT",   "SFR",   "CODE",  "XDATA_CONST", nullptr, nullptr,
};

// A basic type or a null record gives false, which is what ends the loop in Follow without
// touching a null pointer.
bool IsRecordOf(type_TAN type, std::initializer_list<std::uint32_t> kinds) {
    if (type.code != kTanRecord || !type.record) return false;
    return std::find(kinds.begin(), kinds.end(), type.record->kind) != kinds.end();
}

// Follows `base` while the record is one of the kinds. An alias chain longer than any real
// declaration (or a loop) is refused.
type_TAN Follow(type_TAN type, std::initializer_list<std::uint32_t> kinds) {
    for (int steps = 0; IsRecordOf(type, kinds); ++steps) {
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        type = type.record->base;
    }
    return type;
}

// One step outward: a NAME continues at its parent, the other kinds at the record they refer to.
const scoped_name_rec* Step(const scoped_name_rec* record) {
    switch (record->kind) {
    case Scoped_NAME: return scoped_ref_record(record->parent);
    case Scoped_OVERLOAD:
    case Scoped_BLOCK:
    case Scoped_EXPLICIT_SPECIALIZATION:
    case Scoped_TEMPLATE: return scoped_ref_record(record->target);
    default: TvFatal("Unknown Scoped (3)");
    }
}

}  // namespace

const char* basic_type_name(std::uint32_t code) {
    const BasicType* basic = FindBasic(code);
    return basic ? basic->name : nullptr;
}

std::uint32_t basic_type_default_size(std::uint32_t code) {
    const BasicType* basic = FindBasic(code);
    return basic ? basic->size : 0;
}

type_TAN strip_aliases(type_TAN type) {
    return Follow(type, {TV_ATTRIBUTE, TV_ATTRIBUTE1, TV_DATA_ATTRIBUTE, TV_FUNC_ATTRIBUTE, TV_TYPEDEF});
}

type_TAN strip_aliases_and_enums(type_TAN type) {
    return Follow(type, {TV_ATTRIBUTE, TV_ATTRIBUTE1, TV_DATA_ATTRIBUTE, TV_FUNC_ATTRIBUTE, TV_ENUM, TV_TYPEDEF,
                         TV_ENUM1});
}

// Attributes stay in place, so a typedef below an attribute is not reached. attr_summary relies on
// this to see each attribute record itself.
type_TAN strip_typedefs(type_TAN type) { return Follow(type, {TV_TYPEDEF}); }

type_TAN strip_attributes(type_TAN type) {
    return Follow(type, {TV_ATTRIBUTE, TV_ATTRIBUTE1, TV_DATA_ATTRIBUTE, TV_FUNC_ATTRIBUTE});
}

bool is_function_type(type_TAN type) {
    type = strip_typedefs(type);
    // TV_FUNC_ATTRIBUTE counts as a function without a look at its base; a plain TV_ATTRIBUTE
    // around a function gives false.
    return IsRecordOf(type, {TV_FUNCTION, TV_FUNCTION1, TV_FUNC_ATTRIBUTE});
}

// The low three bits of struct_flags hold one number, not separate flags, so they are compared as
// a whole: 2 is a union, 3 a class.
bool is_union(const type_record* record) { return (record->struct_flags & 7) == 2; }

bool is_struct_kind_4(const type_record* record) { return (record->struct_flags & 7) == 4; }

// Typedefs are not followed here, so a typedef of a class gives false unless the caller strips it
// first.
bool is_class_type(type_TAN type) {
    return IsRecordOf(type, {TV_STRUCT_UNION}) && (type.record->struct_flags & 7) == 3;
}

std::uint32_t type_size(const type_universe* universe, type_TAN type) {
    // Bounds the recursion through base types below.
    TvDepthGuard guard;
    if (type.code == 0) return 0;
    if (type.code < kTanRecord) {
        // A size in the universe wins over the built-in one: with sizes[5] at 4 an unsigned int is
        // 4 bytes, with 0 there it falls back to 2. Codes from 100 up have no slot in that array.
        const std::uint8_t given = type.code < 100 ? universe->memory.sizes[type.code] : 0;
        return given ? given : basic_type_default_size(type.code);
    }
    const type_record* r = type.record;
    if (type.code != kTanRecord || !r) TvFatal("Unknown Sub_tag (11)");
    switch (r->kind) {
    case TV_POINTER: {
        // A pointer's size depends on the memory its target lives in, not on the target's own
        // size. With no memory attribute on the target the size is reported as 0.
        attr_summary_t summary;
        attr_summary(r->base, summary);
        return summary.memory == 255 ? 0 : pointer_size(universe->memory, summary.memory);
    }
    case TV_ARRAY:
    case TV_STRUCT_UNION: return r->byte_size;
    case TV_FUNCTION:
    case TV_FUNCTION1: return 0;
    case TV_ATTRIBUTE:
    case TV_ATTRIBUTE1:
    case TV_DATA_ATTRIBUTE:
    case TV_FUNC_ATTRIBUTE:
    case TV_TYPEDEF:
    case TV_ENUM1: return type_size(universe, r->base);
    case TV_PTR_TO_MEMBER: return type_size(universe, r->repr_type);
    default:
        if ((r->kind >= TV_DPTR0 && r->kind <= TV_CPTR3) || (r->kind >= TV_CPTR4 && r->kind <= TV_CPTR7)) {
            TvFatal("Erroneous Sub_tag pointer");
        }
        TvFatal("Unknown Sub_tag (11)");
    }
}

bool attr_summary_t::HasAttributes() const {
    return memory != 255 || attr_word != 0 || flag_word != 0 ||
           std::any_of(target_bits.begin(), target_bits.end(), [](std::uint8_t b) { return b != 0; });
}

// Gathers the attributes around a type into `summary`, outermost first, and returns whether there
// were any. It adds to what the summary already holds, so pass a fresh one for a single type.
bool attr_summary(type_TAN type, attr_summary_t& summary) {
    bool passed = false;
    for (int steps = 0;; ++steps) {
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        // Done on each round, so attributes hidden behind a typedef are counted too.
        type = strip_typedefs(type);
        if (!IsRecordOf(type, {TV_ATTRIBUTE, TV_ATTRIBUTE1, TV_DATA_ATTRIBUTE, TV_FUNC_ATTRIBUTE})) break;
        const type_record* r = type.record;
        passed = true;
        // The outermost memory wins, while flags and bits add up: memory 18 around a typedef of a
        // type with memory 16 gives 18.
        if (summary.memory == 255) summary.memory = r->memory;
        summary.flag_word |= r->flag_word;
        if (summary.target_bits.size() < r->target_bits.size()) summary.target_bits.resize(r->target_bits.size());
        for (std::size_t i = 0; i < r->target_bits.size(); ++i) summary.target_bits[i] |= r->target_bits[i];
        summary.attr_word |= r->attr_word;
        type = r->base;
    }
    summary.last_base = type;
    return passed;
}

// Inverse of memory_value_of_index by search: 0x30 gives 18. Value 0 gives -1, because the indexes
// searched have non-zero values.
int memory_index_of_value(std::uint32_t value) {
    for (int index = 0; index < kAttributeMemoryCount; ++index) {
        if (memory_value_of_index(static_cast<std::uint8_t>(index)) == value) return index;
    }
    return -1;
}

// Maps three ranges: index 0 gives 0x110 and 7 gives 0x180, 8 gives 0x210 and 15 gives 0x280, 16
// gives 0x10 and 18 gives 0x30. 255 stands for no memory.
std::uint32_t memory_value_of_index(std::uint8_t index) {
    if (index == 255) return 0;
    if (index < 8) return 0x110u + 0x10u * index;
    if (index < 16) return 0x210u + 0x10u * (index - 8u);
    if (index < kAttributeMemoryCount) return 0x10u * (index - 15u);
    // A memory the attribute word cannot name is kept in the record's memory byte alone.
    if (index < kMemorySpaceCount) return 0;
    TvFatal("Unknown Attr (1)");
}

const char* memory_name(const type_universe* universe, std::uint8_t index) {
    if (index == 255) return nullptr;
    // A name from the universe overrides the built-in one, and is the only source for indexes
    // beyond the built-in table.
    if (index < kMemorySpaceCount && universe->memory.spaces[index].name) return universe->memory.spaces[index].name;
    if (index >= kAttributeMemoryCount || !kBuiltInMemoryNames[index]) TvFatal("Unknown Attr (4)");
    return kBuiltInMemoryNames[index];
}

const char* memory_value_name(const type_universe* universe, std::uint32_t value) {
    // Zero means no memory and must leave here, since the search below would find no index and end
    // in a fatal error.
    if (value == 0) return nullptr;
    const int index = memory_index_of_value(value);
    if (index < 0) TvFatal("Unknown memory attr (1)");
    return memory_name(universe, static_cast<std::uint8_t>(index));
}

// `isData` may be null; otherwise it is written even when the sub-tag is no memory pointer and the
// result is 255. Code memories follow the eight data ones, so TV_CPTR4 gives 12.
std::uint8_t memory_index_of_subtag(std::uint32_t subTag, bool* isData) {
    if (isData) *isData = subTag >= TV_DPTR0 && subTag <= TV_DPTR7;
    if (subTag >= TV_DPTR0 && subTag <= TV_DPTR7) return static_cast<std::uint8_t>(subTag - TV_DPTR0);
    if (subTag >= TV_CPTR0 && subTag <= TV_CPTR3) return static_cast<std::uint8_t>(8 + subTag - TV_CPTR0);
    if (subTag >= TV_CPTR4 && subTag <= TV_CPTR7) return static_cast<std::uint8_t>(12 + subTag - TV_CPTR4);
    return 255;
}

namespace {
// A space without a name counts as absent, so the three getters below return 0 for it whatever its
// other fields hold.
const tv_memory_space* Space(const memory_info& info, std::uint8_t index) {
    if (index >= kMemorySpaceCount || !info.spaces[index].name) return nullptr;
    return &info.spaces[index];
}
}  // namespace

std::uint8_t pointer_size(const memory_info& info, std::uint8_t index) {
    const tv_memory_space* space = Space(info, index);
    return space ? space->pointer_size : 0;
}

std::uint8_t index_type_code(const memory_info& info, std::uint8_t index) {
    const tv_memory_space* space = Space(info, index);
    return space ? space->index_type_code : 0;
}

std::uint32_t memory_space_flags(const memory_info& info, std::uint8_t index) {
    const tv_memory_space* space = Space(info, index);
    return space ? space->space_flags : 0;
}

// The number in the name counts from one, so this reads slot 3.
std::uint8_t default_pointer_memory_4(const type_universe* universe) { return universe->memory.default_pointer[3]; }

std::uint8_t default_pointer_memory_5(const type_universe* universe) { return universe->memory.default_pointer[4]; }

bool char_is_signed(const type_universe* universe) { return (universe->memory.char_flags & 2) != 0; }

const memory_info& universe_memory_info(const type_universe* universe) { return universe->memory; }

// Bits run from the highest of each byte down: j = 10 is byte 1, mask 0x20. Bits past the end read
// as false, so a short vector is allowed.
bool target_bit(const std::vector<std::uint8_t>& bits, std::uint32_t j) {
    if (j / 8 >= bits.size()) return false;
    return (bits[j / 8] >> (7 - j % 8)) & 1;
}

// The rows may differ in length, and a cell inside the table can still be null.
const char* attribute_name(const memory_info& info, std::uint8_t row, std::uint8_t column) {
    if (row >= info.attr_names.size() || column >= info.attr_names[row].size()) return nullptr;
    return info.attr_names[row][column];
}

bool scoped_kind_is_name(const scoped_name_rec* record) { return record && record->kind == Scoped_NAME; }
bool scoped_kind_is_overload(const scoped_name_rec* record) { return record && record->kind == Scoped_OVERLOAD; }
bool scoped_kind_is_block(const scoped_name_rec* record) { return record && record->kind == Scoped_BLOCK; }

scoped_name_rec* scoped_parent(const scoped_name_rec* record) { return scoped_ref_record(record->parent); }

type_TAN scoped_overload_type(const scoped_name_rec* record) { return record->type; }

scoped_name_rec* scoped_referenced(const scoped_name_rec* record) { return scoped_ref_record(record->target); }

std::uint32_t scoped_block_number(const scoped_name_rec* record) { return record->block_number; }

const char* scoped_identifier(const scoped_name_rec* record) {
    for (int steps = 0; record; ++steps) {
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        if (record->kind == Scoped_NAME) return record->identifier;
        record = Step(record);
    }
    return "";
}

// Unnamed NAME records are looked through, so a scope nested only in unnamed ones counts as
// global. An unresolved reference or an overlong chain gives false instead of a fatal error.
bool scoped_is_global(scoped_ref ref) {
    for (int steps = 0;; ++steps) {
        if (ref == kGlobalScope) return true;
        if (!scoped_ref_is_resolved(ref) || steps > TvDepthGuard::kLimit) return false;
        const scoped_name_rec* record = scoped_ref_record(ref);
        if (record->kind != Scoped_NAME || (record->identifier && *record->identifier)) return false;
        ref = record->parent;
    }
}

const char* simple_name(const scoped_name_rec* record) {
    if (!record) return "";
    // Only a NAME directly in the global scope is complete as its bare identifier; the null result
    // tells the caller that this record needs more than that.
    if (record->kind == Scoped_NAME && record->parent == kGlobalScope) return record->identifier;
    return nullptr;
}

// Follows overloads, specializations and templates to the entity they stand for; a NAME or BLOCK
// is its own primary. At the step limit it returns the record reached so far.
scoped_name_rec* scoped_primary(scoped_name_rec* record) {
    for (int steps = 0; record && steps <= TvDepthGuard::kLimit; ++steps) {
        scoped_name_rec* next = nullptr;
        switch (record->kind) {
        case Scoped_OVERLOAD:
        case Scoped_EXPLICIT_SPECIALIZATION: next = scoped_ref_record(record->target); break;
        case Scoped_TEMPLATE:
            // The low four flag bits choose the link: 1 goes to the target, 2 to the origin, and
            // other values stop at the template itself.
            if ((record->template_flags & 0xF) == 1) next = scoped_ref_record(record->target);
            else if ((record->template_flags & 0xF) == 2) next = scoped_ref_record(record->origin);
            break;
        default: break;
        }
        if (!next || next == record) return record;
        record = next;
    }
    return record;
}

// Returns the template numbered `templates` counting outward, the starting record included. With
// 2, the first template is passed and the second returned; with 0 the record comes back unchanged,
// and null means the chain ended too soon.
scoped_name_rec* scoped_walk_up(scoped_name_rec* record, int templates) {
    int reached = 0;
    for (int steps = 0; record && templates > 0; ++steps) {
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        if (record->kind == Scoped_TEMPLATE && ++reached == templates) break;
        record = const_cast<scoped_name_rec*>(Step(record));
    }
    return record;
}

// Fills only the gaps in `into`, so what was merged first wins and the order of merging matters.
// Name pointers are copied, not their text, so the strings must outlive `into`.
void merge_memory_info(memory_info& into, const memory_info& from) {
    for (int i = 0; i < kMemorySpaceCount; ++i) {
        // The name marks a space as present, and a space is taken over whole, never field by
        // field.
        if (!into.spaces[i].name && from.spaces[i].name) into.spaces[i] = from.spaces[i];
    }
    if (into.attr_names.size() < from.attr_names.size()) into.attr_names.resize(from.attr_names.size());
    for (std::size_t row = 0; row < from.attr_names.size(); ++row) {
        auto& target = into.attr_names[row];
        if (target.size() < from.attr_names[row].size()) target.resize(from.attr_names[row].size(), nullptr);
        for (std::size_t column = 0; column < from.attr_names[row].size(); ++column) {
            const char* name = from.attr_names[row][column];
            if ((!target[column] || !*target[column]) && name) target[column] = name;
        }
    }
    for (int i = 0; i < 5; ++i) {
        // 0xFF marks a default memory not yet set; zero cannot, as it is a valid memory index.
        if (into.default_pointer[i] == 0xFF) into.default_pointer[i] = from.default_pointer[i];
    }
    // sizeof serves as the element count only while the elements are one byte wide.
    for (std::size_t i = 0; i < sizeof into.sizes; ++i) {
        if (!into.sizes[i]) into.sizes[i] = from.sizes[i];
    }
    // Bit 0 says that the flags were given, so they are taken together with the signedness bit
    // that char_is_signed reads.
    if (!(into.char_flags & 1)) into.char_flags = from.char_flags;
}

void merge_memory_info(type_universe* universe, type_module_ctx* ctx) { merge_memory_info(universe->memory, ctx->memory); }
