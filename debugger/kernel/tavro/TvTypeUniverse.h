#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/kernel/tavro/TvTypeRecord.h"

// The type universe shared by every module of one names-and-types table set: when a module has
// been read it is finished, which resolves its type indexes and names, normalises a few record
// forms and enters every type and scoped name in hash tables with structural hashing and
// equality, so that a type described by several modules ends up as one canonical record. The
// universe also makes derived types on demand and orders types for the type model.
//
// Finishing first resolves every reference of the module to the module's own records, then
// enters the records; lookups compare complete record graphs, so no table changes while it is
// searched.

struct type_universe {
    HashTable* types = nullptr;
    HashTable* names = nullptr;
    std::vector<type_record*> canonical;  // in the order they were entered
    memory_info memory;
    std::vector<type_record*> free_records;
    const char* unnamed_text = nullptr;   // "<unnamed>"
    const char* internal_text = nullptr;  // "<internal>"
    void* owner = nullptr;
    std::uint32_t module_serial = 0;
    std::vector<scoped_name_rec*> owned_names;  // canonical scoped names, for destruction
};

struct tv_index_entry {
    type_record* record = nullptr;
    bool defined = false;
    bool entered = false;
};

struct type_module_ctx {
    std::uint8_t version = 10;
    const char* module_name = nullptr;
    type_universe* universe = nullptr;
    std::uint32_t serial = 0;
    std::vector<scoped_name_rec*> names;
    std::vector<scoped_name_rec*> saved_names;
    bool has_saved_names = false;
    std::vector<type_record*> records;
    std::map<std::uint32_t, tv_index_entry> index_table;
    memory_info memory;
    std::string namespace_names[2];  // unnamed, internal; made on first use
};

type_universe* create_type_universe(void* owner);
void destroy_type_universe(type_universe* universe);
type_module_ctx* create_module_ctx(type_universe* universe, std::uint8_t version, const char* moduleName);
void destroy_module_ctx(type_module_ctx* ctx);

// The name the module gives its unnamed (kind 0) or internal (kind 1) namespace:
// "<unnamed namespace 3 (main)>".
const char* module_namespace_name(type_module_ctx* ctx, int kind);

// Copies back entries already held by the saved list, then saves a copy of the names list.
const std::vector<scoped_name_rec*>& save_names_list(type_module_ctx* ctx);

// Ends the module: resolves, normalises and enters its records. Answers the records of the
// module's user type indexes from 100 in index order (null for indexes never defined).
std::vector<type_record*> finish_module_types(type_module_ctx* ctx, bool convertAttributes);

// The entry of a defined type index; the internal error "gimme_mod_type: nr don't exist" else.
tv_index_entry& gimme_mod_type(type_module_ctx* ctx, std::uint32_t index);

// Derived types; every result is canonical.
type_TAN intern_type(type_universe* universe, const type_record& record);
type_TAN make_pointer_type(type_universe* universe, type_TAN target);
type_TAN make_void_function_type(type_universe* universe);
type_TAN with_memory(type_universe* universe, type_TAN type, std::uint8_t memory);
type_TAN without_memory(type_universe* universe, type_TAN type);
enum class TvAttrKind { Data, Func };
type_TAN with_flags(type_universe* universe, type_TAN type, std::uint8_t flags, TvAttrKind kind);
type_TAN without_flags(type_universe* universe, type_TAN type, std::uint8_t flags, TvAttrKind kind);
type_TAN merge_attributes(type_universe* universe, type_TAN a, type_TAN b);

// Ordering and equality of types (loose: typedefs are followed first, and enumerations and
// structures compare by union-ness and name alone).
int compare_types(type_universe* universe, type_TAN a, type_TAN b, bool loose);
bool type_less(type_universe* universe, type_TAN a, type_TAN b, bool loose);
bool type_equal(type_universe* universe, type_TAN a, type_TAN b, bool loose);
int cmp_scoped_names_ref(type_universe* universe, scoped_ref a, scoped_ref b);
bool scoped_less(type_universe* universe, const scoped_name_rec* a, const scoped_name_rec* b);

// Structural hashes.
std::uint32_t type_hash(type_universe* universe, type_TAN type);
std::uint32_t scoped_hash(type_universe* universe, scoped_ref ref);

// A canonical NAME with the interned text and the parent (global when null).
scoped_name_rec* intern_name(type_universe* universe, const char* text, scoped_name_rec* parent);

// Walks the canonical records of the type table in bucket order.
class type_iterator {
public:
    explicit type_iterator(const type_universe* universe);
    type_record* current() const { return current_; }
    void advance();
    bool at_end() const { return current_ == nullptr; }
    bool operator==(const type_iterator& other) const;

private:
    HashTableCursor cursor_{};
    type_record* current_ = nullptr;
};
