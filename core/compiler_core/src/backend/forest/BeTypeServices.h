#pragma once
#include <cstdint>
#include <string>

namespace quillc {
class PaFunctionSymbol;
class PaFunctionType;
class PaSymbol;
class PaType;
}  // namespace quillc

// What the generic code generator asks of the front end's types and symbols. The code
// generator is a library below the front-end adaptor, so it asks through this interface; the
// compiler answers it from the front end's type model, tests from a table of their own.
// Types are the front end's objects, only carried and compared here; a type id is the 16-bit
// number of a type's target type, the same for types the target does not tell apart.
class BeTypeServices {
public:
    virtual ~BeTypeServices() = default;

    virtual std::int32_t TypeId(const quillc::PaType* type) const = 0;
    // The type registered for an id (any of the types with that id); null for an unknown id.
    virtual const quillc::PaType* TypeOfId(std::int32_t id) const = 0;
    virtual const quillc::PaType* VoidType() const = 0;

    // Sizes in bytes; -1 when the type has none (functions, incomplete types).
    virtual std::int64_t Size(const quillc::PaType* type) const = 0;
    virtual std::int32_t Alignment(const quillc::PaType* type) const = 0;
    // The alignment of a value of the type passed as an argument.
    virtual std::int32_t ArgumentAlignment(const quillc::PaType* type) const = 0;
    virtual std::uint32_t BitSize(const quillc::PaType* type) const = 0;

    virtual bool IsScalar(const quillc::PaType* type) const = 0;
    // Whether the type's code is one of the aggregates' (structure, union, array). A structure
    // may have a scalar's code: the front end gives a structure whose only member has its size
    // and alignment that member's code, and a structure of a size class that class's code.
    virtual bool HasAggregateCode(const quillc::PaType* type) const { return !IsScalar(type); }
    virtual bool IsInteger(const quillc::PaType* type) const = 0;
    virtual bool IsSigned(const quillc::PaType* type) const = 0;
    virtual bool IsFloating(const quillc::PaType* type) const = 0;
    virtual bool IsFixedPoint(const quillc::PaType* type) const = 0;
    virtual bool IsPointer(const quillc::PaType* type) const = 0;
    virtual bool IsVoid(const quillc::PaType* type) const = 0;
    virtual bool IsVolatile(const quillc::PaType* type) const = 0;
    // The three long types that calls, stores and arguments move through memory.
    virtual bool IsSpecialLong(std::int32_t typeId) const = 0;

    virtual const quillc::PaType* PointerTo(const quillc::PaType* type) const = 0;
    // The type placed in the memory of automatic variables, where the frame lies; the type
    // itself where there is no such memory.
    virtual const quillc::PaType* InAutomaticMemory(const quillc::PaType* type) const { return type; }
    // The type a pointer points to; null for a type that is no pointer.
    virtual const quillc::PaType* Pointee(const quillc::PaType* type) const = 0;
    // The integer types of the same signedness one size up or down; null at either end.
    virtual const quillc::PaType* NextLargerInteger(const quillc::PaType* type) const = 0;
    virtual const quillc::PaType* NextSmallerInteger(const quillc::PaType* type) const = 0;
    // The integer type the front end calculates in ("int").
    virtual const quillc::PaType* BasicInteger() const = 0;
    // The type an enumeration stands for; the type itself for others.
    virtual const quillc::PaType* UnderlyingInteger(const quillc::PaType* type) const = 0;

    virtual const quillc::PaFunctionType* FunctionTypeOf(const quillc::PaFunctionSymbol* function) const = 0;
    virtual const quillc::PaType* ReturnType(const quillc::PaFunctionType* type) const = 0;
    virtual std::size_t ParameterCount(const quillc::PaFunctionType* type) const = 0;
    virtual const quillc::PaType* ParameterType(const quillc::PaFunctionType* type, std::size_t index) const = 0;
    virtual bool IsPrototyped(const quillc::PaFunctionType* type) const = 0;
    virtual bool IsVarArgs(const quillc::PaFunctionType* type) const = 0;

    // Whether a variable's storage is static (not in the frame).
    virtual bool IsStatic(const void* variable) const = 0;
    // The function symbol behind a callee's symbol, or null.
    virtual const quillc::PaFunctionSymbol* AsFunction(const void* symbol) const = 0;
    virtual std::string Name(const quillc::PaSymbol* symbol) const = 0;
    // The intrinsic number of a function, or -1 when it is none.
    virtual std::int32_t IntrinsicNumber(const quillc::PaFunctionSymbol* function) const = 0;
    // Whether an object sits at an absolute address, and which.
    virtual bool AbsoluteAddress(const void* symbol, std::uint32_t& address) const = 0;
};
