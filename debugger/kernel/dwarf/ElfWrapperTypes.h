/*
 * Lets qualifiers, function kinds, memory attributes and typedef names be stacked on a type as a
 * chain of objects. A question moves down the chain until some layer knows the answer or the type
 * at the bottom gives it. A removal moves down in the same way, and on the way back each layer
 * that stays is wrapped around the new result. The base class holds all the forwarding, and the
 * derived classes override only the questions their own property affects. A new virtual query in
 * PaTypeImplDwarf therefore needs a forward in ElfWrapperType, or wrapped types answer it with the
 * default.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

namespace dbginfo { class PaSymbol; }

// A type that puts something on another type (its target): a qualifier, a function kind, a
// memory attribute or a typedef name. It answers every question by asking the target's current
// type, except its own property, the operations that build a type on its own cell, and the
// removals, whose result gets the wrapper put back (Rewrap). Its facade is made on first use,
// of the same class as the target's facade. The wrapper kinds are kept together here.
class ElfWrapperType : public dbginfo::PaTypeImplDwarf {
public:
    explicit ElfWrapperType(dbginfo::PaTypeDwarf::TypeRef target) : target_(target) {}

    const dbginfo::PaTypeDwarf::TypeRef& Target() const { return target_; }
    // Goes through the reference at each call and keeps no copy, so when the target is redirected
    // the next question already reaches the new type.
    dbginfo::PaTypeImplDwarf* TargetImpl() const { return target_.Impl(); }
    // Redirecting this one reference moves the whole wrapper to another target.
    void InnerRefs(std::vector<dbginfo::PaTypeDwarf::TypeRef*>& refs) override { refs.push_back(&target_); }
    // The same wrapper over another target cell.
    virtual dbginfo::PaTypeDwarf::TypeRef Rewrap(dbginfo::PaTypeDwarf::TypeCell* target) const = 0;

    const dbginfo::PaType* Type() const override;
    // Drops this layer from its side of the comparison and lets the target dispatch. The wrapper's
    // own tag or attribute is not compared here.
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return TargetImpl()->DispatchEquals(other); }

    // Passes through the whole chain: for const over typedef T over int it is the int that
    // answers. UnderlyingOnce() takes off one layer and gives T.
    const dbginfo::PaType* Underlying() const override { return TargetImpl()->Underlying(); }
    // Finds an attribute at any depth. For const over a memory attribute over int, the const layer
    // answers with the attribute below it.
    bool HasMemoryAttribute() const override { return TargetImpl()->HasMemoryAttribute(); }
    std::uint16_t MemoryAttribute() const override { return TargetImpl()->MemoryAttribute(); }
    // Takes a memory attribute out from under this wrapper: const over attribute over int becomes
    // const over int. A typedef layer does not come back, because its Rewrap() returns the bare
    // target.
    const dbginfo::PaType* Unqualified() const override { return RewrapType(TargetImpl()->Unqualified()); }
    std::uint64_t Size() const override { return TargetImpl()->Size(); }
    bool HasTargetDataTypeAttribute(std::uint32_t a) const override {
        return TargetImpl()->HasTargetDataTypeAttribute(a);
    }
    std::uint32_t MaxTargetDataTypeAttribute() const override { return TargetImpl()->MaxTargetDataTypeAttribute(); }
    // A typedef adds no qualifier of its own but shows those beneath it, so a typedef of a const
    // type answers true to IsConst().
    bool IsVolatile() const override { return TargetImpl()->IsVolatile(); }
    bool IsConst() const override { return TargetImpl()->IsConst(); }
    bool IsRestrict() const override { return TargetImpl()->IsRestrict(); }
    // The case of a layer that is not itself the qualifier being removed: the target does the
    // removal and this layer is put back around the result. The target has to return a type that
    // has a cell; null ends in an internal error. The next two methods and the function kind
    // removals further down follow the same pattern.
    const dbginfo::PaDataType* NonConstVariant() const override { return RewrapData(TargetImpl()->NonConstVariant()); }
    const dbginfo::PaDataType* NonVolatileVariant() const override { return RewrapData(TargetImpl()->NonVolatileVariant()); }
    const dbginfo::PaDataType* NonRestrictVariant() const override { return RewrapData(TargetImpl()->NonRestrictVariant()); }
    int CType() const override { return TargetImpl()->CType(); }
    bool IsSigned() const override { return TargetImpl()->IsSigned(); }
    // Can be null, as it is for an enumeration, and is passed on without a check.
    const dbginfo::PaIntegerType* BasicType() const override { return TargetImpl()->BasicType(); }
    std::string Tag() const override { return TargetImpl()->Tag(); }
    void Constants(dbginfo::PaEnumTypeConstantIterator& iterator) const override { TargetImpl()->Constants(iterator); }
    const dbginfo::PaType* Ref() const override { return TargetImpl()->Ref(); }
    const dbginfo::PaIntegerType* Index() const override { return TargetImpl()->Index(); }
    const dbginfo::PaDataType* Element() const override { return TargetImpl()->Element(); }
    std::uint64_t NumberOfElements() const override { return TargetImpl()->NumberOfElements(); }
    std::uint32_t NumberOfFields() const override { return TargetImpl()->NumberOfFields(); }
    // Field indexes pass through unchanged, so the valid range is that of the target, as given by
    // NumberOfFields().
    const dbginfo::PaDataType* Field(std::uint32_t i) const override { return TargetImpl()->Field(i); }
    std::string FieldName(std::uint32_t i) const override { return TargetImpl()->FieldName(i); }
    bool IsBitfield(std::uint32_t i) const override { return TargetImpl()->IsBitfield(i); }
    std::uint64_t ByteOffset(std::uint32_t i) const override { return TargetImpl()->ByteOffset(i); }
    std::uint32_t BitOffset(std::uint32_t i) const override { return TargetImpl()->BitOffset(i); }
    std::uint32_t BitWidth(std::uint32_t i) const override { return TargetImpl()->BitWidth(i); }
    // The caller's own handle is passed on, so the target works for the facade that was asked and
    // not for its own.
    dbginfo::PaStructureType::FieldIteratorImpl* FieldsBegin(const dbginfo::PaStructureType& h) const override {
        return TargetImpl()->FieldsBegin(h);
    }
    void VisitElements(dbginfo::PaTypeVisitor& visitor) const override { TargetImpl()->VisitElements(visitor); }
    const dbginfo::PaType* ReturnType() const override { return TargetImpl()->ReturnType(); }
    std::uint32_t NumberOfParameters() const override { return TargetImpl()->NumberOfParameters(); }
    const dbginfo::PaType* Parameter(std::uint32_t i) const override { return TargetImpl()->Parameter(i); }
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
    // A function kind that sits below this layer is removed there, and this layer is then wrapped
    // around what is left.
    const dbginfo::PaFunctionType* NonInterruptVariant() const override {
        return RewrapFunction(TargetImpl()->NonInterruptVariant());
    }
    const dbginfo::PaFunctionType* NonTrapVariant() const override { return RewrapFunction(TargetImpl()->NonTrapVariant()); }
    const dbginfo::PaFunctionType* NonMonitorVariant() const override {
        return RewrapFunction(TargetImpl()->NonMonitorVariant());
    }
    const dbginfo::PaFunctionType* NonTaskVariant() const override { return RewrapFunction(TargetImpl()->NonTaskVariant()); }
    bool IsReference() const override { return TargetImpl()->IsReference(); }
    bool DeclaredWithClassKeyword() const override { return TargetImpl()->DeclaredWithClassKeyword(); }
    bool IsConstMemberFunction() const override { return TargetImpl()->IsConstMemberFunction(); }
    bool IsVolatileMemberFunction() const override { return TargetImpl()->IsVolatileMemberFunction(); }
    std::uint32_t UnloweredNumberOfParameters() const override { return TargetImpl()->UnloweredNumberOfParameters(); }
    const dbginfo::PaType* UnloweredParameter(std::uint32_t i) const override { return TargetImpl()->UnloweredParameter(i); }
    dbginfo::PaTypeExpanded::BaseImpl* Bases(const dbginfo::PaStructureType& h) const override { return TargetImpl()->Bases(h); }
    dbginfo::PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const dbginfo::PaStructureType& h) const override {
        return TargetImpl()->UnloweredFieldsBegin(h);
    }
    // As with the field iterators, the handle stays that of the outermost facade all the way down
    // the chain.
    const dbginfo::PaStructureType* NamedType(const dbginfo::PaType& h) const override { return TargetImpl()->NamedType(h); }
    const dbginfo::PaSymbol* Typedef(const dbginfo::PaType& h) const override { return TargetImpl()->Typedef(h); }
    bool HasTypedef(const dbginfo::PaType& h) const override { return TargetImpl()->HasTypedef(h); }
    std::string SimpleTag(const dbginfo::PaType& h) const override { return TargetImpl()->SimpleTag(h); }
    // Does not forward: it returns the direct target, even if that is another wrapper.
    const dbginfo::PaType* UnderlyingOnce() const override { return target_.Type(); }
    const dbginfo::PaType* PtrToMemberRef() const override { return TargetImpl()->PtrToMemberRef(); }
    const dbginfo::PaType* PtrToMemberClass() const override { return TargetImpl()->PtrToMemberClass(); }
    const dbginfo::PaDataType* PtrToMemberLoweredType() const override { return TargetImpl()->PtrToMemberLoweredType(); }

protected:
    // The wrapper put back on a type that an operation of the target produced.
    const dbginfo::PaType* RewrapType(const dbginfo::PaType* type) const;
    // Rewraps first and then views the result as a data type, so the caller gets the facade of the
    // new wrapper and not that of the bare target.
    const dbginfo::PaDataType* RewrapData(const dbginfo::PaType* type) const;
    const dbginfo::PaFunctionType* RewrapFunction(const dbginfo::PaType* type) const;

private:
    dbginfo::PaTypeDwarf::TypeRef target_;
    // Owned by the wrapper, so a pointer from Type() is valid only while the wrapper lives.
    // Mutable because the const method Type() creates it.
    mutable std::unique_ptr<dbginfo::PaType> facade_;
};

// A qualifier (const, volatile, restrict) or a function kind (interrupt, trap, task, monitor)
// on its target, told apart by the DWARF tag it stands for.
class ElfModifierType : public ElfWrapperType {
public:
    // The tag alone decides what the object does; the small classes below only supply a fixed
    // value for it.
    ElfModifierType(std::uint32_t tag, dbginfo::PaTypeDwarf::TypeRef target) : ElfWrapperType(target), tag_(tag) {}
    std::uint32_t ModifierTag() const override { return tag_; }
    dbginfo::PaTypeDwarf::TypeRef Rewrap(dbginfo::PaTypeDwarf::TypeCell* target) const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;

    // True if this layer or one beneath it is const, so const over volatile answers true to both
    // IsConst() and IsVolatile(). The base class has to be named in the call: a plain IsConst()
    // would call this method again without end.
    bool IsConst() const override { return tag_ == 0x26 || ElfWrapperType::IsConst(); }
    bool IsVolatile() const override { return tag_ == 0x35 || ElfWrapperType::IsVolatile(); }
    bool IsRestrict() const override { return tag_ == 0x37 || ElfWrapperType::IsRestrict(); }
    // The tags from 0x4080 up lie in the range that DWARF leaves to vendors, so their meaning is
    // particular to this toolchain.
    bool IsInterrupt() const override { return tag_ == 0x4080 || ElfWrapperType::IsInterrupt(); }
    bool IsTrap() const override { return tag_ == 0x4081 || ElfWrapperType::IsTrap(); }
    bool IsTask() const override { return tag_ == 0x4082 || ElfWrapperType::IsTask(); }
    bool IsMonitor() const override { return tag_ == 0x4083 || ElfWrapperType::IsMonitor(); }
    // Removing the wrapper's own qualifier removes every layer of it; removing its own function
    // kind removes this one layer.
    const dbginfo::PaDataType* NonConstVariant() const override;
    const dbginfo::PaDataType* NonVolatileVariant() const override;
    const dbginfo::PaDataType* NonRestrictVariant() const override;
    const dbginfo::PaFunctionType* NonInterruptVariant() const override;
    const dbginfo::PaFunctionType* NonTrapVariant() const override;
    const dbginfo::PaFunctionType* NonMonitorVariant() const override;
    const dbginfo::PaFunctionType* NonTaskVariant() const override;

private:
    std::uint32_t tag_;
};

// Adds nothing but the tag, here DW_TAG_const_type, as do the six classes that follow. A change to
// how a modifier behaves belongs in ElfModifierType.
class ElfConstType : public ElfModifierType {
public:
    explicit ElfConstType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x26, target) {}
};
// DW_TAG_volatile_type.
class ElfVolatileType : public ElfModifierType {
public:
    explicit ElfVolatileType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x35, target) {}
};
// DW_TAG_restrict_type.
class ElfRestrictType : public ElfModifierType {
public:
    explicit ElfRestrictType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x37, target) {}
};
class ElfInterruptType : public ElfModifierType {
public:
    explicit ElfInterruptType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x4080, target) {}
};
class ElfTrapType : public ElfModifierType {
public:
    explicit ElfTrapType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x4081, target) {}
};
// Task is 0x4082 and monitor 0x4083, although the query methods in the base class list monitor
// first.
class ElfTaskType : public ElfModifierType {
public:
    explicit ElfTaskType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x4082, target) {}
};
class ElfMonitorType : public ElfModifierType {
public:
    explicit ElfMonitorType(dbginfo::PaTypeDwarf::TypeRef target) : ElfModifierType(0x4083, target) {}
};

// A memory attribute on its target.
class ElfMemoryType : public ElfWrapperType {
public:
    ElfMemoryType(std::uint16_t attribute, dbginfo::PaTypeDwarf::TypeRef target)
        : ElfWrapperType(target), attribute_(attribute) {}
    // Answers without asking the target, so when two memory attributes are stacked the outer one
    // counts.
    bool HasMemoryAttribute() const override { return true; }
    std::uint16_t MemoryAttribute() const override { return attribute_; }
    // Ends the removal that the other layers pass down. Only this layer goes; a second attribute
    // directly beneath it would stay.
    const dbginfo::PaType* Unqualified() const override { return Target().Type(); }
    dbginfo::PaTypeDwarf::TypeRef Rewrap(dbginfo::PaTypeDwarf::TypeCell* target) const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;

private:
    // The number is the key by which the type table's memory attributes are searched for the
    // printed name.
    std::uint16_t attribute_;
};

// A typedef name for its target. The symbol cell holds the typedef's symbol once it is read.
class ElfTypedefType : public ElfWrapperType {
public:
    // Scope and symbol cell are plain pointers that the typedef does not own, so both have to
    // outlive it. Each may be null, and the methods check before using them.
    ElfTypedefType(std::string name, const dbginfo::DwarfScopeIdentity* scope, dbginfo::PaTypeDwarf::TypeRef target,
                   dbginfo::PaSymbol* const* symbolCell)
        : ElfWrapperType(target), name_(std::move(name)), scope_(scope), symbolCell_(symbolCell) {}
    const std::string& Name() const { return name_; }
    // A typedef name is dropped when something underneath it changes.
    dbginfo::PaTypeDwarf::TypeRef Rewrap(dbginfo::PaTypeDwarf::TypeCell* target) const override { return dbginfo::PaTypeDwarf::TypeRef(target); }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    // Starts a full comparison again with the target in place of the typedef, where the base class
    // would go on dispatching. A typedef of int compared with int is thus settled as int against
    // int, and the name plays no part.
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.Equals(*TargetImpl()); }
    std::string Tag() const override;
    // The bare name, where Tag() puts the scope in front of it.
    std::string SimpleTag(const dbginfo::PaType&) const override { return name_; }
    const dbginfo::PaStructureType* NamedType(const dbginfo::PaType&) const override;
    // True only for a typedef declared in a block scope; without a scope it is false.
    bool HasTypedef(const dbginfo::PaType&) const override;
    // The typedef symbol that names this type (the type library asks Typedef for it).
    const dbginfo::PaSymbol* Typedef(const dbginfo::PaType&) const override;

private:
    std::string name_;
    const dbginfo::DwarfScopeIdentity* scope_;
    // Points to the place where the symbol will be stored, not to the symbol, so the type can be
    // built before the symbol exists. The const keeps this class from changing the cell.
    dbginfo::PaSymbol* const* symbolCell_;
};
