/*
 * Turns the types and scoped names read for one module into records shared by a whole universe,
 * and builds derived types on demand. A module context gathers records whose references are still
 * plain numbers; finishing it turns the numbers into pointers, rewrites attribute records, enters
 * names and then types in two hash tables, and finally redirects whatever survives to the
 * canonical records. The universe owns what the tables adopt, while the context owns the rest
 * until it is finished or destroyed. Interning a single type or name takes the same entry path
 * with a heap copy, which is dropped when an equal record is already stored.
 */
#include "debugger/kernel/tavro/TvTypeUniverse.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvInternalError.h"

namespace {

// Allocation callbacks for the tables' own storage. Records and names are made with new and
// deleted through the universe's lists, so the two kinds of memory must not be mixed.
void* Alloc(std::size_t size) { return std::malloc(size); }
void Free(void* block) { std::free(block); }

// The tables hand back the address of the HashNode base as a void pointer. Casting through
// HashNode lets the compiler apply the base offset; a direct cast from void to type_record would
// be right only if that offset were zero. Insertions pass a HashNode pointer for the same reason.
type_record* AsType(const void* node) {
    return static_cast<type_record*>(static_cast<HashNode*>(const_cast<void*>(node)));
}
scoped_name_rec* AsScoped(const void* node) {
    return static_cast<scoped_name_rec*>(static_cast<HashNode*>(const_cast<void*>(node)));
}

// The candidate's hash is computed before the insertion and kept in its header; stored nodes
// carry theirs. Equality compares only nodes whose hashes agree.
std::uint32_t StoredHash(const void* node, void*) { return static_cast<const HashNode*>(node)->hash; }

// Answers 1 for equal, the reverse of compare_types, which answers 0. The cheap hash test comes
// first because the comparison may have to follow whole record graphs, and it is strict (not
// loose), so a typedef is not merged with the type it names.
int TypesEqual(const void* stored, const void* candidate, void* universe) {
    type_record* a = AsType(stored);
    type_record* b = AsType(candidate);
    if (a->hash != b->hash) return 0;
    return compare_types(static_cast<type_universe*>(universe), TanOf(a), TanOf(b), false) == 0;
}

int NamesEqual(const void* stored, const void* candidate, void* universe) {
    scoped_name_rec* a = AsScoped(stored);
    scoped_name_rec* b = AsScoped(candidate);
    if (a->hash != b->hash) return 0;
    return cmp_scoped_names_ref(static_cast<type_universe*>(universe), scoped_ref_of(a), scoped_ref_of(b)) == 0;
}

// Creates the tables on first use. If one creation fails the other table stays in the universe,
// and a later call tries only the one that is still null.
void EnsureTables(type_universe* u) {
    if (!u->types) u->types = HashTableCreate(StoredHash, TypesEqual, sizeof(type_record), nullptr, Alloc, Free);
    if (!u->names) u->names = HashTableCreate(StoredHash, NamesEqual, sizeof(scoped_name_rec), nullptr, Alloc, Free);
    if (!u->types || !u->names) throw std::bad_alloc();
    HashTableSetContext(u->types, u->owner);
    HashTableSetContext(u->names, u->owner);
}

// Enters a record in the type table: the equal canonical record, or the record itself, which
// then becomes canonical.
type_record* EnterType(type_universe* u, type_record* r) {
    EnsureTables(u);
    // The hash has to be in the node before the insertion, since StoredHash merely reads it back.
    r->hash = type_hash(u, TanOf(r));
    auto* stored = static_cast<HashNode*>(HashTableInsert(static_cast<HashNode*>(r), u->types, u));
    if (!stored) throw std::bad_alloc();
    type_record* canonical = AsType(stored);
    // Getting the same pointer back means that no equal record was stored. Ownership then passes
    // to the universe, and clearing transient keeps destroy_module_ctx and the release loop of
    // finish_module_types away from the record. In the other case r still belongs to the caller.
    if (canonical == r) {
        r->hashed = true;
        r->transient = 0;
        u->canonical.push_back(r);
    }
    return canonical;
}

// Works as EnterType does, for scoped names: on adoption owned_names becomes the owner, and
// entered tells a module context not to resolve, enter or delete the name again.
scoped_name_rec* EnterName(type_universe* u, scoped_name_rec* s) {
    EnsureTables(u);
    s->hash = scoped_hash(u, scoped_ref_of(s));
    auto* stored = static_cast<HashNode*>(HashTableInsert(static_cast<HashNode*>(s), u->names, u));
    if (!stored) throw std::bad_alloc();
    scoped_name_rec* canonical = AsScoped(stored);
    if (canonical == s) {
        s->hashed = true;
        s->entered = true;
        s->owner = u->owner;
        u->owned_names.push_back(s);
    }
    return canonical;
}

// Wipes the record, which also drops the contents of its vectors, and keeps the block for
// CloneRecord. No pointer to it may remain in use, because the next clone can take the same block.
void ReleaseRecord(type_universe* u, type_record* r) {
    *r = type_record{};
    u->free_records.push_back(r);
}

// The pointer kinds are tested as two separate ranges, so this relies on the numeric order of the
// TV_ constants from TV_DPTR0 to TV_CPTR3 and from TV_CPTR4 to TV_CPTR7.
bool IsValidKind(std::uint32_t kind) {
    switch (kind) {
    case TV_POINTER: case TV_ARRAY: case TV_BITS: case TV_FUNCTION: case TV_ATTRIBUTE: case TV_FUNCTION1:
    case TV_ATTRIBUTE1: case TV_DATA_ATTRIBUTE: case TV_FUNC_ATTRIBUTE: case TV_TYPEDEF: case TV_PTR_TO_MEMBER:
    case TV_ENUM1: case TV_STRUCT_UNION:
        return true;
    default:
        return (kind >= TV_DPTR0 && kind <= TV_CPTR3) || (kind >= TV_CPTR4 && kind <= TV_CPTR7);
    }
}

// Resolves every reference of a module to the module's own records and names.
class Resolver {
public:
    explicit Resolver(type_module_ctx* ctx) : ctx_(ctx) {}

    // Codes below kFirstUserType are left as they are. A higher one is looked up in the module's
    // index table, and an undefined index ends in the error raised by gimme_mod_type.
    void Type(type_TAN& t) {
        if (t.code >= kFirstUserType) t = TanOf(gimme_mod_type(ctx_, t.code).record);
    }
    void Name(scoped_ref& ref) {
        if (scoped_ref_is_resolved(ref)) return;
        // The position in the names list is the unresolved value halved, rounding down: 6 and 7
        // both select entry 3. The range check must precede the access because the number comes
        // from the module's data.
        const std::size_t n = ref / 2;
        if (n >= ctx_->names.size()) throw TvFormatError("Name reference out of range");
        ref = scoped_ref_of(ctx_->names[n]);
    }
    // Every field that can hold a type or name reference has to be visited here and again in the
    // rewriting step of finish_module_types. A reference field added to the record needs a line in
    // both places.
    void Record(type_record* r) {
        Type(r->base);
        Type(r->plain_type);
        Type(r->class_type);
        Type(r->repr_type);
        for (type_TAN& p : r->params) Type(p);
        Name(r->name);
        for (tv_enum_constant& c : r->constants) Name(c.name);
        for (tv_member& m : r->members) {
            Name(m.name);
            Type(m.type);
        }
    }
    // The counterpart of Record for scoped names, including template arguments, signature types
    // and template parameters. The same pairing with finish_module_types applies.
    void Scoped(scoped_name_rec* s) {
        Name(s->parent);
        Name(s->target);
        Name(s->param_list);
        Name(s->signature);
        Name(s->origin);
        Type(s->type);
        for (tv_template_arg& a : s->args) {
            Type(a.type);
            Name(a.ref);
        }
        for (type_TAN& t : s->sig_types) Type(t);
        for (tv_template_param& p : s->params) {
            Name(p.name);
            Name(p.second);
            Type(p.type);
        }
    }

private:
    type_module_ctx* ctx_;
};

bool IsRecordKind(type_TAN t, std::uint32_t kind) { return t.code == kTanRecord && t.record && t.record->kind == kind; }

bool IsFunctionRecord(type_TAN t) { return IsRecordKind(t, TV_FUNCTION) || IsRecordKind(t, TV_FUNCTION1); }

// An ATTRIBUTE or ATTRIBUTE1 record becomes a data or function attribute record.
void ConvertAttribute(type_record* r) {
    std::uint32_t kind = TV_DATA_ATTRIBUTE;
    if (IsFunctionRecord(r->base)) {
        // An attribute over an already converted attribute is folded into one record: it takes
        // over the inner memory, flags, bits and base, so the inner record is bypassed. The inner
        // record counts only if its kind has already been changed, which makes the outcome depend
        // on the order of the records.
        kind = TV_FUNC_ATTRIBUTE;
    } else if (IsRecordKind(r->base, TV_FUNC_ATTRIBUTE) || IsRecordKind(r->base, TV_DATA_ATTRIBUTE)) {
        const type_record* inner = r->base.record;
        kind = inner->kind;
        r->memory = inner->memory;
        r->flag_word = inner->flag_word;
        r->target_bits = inner->target_bits;
        r->base = inner->base;
    }
    r->kind = kind;
    r->plain_type = r->base;
    r->from_attribute_word = 1;
    // Bits 4 to 9 of the attribute word hold the memory value. With 0x012 the mask leaves 0x010,
    // which is looked up as a memory; with 0x006 it leaves zero, and the memory set before stays.
    const std::uint32_t value = r->attr_word & 0x3F0;
    if (value) {
        const int index = memory_index_of_value(value);
        if (index < 0) TvFatal("Unknown Attr (1)");
        r->memory = static_cast<std::uint8_t>(index);
    }
    // Moves two attribute bits into the flag byte and drops all higher flag bits. For example, a
    // flag word of 0x100 with an attribute word of 0x006 becomes 0x03. CompleteAttribute makes the
    // opposite translation.
    if (kind == TV_DATA_ATTRIBUTE) {
        std::uint32_t low = r->flag_word & 0xFF;
        if (r->attr_word & 0x2) low |= 0x01;
        if (r->attr_word & 0x4) low |= 0x02;
        r->flag_word = low;
    }
}

// Copies a record, or makes a blank one when from is null, under a new index of the module. A
// block from the free list is preferred to a new allocation.
type_record* CloneRecord(type_module_ctx* ctx, const type_record* from, std::uint32_t index) {
    if (from && from->kind != TV_FUNCTION1 && from->kind != TV_DATA_ATTRIBUTE && from->kind != TV_FUNC_ATTRIBUTE) {
        TvRecordError("clone_type_record - TAN", "cannot clone this type", static_cast<long>(from->kind), 0);
    }
    type_universe* u = ctx->universe;
    type_record* r;
    if (!u->free_records.empty()) {
        r = u->free_records.back();
        u->free_records.pop_back();
    } else {
        r = new type_record{};
    }
    *r = from ? *from : type_record{};
    // The copy must not inherit the table link, hash or marks of its source, and it has to be
    // transient so that it is entered, or freed, as a record of this module.
    r->next = nullptr;
    r->hash = 0;
    r->hashed = false;
    r->marks = 0;
    r->index = index;
    r->module_serial = ctx->serial;
    r->transient = 1;
    return r;
}

// Completes a data or function attribute record: its attribute word from its memory and flags,
// and for a function attribute a companion function record carrying the attribute's flags.
void CompleteAttribute(type_module_ctx* ctx, type_record* r, std::uint32_t& nextIndex) {
    const memory_info& memory = ctx->universe->memory;
    r->attr_word |= memory_value_of_index(r->memory);
    const std::uint32_t flags = memory_space_flags(memory, r->memory);
    // The memory's own flags are mirrored into the attribute word. A memory whose flags are 0x5
    // adds 0x8000 and 0x400.
    if (flags & 0x1) r->attr_word |= 0x8000;
    if (flags & 0x2) r->attr_word |= 0x4000;
    if (flags & 0x4) r->attr_word |= 0x400;
    const std::uint32_t low = r->flag_word & 0xFF;
    if (r->kind == TV_DATA_ATTRIBUTE) {
        if (low & 0x01) r->attr_word |= 0x2;
        if (low & 0x02) r->attr_word |= 0x4;
        return;
    }
    std::uint32_t gathered = low;
    type_TAN t = r->base;
    // Walks through function attributes and typedefs down to the function record, collecting the
    // flag bytes met on the way. The step limit bounds the walk, and a link of another kind is an
    // internal error.
    for (int steps = 0; !IsFunctionRecord(t); ++steps) {
        if (steps > TvDepthGuard::kLimit || !(IsRecordKind(t, TV_FUNC_ATTRIBUTE) || IsRecordKind(t, TV_TYPEDEF))) {
            TvInconsistency("strange overload type");
        }
        if (t.record->kind == TV_FUNC_ATTRIBUTE) gathered |= t.record->flag_word & 0xFF;
        t = t.record->base;
    }
    type_record* clone = CloneRecord(ctx, t.record, nextIndex);
    clone->kind = TV_FUNCTION1;
    // The flag bits are translated one by one. An outer flag of 0x01 over an inner 0x04 gathers
    // 0x05, which adds 0x10 and 0x04 to the clone's function flags. The original function record
    // is left unchanged, as other types may refer to it.
    if (gathered & 0x01) clone->func_flags |= 0x10;
    if (gathered & 0x02) clone->func_flags |= 0x08;
    if (gathered & 0x04) clone->func_flags |= 0x04;
    if (gathered & 0x08) clone->func_flags |= 0x01;
    clone->attr_word = memory_value_of_index(r->memory);
    // The clone is registered like a record that was read, so the later steps of
    // finish_module_types enter it and redirect references to it. Advancing nextIndex keeps the
    // following clone from overwriting this entry.
    tv_index_entry& entry = ctx->index_table[nextIndex];
    entry.record = clone;
    entry.defined = true;
    ctx->records.push_back(clone);
    r->plain_type = TanOf(clone);
    ++nextIndex;
}

// A pointer that is not in the map is returned unchanged, which is the case for records that were
// canonical before this module was finished.
template <typename T>
T* Mapped(const std::unordered_map<T*, T*>& map, T* p) {
    const auto it = map.find(p);
    return it == map.end() ? p : it->second;
}

// A module may leave type indexes unused, but the exported table has one entry per index: an
// index far beyond what the module defines would make the table as large as the index says.
constexpr std::uint32_t kIndexSlack = 4096;

}  // namespace

type_universe* create_type_universe(void* owner) {
    auto* u = new type_universe{};
    u->owner = owner;
    u->unnamed_text = GeInternText("<unnamed>");
    u->internal_text = GeInternText("<internal>");
    return u;
}

// The lists own the records and names, the tables only link them, and so the two are released
// separately. Contexts and exported vectors still pointing into this universe are left dangling.
void destroy_type_universe(type_universe* universe) {
    if (!universe) return;
    for (type_record* r : universe->canonical) delete r;
    for (type_record* r : universe->free_records) delete r;
    for (scoped_name_rec* s : universe->owned_names) delete s;
    HashTableDestroy(universe->types);
    HashTableDestroy(universe->names);
    delete universe;
}

type_module_ctx* create_module_ctx(type_universe* universe, std::uint8_t version, const char* moduleName) {
    auto* ctx = new type_module_ctx{};
    ctx->universe = universe;
    ctx->version = version;
    // Only the pointer is stored, so the module name text must outlive the context.
    ctx->module_name = moduleName;
    // The serial is incremented before use, so the first module of a universe gets 1.
    ctx->serial = ++universe->module_serial;
    return ctx;
}

void destroy_module_ctx(type_module_ctx* ctx) {
    if (!ctx) return;
    // Whatever a failed or unfinished module still holds is its own.
    for (type_record* r : ctx->records) {
        if (r->transient) delete r;
    }
    for (scoped_name_rec* s : ctx->names) {
        if (!s->entered) delete s;
    }
    delete ctx;
}

// The kind indexes an array of two and must be 0 or 1. The serial gives equally named modules
// different namespace names; without a module name the bracketed part is left out, as in
// "<internal namespace 2>". The text is built once per context and kind.
const char* module_namespace_name(type_module_ctx* ctx, int kind) {
    std::string& name = ctx->namespace_names[kind];
    if (name.empty()) {
        name = "<";
        name += kind == 0 ? "unnamed namespace" : "internal namespace";
        name += " " + std::to_string(ctx->serial);
        if (ctx->module_name && *ctx->module_name) name += std::string(" (") + ctx->module_name + ")";
        name += ">";
    }
    return GeInternText(name.c_str());
}

// With two saved entries and five current names, the first two names are put back from the saved
// list and all five are then saved. The returned reference is to the context's own list, which the
// next call overwrites.
const std::vector<scoped_name_rec*>& save_names_list(type_module_ctx* ctx) {
    for (std::size_t i = 0; i < ctx->saved_names.size() && i < ctx->names.size(); ++i) {
        ctx->names[i] = ctx->saved_names[i];
    }
    ctx->saved_names = ctx->names;
    ctx->has_saved_names = true;
    return ctx->saved_names;
}

tv_index_entry& gimme_mod_type(type_module_ctx* ctx, std::uint32_t index) {
    // Uses find because the subscript operator would insert an empty entry for an unknown index.
    // The return relies on TvRecordError not coming back.
    const auto it = ctx->index_table.find(index);
    if (it == ctx->index_table.end() || !it->second.defined || !it->second.record) {
        TvRecordError("gimme_mod_type", "nr don't exist", static_cast<long>(index), 0);
    }
    return it->second;
}

std::vector<type_record*> finish_module_types(type_module_ctx* ctx, bool convertAttributes) {
    type_universe* u = ctx->universe;
    // The module's memory descriptions have to reach the universe first, since CompleteAttribute
    // reads the memory flags from there.
    merge_memory_info(u, ctx);
    EnsureTables(u);

    // Unknown kinds are refused before any record is changed or entered.
    for (type_record* r : ctx->records) {
        if (!IsValidKind(r->kind)) TvFatal("Unknown Sub_tag (3)");
    }
    // Starts one below the first user index, so a module without user types exports an empty
    // vector.
    std::uint32_t highest = kFirstUserType - 1;
    for (const auto& [index, entry] : ctx->index_table) {
        if (entry.defined && index > highest) highest = index;
    }
    // With 10 records the limit is 16 * 10 + 4096 = 4256 exported entries; one more is refused
    // before the vector is allocated.
    if (highest - (kFirstUserType - 1) > 16 * ctx->records.size() + kIndexSlack) {
        throw TvFormatError("Type index out of range");
    }

    // Every reference now names a record or a name of the module (or a canonical one).
    Resolver resolver(ctx);
    for (type_record* r : ctx->records) resolver.Record(r);
    for (scoped_name_rec* s : ctx->names) {
        // Names already entered belong to the universe and have their references settled.
        if (!s->entered) resolver.Scoped(s);
    }

    // Alias chains end: a typedef or attribute record that leads back to itself is refused.
    for (type_record* r : ctx->records) strip_aliases(TanOf(r));

    if (convertAttributes) {
        for (type_record* r : ctx->records) {
            if (r->kind == TV_ATTRIBUTE || r->kind == TV_ATTRIBUTE1) ConvertAttribute(r);
        }
    }
    std::uint32_t nextIndex = highest + 1;
    // Completing function attributes appends clones to the records. The loop stops at the count
    // taken beforehand, so clones are not visited themselves.
    const std::size_t readCount = ctx->records.size();
    for (std::size_t i = 0; i < readCount; ++i) {
        type_record* r = ctx->records[i];
        if (r->kind == TV_DATA_ATTRIBUTE || r->kind == TV_FUNC_ATTRIBUTE) CompleteAttribute(ctx, r, nextIndex);
    }

    // Enter names, then types; a module record equal to a canonical one maps to it.
    std::unordered_map<scoped_name_rec*, scoped_name_rec*> nameMap;
    std::vector<scoped_name_rec*> adoptedNames;
    for (scoped_name_rec* s : ctx->names) {
        // A name may be listed more than once; the map makes sure it is entered a single time.
        if (s->entered || nameMap.count(s)) continue;
        scoped_name_rec* canonical = EnterName(u, s);
        nameMap[s] = canonical;
        // As with the type records below, a duplicate takes over the canonical hash, so that
        // whatever refers to it hashes alike.
        s->hash = canonical->hash;
        s->hashed = true;
        // Only adopted names and records get their references rewritten, because the duplicates
        // are discarded at the end.
        if (canonical == s) adoptedNames.push_back(s);
    }
    std::unordered_map<type_record*, type_record*> typeMap;
    std::vector<type_record*> adoptedTypes;
    for (type_record* r : ctx->records) {
        if (!r->transient || typeMap.count(r)) continue;
        type_record* canonical = EnterType(u, r);
        typeMap[r] = canonical;
        // A module record equal to a canonical one hashes as that one from now on, so that the
        // records that refer to it hash as the canonical records that refer to the canonical one.
        r->hash = canonical->hash;
        r->hashed = true;
        if (canonical == r) adoptedTypes.push_back(r);
    }

    // Canonical records refer to canonical records only.
    auto type = [&](type_TAN& t) {
        if (t.code == kTanRecord) t.record = Mapped(typeMap, t.record);
    };
    auto name = [&](scoped_ref& ref) {
        // The global scope has no record behind it and must not be looked up.
        if (ref != kGlobalScope) ref = scoped_ref_of(Mapped(nameMap, scoped_ref_record(ref)));
    };
    for (type_record* r : adoptedTypes) {
        type(r->base);
        type(r->plain_type);
        type(r->class_type);
        type(r->repr_type);
        for (type_TAN& p : r->params) type(p);
        name(r->name);
        for (tv_enum_constant& c : r->constants) name(c.name);
        for (tv_member& m : r->members) {
            name(m.name);
            type(m.type);
        }
    }
    for (scoped_name_rec* s : adoptedNames) {
        name(s->parent);
        name(s->target);
        name(s->param_list);
        name(s->signature);
        name(s->origin);
        type(s->type);
        for (tv_template_arg& a : s->args) {
            type(a.type);
            name(a.ref);
        }
        for (type_TAN& t : s->sig_types) type(t);
        for (tv_template_param& p : s->params) {
            name(p.name);
            name(p.second);
            type(p.type);
        }
    }
    // The index table is redirected before the duplicates are released, so gimme_mod_type goes on
    // answering valid records after the module is finished.
    for (auto& [index, entry] : ctx->index_table) {
        if (entry.record) {
            entry.record = Mapped(typeMap, entry.record);
            entry.entered = true;
        }
    }

    std::vector<type_record*> exported(highest - (kFirstUserType - 1), nullptr);
    for (const auto& [index, entry] : ctx->index_table) {
        // Companion function records were numbered above highest, so this test keeps them out of
        // the export. Index 100 lands in slot 0.
        if (index >= kFirstUserType && index <= highest && entry.defined) exported[index - kFirstUserType] = entry.record;
    }

    // Both name lists have to be redirected before the duplicates they point to are deleted.
    for (auto& s : ctx->names) s = Mapped(nameMap, s);
    for (auto& s : ctx->saved_names) s = Mapped(nameMap, s);
    for (const auto& [local, canonical] : nameMap) {
        if (local != canonical) delete local;
    }
    for (type_record* r : ctx->records) {
        // Records still transient here are duplicates of canonical ones. They go to the free list,
        // and clearing the module's list afterwards keeps destroy_module_ctx from deleting them
        // too.
        if (r->transient) ReleaseRecord(u, r);
    }
    ctx->records.clear();
    return exported;
}

// The caller's record is only read; a heap copy is entered, since an adopted record must outlive
// the call. Types and names that the record refers to should be canonical already, because nothing
// here redirects them.
type_TAN intern_type(type_universe* universe, const type_record& record) {
    auto* copy = new type_record(record);
    copy->next = nullptr;
    copy->hashed = false;
    copy->marks = 0;
    copy->hashing = 0;
    copy->transient = 1;
    type_record* canonical;
    try {
        canonical = EnterType(universe, copy);
    } catch (...) {
        delete copy;
        throw;
    }
    if (canonical != copy) delete copy;
    return TanOf(canonical);
}

type_TAN make_pointer_type(type_universe* universe, type_TAN target) {
    type_record r;
    r.kind = TV_POINTER;
    r.base = target;
    return intern_type(universe, r);
}

type_TAN make_void_function_type(type_universe* universe) {
    type_record r;
    r.kind = TV_FUNCTION1;
    r.base = type_TAN{nullptr, 12};
    r.func_flags = 1;
    return intern_type(universe, r);
}

namespace {

// The bits of an attribute word that follow from the memory index and the flag bytes; a derived
// record recomputes them, so a summary is judged without them.
constexpr std::uint32_t kDerivedAttrBits = 0x3F0 | 0x2 | 0x4 | 0x8000 | 0x4000 | 0x400;

attr_summary_t Summary(type_TAN type) {
    attr_summary_t summary;
    attr_summary(type, summary);
    // For example, 0x8013 becomes 0x0001: the memory value 0x010, the flag bit 0x002 and the space
    // bit 0x8000 can all be computed again, and left in place they would go stale once the memory
    // or flags change.
    summary.attr_word &= ~kDerivedAttrBits;
    return summary;
}

// An attribute record over the summary's last base carrying the summary, its attribute word
// completed as a record read from a file is.
type_TAN AttributeRecord(type_universe* u, const attr_summary_t& summary, std::uint32_t kind) {
    // Built on the last base instead of the type passed in, so repeated changes replace one
    // attribute record and do not stack up.
    type_record r;
    r.kind = kind;
    r.base = summary.last_base;
    r.plain_type = summary.last_base;
    r.memory = summary.memory;
    r.flag_word = summary.flag_word;
    r.target_bits = summary.target_bits;
    r.attr_word = summary.attr_word | memory_value_of_index(summary.memory);
    const std::uint32_t flags = memory_space_flags(u->memory, summary.memory);
    if (flags & 0x1) r.attr_word |= 0x8000;
    if (flags & 0x2) r.attr_word |= 0x4000;
    if (flags & 0x4) r.attr_word |= 0x400;
    if (kind == TV_DATA_ATTRIBUTE) {
        if (r.flag_word & 0x01) r.attr_word |= 0x2;
        if (r.flag_word & 0x02) r.attr_word |= 0x4;
    }
    return intern_type(u, r);
}

std::uint32_t KindFor(type_TAN type) { return is_function_type(type) ? TV_FUNC_ATTRIBUTE : TV_DATA_ATTRIBUTE; }

}  // namespace

// Replaces the memory and keeps flags and target bits; whether the result is a data or a function
// attribute follows from the type.
type_TAN with_memory(type_universe* universe, type_TAN type, std::uint8_t memory) {
    attr_summary_t summary = Summary(type);
    summary.memory = memory;
    return AttributeRecord(universe, summary, KindFor(type));
}

type_TAN without_memory(type_universe* universe, type_TAN type) {
    attr_summary_t summary = Summary(type);
    // 255 is the index for no memory.
    summary.memory = 255;
    if (!summary.HasAttributes()) return type;
    return AttributeRecord(universe, summary, KindFor(type));
}

type_TAN with_flags(type_universe* universe, type_TAN type, std::uint8_t flags, TvAttrKind kind) {
    attr_summary_t summary = Summary(type);
    // Works on the low byte only: a flag word of 0x102 with flags 0x01 gives 0x03. The caller
    // picks the attribute kind, which is not checked against the type.
    summary.flag_word = (summary.flag_word & 0xFF) | flags;
    return AttributeRecord(universe, summary, kind == TvAttrKind::Func ? TV_FUNC_ATTRIBUTE : TV_DATA_ATTRIBUTE);
}

type_TAN without_flags(type_universe* universe, type_TAN type, std::uint8_t flags, TvAttrKind kind) {
    attr_summary_t summary = Summary(type);
    // Removing 0x02 from 0x107 gives 0x05, as the bits above the low byte go too.
    summary.flag_word = summary.flag_word & 0xFF & ~static_cast<std::uint32_t>(flags);
    if (!summary.HasAttributes()) return type;
    return AttributeRecord(universe, summary, kind == TvAttrKind::Func ? TV_FUNC_ATTRIBUTE : TV_DATA_ATTRIBUTE);
}

// Puts the attributes of both types on the base of a; b contributes no base. A memory set on a
// wins, and b's is taken only when a has none. The result is a data attribute whatever the base.
type_TAN merge_attributes(type_universe* universe, type_TAN a, type_TAN b) {
    attr_summary_t sa = Summary(a);
    const attr_summary_t sb = Summary(b);
    if (sa.memory == 255) sa.memory = sb.memory;
    sa.flag_word |= sb.flag_word;
    // The shorter bit list is widened first because the loop indexes it by the length of b's.
    // Merging {0x01} with {0x02, 0x80} gives {0x03, 0x80}.
    if (sa.target_bits.size() < sb.target_bits.size()) sa.target_bits.resize(sb.target_bits.size());
    for (std::size_t i = 0; i < sb.target_bits.size(); ++i) sa.target_bits[i] |= sb.target_bits[i];
    sa.attr_word |= sb.attr_word;
    if (!sa.HasAttributes()) return a;
    return AttributeRecord(universe, sa, TV_DATA_ATTRIBUTE);
}

// The parent should be a canonical name of the same universe, since an adopted name keeps the
// reference as given. The result is owned by the universe and must not be deleted by the caller.
scoped_name_rec* intern_name(type_universe* universe, const char* text, scoped_name_rec* parent) {
    auto* s = new scoped_name_rec{};
    s->kind = Scoped_NAME;
    s->identifier = GeInternText(text);
    s->parent = parent ? scoped_ref_of(parent) : kGlobalScope;
    scoped_name_rec* canonical;
    try {
        canonical = EnterName(universe, s);
    } catch (...) {
        delete s;
        throw;
    }
    if (canonical != s) delete s;
    return canonical;
}

// The cursor and the current record move together: the constructor stands on the first record at
// once, and a null node from the table means the end.
type_iterator::type_iterator(const type_universe* universe) {
    void* node = HashTableFirst(universe->types, &cursor_);
    current_ = node ? AsType(node) : nullptr;
}

void type_iterator::advance() {
    void* node = HashTableNext(&cursor_);
    current_ = node ? AsType(node) : nullptr;
}

// Compares positions in a table, not the types found there, so iterators over different universes
// are never equal.
bool type_iterator::operator==(const type_iterator& other) const {
    return cursor_.table == other.cursor_.table && cursor_.bucket == other.cursor_.bucket &&
           cursor_.node == other.cursor_.node;
}
