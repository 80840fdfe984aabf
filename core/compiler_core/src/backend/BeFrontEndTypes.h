#pragma once
#include <map>
#include <tuple>
#include <vector>

#include "core/compiler_core/src/backend/forest/BeTypeServices.h"

// The type services of the compiler, answered from the front end's type model. A type id
// stands for a target type: types the target does not tell apart (the same parse-tree type,
// target value type and size; qualifiers and typedef names aside) share one id, so that a
// conversion between them needs no node. Ids are handed out in the order types are first
// asked about, from 1; the first type asked with an id is the one the id answers.
class BeFrontEndTypes : public BeTypeServices {
public:
    static BeFrontEndTypes& Instance();

    std::int32_t TypeId(const quillc::PaType* type) const override;
    const quillc::PaType* TypeOfId(std::int32_t id) const override;
    const quillc::PaType* VoidType() const override;
    std::int64_t Size(const quillc::PaType* type) const override;
    std::int32_t Alignment(const quillc::PaType* type) const override;
    std::int32_t ArgumentAlignment(const quillc::PaType* type) const override;
    std::uint32_t BitSize(const quillc::PaType* type) const override;
    bool IsScalar(const quillc::PaType* type) const override;
    bool HasAggregateCode(const quillc::PaType* type) const override;
    bool IsInteger(const quillc::PaType* type) const override;
    bool IsSigned(const quillc::PaType* type) const override;
    bool IsFloating(const quillc::PaType* type) const override;
    bool IsFixedPoint(const quillc::PaType* type) const override;
    bool IsPointer(const quillc::PaType* type) const override;
    bool IsVoid(const quillc::PaType* type) const override;
    bool IsVolatile(const quillc::PaType* type) const override;
    bool IsSpecialLong(std::int32_t typeId) const override;
    const quillc::PaType* PointerTo(const quillc::PaType* type) const override;
    const quillc::PaType* InAutomaticMemory(const quillc::PaType* type) const override;
    const quillc::PaType* Pointee(const quillc::PaType* type) const override;
    const quillc::PaType* NextLargerInteger(const quillc::PaType* type) const override;
    const quillc::PaType* NextSmallerInteger(const quillc::PaType* type) const override;
    const quillc::PaType* BasicInteger() const override;
    const quillc::PaType* UnderlyingInteger(const quillc::PaType* type) const override;
    const quillc::PaFunctionType* FunctionTypeOf(const quillc::PaFunctionSymbol* function) const override;
    const quillc::PaType* ReturnType(const quillc::PaFunctionType* type) const override;
    std::size_t ParameterCount(const quillc::PaFunctionType* type) const override;
    const quillc::PaType* ParameterType(const quillc::PaFunctionType* type, std::size_t index) const override;
    bool IsPrototyped(const quillc::PaFunctionType* type) const override;
    bool IsVarArgs(const quillc::PaFunctionType* type) const override;
    bool IsStatic(const void* variable) const override;
    const quillc::PaFunctionSymbol* AsFunction(const void* symbol) const override;
    std::string Name(const quillc::PaSymbol* symbol) const override;
    std::int32_t IntrinsicNumber(const quillc::PaFunctionSymbol* function) const override;
    bool AbsoluteAddress(const void* symbol, std::uint32_t& address) const override;

private:
    // Parse-tree type, target value type, size, alignment.
    using Key = std::tuple<int, const void*, std::int64_t, std::int32_t>;
    mutable std::map<Key, std::int32_t> ids_;
    mutable std::vector<const quillc::PaType*> types_;
};
