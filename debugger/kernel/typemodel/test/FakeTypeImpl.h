/*
 * Lets tests steer a type handle without real debug information and see what the handle asks for.
 * A test fills in the fields of a fake and builds handles on its address; a handle's question
 * arrives as a virtual call, which reads a field or gives a fixed answer. Struct fields take a
 * second path: FieldsBegin builds an iterator from the current fieldCount, and that iterator then
 * runs on its own copy of the count. A fake must outlive its handles, because they still call
 * Release on it when they let go.
 */
#pragma once
#include <string>

#include "debugger/kernel/typemodel/PaTypeImpl.h"

// A type implementation whose answers a test sets field by field; the operations a test does not
// set answer zero, null or false. It counts its releases instead of deleting itself, so one fake
// can serve several handles in turn.
struct FakeTypeImpl : dbginfo::PaTypeImpl {
    // Goes up by one per Release call, so a test can compare it with the number of handles it
    // destroyed.
    int releases = 0;
    bool equals = false;
    // 255 means "no attribute"; HasMemoryAttribute is derived from this value, so the two answers
    // cannot contradict each other. Setting 5, for example, makes HasMemoryAttribute true and
    // MemoryAttribute 5.
    std::uint16_t memoryAttribute = 255;
    // The two defaults use the same 255 for "none". They are separate fields so that a test can
    // give them different values and tell which one a handle picked.
    std::uint16_t defaultData = 255;
    std::uint16_t defaultCode = 255;
    // The argument of the latest WithMemoryAttribute call. It starts at 0, so a test that looks
    // for 0 to prove that no call came must not use 0 as a default attribute.
    std::uint16_t askedAttribute = 0;
    // The pointers from here on are borrowed: the fake hands them out as they are and never frees
    // them, so what they point to has to live as long as it may be asked for.
    const dbginfo::PaType* withMemory = nullptr;
    const dbginfo::PaPointerType* pointerTo = nullptr;
    const dbginfo::PaIntegerType* basicType = nullptr;
    const dbginfo::PaTypeTranslation* translation = nullptr;
    const dbginfo::PaSymbol* typedefSymbol = nullptr;
    const dbginfo::PaStructureType* namedType = nullptr;
    std::string tag;
    const dbginfo::PaType* ref = nullptr;
    // Signed here, but cast to unsigned in NumberOfFields, so it must not be negative. An iterator
    // copies it when it is created; a later change affects new iterators and not the existing
    // ones.
    int fieldCount = 0;
    std::uint64_t size = 0;

    // Must not delete: tests keep fakes as local variables, and deleting one of those would be
    // undefined behaviour.
    void Release() override { ++releases; }

    const dbginfo::PaType* Underlying() const override { return nullptr; }
    bool Equals(const dbginfo::PaTypeImpl&) const override { return equals; }
    bool HasMemoryAttribute() const override { return memoryAttribute != 255; }
    std::uint16_t MemoryAttribute() const override { return memoryAttribute; }
    // Answers the same preset type whatever attribute is asked for. A test therefore checks the
    // attribute through askedAttribute and the result through withMemory.
    const dbginfo::PaType* WithMemoryAttribute(std::uint16_t attribute) const override {
        // The interface makes this operation const, so recording the argument needs the cast.
        // Writing through it is defined as long as the fake itself was not declared const.
        const_cast<FakeTypeImpl*>(this)->askedAttribute = attribute;
        return withMemory;
    }
    const dbginfo::PaType* Unqualified() const override { return nullptr; }
    const dbginfo::PaPointerType* PointerTo() const override { return pointerTo; }
    void Print(std::ostream&, std::uint32_t) const override {}
    void Declare(const std::string&, std::ostream&, std::uint32_t) const override {}
    std::uint64_t Size() const override { return size; }
    bool HasTargetDataTypeAttribute(std::uint32_t) const override { return false; }
    std::uint32_t MaxTargetDataTypeAttribute() const override { return 0; }
    bool IsVolatile() const override { return false; }
    bool IsConst() const override { return false; }
    bool IsRestrict() const override { return false; }
    const dbginfo::PaDataType* ConstVariant() const override { return nullptr; }
    const dbginfo::PaDataType* VolatileVariant() const override { return nullptr; }
    const dbginfo::PaDataType* RestrictVariant() const override { return nullptr; }
    const dbginfo::PaDataType* NonConstVariant() const override { return nullptr; }
    const dbginfo::PaDataType* NonVolatileVariant() const override { return nullptr; }
    const dbginfo::PaDataType* NonRestrictVariant() const override { return nullptr; }
    int CType() const override { return 0; }
    bool IsSigned() const override { return false; }
    const dbginfo::PaIntegerType* BasicType() const override { return basicType; }
    std::string Tag() const override { return tag; }
    void Constants(dbginfo::PaEnumTypeConstantIterator&) const override {}
    const dbginfo::PaType* Ref() const override { return ref; }
    const dbginfo::PaIntegerType* Index() const override { return nullptr; }
    const dbginfo::PaDataType* Element() const override { return nullptr; }
    std::uint64_t NumberOfElements() const override { return 0; }
    std::uint32_t NumberOfFields() const override { return static_cast<std::uint32_t>(fieldCount); }
    const dbginfo::PaDataType* Field(std::uint32_t) const override { return nullptr; }
    std::string FieldName(std::uint32_t) const override { return {}; }
    bool IsBitfield(std::uint32_t) const override { return false; }
    std::uint64_t ByteOffset(std::uint32_t) const override { return 0; }
    std::uint32_t BitOffset(std::uint32_t) const override { return 0; }
    std::uint32_t BitWidth(std::uint32_t) const override { return 0; }
    // Defined at the end of the header, because creating the iterator needs the complete
    // FakeFieldIteratorImpl, which in turn comes after this struct.
    dbginfo::PaStructureType::FieldIteratorImpl* FieldsBegin(const dbginfo::PaStructureType&) const override;
    void VisitElements(dbginfo::PaTypeVisitor&) const override {}
    const dbginfo::PaType* ReturnType() const override { return nullptr; }
    std::uint32_t NumberOfParameters() const override { return 0; }
    const dbginfo::PaType* Parameter(std::uint32_t) const override { return nullptr; }
    bool IsVarArgs() const override { return false; }
    bool IsPrototyped() const override { return false; }
    bool HasTargetFunctionTypeAttribute(std::uint32_t) const override { return false; }
    std::uint32_t MaxTargetFunctionTypeAttribute() const override { return 0; }
    bool IsInterrupt() const override { return false; }
    bool IsTrap() const override { return false; }
    bool IsMonitor() const override { return false; }
    bool IsTask() const override { return false; }
    const dbginfo::PaFunctionType* InterruptVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* TrapVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* MonitorVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* TaskVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* NonInterruptVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* NonTrapVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* NonMonitorVariant() const override { return nullptr; }
    const dbginfo::PaFunctionType* NonTaskVariant() const override { return nullptr; }
    bool IsReference() const override { return false; }
    bool DeclaredWithClassKeyword() const override { return false; }
    bool IsConstMemberFunction() const override { return false; }
    bool IsVolatileMemberFunction() const override { return false; }
    std::uint32_t UnloweredNumberOfParameters() const override { return 0; }
    const dbginfo::PaType* UnloweredParameter(std::uint32_t) const override { return nullptr; }
    dbginfo::PaTypeExpanded::BaseImpl* Bases(const dbginfo::PaStructureType&) const override { return nullptr; }
    dbginfo::PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const dbginfo::PaStructureType&) const override { return nullptr; }
    const dbginfo::PaStructureType* NamedType(const dbginfo::PaType&) const override { return namedType; }
    const dbginfo::PaSymbol* Typedef(const dbginfo::PaType&) const override { return typedefSymbol; }
    // Derived from typedefSymbol, so setting that one field keeps this answer and Typedef in step.
    bool HasTypedef(const dbginfo::PaType&) const override { return typedefSymbol != nullptr; }
    std::string SimpleTag(const dbginfo::PaType&) const override { return {}; }
    const dbginfo::PaType* UnderlyingOnce() const override { return nullptr; }
    void PrintAlternative(std::ostream&, std::uint32_t) const override {}
    const dbginfo::PaType* PtrToMemberRef() const override { return nullptr; }
    const dbginfo::PaType* PtrToMemberClass() const override { return nullptr; }
    const dbginfo::PaDataType* PtrToMemberLoweredType() const override { return nullptr; }
    std::uint16_t DefaultDataMemoryAttribute() const override { return defaultData; }
    std::uint16_t DefaultCodeMemoryAttribute() const override { return defaultCode; }
    const dbginfo::PaTypeTranslation* TypeTranslation() const override { return translation; }
};

// Field iteration over `count` entries that share one field object; the position is the state.
struct FakeFieldIteratorImpl : dbginfo::PaStructureType::FieldIteratorImpl {
    struct FieldImpl : dbginfo::PaStructureType::AField::Impl {
        // FieldImpl has no state of its own, so a copy answers exactly like the original; it is a
        // separate heap object with its own lifetime.
        Impl* Clone() const override { return new FieldImpl(*this); }
        const dbginfo::PaDataType* Type() const override { return nullptr; }
        std::string Name() const override { return "f"; }
        bool IsBitfield() const override { return false; }
        std::uint64_t ByteOffset() const override { return 0; }
        std::uint32_t BitOffset() const override { return 0; }
        std::uint32_t BitWidth() const override { return 0; }
        int Access() const override { return 0; }
        bool HasMemberFlag80() const override { return false; }
        const dbginfo::PaDataType* AsBase(bool&, int&) const override { return nullptr; }
        const dbginfo::PaDataType* Kind8Type() const override { return nullptr; }
        bool IsKind4() const override { return false; }
    };

    // In each initializer the outer name is the member and the inner one the parameter of the same
    // name.
    FakeFieldIteratorImpl(int position, int count) : position(position), count(count) {}
    // Passes position and count to the constructor instead of copying the object, so the clone
    // gets a field object of its own and can advance without moving the original.
    FieldIteratorImpl* Clone() const override { return new FakeFieldIteratorImpl(position, count); }
    // Has no upper bound; moving past the end is harmless because AtEnd tests with >= and Current
    // does not index anything.
    void Next() override { ++position; }
    // Hands out the same object at every position, even at the end. The reference is valid only
    // while this iterator lives.
    const dbginfo::PaStructureType::AField& Current() const override { return field; }
    // With count 0 a new iterator is at its end at once; with count 2 it gets there after two
    // calls of Next.
    bool AtEnd() const override { return position >= count; }
    // Compares positions and leaves the counts out, so iterators created under different field
    // counts are equal when they stand at the same position.
    bool Equals(const FieldIteratorImpl& other) const override {
        // The pointer form of the cast gives null for an iterator of another class, which then
        // counts as unequal instead of throwing.
        const auto* same = dynamic_cast<const FakeFieldIteratorImpl*>(&other);
        return same && same->position == position;
    }

    int position;
    int count;
    dbginfo::PaStructureType::AField field{new FieldImpl};
};

// Needs inline because the definition stands in a header outside the class; without it, two
// sources including the header would define the function twice.
inline dbginfo::PaStructureType::FieldIteratorImpl* FakeTypeImpl::FieldsBegin(const dbginfo::PaStructureType&) const {
    // The new iterator belongs to the caller; the fake keeps no pointer to it.
    return new FakeFieldIteratorImpl(0, fieldCount);
}
