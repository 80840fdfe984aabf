// The strict weak order of front-end types used wherever types are map keys. The strict form
// tells every record apart that the front end could treat differently (typedef names, variable
// array lengths); the non-strict form treats types the front end calls identical as equal.

#include <functional>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

using fe::TypeRecord;

// -1 when a orders first, 1 when b does, 0 when this criterion does not decide.
template <class T>
int Compare(T a, T b) {
    // Uses only the less-than operator, so for bool operands false orders before true.
    return a < b ? -1 : b < a ? 1 : 0;
}

// std::less gives a total order even for unrelated objects, which the built-in operator does not
// promise. The result follows addresses, so the order of such keys can differ from run to run.
int ComparePointers(const void* a, const void* b) {
    const std::less<const void*> less;
    return less(a, b) ? -1 : less(b, a) ? 1 : 0;
}

// Declared ahead because the helpers below and Order call each other to descend into nested types.
int Order(const TypeRecord* a, const TypeRecord* b, bool strict);

// Strict equality is our own order finding no difference; otherwise the front end's notion of
// identical types decides.
bool Same(const TypeRecord* a, const TypeRecord* b, bool strict) {
    if (strict)
        return Order(a, b, true) == 0;
    return a == b || fe::IdenticalTypes(a, b);
}

int Bit(std::uint8_t flags, unsigned bit) { return (flags >> bit) & 1; }

// Compares the return types, then the supplement's flags, the class of a member function and last
// the parameters. The first difference decides, so reordering these tests changes the map order.
int OrderRoutines(const TypeRecord* a, const TypeRecord* b, bool strict) {
    if (!Same(a->referenced, b->referenced, strict))
        return Order(a->referenced, b->referenced, strict);
    // A routine without a supplement is compared as if it had one with default values, which
    // avoids null tests in each criterion.
    const fe::RoutineSupplement none;
    const fe::RoutineSupplement& ra = a->routine != nullptr ? *a->routine : none;
    const fe::RoutineSupplement& rb = b->routine != nullptr ? *b->routine : none;
    if (int c = Compare(Bit(ra.flags, 1), Bit(rb.flags, 1)))
        return c;
    // Variable arguments: the side that has them orders first.
    if (int c = Compare(Bit(rb.flags, 0), Bit(ra.flags, 0)))
        return c;
    if (int c = Compare(Bit(ra.flags, 3), Bit(rb.flags, 3)))
        return c;
    // Bits 1 and 2 form one number from 0 to 3: a flags2 of 6 gives 3.
    if (int c = Compare((ra.flags2 >> 1) & 3, (rb.flags2 >> 1) & 3))
        return c;
    if (int c = Compare(Bit(ra.flags, 6), Bit(rb.flags, 6)))
        return c;
    if (int c = Compare(Bit(ra.flags, 7), Bit(rb.flags, 7)))
        return c;
    // Non-members order before members. Past this test both classes are null or both are present,
    // so the next step never compares a class with null.
    if (int c = Compare(ra.memberOf != nullptr, rb.memberOf != nullptr))
        return c;
    if (ra.memberOf != rb.memberOf) {
        if (int c = Order(ra.memberOf, rb.memberOf, strict))
            return c;
    }
    const fe::Parameter* pa = ra.parameters;
    const fe::Parameter* pb = rb.parameters;
    for (; pa != nullptr && pb != nullptr; pa = pa->next, pb = pb->next) {
        if (int c = Compare(Bit(pa->flags, 1), Bit(pb->flags, 1)))
            return c;
        if (int c = Order(pa->type, pb->type, strict))
            return c;
    }
    // When all paired parameters agree, the shorter list orders first: (int) against (int, int)
    // leaves only pb, giving -1.
    return Compare(pa != nullptr, pb != nullptr);
}

int OrderReferences(const TypeRecord* a, const TypeRecord* b, bool strict) {
    const bool namedA = a->typedefName != nullptr, namedB = b->typedefName != nullptr;
    // Two typedefs are told apart by the address of their name alone; what they refer to is not
    // looked at.
    if (namedA && namedB)
        return ComparePointers(a->typedefName, b->typedefName);
    if (namedA != namedB)
        return namedA ? 1 : -1;
    // Normalized first, so the comparison works on one form of the qualifiers rather than on the
    // stored bits.
    const std::uint64_t qa = fe::NormalizeQualifiers(a->qualifiers), qb = fe::NormalizeQualifiers(b->qualifiers);
    if (qa == qb)
        return Order(a->referenced, b->referenced, strict);
    if (int c = Compare(qa & fe::kQualLowBits, qb & fe::kQualLowBits))
        return c;
    if ((qa & fe::kQualMemory) != 0) {
        if (int c = Compare((qa >> fe::kQualMemoryShift) & 0xff, (qb >> fe::kQualMemoryShift) & 0xff))
            return c;
    }
    if ((qa & fe::kQualTypeAttributes) != 0)
        return Compare(qa >> fe::kQualAttributeShift, qb >> fe::kQualAttributeShift);
    return 0;
}

// Walks both types in parallel and returns -1, 0 or 1 from the first difference. A shared record
// ends the walk at once, and null orders before any record.
int Order(const TypeRecord* a, const TypeRecord* b, bool strict) {
    if (a == b)
        return 0;
    if (a == nullptr || b == nullptr)
        return a == nullptr ? -1 : 1;
    if (!strict) {
        // Types the front end calls identical must compare as equal here, whatever their records
        // look like. Only for the rest are typedefs stripped, and the same record may then appear
        // on both sides.
        if (fe::IdenticalTypes(a, b))
            return 0;
        a = fe::SkipTypedefRefs(a);
        b = fe::SkipTypedefRefs(b);
        if (a == b)
            return 0;
    }
    // The kinds must match before the switch, because each case reads the same fields from both
    // records.
    if (a->kind != b->kind)
        return Compare(static_cast<int>(a->kind), static_cast<int>(b->kind));
    switch (a->kind) {
    case fe::TypeKind::Integer: {
        if (int c = Compare(a->integerKind, b->integerKind))
            return c;
        const int enumA = a->integerFlags & fe::kIntegerEnum, enumB = b->integerFlags & fe::kIntegerEnum;
        if (int c = Compare(enumA, enumB))
            return c;
        // Both sides are enums here. Each enum record is its own type, so two enums with the same
        // integer kind still differ.
        if (enumA != 0)
            return ComparePointers(a, b);
        // Keeps integers marked as wchar_t or bool apart from plain integers of the same kind.
        if (int c = Compare(a->integerFlags & fe::kIntegerWchar, b->integerFlags & fe::kIntegerWchar))
            return c;
        return Compare(a->integerFlags & fe::kIntegerBool, b->integerFlags & fe::kIntegerBool);
    }
    case fe::TypeKind::Class:
    case fe::TypeKind::Struct:
    case fe::TypeKind::Union:
        // Identity alone decides and members are not visited, so a structure holding a pointer to
        // itself cannot recurse forever.
        return ComparePointers(a, b);
    case fe::TypeKind::Float:
        return Compare(a->floatKind, b->floatKind);
    case fe::TypeKind::Pointer:
        if (int c = Compare(a->pointerFlags, b->pointerFlags))
            return c;
        return Order(a->referenced, b->referenced, strict);
    case fe::TypeKind::Routine:
        return OrderRoutines(a, b, strict);
    case fe::TypeKind::Array:
        if (strict) {
            if (int c = Compare(a->variableLength, b->variableLength))
                return c;
        }
        // The count ranks before the element type, so an int array of 3 orders before a char array
        // of 5.
        if (int c = Compare(a->elementCount, b->elementCount))
            return c;
        return Order(a->referenced, b->referenced, strict);
    case fe::TypeKind::TypeRef:
        return OrderReferences(a, b, strict);
    case fe::TypeKind::PtrToMember:
        return Order(a->referenced, b->referenced, strict);
    default:
        // A new type kind needs its own case above; otherwise two different records of it are
        // reported and, if the call returns, count as equal.
        MsConsole::Instance().InternalError("type_less", "unexpected type");
        return 0;
    }
}

}  // namespace

// Only a negative result means less, so equal types answer false in both directions, as map keys
// require.
bool type_less(const fe::TypeRecord* a, const fe::TypeRecord* b, bool strict) { return Order(a, b, strict) < 0; }

// Reads both records without a test, so neither side may be null. Being strict, it keeps a typedef
// of int and int itself as separate keys.
bool PaTypeOrder::Less(const PaType* a, const PaType* b) { return type_less(a->Record(), b->Record(), true); }

bool PaTypeOrder::operator()(const PaType* a, const PaType* b) const {
    if (a != nullptr && b != nullptr)
        return Less(a, b);
    // Reached when at least one side is null; two nulls are equal.
    return std::less<const PaType*>()(a, b);
}

}  // namespace quillc
