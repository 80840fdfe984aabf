/*
 * Walks the front end's initializer of one static object and reports it to a
 * PaInitializerBasicType visitor as typed values and gaps in address order. TraverseBasicTypes
 * dispatches on the kind of initialization and hands a constant to Traverse, which passes
 * aggregates to TraverseStructure and TraverseArray; these call Traverse again for their members.
 * Each walk returns the number of bytes it covered, and its caller uses that count to place what
 * follows and to fill gaps with Skip. A wrong count would therefore shift the data after it.
 * InstallFactory registers the walker with PaVariableSymbolEDG.
 */
#include "core/compiler_core/src/ir/PaInitializerEDG.h"

#include <algorithm>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/ir/PaFloatOperations.h"
#include "core/compiler_core/src/ir/PaInitializerBasicType.h"
#include "core/compiler_core/src/ir/PaSymbolEDG.h"
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

constexpr const char* kTraverse = "PaInitializerEDG - Traverse";

// Callers do not count on this ending the program: they go on to a return or break of their own.
void Fail(const char* module, const char* text) { MsConsole::Instance().InternalError(module, text); }

PaType* TypeOf(const fe::TypeRecord* record) { return PaAllTypesEDG::Create(record); }

// Looks through type references to the record that holds the size; a null record counts as 0.
std::uint64_t SizeOf(const fe::TypeRecord* record) {
    return record != nullptr ? fe::SkipTypeRefs(record)->size : 0;
}

// The target's bits per character.
std::uint16_t CharacterBits() { return fe::Config().charBits; }

// One signed 64-bit integral type, made on first use and kept for the process.
const SsAbstractType* AddressOffsetType() {
    static const SsIntegralType type(64, true);
    return &type;
}

// Finds the symbol an address is based on: first a segment operator, then the entity's own
// symbol-table entry, and last the base kind. The result is null after a failure, and Traverse
// still passes that on to the visitor.
const PaSymbol* AddressBase(const fe::Constant& constant, bool pointerTyped) {
    PaSymbolTableEDG& table = PaSymbolTableEDG::Instance();
    // A segment operator's address is that of the symbol standing for the segment.
    if (constant.subKind == fe::kSegmentOperatorSubKind && constant.segment != nullptr)
        return table.ForConstant(&constant);
    // An entity with a symbol-table entry says itself what it is.
    if (constant.addressEntity != nullptr && constant.addressEntity->entry != nullptr &&
        constant.addressBase != fe::AddressBase::Constant && constant.addressBase != fe::AddressBase::Self)
        return table.ForEntry(constant.addressEntity->entry);
    // The casts rely on addressBase naming the record type that addressEntity really points to.
    switch (constant.addressBase) {
    case fe::AddressBase::Routine:
        return table.ForRoutine(static_cast<const fe::Routine*>(constant.addressEntity));
    case fe::AddressBase::Variable:
        return table.ForVariable(static_cast<const fe::Variable*>(constant.addressEntity));
    case fe::AddressBase::Constant:
        return table.ForConstant(static_cast<const fe::Constant*>(constant.addressEntity));
    // The address constant is its own base here. That is accepted only for a pointer type;
    // otherwise control leaves the switch and reaches the failure below.
    case fe::AddressBase::Self:
        if (pointerTyped)
            return table.ForConstant(&constant);
        break;
    }
    Fail(kTraverse, "funny address abk_type");
    return nullptr;
}

}  // namespace

// Begin and End frame every kind of initialization, and the result is whatever the visitor's End
// returns.
bool PaInitializerEDG::TraverseBasicTypes(PaInitializerBasicType& visitor) {
    visitor.Begin();
    switch (kind_) {
    case static_cast<std::uint8_t>(fe::InitKind::None):
        if (size_ != 0)
            visitor.Zero(size_);
        break;
    case static_cast<std::uint8_t>(fe::InitKind::ConstantInit): {
        const std::uint64_t covered = Traverse(visitor, constant_);
        // The comparison comes before the subtraction because the sizes are unsigned and would
        // wrap. A 16-byte object whose constant covers 12 bytes gets Skip(4).
        if (size_ > covered)
            visitor.Skip(size_ - covered);
        break;
    }
    case static_cast<std::uint8_t>(fe::InitKind::Dynamic):
        Fail("PaInitializerEDG - TraverseBasicTypes", "Dynamic initialization here");
        break;
    // There is no constant to walk, and the whole object is reported as a gap, unlike None, which
    // is reported through Zero.
    case static_cast<std::uint8_t>(fe::InitKind::Implicit):
        if (size_ != 0)
            visitor.Skip(size_);
        break;
    case static_cast<std::uint8_t>(fe::InitKind::LocalStaticDeferred):
        Fail("PaInitializerEDG - TraverseBasicTypes", "Func local initialization here");
        break;
    default:
        Fail("PaInitializerEDG - TraverseBasicTypes", "Funny initialization here");
        break;
    }
    return visitor.End();
}

// Emits one constant and returns the bytes it accounts for. A null constant emits nothing and
// returns 0, leaving the gap to the caller. Scalars and strings return their type's full size even
// after a failure, so later members keep their places.
std::uint64_t PaInitializerEDG::Traverse(PaInitializerBasicType& visitor, const fe::Constant* constant) {
    if (constant == nullptr)
        return 0;
    const fe::TypeRecord* record = constant->type != nullptr ? fe::SkipTypeRefs(constant->type) : nullptr;
    PaType* type = TypeOf(constant->type);
    const std::uint64_t size = SizeOf(constant->type);
    // With this bit set an integer constant may have a pointer type, a floating constant must have
    // a fixed-point type, and a string is refused.
    const bool flag = (constant->flags & 1) != 0;
    switch (constant->kind) {
    case fe::ConstantKind::Integer:
        if (flag && type != nullptr && type->AsPointerType() != nullptr) {
            visitor.IntegerAsPointer(*type, SsValue(type->SsType(), constant->integerText.c_str()));
        } else if (type != nullptr && type->AsIntegerType() != nullptr) {
            visitor.Integer(*type, SsValue(type->SsType(), constant->integerText.c_str()));
        } else {
            Fail(kTraverse, "funny integer");
        }
        return size;
    case fe::ConstantKind::String: {
        PaArrayType* array = type != nullptr ? type->Underlying()->AsArrayType() : nullptr;
        PaType* element = array != nullptr ? array->Element() : nullptr;
        // Counted in target characters, not host bytes; an element of unknown size gives 0 and is
        // treated as narrow below.
        const std::uint64_t elementSize = element != nullptr && element->AsDataType() != nullptr
                                              ? element->AsDataType()->Size()
                                              : 0;
        if (flag || array == nullptr || element == nullptr || element->AsIntegerType() == nullptr) {
            Fail(kTraverse, "implicit cast for string");
        } else if (elementSize <= 1) {
            visitor.String(constant->stringLength, constant->stringChars, CharacterBits());
        } else {
            const auto wideSize = static_cast<std::uint16_t>(elementSize);
            // Rounds the element's bits up to whole bytes: two 16-bit characters give (32 + 7) / 8
            // = 4, two 8-bit ones (16 + 7) / 8 = 2.
            const auto bytes = static_cast<std::uint16_t>((static_cast<std::uint16_t>(wideSize * CharacterBits()) + 7) / 8);
            visitor.WideString(constant->stringLength, constant->stringChars, bytes, wideSize);
        }
        // An array longer than its literal ends in zeros.
        if (const std::uint64_t written = constant->stringLength * (elementSize == 0 ? 1 : elementSize); size > written)
            visitor.Skip(size - written);
        return size;
    }
    case fe::ConstantKind::Float: {
        const bool fixed = flag && type != nullptr && type->AsFixedPointType() != nullptr;
        SsValue value(type != nullptr ? type->SsType() : nullptr);
        // This test also catches a null type, which the branches after it dereference.
        if (!fixed && (flag || type == nullptr || type->AsFloatType() == nullptr))
            Fail(kTraverse, "funny float");
        else if (!PaFloatConstantValue(*constant, type->SsType(), value))
            Fail(kTraverse, "float constant without value");
        else if (fixed)
            visitor.FixedPoint(*type, value);
        else
            visitor.Float(*type, value);
        return size;
    }
    case fe::ConstantKind::Address: {
        const bool pointer = type != nullptr && type->AsPointerType() != nullptr;
        const PaSymbol* base = AddressBase(*constant, pointer);
        const int addressKind = static_cast<int>(constant->addressBase);
        if (type != nullptr && type->AsIntegerType() != nullptr) {
            // For an integer the offset is held in the integer's own type, not in the 64-bit
            // offset type used for pointers.
            SsValue value(type->SsType());
            value.AssignSigned64(constant->addressOffset);
            visitor.AddressAsInteger(*type, addressKind, base, value);
        } else if (pointer) {
            SsValue value(AddressOffsetType());
            // Only the low 32 bits of the offset count, and they are read as signed: 0xFFFFFFFC
            // becomes -4.
            value.AssignSigned64(static_cast<std::int32_t>(constant->addressOffset & 0xFFFFFFFF));
            visitor.Address(*type, addressKind, base, value);
        } else {
            Fail(kTraverse, "funny address type");
        }
        return size;
    }
    case fe::ConstantKind::Aggregate:
        if (record != nullptr && (record->kind == fe::TypeKind::Class || record->kind == fe::TypeKind::Struct ||
                                  record->kind == fe::TypeKind::Union))
            return TraverseStructure(visitor, constant);
        if (record != nullptr && record->kind == fe::TypeKind::Array)
            return TraverseArray(visitor, constant);
        // An aggregate whose type is neither a structure, a union nor an array has no layout to
        // follow, so its full size becomes one gap.
        if (size != 0)
            visitor.Skip(size);
        return size;
    // Walks the same constant once per repeat, taking the first element when there is no operand.
    // The result is the sum of the walks, not the size of the constant's type: three repeats of a
    // 4-byte integer return 12.
    case fe::ConstantKind::Repetition: {
        std::uint64_t total = 0;
        for (std::uint64_t i = 0; i < constant->repeatCount; ++i)
            total += Traverse(visitor, constant->operand != nullptr ? constant->operand
                                                                    : (constant->elements.empty() ? nullptr
                                                                                                  : constant->elements[0]));
        return total;
    }
    default:
        Fail(kTraverse, "Funny kind here");
        return size;
    }
}

// Moves through fields and elements in step, with `position` as the number of bytes reported so
// far. The loop ends when either list runs out, so a union with one element emits just that member
// and then its remaining bytes.
std::uint64_t PaInitializerEDG::TraverseStructure(PaInitializerBasicType& visitor, const fe::Constant* constant) {
    const fe::TypeRecord* record = fe::SkipTypeRefs(constant->type);
    const std::uint64_t size = record->size;
    std::uint64_t position = 0;
    const fe::FieldRecord* field = record->fields;
    // An unnamed bit-field has no element in the constant. It has to be passed over at the start
    // and after each advance, or the elements would pair with the wrong fields.
    auto skipUnnamedBitFields = [&] {
        while (field != nullptr && (field->flags & fe::kFieldBitField) != 0 && field->name == nullptr)
            field = field->next;
    };
    std::size_t element = 0;
    const std::vector<const fe::Constant*>& elements = constant->elements;
    skipUnnamedBitFields();
    while (element < elements.size() && field != nullptr) {
        const bool bitField = (field->flags & fe::kFieldBitField) != 0;
        // A bit-field is placed by the start of its storage unit, since its own offset can lie
        // further inside that unit.
        const std::uint64_t start = bitField ? field->byteOffset : field->offset;
        // Alignment padding shows up here: a 1-byte member followed by one at offset 4 gives
        // Skip(3).
        if (start > position) {
            visitor.Skip(start - position);
            position = start;
        }
        if (bitField) {
            PaType* fieldType = TypeOf(field->type);
            PaIntegerType* integer = fieldType != nullptr ? fieldType->AsIntegerType() : nullptr;
            // Bit-fields are merged in the unsigned form of the first field's type, whose size
            // also sets the extent of the unit.
            PaIntegerType* unitType = integer != nullptr ? integer->Unsigned() : nullptr;
            if (unitType == nullptr) {
                Fail(kTraverse, "Expected an integer constant");
                return position;
            }
            const std::uint64_t unitSize = unitType->Size();
            const std::uint64_t unitEnd = start + unitSize;
            SsValue value(unitType->SsType());
            // Gathers the bit-fields that begin before the end of the unit. One at or past the end
            // is left for the next round of the outer loop, which opens a new unit.
            while (field != nullptr && (field->flags & fe::kFieldBitField) != 0 && field->offset < unitEnd &&
                   element < elements.size()) {
                const fe::Constant* e = elements[element];
                if (e == nullptr || e->kind != fe::ConstantKind::Integer) {
                    Fail(kTraverse, "Expected an integer constant");
                    return position;
                }
                const SsValue one(unitType->SsType(), 1);
                SsValue mask = (one << SsValue(unitType->SsType(), field->bitWidth)) - one;
                // A field as wide as the unit would need a shift by the full width, so its mask is
                // set to all ones directly.
                if (field->bitWidth >= unitType->BitCount())
                    mask = SsValue(unitType->SsType(), -1);
                SsValue bits(unitType->SsType());
                // Converting before masking keeps negative values right: -1 becomes all ones, and
                // a 3-bit mask of (1 << 3) - 1 = 7 leaves 7.
                bits.CastAssign(SsValue(TypeOf(e->type)->SsType(), e->integerText.c_str()));
                // Counts bits from the start of the unit: with 8-bit characters, a unit at 4 and a
                // field at offset 5 and bit 2, the shift is (5 - 4) * 8 + 2 = 10.
                const auto shift = static_cast<std::int32_t>((field->offset - start) * CharacterBits() + field->bitOffset);
                value = value | ((bits & mask) << SsValue(unitType->SsType(), shift));
                field = field->next;
                ++element;
                skipUnnamedBitFields();
            }
            visitor.Integer(*unitType, value);
            // The unit went out as one integer, so the position moves by its whole size even if
            // the fields fill only some of its bits.
            position += unitSize;
            continue;
        }
        const fe::Constant* e = elements[element];
        if (e != nullptr && e->kind == fe::ConstantKind::Kind12) {
            // The front end never puts this kind inside an aggregate; skipping it would shift
            // every following member to the wrong bytes.
            Fail(kTraverse, "Funny kind here");
            return position;
        }
        // A null element adds 0 here; the Skip before the next field or at the end makes up for
        // it.
        position += Traverse(visitor, e);
        field = field->next;
        ++element;
        skipUnnamedBitFields();
    }
    // Covers trailing padding as well as fields for which the constant has no element.
    if (position < size) {
        visitor.Skip(size - position);
        position = size;
    }
    return position;
}

std::uint64_t PaInitializerEDG::TraverseArray(PaInitializerBasicType& visitor, const fe::Constant* constant) {
    const fe::TypeRecord* record = fe::SkipTypeRefs(constant->type);
    const std::uint64_t elementSize = SizeOf(record->referenced);
    std::uint64_t position = 0;
    const std::vector<const fe::Constant*>& elements = constant->elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::uint64_t n = Traverse(visitor, elements[i]);
        // The last element is not padded on its own, because the final Skip covers its rest
        // together with the missing elements. For a 16-byte array of 4-byte elements given as null
        // and an integer, the calls are Skip(4), Integer, Skip(8).
        if (i + 1 == elements.size()) {
            position += n;
        } else if (n < elementSize) {
            visitor.Skip(elementSize - n);
            position += elementSize;
        } else {
            // One entry can cover several places: a repetition of three 4-byte values returns 12
            // and moves the position by all three.
            position += n;
        }
    }
    if (position < record->size) {
        visitor.Skip(record->size - position);
        position = record->size;
    }
    return position;
}

void PaInitializerEDG::InstallFactory() {
    PaVariableSymbolEDG::SetInitializerFactory(
        [](int kind, const fe::Constant* constant, std::uint64_t size, int) -> PaVariableSymbolEDG::InitializerPtr {
            // The kind is narrowed to the 8 bits that TraverseBasicTypes compares with. The
            // pointer carries its own deleter, which destroys the walker through PaInitializer.
            return {new PaInitializerEDG(static_cast<std::uint8_t>(kind), constant, size),
                    [](PaInitializer* initializer) { delete initializer; }};
        });
}

}  // namespace quillc
