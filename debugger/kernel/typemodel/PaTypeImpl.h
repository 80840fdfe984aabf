#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

#include "debugger/kernel/typemodel/PaType.h"

namespace dbginfo {

class PaSymbol;
class PaTypeTranslation;
class PaTypeImplTavro;
class PaTypeImplDwarf;

// The behaviour behind a type handle. The object-format reader and the ELF/DWARF reader each
// implement it; the handles (PaType and its subclasses) forward every question here, so the
// rest of the kernel never knows which reader a type came from.
//
// Results that are types are handles that the reader keeps (its type cache or the
// implementation owns them); the caller never deletes them. Iterator implementations returned
// by FieldsBegin, UnloweredFieldsBegin and Bases are new objects owned by the caller (the
// iterator handles take them). Operations that only make sense for one kind of type are asked
// only of implementations of that kind: the handle class the reader chose fixes which of them
// the kernel calls.
//
// The readers know some operations under other names (ToString for Print, WithConst for
// ConstVariant, StripOneLevel for UnderlyingOnce, ToStringExpanded for PrintAlternative,
// Translation for TypeTranslation, WithoutMemoryAttribute for Unqualified); the type library's
// names are the ones used here. Typedef answers the typedef symbol that names the type.
class PaTypeImpl {
public:
    virtual ~PaTypeImpl() = default;

    // The reader's own implementation class, for the reader's code only; null otherwise.
    virtual PaTypeImplTavro* AsTavro() { return nullptr; }
    virtual PaTypeImplDwarf* AsDwarf() { return nullptr; }

    virtual const PaType* Underlying() const = 0;
    virtual bool Equals(const PaTypeImpl& other) const = 0;
    virtual bool HasMemoryAttribute() const = 0;
    // 255 stands for no attribute.
    virtual std::uint16_t MemoryAttribute() const = 0;
    virtual const PaType* WithMemoryAttribute(std::uint16_t attribute) const = 0;
    virtual const PaType* Unqualified() const = 0;
    virtual const PaPointerType* PointerTo() const = 0;
    virtual void Print(std::ostream& stream, std::uint32_t flags) const = 0;
    virtual void Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const = 0;
    // The handle lets go of its implementation. An implementation that belongs to one handle
    // deletes itself (the default); one that stays with its debug module overrides this.
    virtual void Release() { delete this; }

    virtual std::uint64_t Size() const = 0;
    virtual bool HasTargetDataTypeAttribute(std::uint32_t attribute) const = 0;
    virtual std::uint32_t MaxTargetDataTypeAttribute() const = 0;
    virtual bool IsVolatile() const = 0;
    virtual bool IsConst() const = 0;
    virtual bool IsRestrict() const = 0;
    virtual const PaDataType* ConstVariant() const = 0;
    virtual const PaDataType* VolatileVariant() const = 0;
    virtual const PaDataType* RestrictVariant() const = 0;
    virtual const PaDataType* NonConstVariant() const = 0;
    virtual const PaDataType* NonVolatileVariant() const = 0;
    virtual const PaDataType* NonRestrictVariant() const = 0;

    // C basic-type code 1 to 16 (1 char ... 16 wchar_t); 0 for other types.
    virtual int CType() const = 0;
    virtual bool IsSigned() const = 0;
    virtual const PaIntegerType* BasicType() const = 0;
    virtual std::string Tag() const = 0;
    virtual void Constants(PaEnumTypeConstantIterator& iterator) const = 0;
    virtual const PaType* Ref() const = 0;
    virtual const PaIntegerType* Index() const = 0;
    virtual const PaDataType* Element() const = 0;
    virtual std::uint64_t NumberOfElements() const = 0;

    virtual std::uint32_t NumberOfFields() const = 0;
    virtual const PaDataType* Field(std::uint32_t index) const = 0;
    virtual std::string FieldName(std::uint32_t index) const = 0;
    virtual bool IsBitfield(std::uint32_t index) const = 0;
    virtual std::uint64_t ByteOffset(std::uint32_t index) const = 0;
    virtual std::uint32_t BitOffset(std::uint32_t index) const = 0;
    virtual std::uint32_t BitWidth(std::uint32_t index) const = 0;
    virtual PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType& handle) const = 0;
    virtual void VisitElements(PaTypeVisitor& visitor) const = 0;

    virtual const PaType* ReturnType() const = 0;
    virtual std::uint32_t NumberOfParameters() const = 0;
    virtual const PaType* Parameter(std::uint32_t index) const = 0;
    virtual bool IsVarArgs() const = 0;
    virtual bool IsPrototyped() const = 0;
    virtual bool HasTargetFunctionTypeAttribute(std::uint32_t attribute) const = 0;
    virtual std::uint32_t MaxTargetFunctionTypeAttribute() const = 0;
    virtual bool IsInterrupt() const = 0;
    virtual bool IsTrap() const = 0;
    virtual bool IsMonitor() const = 0;
    virtual bool IsTask() const = 0;
    virtual const PaFunctionType* InterruptVariant() const = 0;
    virtual const PaFunctionType* TrapVariant() const = 0;
    virtual const PaFunctionType* MonitorVariant() const = 0;
    virtual const PaFunctionType* TaskVariant() const = 0;
    virtual const PaFunctionType* NonInterruptVariant() const = 0;
    virtual const PaFunctionType* NonTrapVariant() const = 0;
    virtual const PaFunctionType* NonMonitorVariant() const = 0;
    virtual const PaFunctionType* NonTaskVariant() const = 0;

    virtual bool IsReference() const = 0;
    virtual bool DeclaredWithClassKeyword() const = 0;
    virtual bool IsConstMemberFunction() const = 0;
    virtual bool IsVolatileMemberFunction() const = 0;
    virtual std::uint32_t UnloweredNumberOfParameters() const = 0;
    virtual const PaType* UnloweredParameter(std::uint32_t index) const = 0;
    virtual PaTypeExpanded::BaseImpl* Bases(const PaStructureType& handle) const = 0;
    virtual PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const PaStructureType& handle) const = 0;

    virtual const PaStructureType* NamedType(const PaType& handle) const = 0;
    virtual const PaSymbol* Typedef(const PaType& handle) const = 0;
    virtual bool HasTypedef(const PaType& handle) const = 0;
    virtual std::string SimpleTag(const PaType& handle) const = 0;
    virtual const PaType* UnderlyingOnce() const = 0;
    virtual void PrintAlternative(std::ostream& stream, std::uint32_t flags) const = 0;

    virtual const PaType* PtrToMemberRef() const = 0;
    virtual const PaType* PtrToMemberClass() const = 0;
    virtual const PaDataType* PtrToMemberLoweredType() const = 0;
    virtual std::uint16_t DefaultDataMemoryAttribute() const = 0;
    virtual std::uint16_t DefaultCodeMemoryAttribute() const = 0;
    virtual const PaTypeTranslation* TypeTranslation() const = 0;
};

}  // namespace dbginfo
