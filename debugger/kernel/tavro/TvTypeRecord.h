#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "debugger/kernel/typemodel/HashTable.h"

// The in-memory form of the object format's type descriptions: type records, scoped names,
// type references and the memory information of a module, with the readers of the six record
// bodies that describe them and the small queries the rest of the reader asks of them.
//
// The module keeps the plain style of the code it serves: structures and free functions. Records
// are owned by their module context until the module is finished, then by the universe
// (TvTypeUniverse.h).

struct type_record;
struct scoped_name_rec;
struct type_universe;
struct type_module_ctx;

// Sub tags of type records (the kind of a record after reading), by the format's shared names.
enum TvSubTag : std::uint32_t {
    TV_POINTER = tavro::Sub_tag_POINTER,
    TV_ARRAY = tavro::Sub_tag_ARRAY,
    TV_STRUCT = tavro::Sub_tag_STRUCT,
    TV_UNION = tavro::Sub_tag_UNION,
    TV_BITS = tavro::Sub_tag_BITS,
    TV_FUNCTION = tavro::Sub_tag_FUNCTION,
    TV_ATTRIBUTE = tavro::Sub_tag_ATTRIBUTE,
    TV_DPTR0 = tavro::Sub_tag_DPTR0,
    TV_DPTR7 = tavro::Sub_tag_DPTR7,
    TV_CPTR0 = tavro::Sub_tag_CPTR0,
    TV_CPTR3 = tavro::Sub_tag_CPTR3,
    TV_FUNCTION1 = tavro::Sub_tag_FUNCTION1,
    TV_ATTRIBUTE1 = tavro::Sub_tag_ATTRIBUTE1,
    TV_CPTR4 = tavro::Sub_tag_CPTR4,
    TV_CPTR7 = tavro::Sub_tag_CPTR7,
    TV_ARRAY1 = tavro::Sub_tag_ARRAY1,
    TV_DATA_ATTRIBUTE = tavro::Sub_tag_DATA_ATTRIBUTE,
    TV_FUNC_ATTRIBUTE = tavro::Sub_tag_FUNC_ATTRIBUTE,
    TV_ENUM = tavro::Sub_tag_ENUM,
    TV_TYPEDEF = tavro::Sub_tag_TYPEDEF,
    TV_PTR_TO_MEMBER = tavro::Sub_tag_PTR_TO_MEMBER,
    TV_ENUM1 = tavro::Sub_tag_ENUM1,
    TV_STRUCT_UNION = tavro::Sub_tag_STRUCT_UNION,
    TV_REFERENCE = tavro::Sub_tag_REFERENCE,
};

// The case labels of the sub tags of pointers into a memory space: data spaces 0-7 and code
// spaces 0-7 (the code spaces' tags are split around FUNCTION1 and ATTRIBUTE1).
#define TV_MEMORY_POINTER_CASES                                                                              \
    case tavro::Sub_tag_DPTR0: case tavro::Sub_tag_DPTR1: case tavro::Sub_tag_DPTR2: case tavro::Sub_tag_DPTR3: \
    case tavro::Sub_tag_DPTR4: case tavro::Sub_tag_DPTR5: case tavro::Sub_tag_DPTR6: case tavro::Sub_tag_DPTR7: \
    case tavro::Sub_tag_CPTR0: case tavro::Sub_tag_CPTR1: case tavro::Sub_tag_CPTR2: case tavro::Sub_tag_CPTR3: \
    case tavro::Sub_tag_CPTR4: case tavro::Sub_tag_CPTR5: case tavro::Sub_tag_CPTR6: case tavro::Sub_tag_CPTR7

// The basic types a type reference's code names (codes below kTanRecord).
enum TvBasicCode : std::uint32_t {
    kBasicUnsignedChar = 1,
    kBasicSignedChar = 2,
    kBasicUnsignedShort = 3,
    kBasicShort = 4,
    kBasicUnsignedInt = 5,
    kBasicInt = 6,
    kBasicUnsignedLong = 7,
    kBasicLong = 8,
    kBasicFloat = 9,
    kBasicDouble = 10,
    kBasicLongDouble = 11,
    kBasicVoid = 12,
    // The `...` of a parameter list.
    kBasicVarArgs = 13,
    kBasicUnsignedLongLong = 45,
    kBasicLongLong = 46,
    kBasicBool = 47,
    kBasicWchar = 48,
    // Plain char; its size-type record carries whether char is signed.
    kBasicChar = 54,
};

// A type reference: code 0 no type, 1..98 a basic type, 99 the record, 100 and more a type
// index of the current module that is not resolved yet.
struct type_TAN {
    type_record* record = nullptr;
    std::uint32_t code = 0;
};
inline constexpr std::uint32_t kTanRecord = 99;
inline constexpr std::uint32_t kFirstUserType = 100;
inline type_TAN TanOf(type_record* record) { return type_TAN{record, kTanRecord}; }

// A scoped reference: an odd value is a pointer to a scoped_name_rec with bit 0 set (the value 1
// alone is the global scope); an even value 2n is the unresolved name reference n.
using scoped_ref = std::uintptr_t;
inline constexpr scoped_ref kGlobalScope = 1;
inline bool scoped_ref_is_resolved(scoped_ref ref) { return (ref & 1) != 0; }
inline scoped_name_rec* scoped_ref_record(scoped_ref ref) {
    return reinterpret_cast<scoped_name_rec*>(ref & ~static_cast<scoped_ref>(1));
}
inline scoped_ref scoped_ref_of(const scoped_name_rec* record) {
    return reinterpret_cast<scoped_ref>(record) | 1;
}

struct tv_member {
    std::uint32_t offset = 0;
    scoped_ref name = kGlobalScope;
    type_TAN type;
    std::uint32_t member_props = 0;
};

struct tv_enum_constant {
    scoped_ref name = kGlobalScope;
    std::int32_t value = 0;
};

// Marks of a record while a comparison is in progress (left and right operand).
inline constexpr std::uint8_t kMarkLeft = 1;
inline constexpr std::uint8_t kMarkRight = 2;

// One type record. The hash link and cached hash are the HashNode header of the universe's
// type table. Only the fields of the record's kind are meaningful.
struct type_record : HashNode {
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t module_serial = 0;
    std::uint8_t transient = 1;
    bool hashed = false;  // the cached hash (HashNode::hash) is valid
    std::uint8_t marks = 0;
    std::uint8_t hashing = 0;

    type_TAN base;
    std::uint8_t is_reference = 0;
    std::uint32_t byte_size = 0;
    std::uint32_t element_count = 0;
    std::uint8_t bit_width = 0;
    std::uint8_t bit_offset = 0;
    std::uint32_t attr_word = 0;
    type_TAN plain_type;
    std::uint8_t func_flags = 0;
    std::vector<type_TAN> params;
    std::uint8_t memory = 255;
    std::uint32_t flag_word = 0;          // flag byte 1 is the most significant
    std::vector<std::uint8_t> target_bits;  // empty: absent
    std::uint8_t from_attribute_word = 0;
    scoped_ref name = kGlobalScope;
    std::uint8_t display_choice = 0;
    type_TAN class_type;
    type_TAN repr_type;
    std::vector<tv_enum_constant> constants;
    std::uint32_t struct_flags = 0;
    std::vector<tv_member> members;
};

enum TvScopedKind : std::uint8_t {
    Scoped_NAME = 1,
    Scoped_OVERLOAD = 2,
    Scoped_BLOCK = 3,
    Scoped_TEMPLATE = 4,
    Scoped_EXPLICIT_SPECIALIZATION = 5,
    Scoped_TEMPLATE_SIGNATURE = 6,
    Scoped_TEMPLATE_PARAMETER_LIST = 7,
};

struct tv_template_arg {
    std::uint8_t kind = 0;
    std::uint16_t arg_flags = 0;
    type_TAN type;                 // kind 1
    scoped_ref ref = kGlobalScope;  // kinds 2..7
};

struct tv_template_param {
    std::uint8_t kind = 0;
    scoped_ref name = kGlobalScope;
    scoped_ref second = kGlobalScope;  // kind 2
    type_TAN type;                      // kind 3 (read and ignored for kind 1)
};

// One scoped name. `target` is the record a kind refers to: the function of an OVERLOAD or
// BLOCK, the specialized record of an EXPLICIT_SPECIALIZATION, the name of a TEMPLATE and the
// format of a TEMPLATE_SIGNATURE.
struct scoped_name_rec : HashNode {
    std::uint8_t kind = 0;
    std::uint8_t busy = 0;  // bit 0 hashed now, bits 1 and 2 compared now
    std::uint8_t mark = 0;
    bool hashed = false;
    bool entered = false;
    void* owner = nullptr;

    const char* identifier = nullptr;
    scoped_ref parent = kGlobalScope;
    std::uint32_t ns_flags = 0;
    scoped_ref target = kGlobalScope;
    type_TAN type;
    std::uint32_t block_number = 0;
    std::uint32_t template_flags = 0;
    scoped_ref param_list = kGlobalScope;
    scoped_ref signature = kGlobalScope;
    scoped_ref origin = kGlobalScope;
    std::vector<tv_template_arg> args;
    std::uint32_t sig_word = 0;
    std::vector<type_TAN> sig_types;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sig_pairs;
    std::vector<tv_template_param> params;
};

struct tv_memory_space {
    std::uint8_t index = 0;
    std::uint8_t pointer_size = 0;
    std::uint8_t index_type_code = 0;
    std::uint32_t space_flags = 0;
    const char* name = nullptr;  // the entry exists when its name is set
};

struct tv_attr_name_entry {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    const char* name = nullptr;
};

// Memory spaces by memory index: every index a record's memory byte can name (255 is none).
// The attribute word's memory field names only the first 25 (kAttributeMemoryCount).
inline constexpr int kMemorySpaceCount = 255;
inline constexpr int kAttributeMemoryCount = 25;

struct memory_info {
    tv_memory_space spaces[kMemorySpaceCount];
    std::vector<std::vector<const char*>> attr_names;  // [row][column]
    std::uint8_t default_pointer[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::uint8_t sizes[100] = {};
    std::uint8_t char_flags = 0;
};

// The four operations on the input that the record readers use. Implementations throw
// TvFormatError when the input ends.
class record_reader {
public:
    virtual ~record_reader() = default;
    virtual std::uint8_t ReadByte() = 0;
    virtual void ReadBytes(std::size_t count, void* buffer) = 0;
    virtual void Skip(std::size_t count) = 0;
    // An interned text of `count` characters (GeInternText).
    virtual const char* ReadText(std::size_t count) = 0;
};

// Unsigned LEB128 through the reader's byte operation (groups beyond bit 63 are dropped).
std::uint64_t TvReadUleb(record_reader& reader);

// Readers of the six record bodies.
void read_type_record(type_module_ctx* ctx, record_reader& reader);
void read_size_type_record(type_module_ctx* ctx, record_reader& reader, std::uint8_t out[2]);
void read_def_ptr_types_record(type_module_ctx* ctx, record_reader& reader, std::uint8_t out[5]);
tv_memory_space read_mem_info_record(type_module_ctx* ctx, record_reader& reader);
void read_scoped_name_record(type_module_ctx* ctx, record_reader& reader);
tv_attr_name_entry read_attr_name_record(type_module_ctx* ctx, record_reader& reader);

// Basic types.
const char* basic_type_name(std::uint32_t code);  // null for codes without a name
std::uint32_t basic_type_default_size(std::uint32_t code);

// Queries (following aliases: while the reference is a record of the listed kinds, take base).
type_TAN strip_aliases(type_TAN type);
type_TAN strip_aliases_and_enums(type_TAN type);
type_TAN strip_typedefs(type_TAN type);
type_TAN strip_attributes(type_TAN type);
bool is_function_type(type_TAN type);
bool is_union(const type_record* record);
bool is_struct_kind_4(const type_record* record);
bool is_class_type(type_TAN type);
std::uint32_t type_size(const type_universe* universe, type_TAN type);

struct attr_summary_t {
    std::uint8_t memory = 255;
    std::uint32_t flag_word = 0;
    std::vector<std::uint8_t> target_bits;
    std::uint32_t attr_word = 0;
    type_TAN last_base;
    bool HasAttributes() const;
};
// The summary of every attribute record on the way to the first record of another kind;
// answers whether any attribute record was passed.
bool attr_summary(type_TAN type, attr_summary_t& summary);

// Memory attribute values and indexes.
int memory_index_of_value(std::uint32_t value);  // -1 when the table lacks it
std::uint32_t memory_value_of_index(std::uint8_t index);  // 0 for 255; internal error "Unknown Attr (1)" for others
const char* memory_name(const type_universe* universe, std::uint8_t index);
const char* memory_value_name(const type_universe* universe, std::uint32_t value);
std::uint8_t memory_index_of_subtag(std::uint32_t subTag, bool* isData = nullptr);
std::uint8_t pointer_size(const memory_info& info, std::uint8_t index);
std::uint8_t index_type_code(const memory_info& info, std::uint8_t index);
std::uint32_t memory_space_flags(const memory_info& info, std::uint8_t index);
std::uint8_t default_pointer_memory_4(const type_universe* universe);
std::uint8_t default_pointer_memory_5(const type_universe* universe);
bool char_is_signed(const type_universe* universe);
const memory_info& universe_memory_info(const type_universe* universe);
bool target_bit(const std::vector<std::uint8_t>& bits, std::uint32_t j);
const char* attribute_name(const memory_info& info, std::uint8_t row, std::uint8_t column);

// Scoped names.
bool scoped_kind_is_name(const scoped_name_rec* record);
bool scoped_kind_is_overload(const scoped_name_rec* record);
bool scoped_kind_is_block(const scoped_name_rec* record);
scoped_name_rec* scoped_parent(const scoped_name_rec* record);
type_TAN scoped_overload_type(const scoped_name_rec* record);
scoped_name_rec* scoped_referenced(const scoped_name_rec* record);
std::uint32_t scoped_block_number(const scoped_name_rec* record);
const char* scoped_identifier(const scoped_name_rec* record);
bool scoped_is_global(scoped_ref ref);
const char* simple_name(const scoped_name_rec* record);
scoped_name_rec* scoped_primary(scoped_name_rec* record);
scoped_name_rec* scoped_walk_up(scoped_name_rec* record, int templates);

// Merges into the universe what its memory information lacks of the module's.
void merge_memory_info(type_universe* universe, type_module_ctx* ctx);
void merge_memory_info(memory_info& into, const memory_info& from);
