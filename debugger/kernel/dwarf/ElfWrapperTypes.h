#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

class PaSymbol;

// A type that puts something on another type (its target): a qualifier, a function kind, a
// memory attribute or a typedef name. It answers every question by asking the target's current
// type, except its own property, the operations that build a type on its own cell, and the
// removals, whose result gets the wrapper put back (Rewrap). Its facade is made on first use,
// of the same class as the target's facade. The wrapper kinds are kept together here.
class ElfWrapperType : public PaTypeImplDwarf {
public:
    explicit ElfWrapperType(PaTypeDwarf::TypeRef target) : target_(target) {}

    const PaTypeDwarf::TypeRef& Target() const { return target_; }
    PaTypeImplDwarf* TargetImpl() const { return target_.Impl(); }
    void InnerRefs(std::vector<PaTypeDwarf::TypeRef*>& refs) override { refs.push_back(&target_); }
    // The same wrapper over another target cell.
    virtual PaTypeDwarf::TypeRef Rewrap(PaTypeDwarf::TypeCell* target) const = 0;

    const PaType* Type() const override;
    bool DispatchEquals(const PaTypeImplDwarf& other) const override { return TargetImpl()->DispatchEquals(other); }

    const PaType* Underlying() const override { return TargetImpl()->Underlying(); }
    bool HasMemoryAttribute() const override { return TargetImpl()->HasMemoryAttribute(); }
    std::uint16_t MemoryAttribute() const override { return TargetImpl()->MemoryAttribute(); }
    const PaType* Unqualified() const override { return RewrapType(TargetImpl()->Unqualified()); }
    std::uint64_t Size() const override { return TargetImpl()->Size(); }
    bool HasTargetDataTypeAttribute(std::uint32_t a) const override {
        return TargetImpl()->HasTargetDataTypeAttribute(a);
    }
    std::uint32_t MaxTargetDataTypeAttribute() const override { return TargetImpl()->MaxTargetDataTypeAttribute(); }
    bool IsVolatile() const override { return TargetImpl()->IsVolatile(); }
    bool IsConst() const override { return TargetImpl()->IsConst(); }
    bool IsRestrict() const override { return TargetImpl()->IsRestrict(); }
    const PaDataType* NonConstVariant() const override { return RewrapData(TargetImpl()->NonConstVariant()); }
    const PaDataType* NonVolatileVariant() const override { return RewrapData(TargetImpl()->NonVolatileVariant()); }
    const PaDataType* NonRestrictVariant() const override { return RewrapData(TargetImpl()->NonRestrictVariant()); }
    int CType() const override { return TargetImpl()->CType(); }
    bool IsSigned() const override { return TargetImpl()->IsSigned(); }
    const PaIntegerType* BasicType() const override { return TargetImpl()->BasicType(); }
    std::string Tag() const override { return TargetImpl()->Tag(); }
    void Constants(PaEnumTypeConstantIterator& iterator) const override { TargetImpl()->Constants(iterator); }
    const PaType* Ref() const override { return TargetImpl()->Ref(); }
    const PaIntegerType* Index() const override { return TargetImpl()->Index(); }
    const PaDataType* Element() const override { return TargetImpl()->Element(); }
    std::uint64_t NumberOfElements() const override { return TargetImpl()->NumberOfElements(); }
    std::uint32_t NumberOfFields() const override { return TargetImpl()->NumberOfFields(); }
    const PaDataType* Field(std::uint32_t i) const override { return TargetImpl()->Field(i); }
    std::string FieldName(std::uint32_t i) const override { return TargetImpl()->FieldName(i); }
    bool IsBitfield(std::uint32_t i) const override { return TargetImpl()->IsBitfield(i); }
    std::uint64_t ByteOffset(std::uint32_t i) const override { return TargetImpl()->ByteOffset(i); }
    std::uint32_t BitOffset(std::uint32_t i) const override { return TargetImpl()->BitOffset(i); }
    std::uint32_t BitWidth(std::uint32_t i) const override { return TargetImpl()->BitWidth(i); }
    PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType& h) const override {
        return TargetImpl()->FieldsBegin(h);
    }
    void VisitElements(PaTypeVisitor& visitor) const override { TargetImpl()->VisitElements(visitor); }
    const PaType* ReturnType() const override { return TargetImpl()->ReturnType(); }
    std::uint32_t NumberOfParameters() const override { return TargetImpl()->NumberOfParameters(); }
    const PaType* Parameter(std::uint32_t i) const override { return TargetImpl()->Parameter(i); }
    bool IsVarArgs() const override { return TargetImpl()->IsVarArgs(); }
    bool IsPrototyped() const override { return TargetImpl()->IsPrototyped(); }
    bool HasTargetFunctionTypeAttribute(std::uint32_t a) const override {
        return TargetImpl()->HasTargetFunctionTypeAttribute(a);
    }
    std::uint32_t MaxTargetFunctionTypeAttribute() const override {
        return TargetImpl()->MaxTargetFunctionTypeAttribute();
    }
    bool IsInterrupt() const override { return TargetImpl()->IsInterrupt(); }
    bool IsTrap() const override { return TargetImpl()->IsTrap(); }
    bool IsMonitor() const override { return TargetImpl()->IsMonitor(); }
    bool IsTask() const override { return TargetImpl()->IsTask(); }
    const PaFunctionType* NonInterruptVariant() const override {
        return RewrapFunction(TargetImpl()->NonInterruptVariant());
    }
    const PaFunctionType* NonTrapVariant() const override { return RewrapFunction(TargetImpl()->NonTrapVariant()); }
    const PaFunctionType* NonMonitorVariant() const override {
        return RewrapFunction(TargetImpl()->NonMonitorVariant());
    }
    const PaFunctionType* NonTaskVariant() const override { return RewrapFunction(TargetImpl()->NonTaskVariant()); }
    bool IsReference() const override { return TargetImpl()->IsReference(); }
    bool DeclaredWithClassKeyword() const override { return TargetImpl()->DeclaredWithClassKeyword(); }
    bool IsConstMemberFunction() const override { return TargetImpl()->IsConstMemberFunction(); }
    bool IsVolatileMemberFunction() const override { return TargetImpl()->IsVolatileMemberFunction(); }
    std::uint32_t UnloweredNumberOfParameters() const override { return TargetImpl()->UnloweredNumberOfParameters(); }
    const PaType* UnloweredParameter(std::uint32_t i) const override { return TargetImpl()->UnloweredParameter(i); }
    PaTypeExpanded::BaseImpl* Bases(const PaStructureType& h) const override { return TargetImpl()->Bases(h); }
    PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const PaStructureType& h) const override {
        return TargetImpl()->UnloweredFieldsBegin(h);
    }
    const PaStructureType* NamedType(const PaType& h) const override { return TargetImpl()->NamedType(h); }
    const PaSymbol* Typedef(const PaType& h) const override { return TargetImpl()->Typedef(h); }
    bool HasTypedef(const PaType& h) const override { return TargetImpl()->HasTypedef(h); }
    std::string SimpleTag(const PaType& h) const override { return TargetImpl()->SimpleTag(h); }
    const PaType* UnderlyingOnce() const override { return target_.Type(); }
    const PaType* PtrToMemberRef() const override { return TargetImpl()->PtrToMemberRef(); }
    const PaType* PtrToMemberClass() const override { return TargetImpl()->PtrToMemberClass(); }
    const PaDataType* PtrToMemberLoweredType() const override { return TargetImpl()->PtrToMemberLoweredType(); }

protected:
    // The wrapper put back on a type that an operation of the target produced.
    const PaType* RewrapType(const PaType* type) const;
    const PaDataType* RewrapData(const PaType* type) const;
    const PaFunctionType* RewrapFunction(const PaType* type) const;

private:
    PaTypeDwarf::TypeRef target_;
    mutable std::unique_ptr<PaType> facade_;
};

// A qualifier (const, volatile, restrict) or a function kind (interrupt, trap, task, monitor)
// on its target, told apart by the DWARF tag it stands for.
class ElfModifierType : public ElfWrapperType {
public:
    ElfModifierType(std::uint32_t tag, PaTypeDwarf::TypeRef target) : ElfWrapperType(target), tag_(tag) {}
    std::uint32_t ModifierTag() const override { return tag_; }
    PaTypeDwarf::TypeRef Rewrap(PaTypeDwarf::TypeCell* target) const override;
    void PrintDeclarator(std::ostream& stream, const PaTypeDwarf::PrintOptions& options,
                         PaTypeDwarf::Declarator& declarator) const override;

    bool IsConst() const override { return tag_ == 0x26 || ElfWrapperType::IsConst(); }
    bool IsVolatile() const override { return tag_ == 0x35 || ElfWrapperType::IsVolatile(); }
    bool IsRestrict() const override { return tag_ == 0x37 || ElfWrapperType::IsRestrict(); }
    bool IsInterrupt() const override { return tag_ == 0x4080 || ElfWrapperType::IsInterrupt(); }
    bool IsTrap() const override { return tag_ == 0x4081 || ElfWrapperType::IsTrap(); }
    bool IsTask() const override { return tag_ == 0x4082 || ElfWrapperType::IsTask(); }
    bool IsMonitor() const override { return tag_ == 0x4083 || ElfWrapperType::IsMonitor(); }
    // Removing the wrapper's own qualifier removes every layer of it; removing its own function
    // kind removes this one layer.
    const PaDataType* NonConstVariant() const override;
    const PaDataType* NonVolatileVariant() const override;
    const PaDataType* NonRestrictVariant() const override;
    const PaFunctionType* NonInterruptVariant() const override;
    const PaFunctionType* NonTrapVariant() const override;
    const PaFunctionType* NonMonitorVariant() const override;
    const PaFunctionType* NonTaskVariant() const override;

private:
    std::uint32_t tag_;
};

class ElfConstType : public ElfModifierType {
public:
    explicit ElfConstType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x26, target) {}
};
class ElfVolatileType : public ElfModifierType {
public:
    explicit ElfVolatileType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x35, target) {}
};
class ElfRestrictType : public ElfModifierType {
public:
    explicit ElfRestrictType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x37, target) {}
};
class ElfInterruptType : public ElfModifierType {
public:
    explicit ElfInterruptType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x4080, target) {}
};
class ElfTrapType : public ElfModifierType {
public:
    explicit ElfTrapType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x4081, target) {}
};
class ElfTaskType : public ElfModifierType {
public:
    explicit ElfTaskType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x4082, target) {}
};
class ElfMonitorType : public ElfModifierType {
public:
    explicit ElfMonitorType(PaTypeDwarf::TypeRef target) : ElfModifierType(0x4083, target) {}
};

// A memory attribute on its target.
class ElfMemoryType : public ElfWrapperType {
public:
    ElfMemoryType(std::uint16_t attribute, PaTypeDwarf::TypeRef target)
        : ElfWrapperType(target), attribute_(attribute) {}
    bool HasMemoryAttribute() const override { return true; }
    std::uint16_t MemoryAttribute() const override { return attribute_; }
    const PaType* Unqualified() const override { return Target().Type(); }
    PaTypeDwarf::TypeRef Rewrap(PaTypeDwarf::TypeCell* target) const override;
    void PrintDeclarator(std::ostream& stream, const PaTypeDwarf::PrintOptions& options,
                         PaTypeDwarf::Declarator& declarator) const override;

private:
    std::uint16_t attribute_;
};

// A typedef name for its target. The symbol cell holds the typedef's symbol once it is read.
class ElfTypedefType : public ElfWrapperType {
public:
    ElfTypedefType(std::string name, const DwarfScopeIdentity* scope, PaTypeDwarf::TypeRef target,
                   PaSymbol* const* symbolCell)
        : ElfWrapperType(target), name_(std::move(name)), scope_(scope), symbolCell_(symbolCell) {}
    const std::string& Name() const { return name_; }
    // A typedef name is dropped when something underneath it changes.
    PaTypeDwarf::TypeRef Rewrap(PaTypeDwarf::TypeCell* target) const override { return PaTypeDwarf::TypeRef(target); }
    void PrintDeclarator(std::ostream& stream, const PaTypeDwarf::PrintOptions& options,
                         PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const PaTypeImplDwarf& other) const override { return other.Equals(*TargetImpl()); }
    std::string Tag() const override;
    std::string SimpleTag(const PaType&) const override { return name_; }
    const PaStructureType* NamedType(const PaType&) const override;
    bool HasTypedef(const PaType&) const override;
    // The typedef symbol that names this type (the type library asks Typedef for it).
    const PaSymbol* Typedef(const PaType&) const override;

private:
    std::string name_;
    const DwarfScopeIdentity* scope_;
    PaSymbol* const* symbolCell_;
};
