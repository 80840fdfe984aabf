/*
 * Gives the debugger's expression evaluator the target's types and the rules for combining them.
 * One static set of type objects is chosen from by type code or memory attribute, and the rest of
 * the code recognises a type by comparing addresses with that set. Pointer values are turned into
 * big-endian bytes and back into zone and address, with the two directions mirroring each other.
 * TdFillTypeSlots exposes all this through a function table whose opaque handles are the type
 * objects' own addresses.
 */
#include "debugger/procdesc/TdTargetTypes.h"

#include <algorithm>

#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsPlainPointerType.h"
#include "ToolUtil/ssvalue/SsSegmentedPointerType.h"
#include "debugger/procdesc/TdProcessor.h"

namespace {

// Shared refusal answer of TdSizeClass and TdConversionClass; callers get it as an ordinary return
// value, so no accepted class may use 23.
constexpr std::int32_t kNotAllowed = 23;

// Each object is a type of its own: the evaluator tells types apart by identity.
struct Types {
    SsIntegralType i8a{8, true}, i8b{8, true};
    SsIntegralType u8a{8, false}, u8b{8, false}, u8c{8, false};
    SsIntegralType i16a{16, true}, i16b{16, true};
    SsIntegralType u16a{16, false}, u16b{16, false};
    SsIntegralType i32{32, true}, u32{32, false};
    // The cycle counters are 64-bit: their type codes get 64-bit types, so that expressions
    // over them keep every bit.
    SsIntegralType i64{64, true}, u64{64, false};
    SsFloatType f32a{32, 8}, f32b{32, 8}, f32c{32, 8};
    // The pointer types are handed the addresses of i16a or i8b in this same object, so they stay
    // declared after them: members are constructed in declaration order.
    SsPlainPointerType bankPtr{16, &i16a, false};
    SsSegmentedPointerType tinyPtr{16, &i8b, 8, false};
    SsSegmentedPointerType tinyPagePtr{16, &i8b, 8, false};
    SsPlainPointerType nearPtr{16, &i16a, false};
    SsPlainPointerType codePtr{16, &i16a, false};
    // Segment in bits 16 to 23: 0 page, 1 Xram, 2 code.
    SsSegmentedPointerType genericPtr{24, &i16a, 16, false};
};

// The set is built on first use and lives until the program ends. There must be just one, since a
// second would have different addresses and fail every identity test.
const Types& T() {
    static const Types types;
    return types;
}

// These values are the first byte of a generic pointer in target memory, written by
// TdMakePointerValue and read by TdPointerValueToLocation, so both must change together.
enum GenericSegment : std::uint8_t { kSegmentPage = 0, kSegmentXram = 1, kSegmentCode = 2 };

const DbMemoryAttribute* BuildAttributes() {
    // 41 named rows plus the closing empty one fill both bounds exactly; a new attribute needs
    // both arrays enlarged.
    static DbMemoryAttribute rows[42];
    static std::string names[42];
    int n = 0;
    const auto add = [&](std::string name, std::uint16_t code, std::uint16_t sizeClass, const char* type) {
        names[n] = std::move(name);
        // The row borrows its text from the static string, not from the parameter, which dies when
        // the lambda returns. The array never moves its elements, so the pointer stays good.
        rows[n] = DbMemoryAttribute{names[n].c_str(), code, sizeClass, type};
        ++n;
    };
    add("__near_func", 0, 2, "short");
    add("__tiny_func", 1, 2, "short");
    add("__tiny", 2, 1, "char");
    add("__tiny2", 3, 1, "char");
    for (int i = 1; i <= 15; ++i) {
        // The two families interleave: i = 1 gives codes 6 and 7, i = 15 gives 34 and 35.
        // TdPointerType relies on that 6 to 35 range.
        add("__tinyp" + std::to_string(i), static_cast<std::uint16_t>(4 + 2 * i), 1, "char");
        add("__tiny2p" + std::to_string(i), static_cast<std::uint16_t>(5 + 2 * i), 1, "char");
    }
    add("__bank0", 36, 1, "char");
    add("__bank1", 37, 1, "char");
    add("__near", 38, 2, "short");
    add("__code", 39, 2, "short");
    // Codes 4 and 5 come after 39, so a row's position can't be used as its code.
    add("__tinyp", 4, 2, "short");
    add("__tiny2p", 5, 2, "short");
    add("__generic", 40, 3, "short");
    rows[n] = DbMemoryAttribute{};
    return rows;
}

// These are the codes that TdBasicType maps to 8-bit and 16-bit integers.
bool IsSmall(std::int32_t c) { return (c >= 1 && c <= 7) || c == 15 || c == 16; }

// A handle is the object's address under another pointer type, so identity survives the round
// trip. Handle drops const only to fit the table's signatures; Type puts it back before a call.
const SsAbstractType* Type(DbTargetType* t) { return reinterpret_cast<const SsAbstractType*>(t); }
DbTargetType* Handle(const SsAbstractType* t) { return reinterpret_cast<DbTargetType*>(const_cast<SsAbstractType*>(t)); }

// Yields 1 only if the query answered with the very same object; a null answer gives 0.
std::uint32_t Is(const SsAbstractType* answer, const SsAbstractType* type) { return answer == type ? 1 : 0; }

}  // namespace

// Codes of equal width and sign still get separate objects, such as 3, 15 and 16 for unsigned
// 8-bit, so they stay distinct to the evaluator. The result is never null.
const SsAbstractType* TdBasicType(std::int32_t code) {
    const Types& t = T();
    switch (code) {
    case 1: return &t.i8a;
    case 2: return &t.i8b;
    case 3: return &t.u8a;
    case 4: return &t.i16a;
    case 5: return &t.u16a;
    case 6: return &t.i16b;
    case 7: return &t.u16b;
    case 8: return &t.i32;
    case 9: return &t.u32;
    case 10: return &t.i64;
    case 11: return &t.u64;
    case 12: return &t.f32a;
    case 13: return &t.f32b;
    case 14: return &t.f32c;
    case 15: return &t.u8b;
    case 16: return &t.u8c;
    // An unknown code, such as 0 or 17, shares the object of code 6.
    default: return &t.i16b;
    }
}

// Takes the codes listed in BuildAttributes. The type returned later decides the zone when a
// pointer's bytes are read back.
const SsAbstractType* TdPointerType(std::uint32_t attribute) {
    const Types& t = T();
    // All numbered pages share one type, so the page number is lost here: __tinyp7 has code 18 and
    // gets the same pointer as __tiny.
    if (attribute == 2 || attribute == 3 || (attribute >= 6 && attribute <= 35)) return &t.tinyPtr;
    if (attribute == 4 || attribute == 5) return &t.tinyPagePtr;
    if (attribute == 36 || attribute == 37) return &t.bankPtr;
    if (attribute == 38) return &t.nearPtr;
    if (attribute == 40) return &t.genericPtr;
    // Covers the function attributes 0 and 1, __code (39) and any code not listed.
    return &t.codePtr;
}

const DbMemoryAttribute* TdMemoryAttributes() {
    // The static pointer makes the build run once; running it again would reassign strings that
    // rows already handed out point into.
    static const DbMemoryAttribute* rows = BuildAttributes();
    return rows;
}

// Kind 1 accepts integers only: code 12 gives 13 for kind 0 but is refused for kind 1. The 64-bit
// codes 10 and 11 are refused for every kind.
std::int32_t TdSizeClass(std::int32_t kind, std::int32_t code) {
    if (kind == 0 || kind == 8 || kind == 1) {
        if (IsSmall(code)) return 6;
        if (code == 8 || code == 9) return 8;
        if (kind == 1) return kNotAllowed;
        if (code == 12 || code == 13) return 13;
        if (code == 14) return 14;
    }
    return kNotAllowed;
}

// Picks the type code in which an operation on two operand codes is carried out, or the refusal
// value.
std::int32_t TdConversionClass(std::int32_t kind, std::int32_t left, std::int32_t right) {
    if (kind > 16 || kind == 10) return kNotAllowed;
    // For these kinds the right operand only has to be an integer; the left alone sets the result.
    // Left 3 with right 9 gives 6, where the common rule would give 9.
    if (kind == 5 || kind == 6) {
        if (!((right >= 1 && right <= 11) || right == 15 || right == 16)) return kNotAllowed;
        if ((left >= 1 && left <= 6) || left == 15 || left == 16) return 6;
        if (left >= 7 && left <= 11) return left;
        return kNotAllowed;
    }
    // Ranks integer codes 11, 10, 9, 8, then 7, with 6 for everything smaller: 3 with 4 gives 6, 8
    // with 7 gives 8. It looks for 11 on the right only, so callers must test the left first.
    const auto common = [&] {
        if (right == 11) return 11;
        for (std::int32_t c : {10, 9, 8})
            if (left == c || right == c) return c;
        return left != 7 && right != 7 ? 6 : 7;
    };
    if (kind == 7 || kind == 8 || kind == 9) return left == 11 ? 11 : common();
    // Floating codes outrank every integer, and 14 is tried first: left 12 with right 11 gives 12.
    for (std::int32_t c : {14, 13, 12})
        if (left == c || right == c) return c;
    if (left == 11) return 11;
    return common();
}

// Writes the pointer most significant byte first and returns 0. On 0xffff nothing has been
// written.
std::uint16_t TdMakePointerValue(const SsAbstractType* type, const DkLocationRecord& l, std::uint8_t* bytes,
                                 std::uint32_t size) {
    const Types& t = T();
    // Address bits above 16 are dropped without an error.
    const auto address = static_cast<std::uint32_t>(l.address & 0xFFFF);
    const auto put = [&](std::uint32_t value, std::uint32_t count) -> std::uint16_t {
        if (!bytes || size < count) return 0xffff;
        // For 0x021234 with count 3 the shifts are 16, 8 and 0, storing 02 12 34.
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
        return 0;
    };
    switch (l.zone) {
    case TdProcessor::kBank0: return put(address, 2);
    // Bank 1 follows bank 0 in one number range: its address 0x40 becomes 0x0140.
    case TdProcessor::kBank1: return put(address + 0x100, 2);
    case TdProcessor::kCode:
    case TdProcessor::kPage:
    case TdProcessor::kXram:
        // Only the generic type records the zone: code address 0x1234 becomes 02 12 34. The
        // two-byte form below leaves it to the pointer's type.
        if (type == &t.genericPtr) {
            const std::uint32_t segment =
                l.zone == TdProcessor::kCode ? kSegmentCode : l.zone == TdProcessor::kPage ? kSegmentPage : kSegmentXram;
            return put(segment << 16 | address, 3);
        }
        return put(address, 2);
    // Registers, named SFRs and zones added by a device description file have no pointer form.
    default: return 0xffff;
    }
}

// Reverses TdMakePointerValue. No length is passed, so the caller must supply three bytes for the
// generic type and two for any other. A null buffer leaves out untouched.
std::uint16_t TdPointerValueToLocation(const SsAbstractType* type, const std::uint8_t* bytes, DkLocationRecord& out) {
    const Types& t = T();
    if (!bytes) return 0xffff;
    out = DkLocationRecord{};
    if (type == &t.genericPtr) {
        // Any segment byte other than 0 or 1 is taken as code.
        out.zone = bytes[0] == kSegmentPage ? TdProcessor::kPage : bytes[0] == kSegmentXram ? TdProcessor::kXram
                                                                                            : TdProcessor::kCode;
        out.address = static_cast<std::uint64_t>(bytes[1]) << 8 | bytes[2];
        return 0;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
    if (type == &t.bankPtr) {
        // 0x0140 gives bank 1, address 0x40; only the low byte is kept as the address.
        out.zone = value >= 0x100 ? TdProcessor::kBank1 : TdProcessor::kBank0;
        out.address = value & 0xFF;
    } else {
        // A type that is none of the pointers tested here is read as a code pointer.
        out.zone = type == &t.tinyPtr || type == &t.tinyPagePtr ? TdProcessor::kPage
                   : type == &t.nearPtr                          ? TdProcessor::kXram
                                                                 : TdProcessor::kCode;
        out.address = value;
    }
    return 0;
}

// The lambdas capture nothing; whatever they need comes in through the handle or from the static
// type set. Only the slots named here are written.
void TdFillTypeSlots(DbProcFunctions_1& table) {
    table.GetPointerType = [](std::uint32_t attribute) { return Handle(TdPointerType(attribute)); };
    table.GetBasicType = [](std::int32_t code) { return Handle(TdBasicType(code)); };
    table.MakePointerValue = [](DbTargetType* type, const DkLocationRecord* l, std::uint8_t* bytes, std::uint32_t size) {
        return std::uint32_t{l ? TdMakePointerValue(Type(type), *l, bytes, size) : std::uint16_t{0xffff}};
    };
    table.PointerValueToLocation = [](DbTargetType* type, const std::uint8_t* bytes, DkLocationRecord* l) {
        return std::uint32_t{l ? TdPointerValueToLocation(Type(type), bytes, *l) : std::uint16_t{0xffff}};
    };
    // A value's byte image is the target's own layout: both directions copy the type's bytes.
    table.CopyValueToBuffer = [](DbTargetType* t, const std::uint8_t* source, std::uint8_t* destination) {
        if (!t || !source || !destination) return std::uint32_t{0xffff};
        // Bits are rounded up to whole bytes, so a 24-bit pointer copies 3. Both buffers must hold
        // that many, as no length is given.
        std::copy(source, source + (Type(t)->BitCount() + 7) / 8, destination);
        return std::uint32_t{0};
    };
    table.CopyValueFromBuffer = [](DbTargetType* t, std::uint8_t* destination, const std::uint8_t* source) {
        if (!t || !source || !destination) return std::uint32_t{0xffff};
        std::copy(source, source + (Type(t)->BitCount() + 7) / 8, destination);
        return std::uint32_t{0};
    };
    // The attribute rows handed out are the shared static table, so the caller must not free them.
    table.GetDefaultPointerTypes = [](DbPointerDefaults* defaults) {
        if (!defaults) return std::uint32_t{0xffff};
        *defaults = DbPointerDefaults{kTdDefaultDataPointer, kTdDefaultCodePointer, TdMemoryAttributes()};
        return std::uint32_t{0};
    };
    table.GetTypeSizeClass = [](std::int32_t kind, std::int32_t code) {
        return static_cast<std::uint32_t>(TdSizeClass(kind, code));
    };
    table.GetConversionClass = [](std::int32_t kind, std::int32_t left, std::int32_t right) {
        return static_cast<std::uint32_t>(TdConversionClass(kind, left, right));
    };
    // From here on handles are used without a null test, so the caller must pass a valid one.
    table.TypeIsPlainPointer = [](DbTargetType* t) { return Is(Type(t)->AsPlainPointer(), Type(t)); };
    table.TypeIsSegmentedPointer = [](DbTargetType* t) { return Is(Type(t)->AsSegmentedPointer(), Type(t)); };
    table.TypeIsIntegralType = [](DbTargetType* t) { return Is(Type(t)->AsIntegralType(), Type(t)); };
    table.TypeIsIntegralBase = [](DbTargetType* t) { return Is(Type(t)->AsIntegralBase(), Type(t)); };
    table.TypeIsFloat = [](DbTargetType* t) { return Is(Type(t)->AsFloat(), Type(t)); };
    // These five answer 0 for every handle without looking at it.
    for (auto* kind : {&table.TypeIsKind6, &table.TypeIsKind7, &table.TypeIsKind8, &table.TypeIsKind9, &table.TypeIsKind10})
        *kind = [](DbTargetType*) { return std::uint32_t{0}; };
    // The type object does the arithmetic on words the caller owns; v is meaningful only together
    // with the type it was made with.
    table.TypeFromUnsigned = [](DbTargetType* t, SsWord* v, std::uint32_t x) { Type(t)->FromUnsigned(v, x); };
    table.TypeFromInt = [](DbTargetType* t, SsWord* v, std::int32_t x) { Type(t)->FromInt(v, x); };
    table.TypeFromInt64 = [](DbTargetType* t, SsWord* v, SsWord low, SsWord high) { Type(t)->FromInt64(v, low, high); };
    table.TypeFromString = [](DbTargetType* t, SsWord* v, const char* text) { Type(t)->FromString(v, text); };
    table.TypeFromBytes = [](DbTargetType* t, SsWord* v, const std::uint8_t* b) { Type(t)->FromBytes(v, b); };
    table.TypeNegateAssign = [](DbTargetType* t, SsWord* v) { Type(t)->NegateAssign(v); };
    table.TypeComplementAssign = [](DbTargetType* t, SsWord* v) { Type(t)->ComplementAssign(v); };
    table.TypeAbsAssign = [](DbTargetType* t, SsWord* v) { Type(t)->AbsAssign(v); };
    table.TypeFloorAssign = [](DbTargetType* t, SsWord* v) { Type(t)->FloorAssign(v); };
    table.TypeRoofAssign = [](DbTargetType* t, SsWord* v) { Type(t)->RoofAssign(v); };
    table.TypeSignExtend = [](DbTargetType* t, SsWord* v, std::uint32_t bits) { Type(t)->SignExtend(v, bits); };
// The right operand travels with its own type, so the two sides may differ in width or sign.
#define TD_BINARY(slot, op)                                                                  \
    table.slot = [](DbTargetType* t, SsWord* v, const SsWord* w, DbTargetType* wType) { \
        Type(t)->op(v, w, Type(wType));                                                      \
    }
    TD_BINARY(TypeAddAssign, AddAssign);
    TD_BINARY(TypeSubAssign, SubAssign);
    TD_BINARY(TypeMulAssign, MulAssign);
    TD_BINARY(TypeDivAssign, DivAssign);
    TD_BINARY(TypeRemAssign, RemAssign);
    TD_BINARY(TypeShlAssign, ShlAssign);
    TD_BINARY(TypeShrAssign, ShrAssign);
    TD_BINARY(TypeAndAssign, AndAssign);
    TD_BINARY(TypeOrAssign, OrAssign);
    TD_BINARY(TypeXorAssign, XorAssign);
    TD_BINARY(TypeCastAssign, CastAssign);
#undef TD_BINARY
    // Unlike in the binary slots, the type argument comes before w.
    table.TypeCastTo = [](DbTargetType* t, SsWord* v, DbTargetType* target, const SsWord* w) {
        Type(t)->CastTo(v, Type(target), w);
    };
    // The result's type is returned as a handle, so the caller must not assume it is t.
    table.TypeDifference = [](DbTargetType* t, SsWord* v, const SsWord* w, DbTargetType* wType) {
        return Handle(Type(t)->Difference(v, w, Type(wType)));
    };
    table.TypeToValue = [](DbTargetType* t, const SsWord* v, SsWord* out, std::uint32_t index) {
        Type(t)->ToValue(v, out, index);
    };
    table.TypeToString = [](DbTargetType* t, const SsWord* v, char* buffer, std::uint16_t length, const char* format) {
        Type(t)->ToString(v, buffer, length, format);
    };
    table.TypeToBytes = [](DbTargetType* t, const SsWord* v, std::uint8_t* out) { Type(t)->ToBytes(v, out); };
    // The braces widen the answer to the table's 32-bit result and would reject a narrowing
    // conversion at compile time.
    table.TypeIsZero = [](DbTargetType* t, const SsWord* v) { return std::uint32_t{Type(t)->IsZero(v)}; };
    table.TypeIsNegative = [](DbTargetType* t, const SsWord* v) { return std::uint32_t{Type(t)->IsNegative(v)}; };
    table.TypeEqual = [](DbTargetType* t, const SsWord* a, const SsWord* b) { return std::uint32_t{Type(t)->Equal(a, b)}; };
    table.TypeLess = [](DbTargetType* t, const SsWord* a, const SsWord* b) { return std::uint32_t{Type(t)->Less(a, b)}; };
    table.TypeSetMin = [](DbTargetType* t, SsWord* v) { Type(t)->SetMin(v); };
    table.TypeSetMax = [](DbTargetType* t, SsWord* v) { Type(t)->SetMax(v); };
    table.TypeIncrement = [](DbTargetType* t, SsWord* v) { Type(t)->Increment(v); };
    table.TypeDecrement = [](DbTargetType* t, SsWord* v) { Type(t)->Decrement(v); };
    table.TypeBitCount = [](DbTargetType* t) { return std::uint32_t{Type(t)->BitCount()}; };
    table.TypeIsSigned = [](DbTargetType* t) { return std::uint32_t{Type(t)->IsSigned()}; };
}
