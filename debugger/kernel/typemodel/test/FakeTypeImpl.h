#pragma once
#include <string>

#include "debugger/kernel/typemodel/PaTypeImpl.h"

// A type implementation whose answers a test sets field by field; the operations a test does not
// set answer zero, null or false. It counts its releases instead of deleting itself, so one fake
// can serve several handles in turn.
struct FakeTypeImpl : PaTypeImpl {
    int releases = 0;
    bool equals = false;
    std::uint16_t memoryAttribute = 255;
    std::uint16_t defaultData = 255;
    std::uint16_t defaultCode = 255;
    std::uint16_t askedAttribute = 0;
    const PaType* withMemory = nullptr;
    const PaPointerType* pointerTo = nullptr;
    const PaIntegerType* basicType = nullptr;
    const PaTypeTranslation* translation = nullptr;
    const PaSymbol* typedefSymbol = nullptr;
    const PaStructureType* namedType = nullptr;
    std::string tag;
    const PaType* ref = nullptr;
    int fieldCount = 0;
    std::uint64_t size = 0;

    void Release() override { ++releases; }

    const PaType* Underlying() const override { return nullptr; }
    bool Equals(const PaTypeImpl&) const override { return equals; }
    bool HasMemoryAttribute() const override { return memoryAttribute != 255; }
    std::uint16_t MemoryAttribute() const override { return memoryAttribute; }
    const PaType* WithMemoryAttribute(std::uint16_t attribute) const override {
        const_cast<FakeTypeImpl*>(this)->askedAttribute = attribute;
        return withMemory;
    }
    const PaType* Unqualified() const override { return nullptr; }
    const PaPointerType* PointerTo() const override { return pointerTo; }
    void Print(std::ostream&, std::uint32_t) const override {}
    void Declare(const std::string&, std::ostream&, std::uint32_t) const override {}
    std::uint64_t Size() const override { return size; }
    bool HasTargetDataTypeAttribute(std::uint32_t) const override { return false; }
    std::uint32_t MaxTargetDataTypeAttribute() const override { return 0; }
    bool IsVolatile() const override { return false; }
    bool IsConst() const override { return false; }
    bool IsRestrict() const override { return false; }
    const PaDataType* ConstVariant() const override { return nullptr; }
    const PaDataType* VolatileVariant() const override { return nullptr; }
    const PaDataType* RestrictVariant() const override { return nullptr; }
    const PaDataType* NonConstVariant() const override { return nullptr; }
    const PaDataType* NonVolatileVariant() const override { return nullptr; }
    const PaDataType* NonRestrictVariant() const override { return nullptr; }
    int CType() const override { return 0; }
    bool IsSigned() const override { return false; }
    const PaIntegerType* BasicType() const override { return basicType; }
    std::string Tag() const override { return tag; }
    void Constants(PaEnumTypeConstantIterator&) const override {}
    const PaType* Ref() const override { return ref; }
    const PaIntegerType* Index() const override { return nullptr; }
    const PaDataType* Element() const override { return nullptr; }
    std::uint64_t NumberOfElements() const override { return 0; }
    std::uint32_t NumberOfFields() const override { return static_cast<std::uint32_t>(fieldCount); }
    const PaDataType* Field(std::uint32_t) const override { return nullptr; }
    std::string FieldName(std::uint32_t) const override { return {}; }
    bool IsBitfield(std::uint32_t) const override { return false; }
    std::uint64_t ByteOffset(std::uint32_t) const override { return 0; }
    std::uint32_t BitOffset(std::uint32_t) const override { return 0; }
    std::uint32_t BitWidth(std::uint32_t) const override { return 0; }
    PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType&) const override;
    void VisitElements(PaTypeVisitor&) const override {}
    const PaType* ReturnType() const override { return nullptr; }
    std::uint32_t NumberOfParameters() const override { return 0; }
    const PaType* Parameter(std::uint32_t) const override { return nullptr; }
    bool IsVarArgs() const override { return false; }
    bool IsPrototyped() const override { return false; }
    bool HasTargetFunctionTypeAttribute(std::uint32_t) const override { return false; }
    std::uint32_t MaxTargetFunctionTypeAttribute() const override { return 0; }
    bool IsInterrupt() const override { return false; }
    bool IsTrap() const override { return false; }
    bool IsMonitor() const override { return false; }
    bool IsTask() const override { return false; }
    const PaFunctionType* InterruptVariant() const override { return nullptr; }
    const PaFunctionType* TrapVariant() const override { return nullptr; }
    const PaFunctionType* MonitorVariant() const override { return nullptr; }
    const PaFunctionType* TaskVariant() const override { return nullptr; }
    const PaFunctionType* NonInterruptVariant() const override { return nullptr; }
    const PaFunctionType* NonTrapVariant() const override { return nullptr; }
    const PaFunctionType* NonMonitorVariant() const override { return nullptr; }
    const PaFunctionType* NonTaskVariant() const override { return nullptr; }
    bool IsReference() const override { return false; }
    bool DeclaredWithClassKeyword() const override { return false; }
    bool IsConstMemberFunction() const override { return false; }
    bool IsVolatileMemberFunction() const override { return false; }
    std::uint32_t UnloweredNumberOfParameters() const override { return 0; }
    const PaType* UnloweredParameter(std::uint32_t) const override { return nullptr; }
    PaTypeExpanded::BaseImpl* Bases(const PaStructureType&) const override { return nullptr; }
    PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const PaStructureType&) const override { return nullptr; }
    const PaStructureType* NamedType(const PaType&) const override { return namedType; }
    const PaSymbol* Typedef(const PaType&) const override { return typedefSymbol; }
    bool HasTypedef(const PaType&) const override { return typedefSymbol != nullptr; }
    std::string SimpleTag(const PaType&) const override { return {}; }
    const PaType* UnderlyingOnce() const override { return nullptr; }
    void PrintAlternative(std::ostream&, std::uint32_t) const override {}
    const PaType* PtrToMemberRef() const override { return nullptr; }
    const PaType* PtrToMemberClass() const override { return nullptr; }
    const PaDataType* PtrToMemberLoweredType() const override { return nullptr; }
    std::uint16_t DefaultDataMemoryAttribute() const override { return defaultData; }
    std::uint16_t DefaultCodeMemoryAttribute() const override { return defaultCode; }
    const PaTypeTranslation* TypeTranslation() const override { return translation; }
};

// Field iteration over `count` entries that share one field object; the position is the state.
struct FakeFieldIteratorImpl : PaStructureType::FieldIteratorImpl {
    struct FieldImpl : PaStructureType::AField::Impl {
        Impl* Clone() const override { return new FieldImpl(*this); }
        const PaDataType* Type() const override { return nullptr; }
        std::string Name() const override { return "f"; }
        bool IsBitfield() const override { return false; }
        std::uint64_t ByteOffset() const override { return 0; }
        std::uint32_t BitOffset() const override { return 0; }
        std::uint32_t BitWidth() const override { return 0; }
        int Access() const override { return 0; }
        bool HasMemberFlag80() const override { return false; }
        const PaDataType* AsBase(bool&, int&) const override { return nullptr; }
        const PaDataType* Kind8Type() const override { return nullptr; }
        bool IsKind4() const override { return false; }
    };

    FakeFieldIteratorImpl(int position, int count) : position(position), count(count) {}
    FieldIteratorImpl* Clone() const override { return new FakeFieldIteratorImpl(position, count); }
    void Next() override { ++position; }
    const PaStructureType::AField& Current() const override { return field; }
    bool AtEnd() const override { return position >= count; }
    bool Equals(const FieldIteratorImpl& other) const override {
        const auto* same = dynamic_cast<const FakeFieldIteratorImpl*>(&other);
        return same && same->position == position;
    }

    int position;
    int count;
    PaStructureType::AField field{new FieldImpl};
};

inline PaStructureType::FieldIteratorImpl* FakeTypeImpl::FieldsBegin(const PaStructureType&) const {
    return new FakeFieldIteratorImpl(0, fieldCount);
}
