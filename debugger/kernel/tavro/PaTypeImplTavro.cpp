/*
 * Answers the kernel's questions about one Tavro type, given as a reference that is either a basic
 * type code or a type record. A method first strips the reference as far as its question needs:
 * past aliases to reach the record itself, or past typedefs alone to read attributes. A type it
 * finds or builds goes through Wrap, where the cache supplies the kernel's handle. The same record
 * fields serve several kinds of type, so the methods rely on the caller asking only what suits the
 * type at hand. Missing records mostly give null, zero or empty, while some memory questions end
 * in TvFatal.
 */
#include "debugger/kernel/tavro/PaTypeImplTavro.h"

#include <ostream>

#include "debugger/kernel/tavro/PaBaseIterTavro.h"
#include "debugger/kernel/tavro/PaEnumIterTavro.h"
#include "debugger/kernel/tavro/PaFieldIterTavro.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/typemodel/PaTypeVisitor.h"

namespace dbginfo {

namespace {

// Both parts are tested because a reference can carry the record code with no record behind it.
bool IsRecord(type_TAN t) { return t.code == kTanRecord && t.record; }

// Narrows a handle through one of the As... methods. Null stays null, so the result of Wrap can be
// passed in unchecked.
template <typename T>
const T* Cast(const PaType* type, const T* (PaType::*cast)() const) {
    return type ? (type->*cast)() : nullptr;
}

}  // namespace

type_universe* PaTypeImplTavro::Universe() const { return cache_->Universe(); }

const PaType* PaTypeImplTavro::Wrap(type_TAN type) const { return cache_->TypeFor(type); }

// The record left once aliases are stripped, or null when a basic type such as int remains. Most
// methods below depend on that null to give their empty answer.
type_record* PaTypeImplTavro::Resolved() const {
    const type_TAN t = strip_aliases(reference_);
    return IsRecord(t) ? t.record : nullptr;
}

// Stops at an attribute record, which is where the flags and the target bits are read. Resolved
// would not do here, as it looks for the type beneath.
const type_record* PaTypeImplTavro::WithoutTypedefs() const {
    const type_TAN t = strip_typedefs(reference_);
    return IsRecord(t) ? t.record : nullptr;
}

// Zero unless the outermost layer after typedefs is a data attribute, so each flag test then reads
// as false. Only the low byte holds flags used here.
std::uint32_t PaTypeImplTavro::DataFlags() const {
    const type_record* r = WithoutTypedefs();
    return r && r->kind == TV_DATA_ATTRIBUTE ? r->flag_word & 0xFF : 0;
}

std::uint32_t PaTypeImplTavro::FunctionFlags() const {
    const type_record* r = WithoutTypedefs();
    return r && r->kind == TV_FUNC_ATTRIBUTE ? r->flag_word & 0xFF : 0;
}

// Typedefs and attributes can alternate, so they are peeled in turns. With T a typedef of volatile
// int, const T gives p = T, q = volatile int, r = int; these differ, p becomes int, and the next
// round finds nothing more. The result is p and not q, so a typedef with no attributes beneath it
// is kept.
const PaType* PaTypeImplTavro::Underlying() const {
    type_TAN p = strip_attributes(reference_);
    for (int steps = 0;; ++steps) {
        // Type records come from a file and may refer back to themselves; the limit turns an
        // endless walk into an error.
        if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
        const type_TAN q = strip_typedefs(p);
        const type_TAN r = strip_attributes(q);
        // The code is compared as well as the record, because basic types differ only in their
        // code.
        if (r.record == q.record && r.code == q.code) break;
        p = r;
    }
    return Wrap(p);
}

// A type of another implementation gives null from AsTavro and counts as different. The cast is
// needed because AsTavro is not const.
bool PaTypeImplTavro::Equals(const PaTypeImpl& other) const {
    auto* tavro = const_cast<PaTypeImpl&>(other).AsTavro();
    return tavro && type_equal(Universe(), reference_, tavro->reference_, true);
}

// 255 in the summary means that no memory is given. For an array the attribute may sit on the
// element instead, and asking the element's handle repeats the search through arrays of arrays.
bool PaTypeImplTavro::HasMemoryAttribute() const {
    attr_summary_t summary;
    attr_summary(reference_, summary);
    if (summary.memory != 255) return true;
    const type_record* r = Resolved();
    if (r && r->kind == TV_ARRAY) {
        const PaType* element = Wrap(r->base);
        return element && element->HasMemoryAttribute();
    }
    return false;
}

// Searches in the same order as HasMemoryAttribute, and the two must stay in step. With nothing
// found it ends in TvFatal, so ask HasMemoryAttribute first.
std::uint16_t PaTypeImplTavro::MemoryAttribute() const {
    attr_summary_t summary;
    attr_summary(reference_, summary);
    if (summary.memory != 255) return summary.memory;
    const type_record* r = Resolved();
    if (r && r->kind == TV_ARRAY) {
        const PaType* element = Wrap(r->base);
        if (element && element->HasMemoryAttribute()) return element->MemoryAttribute();
    }
    TvFatal("No memory attribute");
}

// The attribute is cut to eight bits, the width the records use: 0x102 would become 2.
const PaType* PaTypeImplTavro::WithMemoryAttribute(std::uint16_t attribute) const {
    return Wrap(with_memory(Universe(), reference_, static_cast<std::uint8_t>(attribute)));
}

const PaType* PaTypeImplTavro::Unqualified() const { return Wrap(without_memory(Universe(), reference_)); }

const PaPointerType* PaTypeImplTavro::PointerTo() const {
    return Cast(Wrap(make_pointer_type(Universe(), reference_)), &PaType::AsPointerType);
}

void PaTypeImplTavro::Print(std::ostream& stream, std::uint32_t flags, unsigned extra) const {
    // Keeps the bits from 0x100 up and 0x80, moves bit 0 to 0x10 and drops bits 1 to 6. Flags of
    // 0x181 thus give 0x190, to which the name options and the extra bits are added.
    const unsigned options = (flags & ~0xFFu) | (flags & 0x80u) | kTvNameOptions | extra | ((flags & 1u) << 4);
    stream << print_type_text(Universe(), reference_, options);
}

void PaTypeImplTavro::Print(std::ostream& stream, std::uint32_t flags) const { Print(stream, flags, 0); }

// Same output as Print with the option against typedef names added.
void PaTypeImplTavro::PrintAlternative(std::ostream& stream, std::uint32_t flags) const {
    Print(stream, flags, TV_PRINT_NO_TYPEDEF_NAMES);
}

void PaTypeImplTavro::Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const {
    // The printer wants a name entry and not a text, so the name is entered in the universe
    // without a parent. This call therefore adds to the universe although the method is const.
    scoped_name_rec* declared = intern_name(Universe(), name.c_str(), nullptr);
    // No single bit of the flags is looked at: a nonzero value turns both of the last switches on.
    const bool full = flags != 0;
    stream << describe_declaration(Universe(), reference_, declared, 0, full, full);
}

std::uint64_t PaTypeImplTavro::Size() const { return type_size(Universe(), reference_); }

bool PaTypeImplTavro::HasTargetDataTypeAttribute(std::uint32_t attribute) const {
    const type_record* r = WithoutTypedefs();
    return r && (r->kind == TV_DATA_ATTRIBUTE || r->kind == TV_FUNC_ATTRIBUTE) && target_bit(r->target_bits, attribute);
}

std::uint32_t PaTypeImplTavro::MaxTargetDataTypeAttribute() const {
    const type_record* r = WithoutTypedefs();
    // Each entry of target_bits holds eight attributes, so two entries give 16. Other kinds of
    // type give 0, which makes a loop over the attributes run zero times.
    return r && r->kind == TV_DATA_ATTRIBUTE ? static_cast<std::uint32_t>(8 * r->target_bits.size()) : 0;
}

// Bit 1 is const, 2 volatile and 4 restrict; the variant methods below must use the same bits.
bool PaTypeImplTavro::IsVolatile() const { return DataFlags() & 2; }
bool PaTypeImplTavro::IsConst() const { return DataFlags() & 1; }
bool PaTypeImplTavro::IsRestrict() const { return DataFlags() & 4; }

// The variants leave this type as it is: a changed reference is built in the universe and the
// cache supplies its handle. The result is null when that is no data type.
const PaDataType* PaTypeImplTavro::ConstVariant() const {
    return Cast(Wrap(with_flags(Universe(), reference_, 1, TvAttrKind::Data)), &PaType::AsDataType);
}
const PaDataType* PaTypeImplTavro::VolatileVariant() const {
    return Cast(Wrap(with_flags(Universe(), reference_, 2, TvAttrKind::Data)), &PaType::AsDataType);
}
const PaDataType* PaTypeImplTavro::RestrictVariant() const {
    return Cast(Wrap(with_flags(Universe(), reference_, 4, TvAttrKind::Data)), &PaType::AsDataType);
}
const PaDataType* PaTypeImplTavro::NonConstVariant() const {
    return Cast(Wrap(without_flags(Universe(), reference_, 1, TvAttrKind::Data)), &PaType::AsDataType);
}
const PaDataType* PaTypeImplTavro::NonVolatileVariant() const {
    return Cast(Wrap(without_flags(Universe(), reference_, 2, TvAttrKind::Data)), &PaType::AsDataType);
}
const PaDataType* PaTypeImplTavro::NonRestrictVariant() const {
    return Cast(Wrap(without_flags(Universe(), reference_, 4, TvAttrKind::Data)), &PaType::AsDataType);
}

// Enumerations are stripped too, so one based on unsigned char gives 3. From 2 to 11 the numbers
// come in pairs, signed even and unsigned odd. A type that is not basic gives 0.
int PaTypeImplTavro::CType() const {
    switch (strip_aliases_and_enums(reference_).code) {
    case kBasicUnsignedChar: return 3;
    case kBasicSignedChar: return 2;
    case kBasicUnsignedShort: return 5;
    case kBasicShort: return 4;
    case kBasicUnsignedInt: return 7;
    case kBasicInt: return 6;
    case kBasicUnsignedLong: return 9;
    case kBasicLong: return 8;
    case kBasicFloat: return 12;
    case kBasicDouble: return 13;
    case kBasicLongDouble: return 14;
    case kBasicUnsignedLongLong: return 11;
    case kBasicLongLong: return 10;
    case kBasicBool: return 15;
    case kBasicWchar: return 16;
    case kBasicChar: return 1;
    default: return 0;
    }
}

bool PaTypeImplTavro::IsSigned() const {
    switch (CType()) {
    // Plain char has no fixed sign; the setting of the file's universe decides.
    case 1: return char_is_signed(Universe());
    case 3: case 5: case 7: case 9: case 11: case 15: return false;
    // Covers the signed integers, but also the floating types, wchar and 0 for types that are not
    // basic, so the answer means something only for integers.
    default: return true;
    }
}

const PaIntegerType* PaTypeImplTavro::BasicType() const {
    const type_record* r = Resolved();
    return r ? Cast(Wrap(r->base), &PaType::AsIntegerType) : nullptr;
}

// Gives the full scoped name, while SimpleTag returns just the last identifier.
std::string PaTypeImplTavro::Tag() const {
    const type_record* r = Resolved();
    return r ? scoped_name_text(Universe(), scoped_ref_record(r->name)) : std::string();
}

void PaTypeImplTavro::Constants(PaEnumTypeConstantIterator& iterator) const {
    const type_record* r = Resolved();
    // For a record that is no enumeration the iterator gets null and is at its end at once.
    iterator.Reset(new PaEnumIterTavro(r && r->kind == TV_ENUM1 ? r : nullptr, cache_));
}

const PaType* PaTypeImplTavro::Ref() const {
    const type_record* r = Resolved();
    return r ? Wrap(r->base) : nullptr;
}

// The index type depends on the memory the target lies in. A target without a memory attribute
// ends in TvFatal inside MemoryAttribute, so this suits only pointers whose target has one.
const PaIntegerType* PaTypeImplTavro::Index() const {
    const PaType* target = Ref();
    if (!target) TvFatal("No memory attribute");
    const std::uint8_t memory = static_cast<std::uint8_t>(target->MemoryAttribute());
    return Cast(cache_->PredefinedType(index_type_code(Universe()->memory, memory)), &PaType::AsIntegerType);
}

const PaDataType* PaTypeImplTavro::Element() const {
    const type_record* r = Resolved();
    if (!r) return nullptr;
    // Attributes written on the array belong to its elements, so they are merged in here: the
    // elements of a const array of int are const int.
    return Cast(Wrap(merge_attributes(Universe(), r->base, reference_)), &PaType::AsDataType);
}

std::uint64_t PaTypeImplTavro::NumberOfElements() const {
    const type_record* r = Resolved();
    // The count is read as signed 32 bits and widened: 10 stays 10, while 0xFFFFFFFF becomes -1
    // and so the largest 64-bit value.
    return r ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(r->element_count))) : 0;
}

// Counts the member entries as stored, base-class entries included, so the index runs over the
// same list as in Field and FieldName.
std::uint32_t PaTypeImplTavro::NumberOfFields() const {
    const type_record* r = Resolved();
    return r ? static_cast<std::uint32_t>(r->members.size()) : 0;
}

type_TAN PaTypeImplTavro::MemberType(std::uint32_t index) const {
    const type_record* r = Resolved();
    if (!r || index >= r->members.size()) return type_TAN{};
    type_TAN t = r->members[index].type;
    const type_TAN stripped = strip_aliases(t);
    // A bit-field is stored as a record wrapped round its declared type; callers want the latter.
    // Other members keep their aliases, since the stripped copy serves only for this test.
    if (IsRecord(stripped) && stripped.record->kind == TV_BITS) t = stripped.record->base;
    return t;
}

const PaDataType* PaTypeImplTavro::Field(std::uint32_t index) const {
    // A member takes on the attributes of its structure, so a field of a const structure is const.
    // An index out of range reaches this point as an empty reference.
    return Cast(Wrap(merge_attributes(Universe(), MemberType(index), reference_)), &PaType::AsDataType);
}

std::string PaTypeImplTavro::FieldName(std::uint32_t index) const {
    const type_record* r = Resolved();
    if (!r || index >= r->members.size()) return std::string();
    return scoped_name_text(Universe(), scoped_ref_record(r->members[index].name));
}

bool PaTypeImplTavro::IsBitfield(std::uint32_t index) const {
    const type_record* r = Resolved();
    if (!r || index >= r->members.size()) return false;
    const type_TAN t = strip_aliases(r->members[index].type);
    return IsRecord(t) && t.record->kind == TV_BITS;
}

std::uint64_t PaTypeImplTavro::ByteOffset(std::uint32_t index) const {
    const type_record* r = Resolved();
    // An index out of range gives 0, the same as a member at the start; the caller must check it
    // against NumberOfFields.
    return r && index < r->members.size() ? r->members[index].offset : 0;
}

std::uint32_t PaTypeImplTavro::BitOffset(std::uint32_t index) const {
    if (!IsBitfield(index)) return 0;
    // IsBitfield has already shown that the record exists, the index is in range and the member is
    // a bit-field record, so nothing is tested again here.
    return strip_aliases(Resolved()->members[index].type).record->bit_offset;
}

std::uint32_t PaTypeImplTavro::BitWidth(std::uint32_t index) const {
    if (!IsBitfield(index)) return 0;
    return strip_aliases(Resolved()->members[index].type).record->bit_width;
}

// Hands a new iterator to the caller. It keeps the handle's address, so the handle must outlive
// it, and it reads the record without a null test, so the type must resolve to one.
PaStructureType::FieldIteratorImpl* PaTypeImplTavro::FieldsBegin(const PaStructureType& handle) const {
    return new PaFieldIterTavro(Resolved(), true, &handle, cache_);
}

PaStructureType::FieldIteratorImpl* PaTypeImplTavro::UnloweredFieldsBegin(const PaStructureType& handle) const {
    // False limits the walk to data members and leaves out the base-class entries.
    return new PaFieldIterTavro(Resolved(), false, &handle, cache_);
}

PaTypeExpanded::BaseImpl* PaTypeImplTavro::Bases(const PaStructureType& handle) const {
    // Base classes are entries among the members, so the inner iterator must walk them all; one
    // limited to data members would find none.
    return new PaBaseIterTavro(std::make_unique<PaFieldIterTavro>(Resolved(), true, &handle, cache_));
}

void PaTypeImplTavro::VisitElements(PaTypeVisitor& visitor) const {
    const type_record* r = Resolved();
    if (!r) return;
    for (std::uint32_t i = 0; i < r->members.size(); ++i) {
        // Passes on the member types as declared, without the structure's attributes that Field
        // merges in. Types with no handle are skipped.
        if (const PaType* type = Wrap(MemberType(i))) type->Accept(visitor);
    }
}

const PaType* PaTypeImplTavro::ReturnType() const {
    const type_record* r = Resolved();
    return r ? Wrap(r->base) : nullptr;
}

std::uint32_t PaTypeImplTavro::NumberOfParameters() const { return UnloweredNumberOfParameters(); }

const PaType* PaTypeImplTavro::Parameter(std::uint32_t index) const { return UnloweredParameter(index); }

// Variable arguments are marked on the function attribute around the type, while the prototype
// mark below is on the function record itself.
bool PaTypeImplTavro::IsVarArgs() const { return FunctionFlags() & 0x10; }

bool PaTypeImplTavro::IsPrototyped() const {
    const type_record* r = Resolved();
    return r && (r->func_flags & 1);
}

bool PaTypeImplTavro::HasTargetFunctionTypeAttribute(std::uint32_t attribute) const {
    const type_record* r = WithoutTypedefs();
    return r && r->kind == TV_FUNC_ATTRIBUTE && target_bit(r->target_bits, attribute);
}

std::uint32_t PaTypeImplTavro::MaxTargetFunctionTypeAttribute() const {
    const type_record* r = WithoutTypedefs();
    return r && r->kind == TV_FUNC_ATTRIBUTE ? static_cast<std::uint32_t>(8 * r->target_bits.size()) : 0;
}

namespace {
// The function record's own flags (the compiler writes a function's kind there: 0x04 interrupt,
// 0x08 monitor, 0x10 trap), besides those of a function attribute around it.
std::uint32_t RecordFlags(const type_record* r) {
    return r && (r->kind == TV_FUNCTION || r->kind == TV_FUNCTION1) ? r->func_flags : 0;
}
}  // namespace

// The bits differ between the two places: trap is 0x01 and monitor 0x02 in the attribute, but 0x10
// and 0x08 in the record. A record with 0x08 and no attribute is a monitor function. In the
// attribute 0x10 means variable arguments, so the two sets must not be mixed.
bool PaTypeImplTavro::IsInterrupt() const { return (FunctionFlags() & 0x04) || (RecordFlags(Resolved()) & 0x04); }
bool PaTypeImplTavro::IsTrap() const { return (FunctionFlags() & 0x01) || (RecordFlags(Resolved()) & 0x10); }
bool PaTypeImplTavro::IsMonitor() const { return (FunctionFlags() & 0x02) || (RecordFlags(Resolved()) & 0x08); }
// Task has no bit in the function record and is read from the attribute alone.
bool PaTypeImplTavro::IsTask() const { return FunctionFlags() & 0x80; }

namespace {
// Sets or clears one bit of the function attribute layer. The flag uses the numbering read by
// FunctionFlags, not that of the function record.
const PaFunctionType* FunctionVariant(const PaTypeImplTavro* impl, std::uint8_t flag, bool on) {
    type_universe* u = impl->Cache()->Universe();
    const type_TAN t = on ? with_flags(u, impl->Reference(), flag, TvAttrKind::Func)
                          : without_flags(u, impl->Reference(), flag, TvAttrKind::Func);
    const PaType* type = impl->Cache()->TypeFor(t);
    return type ? type->AsFunctionType() : nullptr;
}
}  // namespace

const PaFunctionType* PaTypeImplTavro::InterruptVariant() const { return FunctionVariant(this, 0x04, true); }
const PaFunctionType* PaTypeImplTavro::TrapVariant() const { return FunctionVariant(this, 0x01, true); }
const PaFunctionType* PaTypeImplTavro::MonitorVariant() const { return FunctionVariant(this, 0x02, true); }
const PaFunctionType* PaTypeImplTavro::TaskVariant() const { return FunctionVariant(this, 0x80, true); }
const PaFunctionType* PaTypeImplTavro::NonInterruptVariant() const { return FunctionVariant(this, 0x04, false); }
const PaFunctionType* PaTypeImplTavro::NonTrapVariant() const { return FunctionVariant(this, 0x01, false); }
const PaFunctionType* PaTypeImplTavro::NonMonitorVariant() const { return FunctionVariant(this, 0x02, false); }
const PaFunctionType* PaTypeImplTavro::NonTaskVariant() const { return FunctionVariant(this, 0x80, false); }

bool PaTypeImplTavro::IsReference() const {
    const type_record* r = Resolved();
    return r && r->is_reference;
}

bool PaTypeImplTavro::DeclaredWithClassKeyword() const { return is_class_type(strip_aliases(reference_)); }

// Constness of the member function itself, kept in the function attribute and apart from the data
// flags that IsConst reads.
bool PaTypeImplTavro::IsConstMemberFunction() const { return FunctionFlags() & 0x20; }
bool PaTypeImplTavro::IsVolatileMemberFunction() const { return FunctionFlags() & 0x40; }

std::uint32_t PaTypeImplTavro::UnloweredNumberOfParameters() const {
    const type_record* r = Resolved();
    return r ? static_cast<std::uint32_t>(r->params.size()) : 0;
}

const PaType* PaTypeImplTavro::UnloweredParameter(std::uint32_t index) const {
    const type_record* r = Resolved();
    return r && index < r->params.size() ? Wrap(r->params[index]) : nullptr;
}

// Finds the class a nested type was declared in: for a tag Inner whose parent entry is Outer, the
// structure registered under Outer. PaSymbolTv::EnclosingClass takes the same path for symbols.
const PaStructureType* PaTypeImplTavro::NamedType(const PaType& handle) const {
    const scoped_name_rec* tag = TvTagNameEntry(handle);
    if (!tag) return nullptr;
    const scoped_name_rec* primary = scoped_primary(const_cast<scoped_name_rec*>(tag));
    if (!scoped_kind_is_name(primary) || !scoped_parent(primary)) return nullptr;
    return cache_->RegisteredStructure(scoped_parent(primary));
}

// Gives null even where HasTypedef is true, so callers must be ready for it.
const PaSymbol* PaTypeImplTavro::Typedef(const PaType&) const { return nullptr; }

bool PaTypeImplTavro::HasTypedef(const PaType& handle) const {
    const scoped_name_rec* tag = TvTagNameEntry(handle);
    if (!scoped_kind_is_name(tag)) return false;
    const scoped_name_rec* parent = scoped_parent(tag);
    // The parent is a block or a function with its signature, which means that the tag was
    // declared inside a function.
    return parent && (parent->kind == Scoped_BLOCK || parent->kind == Scoped_OVERLOAD);
}

std::string PaTypeImplTavro::SimpleTag(const PaType& handle) const {
    const scoped_name_rec* tag = TvTagNameEntry(handle);
    return tag ? scoped_identifier(tag) : "";
}

// Takes off one layer: attributes if there are some, otherwise one typedef. For const T the first
// call gives T, and a call on T gives the type T stands for.
const PaType* PaTypeImplTavro::UnderlyingOnce() const {
    const type_TAN stripped = strip_attributes(reference_);
    if (stripped.record == reference_.record && stripped.code == reference_.code && IsRecord(reference_) &&
        reference_.record->kind == TV_TYPEDEF) {
        return Wrap(reference_.record->base);
    }
    return Wrap(stripped);
}

// A pointer to member keeps three references in its record: the member's type here, its class in
// class_type and the type it is stored as in repr_type, which the next two methods return.
const PaType* PaTypeImplTavro::PtrToMemberRef() const {
    const type_record* r = Resolved();
    return r ? Wrap(r->base) : nullptr;
}

const PaType* PaTypeImplTavro::PtrToMemberClass() const {
    const type_record* r = Resolved();
    return r ? Wrap(r->class_type) : nullptr;
}

const PaDataType* PaTypeImplTavro::PtrToMemberLoweredType() const {
    const type_record* r = Resolved();
    return r ? Cast(Wrap(r->repr_type), &PaType::AsDataType) : nullptr;
}

// This default and the one for code come from the universe and are the same for each type of the
// file.
std::uint16_t PaTypeImplTavro::DefaultDataMemoryAttribute() const { return default_pointer_memory_4(Universe()); }

std::uint16_t PaTypeImplTavro::DefaultCodeMemoryAttribute() const { return default_pointer_memory_5(Universe()); }

const PaTypeTranslation* PaTypeImplTavro::TypeTranslation() const { return cache_->Translation(); }

}  // namespace dbginfo
