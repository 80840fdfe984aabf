/*
 * Orders type references and scoped names: one recursive walk over both operands gives a result
 * below, at or above zero. Comparer alternates between types and names, since a type refers to its
 * name and an overload or template name refers back to types. Both walks share one stack of open
 * pairs, while the marks sit in the records themselves and are cleared on return and on an
 * exception. Strict comparison looks at members and constants; loose comparison drops typedefs and
 * stops at the names of structures and enumerations. The free functions at the end build a new
 * Comparer for each call.
 */
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

// The total order of types and scoped names. Records compared at the moment are marked, and the
// pairs in progress are kept on a stack: meeting a pair again (a structure that refers to
// itself) answers from the pair's depth instead of recursing, and structures proven equal are
// remembered for the rest of the comparison.

namespace {

// Takes 64-bit operands so that unsigned 32-bit fields keep their value, and compares instead of
// subtracting so that nothing can overflow.
int Cmp(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// One instance serves one top-level comparison, because proven_ holds only for the mode and the
// records of that walk.
class Comparer {
public:
    Comparer(type_universe* universe, bool loose) : universe_(universe), loose_(loose) {}

    int Types(type_TAN a, type_TAN b);
    int Names(scoped_ref a, scoped_ref b);

private:
    int Records(type_record* a, type_record* b);
    int ByKind(type_record* a, type_record* b);
    int ScopedRecords(scoped_name_rec* a, scoped_name_rec* b);
    int ScopedByKind(scoped_name_rec* a, scoped_name_rec* b);
    int LooseTypes(type_TAN a, type_TAN b);
    int Depth(const void* record, bool left, bool scoped) const;

    // left and right point to type_record when scoped is false and to scoped_name_rec when it is
    // true.
    struct Frame {
        const void* left;
        const void* right;
        bool scoped;
    };

    type_universe* universe_;
    bool loose_;
    std::vector<Frame> stack_;
    std::set<std::pair<const type_record*, const type_record*>> proven_;
};

// Searches from the innermost frame outwards, so a record that is open more than once answers with
// its latest position. Type and name frames share the stack, hence the test of scoped; -1 means
// the record is not open on that side.
int Comparer::Depth(const void* record, bool left, bool scoped) const {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const Frame& f = stack_[i];
        if (f.scoped == scoped && (left ? f.left : f.right) == record) return static_cast<int>(i);
    }
    return -1;
}

int Comparer::Types(type_TAN a, type_TAN b) {
    TvDepthGuard guard;
    if (loose_) {
        a = strip_typedefs(a);
        b = strip_typedefs(b);
    }
    // Records are walked only when both sides have one. Otherwise the codes decide, so a basic
    // type and a record are ordered without reading the record.
    if (a.code != kTanRecord || b.code != kTanRecord || !a.record || !b.record) return Cmp(a.code, b.code);
    return Records(a.record, b.record);
}

int Comparer::Records(type_record* a, type_record* b) {
    if (a == b) return 0;
    // The kind decides first, so that ByKind may read the same fields on both sides.
    if (a->kind != b->kind) return Cmp(a->kind, b->kind);
    const bool leftBusy = a->marks & kMarkLeft;
    const bool rightBusy = b->marks & kMarkRight;
    // Equal depths mean the two were opened as one pair, which counts as equal here and ends the
    // walk of a self-referring structure. Otherwise the record opened deeper orders first: depths
    // 4 and 2 give -1, and swapped operands give 1.
    if (leftBusy && rightBusy) {
        const int da = Depth(a, true, false);
        const int db = Depth(b, false, false);
        return da == db ? 0 : (da > db ? -1 : 1);
    }
    // When only one side is open again, that side orders first. The two returns mirror each other,
    // so swapping the operands swaps the sign.
    if (leftBusy) return -1;
    if (rightBusy) return 1;
    if (a->kind == TV_STRUCT_UNION && proven_.count({a, b})) return 0;
    a->marks |= kMarkLeft;
    b->marks |= kMarkRight;
    stack_.push_back(Frame{a, b, false});
    int result;
    try {
        result = ByKind(a, b);
    } catch (...) {
        // The marks live in records that outlast this object. Left set, they would make a later
        // comparison take these records for open ones.
        stack_.pop_back();
        a->marks &= ~kMarkLeft;
        b->marks &= ~kMarkRight;
        throw;
    }
    stack_.pop_back();
    a->marks &= ~kMarkLeft;
    b->marks &= ~kMarkRight;
    if (result == 0 && a->kind == TV_STRUCT_UNION) proven_.insert({a, b});
    return result;
}

// Bit sets of different length are equal when the longer one has only zero bytes past the common
// part: {1} equals {1, 0}, while {1} against {1, 2} gives -1.
int CompareBits(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return Cmp(a[i], b[i]);
    }
    for (std::size_t i = common; i < a.size(); ++i) {
        if (a[i]) return 1;
    }
    for (std::size_t i = common; i < b.size(); ++i) {
        if (b[i]) return -1;
    }
    return 0;
}

// Returns at the first difference, so the fixed sequence of fields in a case is part of the sort
// order, and changing it reorders the types.
int Comparer::ByKind(type_record* a, type_record* b) {
    int c;
    switch (a->kind) {
    case TV_POINTER:
    TV_MEMORY_POINTER_CASES:
        if ((c = Cmp(a->is_reference, b->is_reference))) return c;
        return Types(a->base, b->base);
    case TV_ARRAY:
        // The count is compared as a signed number: 0xFFFFFFFF reads as -1 and orders before 0.
        if ((c = Cmp(static_cast<std::int32_t>(a->element_count), static_cast<std::int32_t>(b->element_count)))) return c;
        return Types(a->base, b->base);
    case TV_BITS:
        if ((c = Cmp(a->bit_width, b->bit_width))) return c;
        if ((c = Cmp(a->bit_offset, b->bit_offset))) return c;
        return Types(a->base, b->base);
    case TV_FUNCTION:
    case TV_FUNCTION1:
        if ((c = Cmp(a->params.size(), b->params.size()))) return c;
        if ((c = Cmp(a->func_flags, b->func_flags))) return c;
        if (a->kind == TV_FUNCTION1 &&
            (c = Cmp(static_cast<std::int32_t>(a->attr_word), static_cast<std::int32_t>(b->attr_word)))) {
            return c;
        }
        if ((c = Types(a->base, b->base))) return c;
        for (std::size_t i = 0; i < a->params.size(); ++i) {
            if ((c = Types(a->params[i], b->params[i]))) return c;
        }
        return 0;
    case TV_ATTRIBUTE:
    case TV_ATTRIBUTE1:
    case TV_DATA_ATTRIBUTE:
    case TV_FUNC_ATTRIBUTE:
        // Bits 0x1000 and 0x2000 take no part, so the words 0x1002 and 0x0002 compare equal here.
        if ((c = Cmp(static_cast<std::int32_t>(a->attr_word & ~0x3000u),
                     static_cast<std::int32_t>(b->attr_word & ~0x3000u)))) {
            return c;
        }
        if ((c = Cmp(a->memory, b->memory))) return c;
        if ((c = Cmp(a->flag_word, b->flag_word))) return c;
        if ((c = CompareBits(a->target_bits, b->target_bits))) return c;
        return Types(a->base, b->base);
    case TV_TYPEDEF:
        if ((c = Names(a->name, b->name))) return c;
        return Types(a->base, b->base);
    case TV_PTR_TO_MEMBER:
        if ((c = Types(a->class_type, b->class_type))) return c;
        return Types(a->base, b->base);
    case TV_ENUM1:
        // In a loose comparison the name decides alone, even when it is equal. The constants and
        // the underlying type count only in a strict one.
        if ((c = Names(a->name, b->name)) || loose_) return c;
        if ((c = Cmp(a->constants.size(), b->constants.size()))) return c;
        if ((c = Types(a->base, b->base))) return c;
        for (std::size_t i = 0; i < a->constants.size(); ++i) {
            if ((c = Names(a->constants[i].name, b->constants[i].name))) return c;
            if ((c = Cmp(a->constants[i].value, b->constants[i].value))) return c;
        }
        return 0;
    case TV_STRUCT_UNION: {
        if ((c = Cmp(is_union(a), is_union(b)))) return c;
        // A loose comparison ends here without touching the members. A strict one goes on, so two
        // definitions of one tag with different members stay apart.
        if ((c = Names(a->name, b->name)) || loose_) return c;
        // Members decide before their number does. When the first 2 members are equal, 3 members
        // against 2 end in Cmp(2, 3), which is -1.
        const std::size_t common = std::min(a->members.size(), b->members.size());
        for (std::size_t i = 0; i < common; ++i) {
            const tv_member& ma = a->members[i];
            const tv_member& mb = b->members[i];
            if ((c = Cmp(static_cast<std::int32_t>(ma.member_props), static_cast<std::int32_t>(mb.member_props)))) {
                return c;
            }
            if ((c = Names(ma.name, mb.name))) return c;
            if ((c = Types(ma.type, mb.type))) return c;
            if ((c = Cmp(static_cast<std::int32_t>(ma.offset), static_cast<std::int32_t>(mb.offset)))) return c;
        }
        // The structure with members left orders first.
        return Cmp(b->members.size(), a->members.size());
    }
    default: TvFatal("Unknown Sub_tag (7)");
    }
}

// Compares in loose mode whatever the current mode is, then restores it. proven_ is swapped for an
// empty set meanwhile, since a pair that is loosely equal can differ strictly and must not be
// found by the strict walk. The marks and stack_ stay shared, so open records are still
// recognized.
int Comparer::LooseTypes(type_TAN a, type_TAN b) {
    const bool loose = loose_;
    std::set<std::pair<const type_record*, const type_record*>> proven;
    proven.swap(proven_);
    loose_ = true;
    int result;
    try {
        result = Types(a, b);
    } catch (...) {
        loose_ = loose;
        proven.swap(proven_);
        throw;
    }
    loose_ = loose;
    proven.swap(proven_);
    return result;
}

// The global scope orders after other names. With equal identifiers the parents decide, so an x
// inside a namespace comes before a global x.
int Comparer::Names(scoped_ref a, scoped_ref b) {
    TvDepthGuard guard;
    if (a == kGlobalScope) return b == kGlobalScope ? 0 : 1;
    if (b == kGlobalScope) return -1;
    // The records are read through scoped_ref_record, so unresolved references are rejected before
    // that.
    if (!scoped_ref_is_resolved(a) || !scoped_ref_is_resolved(b)) {
        TvRecordError("cmp_scoped_names_ref", "unexpected local ref", 0, 0);
    }
    return ScopedRecords(scoped_ref_record(a), scoped_ref_record(b));
}

int Comparer::ScopedRecords(scoped_name_rec* a, scoped_name_rec* b) {
    if (a == b) return 0;
    if (a->kind != b->kind) return Cmp(a->kind, b->kind);
    if ((a->busy & 2) && (b->busy & 4)) return Depth(a, true, true) == Depth(b, false, true) ? 0 : 1;
    // Bits 2 and 4 mark the left and the right side. Bit 1 of the same field belongs to the hash
    // walk, so the two uses do not disturb each other.
    a->busy |= 2;
    b->busy |= 4;
    stack_.push_back(Frame{a, b, true});
    int result;
    try {
        result = ScopedByKind(a, b);
    } catch (...) {
        stack_.pop_back();
        a->busy &= ~2;
        b->busy &= ~4;
        throw;
    }
    stack_.pop_back();
    a->busy &= ~2;
    b->busy &= ~4;
    return result;
}

// Passes through function attributes and typedefs to the function record and merges the attribute
// flags on the way. The step limit stops a chain that loops; a chain that is too long or ends at
// another kind is reported as inconsistent.
const type_record* FunctionOf(type_TAN type, std::uint32_t* flags) {
    *flags = 0;
    for (int steps = 0; steps <= TvDepthGuard::kLimit; ++steps) {
        if (type.code != kTanRecord || !type.record) break;
        const type_record* r = type.record;
        if (r->kind == TV_FUNCTION || r->kind == TV_FUNCTION1) return r;
        if (r->kind != TV_FUNC_ATTRIBUTE && r->kind != TV_TYPEDEF) break;
        if (r->kind == TV_FUNC_ATTRIBUTE) *flags |= r->flag_word;
        type = r->base;
    }
    TvInconsistency("strange overload type");
}

int Comparer::ScopedByKind(scoped_name_rec* a, scoped_name_rec* b) {
    int c;
    switch (a->kind) {
    case Scoped_NAME:
        // Equal pointers skip the text comparison, and a null identifier counts as an empty one.
        // The identifier outranks the parent, so names sort by their last part first.
        if (a->identifier != b->identifier) {
            c = std::strcmp(a->identifier ? a->identifier : "", b->identifier ? b->identifier : "");
            if (c) return c < 0 ? -1 : 1;
        }
        return Names(a->parent, b->parent);
    // The return type takes no part, as with overloads in C++. Parameters compare loosely, so a
    // parameter written through a typedef gives the same overload as its base type.
    case Scoped_OVERLOAD: {
        if ((c = Names(a->target, b->target))) return c;
        std::uint32_t fa, fb;
        const type_record* ra = FunctionOf(a->type, &fa);
        const type_record* rb = FunctionOf(b->type, &fb);
        if ((c = Cmp(ra->params.size(), rb->params.size()))) return c;
        for (std::size_t i = 0; i < ra->params.size(); ++i) {
            if ((c = LooseTypes(ra->params[i], rb->params[i]))) return c;
        }
        // Keeps flag bits 0x20 and 0x40, which the printer shows as const and volatile: 0x20 gives
        // 1, 0x40 gives 2 and both give 3.
        return Cmp((fa >> 5) & 3, (fb >> 5) & 3);
    }
    case Scoped_BLOCK:
        if ((c = Cmp(a->block_number, b->block_number))) return c;
        return Names(a->target, b->target);
    case Scoped_TEMPLATE:
        if ((c = Names(a->target, b->target))) return c;
        if ((c = Names(a->signature, b->signature))) return c;
        if ((c = Names(a->origin, b->origin))) return c;
        if ((c = Cmp(a->args.size(), b->args.size()))) return c;
        for (std::size_t i = 0; i < a->args.size(); ++i) {
            const tv_template_arg& x = a->args[i];
            const tv_template_arg& y = b->args[i];
            if ((c = Cmp(x.kind, y.kind))) return c;
            // Kind 1 holds a type, kinds 2 to 7 hold a name. The kinds are already equal here, so
            // testing x is enough.
            if (x.kind == 1) c = LooseTypes(x.type, y.type);
            else if (x.kind >= 2 && x.kind <= 7) c = Names(x.ref, y.ref);
            else TvFatal("Unknown Template_arg (2)");
            if (c) return c;
        }
        return 0;
    case Scoped_EXPLICIT_SPECIALIZATION:
        // Two specializations are the same name when they specialize the same entity; without
        // this rule two different ones that hash alike could not be told apart.
        return Names(a->target, b->target);
    case Scoped_TEMPLATE_SIGNATURE:
        if ((c = Names(a->target, b->target))) return c;
        if ((c = Cmp(a->sig_word, b->sig_word))) return c;
        if ((c = Cmp(a->sig_types.size(), b->sig_types.size()))) return c;
        for (std::size_t i = 0; i < a->sig_types.size(); ++i) {
            if ((c = LooseTypes(a->sig_types[i], b->sig_types[i]))) return c;
        }
        if ((c = Cmp(a->sig_pairs.size(), b->sig_pairs.size()))) return c;
        for (std::size_t i = 0; i < a->sig_pairs.size(); ++i) {
            if ((c = Cmp(a->sig_pairs[i].first, b->sig_pairs[i].first))) return c;
            if ((c = Cmp(a->sig_pairs[i].second, b->sig_pairs[i].second))) return c;
        }
        return 0;
    case Scoped_TEMPLATE_PARAMETER_LIST:
        if ((c = Cmp(a->params.size(), b->params.size()))) return c;
        for (std::size_t i = 0; i < a->params.size(); ++i) {
            const tv_template_param& x = a->params[i];
            const tv_template_param& y = b->params[i];
            if ((c = Cmp(x.kind, y.kind))) return c;
            if ((c = Names(x.name, y.name))) return c;
            // Kind 1 has nothing beyond its name, and c is still 0 from the name comparison above.
            if (x.kind == 2) c = Names(x.second, y.second);
            else if (x.kind == 3) c = LooseTypes(x.type, y.type);
            else if (x.kind != 1) TvFatal("Unknown Template_aprameter (2)");
            if (c) return c;
        }
        return 0;
    default: TvFatal("Unknown Scoped (2)");
    }
}

}  // namespace

// The walk writes marks into the records of both operands, so two threads must not compare the
// same records at once.
int compare_types(type_universe* universe, type_TAN a, type_TAN b, bool loose) {
    return Comparer(universe, loose).Types(a, b);
}

// Serves as the ordering of sorted containers, such as the strict type map of TvTypeCache, which
// passes false for loose.
bool type_less(type_universe* universe, type_TAN a, type_TAN b, bool loose) {
    return compare_types(universe, a, b, loose) < 0;
}

bool type_equal(type_universe* universe, type_TAN a, type_TAN b, bool loose) {
    return compare_types(universe, a, b, loose) == 0;
}

// The mode given here does not affect the result, because a name reaches types only through
// LooseTypes.
int cmp_scoped_names_ref(type_universe* universe, scoped_ref a, scoped_ref b) {
    return Comparer(universe, false).Names(a, b);
}

bool scoped_less(type_universe* universe, const scoped_name_rec* a, const scoped_name_rec* b) {
    return cmp_scoped_names_ref(universe, scoped_ref_of(a), scoped_ref_of(b)) < 0;
}
