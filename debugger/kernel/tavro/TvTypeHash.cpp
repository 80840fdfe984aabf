/*
 * Computes 32-bit hashes of types and scoped names by folding in the hashes of their parts. The
 * two walks call each other: H and RecordHash take types, scoped_hash and ScopedRecordHash take
 * names, and both look for a stored hash and then for a busy mark before they descend. A hash
 * computed here is returned but not stored, so a record without one is walked again at the next
 * call. Sums wrap modulo 2^32, and a part that is left out only makes different items share a
 * hash.
 */
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

// Structural hashes of type records and scoped names. A record's hash depends only on its
// structure, so a module's record and the equal canonical record hash alike; canonical records
// answer their cached hash. Named structures and enumerations hash their name only, which stops
// the recursion at every cycle a C declaration can form; a record met again while it is being
// hashed contributes nothing.

namespace {

// Folds the top four bits back into bits 4 to 7, which keeps the value below 2^28. The text "ab"
// gives 97 and then 97 * 16 + 98 = 1650.
std::uint32_t ElfHash(const char* text) {
    std::uint32_t h = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Going through signed char gives bytes from 0x80 up the same negative value whether plain
        // char is signed or not.
        h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        const std::uint32_t g = h & 0xF0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// An empty identifier counts as unnamed only directly in the global scope. Inside another scope
// the parent still adds to the name's hash.
bool IsUnnamed(scoped_ref name) {
    if (name == kGlobalScope) return true;
    const scoped_name_rec* record = scoped_ref_record(name);
    return record->kind == Scoped_NAME && (!record->identifier || !*record->identifier) && record->parent == kGlobalScope;
}

std::uint32_t RecordHash(type_universe* u, type_record* r);

// Basic types hash to their code. The test of the busy mark must come before RecordHash, which
// would otherwise descend into a cycle without end.
std::uint32_t H(type_universe* u, type_TAN t) {
    if (t.code < kTanRecord) return t.code;
    if (t.code != kTanRecord || !t.record) TvRecordError("cmp_scoped_names_ref", "unexpected local ref", 0, 0);
    if (t.record->hashed) return t.record->hash;
    if (t.record->hashing) return 0;
    return RecordHash(u, t.record);
}

std::uint32_t NameHash(type_universe* u, scoped_ref ref) { return scoped_hash(u, ref); }

std::uint32_t RecordHash(type_universe* u, type_record* r) {
    TvDepthGuard guard;
    // Clears the mark on an exception too. A mark left behind would make the record hash to 0 from
    // then on.
    struct Busy {
        type_record* r;
        explicit Busy(type_record* record) : r(record) { r->hashing = 1; }
        ~Busy() { r->hashing = 0; }
    } busy(r);
    switch (r->kind) {
    case TV_POINTER:
    TV_MEMORY_POINTER_CASES:
        return H(u, r->base) + r->kind * 4759u + (r->is_reference ? 17u : 0u) + 4751u;
    // Three elements of a basic type with code c give c + 3 * 4721 + 4703 = c + 18866.
    case TV_ARRAY: return H(u, r->base) + r->element_count * 4721u + 4703u;
    case TV_BITS: return H(u, r->base) + r->bit_offset * 4789u + r->bit_width * 4787u + 4783u;
    case TV_FUNCTION:
    case TV_FUNCTION1: {
        std::uint32_t start = H(u, r->base) * 4801u + r->func_flags * 4861u +
                              static_cast<std::uint32_t>(r->params.size()) * 4799u + 4793u;
        if (r->kind == TV_FUNCTION1) start += r->attr_word * 4871u;
        // Multiplying the running value by 3 before each addition makes the order of the
        // parameters count.
        for (const type_TAN& p : r->params) start = H(u, p) + start * 3u;
        return start;
    }
    case TV_ATTRIBUTE:
    case TV_ATTRIBUTE1: return H(u, r->base) + r->attr_word * 4817u + 4813u;
    case TV_DATA_ATTRIBUTE:
    case TV_FUNC_ATTRIBUTE: {
        // The four flag bytes have different factors: 0x0103 adds 3 * 31 + 1 * 29 = 122.
        // target_bits is left out, so it cannot separate two hashes.
        const std::uint32_t f = r->flag_word;
        return H(u, r->plain_type) + H(u, r->base) + (f & 0xFF) * 31u + ((f >> 8) & 0xFF) * 29u +
               ((f >> 16) & 0xFF) * 23u + (f >> 24) * 19u + r->memory * 17u + 4813u;
    }
    // A typedef adds nothing of its own. Overload parameters compare loosely, so they must hash
    // alike with and without the typedef.
    case TV_TYPEDEF: return H(u, r->base);
    case TV_PTR_TO_MEMBER: return H(u, r->class_type) + H(u, r->base) + 37u;
    case TV_ENUM1: {
        // Only an enumeration without a name takes in its base type and constants, as the name
        // cannot tell it from others.
        if (!IsUnnamed(r->name)) return NameHash(u, r->name);
        std::uint32_t start = H(u, r->base) + NameHash(u, r->name) + 31u;
        for (const tv_enum_constant& c : r->constants) {
            start = NameHash(u, c.name) * 3u + start * 3u + static_cast<std::uint32_t>(c.value);
        }
        return start;
    }
    case TV_STRUCT_UNION: {
        if (!IsUnnamed(r->name)) return NameHash(u, r->name);
        std::uint32_t start = NameHash(u, r->name) + static_cast<std::uint32_t>(r->members.size()) * 4733u +
                              (is_union(r) ? 4723u : 0u);
        // Offsets are left out although the strict comparison reads them, so layouts that differ
        // only there share a hash.
        for (const tv_member& m : r->members) {
            const std::uint32_t d = m.member_props + NameHash(u, m.name) + H(u, m.type);
            start = d + start * 3u;
        }
        return start;
    }
    default: TvFatal("Unknown Sub_tag (6)");
    }
}

// The function type behind an overload's type, with the flags of the attribute records around it.
const type_record* OverloadFunction(type_TAN type, std::uint32_t* flags) {
    *flags = 0;
    // A chain beyond the step limit ends in TvFatal, while one that ends at another kind leaves
    // the loop for the inconsistency report.
    for (int steps = 0;; ++steps) {
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        if (type.code != kTanRecord || !type.record) break;
        const type_record* r = type.record;
        if (r->kind == TV_FUNC_ATTRIBUTE) {
            *flags |= r->flag_word;
            type = r->base;
        } else if (r->kind == TV_TYPEDEF) {
            type = r->base;
        } else if (r->kind == TV_FUNCTION || r->kind == TV_FUNCTION1) {
            return r;
        } else {
            break;
        }
    }
    TvInconsistency("strange overload type");
}

std::uint32_t ScopedRecordHash(type_universe* u, scoped_name_rec* s) {
    TvDepthGuard guard;
    struct Busy {
        scoped_name_rec* s;
        explicit Busy(scoped_name_rec* record) : s(record) { s->busy |= 1; }
        ~Busy() { s->busy &= ~1; }
    } busy(s);
    switch (s->kind) {
    // A global name "ab" gives 1650 + 17 = 1667, since the global scope hashes to 17.
    case Scoped_NAME: return ElfHash(s->identifier) + NameHash(u, s->parent);
    case Scoped_OVERLOAD: {
        std::uint32_t start = NameHash(u, s->target);
        std::uint32_t flags = 0;
        const type_record* function = OverloadFunction(s->type, &flags);
        for (const type_TAN& p : function->params) start = H(u, p) + start * 3u;
        // Moves bits 0x20 and 0x40 down to a value from 0 to 3, the same two bits the comparison
        // of overloads reads: 0x40 adds 2.
        return start + ((flags & 0x60) >> 5);
    }
    case Scoped_BLOCK: return NameHash(u, s->target) + s->block_number;
    case Scoped_TEMPLATE: {
        // The comparison also reads the origin, which is left out here, so templates that differ
        // only there share a hash.
        std::uint32_t start = NameHash(u, s->target) + 3u * NameHash(u, s->signature);
        for (const tv_template_arg& a : s->args) {
            std::uint32_t d;
            if (a.kind == 1) d = H(u, a.type);
            else if (a.kind >= 2 && a.kind <= 7) d = NameHash(u, a.ref);
            else TvFatal("Unknown Template_arg (1)");
            start = d + start * 3u;
        }
        return start;
    }
    case Scoped_EXPLICIT_SPECIALIZATION: return NameHash(u, s->target) + 17u;
    case Scoped_TEMPLATE_SIGNATURE: {
        std::uint32_t start = NameHash(u, s->target);
        for (const type_TAN& t : s->sig_types) start = H(u, t) + start * 3u;
        // Equals two folding steps by 3, first x and then y: (start * 3 + x) * 3 + y.
        for (const auto& [x, y] : s->sig_pairs) start = start * 9u + x * 3u + y;
        return start;
    }
    case Scoped_TEMPLATE_PARAMETER_LIST: {
        std::uint32_t start = static_cast<std::uint32_t>(s->params.size());
        for (const tv_template_param& p : s->params) {
            start = NameHash(u, p.name) + start * 3u;
            // The kinds match those of the comparison: 1 has only a name, 2 a second name and 3 a
            // type.
            if (p.kind == 2) start = start * 3u + NameHash(u, p.second);
            else if (p.kind == 3) start = H(u, p.type) + start * 3u;
            else if (p.kind != 1) TvFatal("Unknown Template Parameter (1)");
        }
        return start;
    }
    default: TvFatal("Unknown Scoped (1)");
    }
}

}  // namespace

std::uint32_t type_hash(type_universe* universe, type_TAN type) { return H(universe, type); }

std::uint32_t scoped_hash(type_universe* universe, scoped_ref ref) {
    // The global scope and unresolved references must be dealt with before scoped_ref_record,
    // whose result is read at once.
    if (ref == kGlobalScope) return 17u;
    if (!scoped_ref_is_resolved(ref)) TvRecordError("cmp_scoped_names_ref", "unexpected local ref", 0, 0);
    scoped_name_rec* s = scoped_ref_record(ref);
    if (s->hashed) return s->hash;
    if (s->busy & 1) return 0;
    return ScopedRecordHash(universe, s);
}
