/*
 * Adapts one type reference of a loaded file to the interface through which the type library asks
 * about types. An object holds just the reference and the cache, so the answers on layout,
 * qualifiers, functions and printing start from those two. Queries that yield another type return
 * a pointer to its handle and leave this object as it was. The private helpers lead from the
 * reference to its record or flags, and from a reference back to a handle.
 */
#pragma once
#include "debugger/kernel/tavro/TvTypeUniverse.h"
#include "debugger/kernel/typemodel/PaTypeImpl.h"

// Declared outside dbginfo because the same line inside the namespace would name a different
// class. The header uses the cache through pointers alone, so its definition is not needed here.
class TvTypeCache;

namespace dbginfo {

// The kernel's view of one Tavro type: every type question is answered from the type records
// of the file's universe, through the record queries, the derived-type constructors and the
// type printer. Made only by the type cache; owned by the handle made for it.
class PaTypeImplTavro : public PaTypeImpl {
public:
    // Stores both arguments and reads no type record; that waits until a query needs one.
    PaTypeImplTavro(type_TAN reference, TvTypeCache* cache) : reference_(reference), cache_(cache) {}

    type_TAN Reference() const { return reference_; }
    TvTypeCache* Cache() const { return cache_; }

    // Takes code that holds a PaTypeImpl to this class without a cast. Being non-const, this
    // override cannot be called through a const reference such as the one Equals receives.
    PaTypeImplTavro* AsTavro() override { return this; }

    const PaType* Underlying() const override;
    bool Equals(const PaTypeImpl& other) const override;
    // Presence is a question of its own because the bare 16-bit result of MemoryAttribute cannot
    // tell a missing attribute from one whose number is zero.
    bool HasMemoryAttribute() const override;
    std::uint16_t MemoryAttribute() const override;
    const PaType* WithMemoryAttribute(std::uint16_t attribute) const override;
    const PaType* Unqualified() const override;
    const PaPointerType* PointerTo() const override;
    void Print(std::ostream& stream, std::uint32_t flags) const override;
    void Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const override;

    std::uint64_t Size() const override;
    bool HasTargetDataTypeAttribute(std::uint32_t attribute) const override;
    std::uint32_t MaxTargetDataTypeAttribute() const override;
    bool IsVolatile() const override;
    bool IsConst() const override;
    bool IsRestrict() const override;
    // The six variant calls from here return the requalified type and change nothing in this
    // object, so a caller that drops the result has done nothing.
    const PaDataType* ConstVariant() const override;
    const PaDataType* VolatileVariant() const override;
    const PaDataType* RestrictVariant() const override;
    const PaDataType* NonConstVariant() const override;
    const PaDataType* NonVolatileVariant() const override;
    const PaDataType* NonRestrictVariant() const override;

    int CType() const override;
    bool IsSigned() const override;
    const PaIntegerType* BasicType() const override;
    std::string Tag() const override;
    void Constants(PaEnumTypeConstantIterator& iterator) const override;
    const PaType* Ref() const override;
    const PaIntegerType* Index() const override;
    const PaDataType* Element() const override;
    std::uint64_t NumberOfElements() const override;

    // The per-field queries below share one index, so the same value passed to Field, FieldName
    // and ByteOffset speaks of the same field.
    std::uint32_t NumberOfFields() const override;
    const PaDataType* Field(std::uint32_t index) const override;
    std::string FieldName(std::uint32_t index) const override;
    bool IsBitfield(std::uint32_t index) const override;
    std::uint64_t ByteOffset(std::uint32_t index) const override;
    std::uint32_t BitOffset(std::uint32_t index) const override;
    std::uint32_t BitWidth(std::uint32_t index) const override;
    // The handle comes in as an argument because the object keeps no pointer back to the handle
    // that owns it.
    PaStructureType::FieldIteratorImpl* FieldsBegin(const PaStructureType& handle) const override;
    void VisitElements(PaTypeVisitor& visitor) const override;

    const PaType* ReturnType() const override;
    std::uint32_t NumberOfParameters() const override;
    const PaType* Parameter(std::uint32_t index) const override;
    bool IsVarArgs() const override;
    bool IsPrototyped() const override;
    bool HasTargetFunctionTypeAttribute(std::uint32_t attribute) const override;
    std::uint32_t MaxTargetFunctionTypeAttribute() const override;
    bool IsInterrupt() const override;
    bool IsTrap() const override;
    bool IsMonitor() const override;
    bool IsTask() const override;
    const PaFunctionType* InterruptVariant() const override;
    const PaFunctionType* TrapVariant() const override;
    const PaFunctionType* MonitorVariant() const override;
    const PaFunctionType* TaskVariant() const override;
    const PaFunctionType* NonInterruptVariant() const override;
    const PaFunctionType* NonTrapVariant() const override;
    const PaFunctionType* NonMonitorVariant() const override;
    const PaFunctionType* NonTaskVariant() const override;

    bool IsReference() const override;
    bool DeclaredWithClassKeyword() const override;
    bool IsConstMemberFunction() const override;
    bool IsVolatileMemberFunction() const override;
    // Pair this count with UnloweredParameter, and NumberOfParameters with Parameter; the two
    // lists are separate views, so an index taken from one need not fit the other.
    std::uint32_t UnloweredNumberOfParameters() const override;
    const PaType* UnloweredParameter(std::uint32_t index) const override;
    PaTypeExpanded::BaseImpl* Bases(const PaStructureType& handle) const override;
    PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const PaStructureType& handle) const override;

    const PaStructureType* NamedType(const PaType& handle) const override;
    // The type library asks for the typedef symbol naming the type; Tavro types carry none.
    // The scope that encloses a tag is TvTypeCache::EnclosingScope.
    const PaSymbol* Typedef(const PaType& handle) const override;
    bool HasTypedef(const PaType& handle) const override;
    std::string SimpleTag(const PaType& handle) const override;
    const PaType* UnderlyingOnce() const override;
    void PrintAlternative(std::ostream& stream, std::uint32_t flags) const override;

    const PaType* PtrToMemberRef() const override;
    const PaType* PtrToMemberClass() const override;
    const PaDataType* PtrToMemberLoweredType() const override;
    std::uint16_t DefaultDataMemoryAttribute() const override;
    std::uint16_t DefaultCodeMemoryAttribute() const override;
    const PaTypeTranslation* TypeTranslation() const override;

private:
    type_universe* Universe() const;
    // The way from a reference found in a record to the handle type that the public methods
    // return.
    const PaType* Wrap(type_TAN type) const;
    // The record after stripping typedefs and attributes.
    type_record* Resolved() const;
    // The record after stripping typedefs only (attribute records stay).
    const type_record* WithoutTypedefs() const;
    std::uint32_t DataFlags() const;
    std::uint32_t FunctionFlags() const;
    // Yields a bare reference, so a result meant for a caller still has to pass through Wrap.
    type_TAN MemberType(std::uint32_t index) const;
    // Told apart from the public Print by its third parameter alone; a default value for it would
    // make two-argument calls ambiguous.
    void Print(std::ostream& stream, std::uint32_t flags, unsigned extra) const;

    // No method reassigns it, so an object stands for the same type all its life.
    type_TAN reference_;
    // Not owned, as the class declares no destructor to release it, so the cache must outlive this
    // object. Const queries can still modify the cache, since only the pointer becomes const in
    // them.
    TvTypeCache* cache_;
};

}  // namespace dbginfo
