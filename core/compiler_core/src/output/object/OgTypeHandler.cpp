/*
 * Turns front-end type objects into type indices and builds the type records of a module's debug
 * information. A request is answered from the identity map or, for a new type, by a visit that
 * takes an index, resolves the component types recursively and queues a closure with the finished
 * body. Names and sizes are settled during the visit, so the closures only lay out bytes when the
 * final write replays them. Visiting pointers also collects, as a side effect, what is known about
 * the memories they point into. A type first requested after the write is missing from that
 * output.
 */
#include "core/compiler_core/src/output/object/OgTypeHandler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/output/object/OgNameHandler.h"

namespace {

using namespace tavro;

// The predefined indices by C type code (char, signed char, unsigned char, short, ... wchar_t).
constexpr std::array<std::uint32_t, 17> kPrimitive = {0, 54, 2, 1, 4, 3, 6, 5, 8, 7, 46, 45, 9, 10, 11, 47, 48};
// These are positions in kPrimitive, not type indices. Codes 2 and 6 happen to map to indices 2
// and 6, but code 1 maps to 54.
constexpr std::size_t kSignedCharCode = 2;
constexpr std::size_t kIntCode = 6;

// Structure kinds of a structure record, with the class-extras bit of versions 9 and 10.
constexpr std::uint32_t kStructKind = 1 | 8;
constexpr std::uint32_t kUnionKind = 2 | 8;
constexpr std::uint32_t kDataMember = 0;

// Qualifier flags of a qualified data type, and its memory byte when it adds no memory.
constexpr std::uint32_t kConst = 0x01;
constexpr std::uint32_t kVolatile = 0x02;
// Width of the field that ends a qualified record. The record states it in bytes, 32 / 8 = 4, and
// that many zero bytes follow.
constexpr std::uint8_t kAttributeBits = 32;

// Function flags of a function record.
constexpr std::uint8_t kPrototyped = 0x01;
constexpr std::uint8_t kInterrupt = 0x04;
constexpr std::uint8_t kMonitor = 0x08;
constexpr std::uint8_t kTrap = 0x10;

// The plain char's size-type record says in its top bit whether char is signed.
constexpr std::uint32_t kPlainChar = 54;
constexpr std::uint8_t kSignedChar = 0x80;

// The check has to see the 64-bit value: the cast alone would turn 0x100000000 into 0 without a
// word.
std::uint32_t Limited(std::uint64_t value) {
    TvCheckLimit(value, 0xFFFFFFFF);
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// Code 0 is inside the table and maps to 0, the same result an unknown code gives once the error
// handler has returned. Callers therefore take 0 as "no predefined index".
std::uint32_t OgPrimitiveTypeIndex(const quillc::PaScalarType& type) {
    const int code = type.CType();
    if (code < 0 || code >= static_cast<int>(kPrimitive.size())) {
        GeInternalError(("Output Generator - Unknown primitive type: " + std::to_string(code)).c_str());
        return 0;
    }
    return kPrimitive[static_cast<std::size_t>(code)];
}

// Types are told apart by address, so two objects that describe the same type get an index and a
// record each.
std::uint32_t OgTypeHandler::TypeIndex(const quillc::PaType* type) {
    if (type == nullptr) return 0;
    if (const auto found = byIdentity_.find(type); found != byIdentity_.end()) return found->second;
    const std::uint32_t index = Visit(*type);
    // Visits that can lead back to the same type have already stored this index themselves. For
    // enumerations and predefined types this is the first entry.
    byIdentity_[type] = index;
    return index;
}

// Queues a record instead of writing it. The closure keeps this handler's address for the number
// encoding, so the handler must stay in place until the records are written.
void OgTypeHandler::Add(std::uint32_t index, std::uint8_t kind, Record body) {
    records_.push_back([this, index, kind, body = std::move(body)](TvBuffer& out) {
        out.push_back(t_type);
        Num(index, out);
        out.push_back(kind);
        body(out);
    });
}

// The order of the tests matters. Qualifiers come first, so a const type becomes a record over its
// plain type instead of being handled as that kind directly. Integers come before other scalars,
// because only that branch looks for enumerations. A type that matches no branch gets 0.
std::uint32_t OgTypeHandler::Visit(const quillc::PaType& type) {
    using namespace quillc;
    // A qualified type (const, volatile) is a record over its unqualified type; the memory
    // attribute is the object's, which the debugger takes from the symbol's segment.
    const PaType* plain = type.Underlying();
    const PaDataType* data = type.AsDataType();
    // A type that is its own underlying type must fall through: its index would already be in the
    // map, and the record would name itself as its base.
    if (data != nullptr && plain != nullptr && plain != &type && (data->IsConst() || data->IsVolatile())) {
        const std::uint32_t index = NewIndex();
        // Stored before the base is resolved, so a chain of types that leads back here finds the
        // index instead of recursing without end.
        byIdentity_[&type] = index;
        const std::uint32_t base = TypeIndex(plain);
        const std::uint32_t flags = (data->IsConst() ? kConst : 0) | (data->IsVolatile() ? kVolatile : 0);
        Add(index, Sub_tag_DATA_ATTRIBUTE, [this, base, flags](TvBuffer& out) {
            out.push_back(kNoMemory);
            Num(base, out);
            TvPut32(flags, out);
            out.push_back(kAttributeBits / 8);
            out.insert(out.end(), kAttributeBits / 8, 0);
        });
        return index;
    }
    if (type.AsVoidType() != nullptr) return kVoid;
    // Example for a fresh handler and a structure S whose only field is a pointer to S: S takes
    // 100 and the pointer 101, whose target is found as 100. If the memory of S is known, the
    // attributed record takes 102. The records are then queued as 102, 101, 100.
    if (const PaPointerType* pointer = type.AsPointerType()) {
        const std::uint32_t index = NewIndex();
        byIdentity_[&type] = index;
        const PaType* ref = pointer->Ref();
        std::uint32_t target = TypeIndex(ref);
        // A data pointer points into the memory of what it points to: the debugger reads the
        // pointer's size and its target's memory from a qualified record over the target.
        const std::uint8_t memory =
            ref != nullptr && ref->AsFunctionType() == nullptr ? PointeeMemory(*ref) : kNoMemory;
        if (memory != kNoMemory) {
            NoteMemory(*pointer, memory);
            // This index is not entered in any map, so every pointer type with a known target
            // memory gets an attributed record of its own. Its flags are 0, since qualifiers of
            // the target already have their own record underneath.
            const std::uint32_t attributed = NewIndex();
            const std::uint32_t base = target;
            Add(attributed, Sub_tag_DATA_ATTRIBUTE, [this, base, memory](TvBuffer& out) {
                out.push_back(memory);
                Num(base, out);
                TvPut32(0, out);
                out.push_back(kAttributeBits / 8);
                out.insert(out.end(), kAttributeBits / 8, 0);
            });
            target = attributed;
        }
        Add(index, Sub_tag_POINTER, [this, target](TvBuffer& out) { Num(target, out); });
        return index;
    }
    if (const PaIntegerType* integer = type.AsIntegerType()) {
        const PaEnumType* enumeration = integer->AsEnumType();
        if (enumeration == nullptr) return Basic(*integer);
        // Not stored early as in the other branches: nothing resolved below leads back to the
        // enumeration.
        const std::uint32_t index = NewIndex();
        const std::uint32_t base = Basic(*enumeration->BasicType());
        const std::uint32_t name = names_.DefinePlainName(enumeration->Tag());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> constants;
        for (auto constant = enumeration->Constants(); !constant->AtEnd(); constant->Next()) {
            const fe::Constant& c = *constant->Current();
            // The value's low 32 bits, as the record holds them (a text the number does not fit
            // keeps the bits that strtoull gives).
            const auto value = static_cast<std::uint32_t>(
                c.integerText.empty()     ? 0
                : c.integerText[0] == '-' ? static_cast<std::uint64_t>(std::strtoll(c.integerText.c_str(), nullptr, 10))
                                          : std::strtoull(c.integerText.c_str(), nullptr, 10));
            // An unnamed constant is registered under the empty name. The text "-1" arrives here
            // as 0xFFFFFFFF, and an empty text as 0.
            constants.emplace_back(names_.DefinePlainName(c.name != nullptr ? c.name : ""), value);
        }
        Add(index, Sub_tag_ENUM1, [this, base, name, constants](TvBuffer& out) {
            Num(base, out);
            TvPut32(name, out);
            TvPut32(static_cast<std::uint32_t>(constants.size()), out);
            for (const auto& [constantName, value] : constants) {
                TvPut32(constantName, out);
                TvPut32(value, out);
            }
        });
        return index;
    }
    if (const PaScalarType* scalar = type.AsScalarType()) return Basic(*scalar);
    if (const PaArrayType* array = type.AsArrayType()) {
        const std::uint32_t index = NewIndex();
        byIdentity_[&type] = index;
        const std::uint32_t element = TypeIndex(array->Element());
        // Checked at registration, not when the record is written.
        const std::uint32_t size = Limited(array->Size());
        const std::uint32_t count = Limited(array->NumberOfElements());
        Add(index, Sub_tag_ARRAY1, [this, element, size, count](TvBuffer& out) {
            Num(element, out);
            TvPut32(size, out);
            TvPut32(count, out);
        });
        return index;
    }
    if (const PaStructureType* structure = type.AsStructureType())
        return Structure(*structure, type.AsUnionType() != nullptr);
    if (const PaFunctionType* function = type.AsFunctionType()) {
        const std::uint32_t index = NewIndex();
        byIdentity_[&type] = index;
        const std::uint32_t result = TypeIndex(function->ReturnType());
        std::vector<std::uint32_t> parameters;
        for (std::size_t i = 0; i < function->NumberOfParameters(); ++i)
            parameters.push_back(TypeIndex(function->Parameter(i)));
        // The ellipsis is written as one more parameter: f(int, ...) has two entries, the index of
        // int and 13.
        if (function->IsVarArgs()) parameters.push_back(kVariadic);
        // The count is a single byte in the record, and the ellipsis entry counts towards the 255.
        TvCheckLimit(parameters.size(), 255);
        const std::uint8_t flags = static_cast<std::uint8_t>(
            (function->IsPrototyped() ? kPrototyped : 0) | (function->IsInterrupt() ? kInterrupt : 0) |
            (function->IsMonitor() ? kMonitor : 0) | (function->IsTrap() ? kTrap : 0));
        Add(index, Sub_tag_FUNCTION, [this, result, flags, parameters](TvBuffer& out) {
            Num(result, out);
            out.push_back(flags);
            out.push_back(static_cast<std::uint8_t>(parameters.size()));
            for (std::uint32_t parameter : parameters) Num(parameter, out);
        });
        return index;
    }
    return 0;
}

// Besides mapping the type, notes its size for the size records. The first size noted for an index
// stays, as emplace does not overwrite.
std::uint32_t OgTypeHandler::Basic(const quillc::PaScalarType& type) {
    const std::uint32_t index = OgPrimitiveTypeIndex(type);
    if (index == 0) return index;
    auto size = static_cast<std::uint8_t>(type.Size() & 0x7F);
    // The mask above keeps the top bit free for this flag: a signed plain char of one byte is
    // noted as 0x81.
    if (index == kPlainChar && type.AsIntegerType() != nullptr && type.AsIntegerType()->IsSigned()) size |= kSignedChar;
    basicSizes_.emplace(index, size);
    return index;
}

// Bit-fields with the same declared type, width and offset share one record, even across
// structures.
std::uint32_t OgTypeHandler::BitfieldIndex(std::uint32_t declared, unsigned width, unsigned offset) {
    const auto key = std::make_tuple(declared, width, offset);
    if (const auto found = bitfields_.find(key); found != bitfields_.end()) return found->second;
    const std::uint32_t index = NewIndex();
    bitfields_[key] = index;
    TvCheckLimit(width, 255);
    TvCheckLimit(offset, 255);
    Add(index, Sub_tag_BITS, [this, declared, width, offset](TvBuffer& out) {
        out.push_back(static_cast<std::uint8_t>(width));
        out.push_back(static_cast<std::uint8_t>(offset));
        Num(declared, out);
    });
    return index;
}

// Structures and unions differ only in the kind written, 9 or 10. The index is stored before the
// fields are visited, since a field may lead back to this type.
std::uint32_t OgTypeHandler::Structure(const quillc::PaStructureType& type, bool isUnion) {
    const std::uint32_t index = NewIndex();
    byIdentity_[&type] = index;
    const std::uint32_t name = names_.DefinePlainName(type.Tag());
    struct Member {
        std::uint32_t offset, name, type;
    };
    std::vector<Member> members;
    for (std::size_t i = 0; i < type.NumberOfFields(); ++i) {
        std::uint32_t fieldType = TypeIndex(type.Field(i));
        std::uint32_t offset = Limited(type.ByteOffset(i));
        if (type.IsBitfield(i)) {
            // The bit offset counts within the byte the field's storage unit starts at.
            const std::uint64_t bit = type.BitOffset(i);
            // Replaces the byte offset taken above. A field at bit 19 gives byte 2 and bit offset
            // 3.
            offset = Limited(bit / 8);
            fieldType = BitfieldIndex(fieldType, type.BitWidth(i), static_cast<unsigned>(bit % 8));
        }
        const std::string fieldName = type.FieldName(i);
        // An unnamed field gets the fixed "none" index, so no empty name is registered for it.
        members.push_back({offset, fieldName.empty() ? OgNameHandler::kNone : names_.DefinePlainName(fieldName),
                           fieldType});
    }
    const std::uint32_t size = Limited(type.Size());
    Add(index, Sub_tag_STRUCT_UNION, [this, name, isUnion, size, members](TvBuffer& out) {
        TvPut32(name, out);
        TvPut32(isUnion ? kUnionKind : kStructKind, out);
        TvPut32(size, out);
        TvPut32(static_cast<std::uint32_t>(members.size()), out);
        for (const Member& member : members) {
            TvPut32(member.offset, out);
            TvPut32(member.name, out);
            Num(member.type, out);
            TvPut32(kDataMember, out);
        }
    });
    return index;
}

// A target without a memory keyword lies in the default memory: the memory a pointer to it gets.
std::uint8_t OgTypeHandler::PointeeMemory(const quillc::PaType& ref) {
    if (ref.HasMemoryAttribute()) return ref.MemoryAttribute();
    // The default is looked up until one target reveals it and is then kept. Until that happens
    // 255 is returned, and the pointer refers to its target without a memory record.
    if (defaultDataMemory_ == kNoMemory)
        if (const quillc::PaPointerType* pointer = ref.PointerToDefault())
            if (const quillc::PaType* pointee = pointer->Ref(); pointee != nullptr && pointee->HasMemoryAttribute())
                defaultDataMemory_ = pointee->MemoryAttribute();
    return defaultDataMemory_;
}

// The first pointer into a memory decides its size, where 0 means not noted yet. The index type is
// also kept once it is nonzero, so a later pointer does not replace it, not even one taken from
// the fallback below.
void OgTypeHandler::NoteMemory(const quillc::PaPointerType& pointer, std::uint8_t memory) {
    Memory& noted = memories_[memory];
    if (noted.pointerSize == 0)
        noted.pointerSize = static_cast<std::uint8_t>(std::min<std::uint64_t>(pointer.Size(), 255));
    if (noted.indexType != 0) return;
    if (const quillc::PaIntegerType* index = pointer.Index()) {
        noted.indexType = Basic(*index);
        return;
    }
    // A memory no index type was registered for: pointers step through it by a signed integer
    // of their own width (a byte for an 8-bit pointer, int for the others).
    noted.indexType = noted.pointerSize == 1 ? kPrimitive[kSignedCharCode] : kPrimitive[kIntCode];
}

// Changes nothing, so it can be repeated with the same result. Size records come sorted by index,
// three bytes each; the index fits its byte because the largest predefined one is 54.
void OgTypeHandler::Write(TvBuffer& out) const {
    for (const auto& [index, size] : basicSizes_)
        out.insert(out.end(), {t_size_type, static_cast<std::uint8_t>(index), size});
    for (const Record& record : records_) record(out);
}
