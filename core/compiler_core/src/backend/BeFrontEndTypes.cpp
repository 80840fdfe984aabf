/*
 * Answers the back end's questions about front-end types and symbols: size, alignment, kind,
 * related types, function signatures, storage and intrinsic numbers. Most type queries first go to
 * the underlying type and accept null, returning a neutral value instead of failing. The object
 * also numbers types, so that code which carries just an integer can get back to a type. That
 * table is its shared state: it grows as new kinds of type are asked for, and ids stay valid
 * because nothing here removes entries.
 */
#include "core/compiler_core/src/backend/BeFrontEndTypes.h"

#include "core/compiler_core/src/backend/IntrinsicMap.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace {

// Like the two helpers below, gives null both for a null type and for one of another kind, so
// callers test just the result.
const quillc::PaScalarType* Scalar(const quillc::PaType* type) {
    return type != nullptr ? type->Underlying()->AsScalarType() : nullptr;
}

const quillc::PaIntegerType* Integer(const quillc::PaType* type) {
    return type != nullptr ? type->Underlying()->AsIntegerType() : nullptr;
}

const quillc::PaDataType* Data(const quillc::PaType* type) {
    return type != nullptr ? type->Underlying()->AsDataType() : nullptr;
}

}  // namespace

// One instance for the whole process, so an id means the same type to all its users.
BeFrontEndTypes& BeFrontEndTypes::Instance() {
    static BeFrontEndTypes types;
    return types;
}

// Types with the same key share an id. Two structures with the same type code, size 8 and
// alignment 4 get one number, and TypeOfId then returns whichever was asked for first. An id
// therefore stands for how a type is handled, not for its exact declaration. Id 0 is kept for
// null.
std::int32_t BeFrontEndTypes::TypeId(const quillc::PaType* type) const {
    if (type == nullptr) return 0;
    const quillc::PaType* plain = type->Underlying();
    Key key;
    if (plain->AsFunctionType() != nullptr) {
        // Function types are keyed by their address, so different function types get different ids
        // even when their signatures match.
        key = Key(-1, plain, 0, 0);
    } else {
        const quillc::PaDataType* data = plain->AsDataType();
        // Void and types that are not data are not asked for a size; they enter the key with size
        // 0 and alignment 1.
        const bool sized = data != nullptr && plain->AsVoidType() == nullptr;
        const std::int64_t size = sized ? static_cast<std::int64_t>(data->Size()) : 0;
        const std::int32_t alignment = sized ? data->Alignment() : 1;
        const bool scalar = plain->AsScalarType() != nullptr;
        // The SsType pointer separates scalars that agree in code, size and alignment. For other
        // types it is left null, so it cannot split them.
        key = Key(plain->ParstType(), scalar ? static_cast<const void*>(plain->SsType()) : nullptr, size, alignment);
    }
    // The id offered is the table size plus one, so the first type gets 1 and id n lies at index n
    // - 1. When the key exists, emplace ignores the offer; adding to the table then would shift
    // later ids away from their types.
    auto [it, added] = ids_.emplace(key, static_cast<std::int32_t>(types_.size()) + 1);
    if (added) types_.push_back(type);
    return it->second;
}

// Id 0, negative ids and ids not yet given out yield null.
const quillc::PaType* BeFrontEndTypes::TypeOfId(std::int32_t id) const {
    return id >= 1 && id <= static_cast<std::int32_t>(types_.size()) ? types_[static_cast<std::size_t>(id - 1)]
                                                                     : nullptr;
}

const quillc::PaType* BeFrontEndTypes::VoidType() const { return quillc::PaVoidType::Instance(); }

// -1 means that the type has no size, as for null, void and function types, and stays distinct
// from a real size of 0.
std::int64_t BeFrontEndTypes::Size(const quillc::PaType* type) const {
    const quillc::PaDataType* data = Data(type);
    if (data == nullptr || data->AsVoidType() != nullptr) return -1;
    return static_cast<std::int64_t>(data->Size());
}

std::int32_t BeFrontEndTypes::Alignment(const quillc::PaType* type) const {
    const quillc::PaDataType* data = Data(type);
    return data != nullptr && data->AsVoidType() == nullptr ? data->Alignment() : 1;
}

std::int32_t BeFrontEndTypes::ArgumentAlignment(const quillc::PaType* type) const { return Alignment(type); }

std::uint32_t BeFrontEndTypes::BitSize(const quillc::PaType* type) const {
    const quillc::PaScalarType* scalar = Scalar(type);
    // A scalar reports its own bit count, which need not be eight times its size. Other types use
    // bytes: a structure of 6 bytes gives 48. The -1 of a type without size is raised to 0 first,
    // as it would otherwise become a huge unsigned number.
    return scalar != nullptr ? scalar->BitCount() : static_cast<std::uint32_t>(std::max<std::int64_t>(Size(type), 0) * 8);
}

bool BeFrontEndTypes::IsScalar(const quillc::PaType* type) const { return Scalar(type) != nullptr; }

bool BeFrontEndTypes::HasAggregateCode(const quillc::PaType* type) const {
    // A missing type counts as an aggregate, so callers that mean something else by null must test
    // for it first, as IsSpecialLong does.
    if (type == nullptr) return true;
    const quillc::PaType* plain = type->Underlying();
    if (plain->AsStructureType() == nullptr && plain->AsArrayType() == nullptr) return false;
    return quillc::PaTypeToOther::Instance().IsAggregateParst(plain->ParstType());
}

bool BeFrontEndTypes::IsInteger(const quillc::PaType* type) const { return Integer(type) != nullptr; }

// False also covers types that are not integers, so it does not by itself mean unsigned.
bool BeFrontEndTypes::IsSigned(const quillc::PaType* type) const {
    const quillc::PaIntegerType* integer = Integer(type);
    return integer != nullptr && integer->BasicType()->IsSigned();
}

bool BeFrontEndTypes::IsFloating(const quillc::PaType* type) const {
    return type != nullptr && type->Underlying()->AsFloatType() != nullptr;
}

bool BeFrontEndTypes::IsFixedPoint(const quillc::PaType* type) const {
    return type != nullptr && type->Underlying()->AsFixedPointType() != nullptr;
}

bool BeFrontEndTypes::IsPointer(const quillc::PaType* type) const {
    return type != nullptr && type->Underlying()->AsPointerType() != nullptr;
}

bool BeFrontEndTypes::IsVoid(const quillc::PaType* type) const {
    return type != nullptr && type->Underlying()->AsVoidType() != nullptr;
}

bool BeFrontEndTypes::IsVolatile(const quillc::PaType* type) const {
    // Asks the type as given, not the underlying one that the neighbouring tests use, because the
    // qualifier belongs to the type as declared.
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile();
}

// Structures, unions and arrays travel through memory: stores and arguments copy them.
bool BeFrontEndTypes::IsSpecialLong(std::int32_t typeId) const {
    const quillc::PaType* type = TypeOfId(typeId);
    // The null test matters: for an unknown id HasAggregateCode would answer true.
    return type != nullptr && HasAggregateCode(type);
}

const quillc::PaType* BeFrontEndTypes::PointerTo(const quillc::PaType* type) const {
    return type != nullptr ? type->PointerToDefault() : nullptr;
}

// Gives the type the memory attribute that the target uses for automatic variables. The type comes
// back unchanged when there is no target, when the target names no memory, or when the attribute
// is already right.
const quillc::PaType* BeFrontEndTypes::InAutomaticMemory(const quillc::PaType* type) const {
    const quillc::PaTargetControl* target = PaEDG::TargetControl();
    if (type == nullptr || target == nullptr) return type;
    quillc::PaDeclarationFacts facts;
    facts.automatic = true;
    const std::uint16_t memory = target->DefaultMemory(facts, false);
    // The range test must precede the cast to eight bits below, since a larger value would be cut
    // to the number of some other memory.
    if (memory >= fe::kNoMemory || (type->HasMemoryAttribute() && type->MemoryAttribute() == memory)) return type;
    const quillc::PaType* placed = type->WithMemoryAttribute(static_cast<std::uint8_t>(memory));
    // A type that cannot take the attribute is returned as it was, so a non-null argument never
    // gives null.
    return placed != nullptr ? placed : type;
}

const quillc::PaType* BeFrontEndTypes::Pointee(const quillc::PaType* type) const {
    const quillc::PaPointerType* pointer = type != nullptr ? type->Underlying()->AsPointerType() : nullptr;
    return pointer != nullptr ? pointer->Ref() : nullptr;
}

// Null for a type that is not an integer, so the result needs a check before use;
// NextSmallerInteger works the same way.
const quillc::PaType* BeFrontEndTypes::NextLargerInteger(const quillc::PaType* type) const {
    const quillc::PaIntegerType* integer = Integer(type);
    return integer != nullptr ? integer->BasicType()->NextLarger() : nullptr;
}

const quillc::PaType* BeFrontEndTypes::NextSmallerInteger(const quillc::PaType* type) const {
    const quillc::PaIntegerType* integer = Integer(type);
    return integer != nullptr ? integer->BasicType()->NextLesser() : nullptr;
}

// The size 2 is fixed here and not read from the target.
const quillc::PaType* BeFrontEndTypes::BasicInteger() const { return quillc::PaIntegerType::SmallestSignedOfSize(2); }

// Other types pass through unchanged, unlike in the two functions above, so this can be applied to
// any type.
const quillc::PaType* BeFrontEndTypes::UnderlyingInteger(const quillc::PaType* type) const {
    const quillc::PaIntegerType* integer = Integer(type);
    return integer != nullptr ? integer->BasicType() : type;
}

const quillc::PaFunctionType* BeFrontEndTypes::FunctionTypeOf(const quillc::PaFunctionSymbol* function) const {
    // The symbol's own type, not its underlying one: the function's attributes (interrupt,
    // monitor, task) and its memory qualify the type the declaration gave it.
    const quillc::PaType* type = function != nullptr ? function->Type() : nullptr;
    if (type == nullptr) return nullptr;
    const quillc::PaFunctionType* own = type->AsFunctionType();
    // The underlying type is the fallback for a declared type that does not itself answer as a
    // function type.
    return own != nullptr ? own : type->Underlying()->AsFunctionType();
}

const quillc::PaType* BeFrontEndTypes::ReturnType(const quillc::PaFunctionType* type) const {
    return type != nullptr ? type->ReturnType() : nullptr;
}

// A null type counts as having no parameters, so a loop over them simply does not run.
std::size_t BeFrontEndTypes::ParameterCount(const quillc::PaFunctionType* type) const {
    return type != nullptr ? type->NumberOfParameters() : 0;
}

const quillc::PaType* BeFrontEndTypes::ParameterType(const quillc::PaFunctionType* type, std::size_t index) const {
    return type != nullptr ? type->Parameter(index) : nullptr;
}

bool BeFrontEndTypes::IsPrototyped(const quillc::PaFunctionType* type) const {
    return type != nullptr && type->IsPrototyped();
}

bool BeFrontEndTypes::IsVarArgs(const quillc::PaFunctionType* type) const { return type != nullptr && type->IsVarArgs(); }

// The pointer must have been made from a PaSymbol pointer. The cast from void cannot check this,
// and the same holds for AsFunction and AbsoluteAddress.
bool BeFrontEndTypes::IsStatic(const void* variable) const {
    const auto* symbol = static_cast<const quillc::PaSymbol*>(variable);
    const quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
    return data != nullptr && data->HasStaticStorage();
}

const quillc::PaFunctionSymbol* BeFrontEndTypes::AsFunction(const void* symbol) const {
    return symbol != nullptr ? static_cast<const quillc::PaSymbol*>(symbol)->AsFunctionSymbol() : nullptr;
}

std::string BeFrontEndTypes::Name(const quillc::PaSymbol* symbol) const {
    return symbol != nullptr ? symbol->Name() : std::string();
}

// Returns -1 unless the name is in the map and the target, if there is one, accepts the
// declaration. A user's function that merely shares an intrinsic's name is thus left an ordinary
// function.
std::int32_t BeFrontEndTypes::IntrinsicNumber(const quillc::PaFunctionSymbol* function) const {
    if (function == nullptr) return -1;
    const std::string name = function->Name();
    if (!IntrinsicMap::Instance().Contains(name)) return -1;
    // The target tells whether the function, as declared, is its intrinsic of that name.
    const quillc::PaTargetControl* target = PaEDG::TargetControl();
    quillc::PaIntrinsicFunctionNumber number = 0;
    // The target's own number is not used; the result comes from the map. Without a target the
    // name alone decides.
    if (target != nullptr && !target->IsIntrinsicFunction(*function, number)) return -1;
    return IntrinsicMap::Instance().Number(name);
}

// The address is written only when the result is true, so callers must test the result before
// reading it. The location is cut to 32 bits.
bool BeFrontEndTypes::AbsoluteAddress(const void* symbol, std::uint32_t& address) const {
    const auto* plain = static_cast<const quillc::PaSymbol*>(symbol);
    const quillc::PaVariableSymbol* variable = plain != nullptr ? plain->AsVariableSymbol() : nullptr;
    if (variable == nullptr || !variable->IsLocated()) return false;
    address = static_cast<std::uint32_t>(variable->Location());
    return true;
}
