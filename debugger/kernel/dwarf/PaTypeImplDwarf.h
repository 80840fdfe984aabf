#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kernel/dwarf/PaTypeDwarf.h"
#include "debugger/kernel/typemodel/PaTypeImpl.h"

class ElfFunctionType;
class ElfArrayType;
class ElfUnionType;
class ElfStructType;
class ElfEnumType;
class ElfBasicType;
class ElfPtrToMemberType;
class ElfReferenceType;
class ElfPointerType;
class ElfUnspecifiedType;
class ElfVoidType;
class ElfUnsupportedType;

namespace dbginfo {

// The base of every type read from DWARF. It answers the kernel's type interface with the
// defaults of a type that is none of the special kinds, and adds what the family needs among
// itself: declarator printing, the facade, comparison by class (double dispatch) and the wrapper
// bookkeeping of the type table. The type table owns every object of the family; the facades
// never delete their implementation.
//
// The type library names some operations differently from the DWARF reader's own description:
// Print is ToString, PrintAlternative ToStringExpanded, ConstVariant WithConst, NonConstVariant
// WithoutConst (likewise for volatile, restrict and the function kinds), Unqualified
// WithoutMemoryAttribute, UnderlyingOnce StripOneLevel, TypeTranslation Translation. The library's
// names hold; the family's own printer is PrintDeclarator.
class PaTypeImplDwarf : public PaTypeImpl {
public:
    static constexpr std::uint16_t kNoMemoryAttribute = 255;

    PaTypeImplDwarf* AsDwarf() override { return this; }

    // The facade that fronts this type.
    virtual const PaType* Type() const = 0;
    // Writes the declaration of this type around the declarator.
    virtual void PrintDeclarator(std::ostream& stream, const PaTypeDwarf::PrintOptions& options,
                                 PaTypeDwarf::Declarator& declarator) const = 0;
    // Calls on `other` the comparison named after this object's class.
    virtual bool DispatchEquals(const PaTypeImplDwarf& other) const = 0;
    virtual bool EqualsFunction(const ElfFunctionType&) const { return false; }
    virtual bool EqualsArray(const ElfArrayType&) const { return false; }
    virtual bool EqualsUnion(const ElfUnionType&) const { return false; }
    virtual bool EqualsStruct(const ElfStructType&) const { return false; }
    virtual bool EqualsEnum(const ElfEnumType&) const { return false; }
    virtual bool EqualsBasic(const ElfBasicType&) const { return false; }
    virtual bool EqualsPtrToMember(const ElfPtrToMemberType&) const { return false; }
    virtual bool EqualsReference(const ElfReferenceType&) const { return false; }
    virtual bool EqualsPointer(const ElfPointerType&) const { return false; }
    virtual bool EqualsUnspecified(const ElfUnspecifiedType&) const { return false; }
    virtual bool EqualsVoid(const ElfVoidType&) const { return false; }
    virtual bool EqualsUnsupported(const ElfUnsupportedType&) const { return false; }
    // The DWARF tag a modifier type stands for (0x0f pointer ... 0x4083 monitor); 0 otherwise.
    virtual std::uint32_t ModifierTag() const { return 0; }
    virtual bool HasName() const { return false; }
    virtual bool IsNonexistent() const { return false; }
    // The references this type prints, sizes and compares through without an aggregate's member
    // list between (targets, elements, return and parameter types). Only malformed DWARF makes
    // them loop; the type table breaks such loops once every entry is read.
    virtual void InnerRefs(std::vector<PaTypeDwarf::TypeRef*>&) {}

    PaTypeDwarf::TypeCell* OwnCell() const { return ownCell_; }
    void SetOwnCell(PaTypeDwarf::TypeCell* cell) { ownCell_ = cell; }
    PaTypeImplDwarf* NextWrapper() const { return nextWrapper_; }
    void SetNextWrapper(PaTypeImplDwarf* next) { nextWrapper_ = next; }

    // The kernel's interface, with the family's defaults.
    const PaType* Underlying() const override { return Type(); }
    bool Equals(const PaTypeImpl& other) const override;
    bool HasMemoryAttribute() const override { return false; }
    std::uint16_t MemoryAttribute() const override { return kNoMemoryAttribute; }
    const PaType* WithMemoryAttribute(std::uint16_t attribute) const override;
    const PaType* Unqualified() const override { return Type(); }
    const PaPointerType* PointerTo() const override;
    void Print(std::ostream& stream, std::uint32_t flags) const override;
    void Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const override;
    void Release() override {}
    std::uint64_t Size() const override { NotApplicable("Size"); }
    bool HasTargetDataTypeAttribute(std::uint32_t) const override { NotApplicable("HasTargetDataTypeAttribute"); }
    std::uint32_t MaxTargetDataTypeAttribute() const override { NotApplicable("MaxTargetDataTypeAttribute"); }
    bool IsVolatile() const override { return false; }
    bool IsConst() const override { return false; }
    bool IsRestrict() const override { return false; }
    const PaDataType* ConstVariant() const override;
    const PaDataType* VolatileVariant() const override;
    const PaDataType* RestrictVariant() const override;
    const PaDataType* NonConstVariant() const override { return Type()->AsDataType(); }
    const PaDataType* NonVolatileVariant() const override { return Type()->AsDataType(); }
    const PaDataType* NonRestrictVariant() const override { return Type()->AsDataType(); }
    int CType() const override { NotApplicable("CType"); }
    bool IsSigned() const override { NotApplicable("IsSigned"); }
    const PaIntegerType* BasicType() const override { NotApplicable("BasicType "); }
    std::string Tag() const override { NotApplicable("Tag"); }
    void Constants(PaEnumTypeConstantIterator&) const override { NotApplicable("Constants"); }
    const PaType* Ref() const override { NotApplicable("Ref"); }
    const PaIntegerType* Index() const override { NotApplicable("Index"); }
    const PaDataType* Element() const override { NotApplicable("Element"); }
    std::uint64_t NumberOfElements() const override { NotApplicable("NumberOfElements"); }
    std::uint32_t NumberOfFields() const override { NotApplicable("NumberOfFields"); }
    const PaDataType* Field(std::uint32_t) const override { NotApplicable("Field"); }
    std::string FieldName(std::uint32_t) const override { NotApplicable("FieldName"); }
    bool IsBitfield(std::uint32_t) const override { NotApplicable("IsBitfield"); }
    std::uint64_t ByteOffset(std::uint32_t) const override { NotApplicable("ByteOffset"); }
    std::uint32_t BitOffset(std::uint32_t) const override { NotApplicable("BitOffset"); }
    std::uint32_t BitWidth(std::uint32_t) const override { NotApplicable("BitWidth"); }
    PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType&) const override {
        NotApplicable("FieldsBegin");
    }
    void VisitElements(PaTypeVisitor&) const override { NotApplicable("VisitElements"); }
    const PaType* ReturnType() const override { NotApplicable("ReturnType"); }
    std::uint32_t NumberOfParameters() const override { NotApplicable("NumberOfParameters"); }
    const PaType* Parameter(std::uint32_t) const override { NotApplicable("Parameter"); }
    bool IsVarArgs() const override { NotApplicable("IsVarArgs"); }
    bool IsPrototyped() const override { NotApplicable("IsPrototyped"); }
    bool HasTargetFunctionTypeAttribute(std::uint32_t) const override {
        NotApplicable("HasTargetFunctionTypeAttribute");
    }
    std::uint32_t MaxTargetFunctionTypeAttribute() const override { NotApplicable("MaxTargetFunctionTypeAttribute"); }
    bool IsInterrupt() const override { return false; }
    bool IsTrap() const override { return false; }
    bool IsMonitor() const override { return false; }
    bool IsTask() const override { return false; }
    const PaFunctionType* InterruptVariant() const override;
    const PaFunctionType* TrapVariant() const override;
    const PaFunctionType* MonitorVariant() const override;
    const PaFunctionType* TaskVariant() const override;
    const PaFunctionType* NonInterruptVariant() const override { return Type()->AsFunctionType(); }
    const PaFunctionType* NonTrapVariant() const override { return Type()->AsFunctionType(); }
    const PaFunctionType* NonMonitorVariant() const override { return Type()->AsFunctionType(); }
    const PaFunctionType* NonTaskVariant() const override { return Type()->AsFunctionType(); }
    bool IsReference() const override { NotApplicable("IsReference"); }
    bool DeclaredWithClassKeyword() const override { NotApplicable("DeclaredWithClassKeyword"); }
    bool IsConstMemberFunction() const override { NotApplicable("IsConstMemberFunction"); }
    bool IsVolatileMemberFunction() const override { NotApplicable("IsVolatileMemberFunction"); }
    std::uint32_t UnloweredNumberOfParameters() const override { NotApplicable("UnloweredNumberOfParameters"); }
    const PaType* UnloweredParameter(std::uint32_t) const override { NotApplicable("UnloweredParameter"); }
    PaTypeExpanded::BaseImpl* Bases(const PaStructureType&) const override { NotApplicable("Bases"); }
    PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const PaStructureType&) const override {
        NotApplicable("UnloweredFieldsBegin");
    }
    const PaStructureType* NamedType(const PaType&) const override { return nullptr; }
    const PaSymbol* Typedef(const PaType&) const override { return nullptr; }
    bool HasTypedef(const PaType&) const override { return false; }
    std::string SimpleTag(const PaType&) const override { NotApplicable("SimpleTag"); }
    const PaType* UnderlyingOnce() const override { return Type(); }
    void PrintAlternative(std::ostream& stream, std::uint32_t flags) const override;
    const PaType* PtrToMemberRef() const override { NotApplicable("PtrToMemberRef"); }
    const PaType* PtrToMemberClass() const override { NotApplicable("PtrToMemberClass"); }
    const PaDataType* PtrToMemberLoweredType() const override { NotApplicable("PtrToMemberLoweredType"); }
    std::uint16_t DefaultDataMemoryAttribute() const override;
    std::uint16_t DefaultCodeMemoryAttribute() const override;
    const PaTypeTranslation* TypeTranslation() const override;

    // The whole text of this type printed with the options around an empty declarator.
    std::string Text(const PaTypeDwarf::PrintOptions& options) const;

protected:
    [[noreturn]] static void NotApplicable(const char* operation);
    DwarfTypeTable& Table() const;
    // The anonymous modifier of `tag` over this type's own cell (reused when one exists).
    PaTypeImplDwarf* ModifierOnOwnCell(std::uint32_t tag) const;

private:
    PaTypeDwarf::TypeCell* ownCell_ = nullptr;
    PaTypeImplDwarf* nextWrapper_ = nullptr;
};

}  // namespace dbginfo
