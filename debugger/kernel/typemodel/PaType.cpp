/*
 * Carries the questions asked of a type handle to the PaTypeImpl behind it, so that callers stay
 * independent of the debug reader that built the type. Control runs from the handle to the
 * implementation and on to a reader's override; the answer comes back unchanged, often as another
 * handle that the reader keeps. The Accept methods work the other way round: the handle's own
 * class picks the visitor operation, without asking the implementation. Real logic sits in the
 * default-memory pointer, the iterator comparisons and the copying of field entries, where null
 * implementations and ownership matter.
 */
#include "debugger/kernel/typemodel/PaType.h"

#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "debugger/kernel/typemodel/PaTypeImpl.h"
#include "debugger/kernel/typemodel/PaTypeTranslation.h"
#include "debugger/kernel/typemodel/PaTypeVisitor.h"

namespace dbginfo {

namespace {

// The value by which an implementation says that it has no memory attribute.
// PointerToDefaultMemory tests the program defaults against it before qualifying a type.
constexpr std::uint16_t kNoMemoryAttribute = 255;

}  // namespace

// Release is virtual, so an implementation that stays with its debug module can outlive the
// handle; a plain delete here would destroy it regardless. A null implementation is tolerated only
// here: the forwarding methods dereference impl_ unchecked.
PaType::~PaType() {
    if (impl_) impl_->Release();
}

// The translation gets the handle rather than the implementation, because the kind of type is
// known from the handle's class.
const SsAbstractType* PaType::SsType() const { return impl_->TypeTranslation()->SsType(*this); }

const PaType* PaType::Underlying() const { return impl_->Underlying(); }

// The pointer comparison only saves work for one and the same handle. Two different handles are
// compared through this side's implementation, so a reader's Equals must cope with whatever
// implementation the other handle carries.
bool PaType::Equals(const PaType& other) const { return this == &other || impl_->Equals(*other.impl_); }

bool PaType::HasMemoryAttribute() const { return impl_->HasMemoryAttribute(); }
std::uint16_t PaType::MemoryAttribute() const { return impl_->MemoryAttribute(); }
const PaType* PaType::WithMemoryAttribute(std::uint16_t attribute) const { return impl_->WithMemoryAttribute(attribute); }
const PaType* PaType::Unqualified() const { return impl_->Unqualified(); }
const PaPointerType* PaType::PointerTo() const { return impl_->PointerTo(); }

// An attribute the type already has wins over the default. For example, if an int without an
// attribute meets a data default of 3, WithMemoryAttribute(3) gives the qualified int and the
// result is the pointer to that; if the default is 255, the result is the same as PointerTo().
const PaPointerType* PaType::PointerToDefaultMemory() const {
    const PaType* target = this;
    if (!HasMemoryAttribute()) {
        // Function types and types the reader cannot describe live in code memory.
        const std::uint16_t attribute =
            AsDataType() ? impl_->DefaultDataMemoryAttribute() : impl_->DefaultCodeMemoryAttribute();
        // A default of 255 means there is nothing to add, so it must not reach WithMemoryAttribute
        // as if it were a real attribute.
        if (attribute != kNoMemoryAttribute) {
            // When the reader answers null for the qualified type, target stays the unqualified
            // type, so a pointer is still asked for.
            if (const PaType* qualified = WithMemoryAttribute(attribute)) target = qualified;
        }
    }
    return target->PointerTo();
}

void PaType::Print(std::ostream& stream, std::uint32_t flags) const { impl_->Print(stream, flags); }
void PaType::PrintAlternative(std::ostream& stream, std::uint32_t flags) const { impl_->PrintAlternative(stream, flags); }
void PaType::Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const {
    impl_->Declare(name, stream, flags);
}
bool PaType::IsVolatile() const { return impl_->IsVolatile(); }
bool PaType::IsConst() const { return impl_->IsConst(); }
bool PaType::IsRestrict() const { return impl_->IsRestrict(); }
const PaDataType* PaType::ConstVariant() const { return impl_->ConstVariant(); }
const PaDataType* PaType::VolatileVariant() const { return impl_->VolatileVariant(); }
const PaDataType* PaType::RestrictVariant() const { return impl_->RestrictVariant(); }
const PaDataType* PaType::NonConstVariant() const { return impl_->NonConstVariant(); }
const PaDataType* PaType::NonVolatileVariant() const { return impl_->NonVolatileVariant(); }
const PaDataType* PaType::NonRestrictVariant() const { return impl_->NonRestrictVariant(); }
// The handle passes itself along with the question, since an implementation has no link back to
// its handle in this interface.
const PaStructureType* PaType::NamedType() const { return impl_->NamedType(*this); }
const PaSymbol* PaType::Typedef() const { return impl_->Typedef(*this); }
bool PaType::HasTypedef() const { return impl_->HasTypedef(*this); }
const PaType* PaType::UnderlyingOnce() const { return impl_->UnderlyingOnce(); }

// Subclasses go through Impl() because impl_ is private to PaType.
std::uint64_t PaDataType::Size() const { return Impl()->Size(); }
bool PaDataType::HasTargetDataTypeAttribute(std::uint32_t attribute) const {
    return Impl()->HasTargetDataTypeAttribute(attribute);
}
std::uint32_t PaDataType::MaxTargetDataTypeAttribute() const { return Impl()->MaxTargetDataTypeAttribute(); }
// Asks the translated value type, not the implementation, so it is meant for scalar types: for
// others the translation reports an internal error. The result is narrowed to 16 bits.
std::uint16_t PaDataType::BitCount() const { return static_cast<std::uint16_t>(SsType()->BitCount()); }

int PaScalarType::CType() const { return Impl()->CType(); }

void PaIntegerType::Accept(PaTypeVisitor& visitor) const { visitor.VisitInteger(*this); }
bool PaIntegerType::IsSigned() const { return Impl()->IsSigned(); }

// Overrides the version inherited from PaIntegerType, so a visitor sees an enumeration through
// VisitEnum and not through VisitInteger, although AsIntegerType answers for both.
void PaEnumType::Accept(PaTypeVisitor& visitor) const { visitor.VisitEnum(*this); }
const PaIntegerType* PaEnumType::IntegerType() const { return Impl()->BasicType(); }
std::string PaEnumType::Tag() const { return Impl()->Tag(); }
void PaEnumType::Constants(PaEnumTypeConstantIterator& iterator) const { Impl()->Constants(iterator); }

void PaFloatType::Accept(PaTypeVisitor& visitor) const { visitor.VisitFloat(*this); }
void PaFixedPointType::Accept(PaTypeVisitor& visitor) const { visitor.VisitFixedPoint(*this); }

// References share this handle class, so VisitPointer receives them too; a visitor tells them
// apart with IsReference.
void PaPointerType::Accept(PaTypeVisitor& visitor) const { visitor.VisitPointer(*this); }
const PaType* PaPointerType::Ref() const { return Impl()->Ref(); }
const PaIntegerType* PaPointerType::Index() const { return Impl()->Index(); }
bool PaPointerType::IsReference() const { return Impl()->IsReference(); }

void PaArrayType::Accept(PaTypeVisitor& visitor) const { visitor.VisitArray(*this); }
const PaDataType* PaArrayType::Element() const { return Impl()->Element(); }
std::uint64_t PaArrayType::NumberOfElements() const { return Impl()->NumberOfElements(); }

bool operator==(const PaTypeExpanded::BaseIterator& a, const PaTypeExpanded::BaseIterator& b) {
    const bool aEnd = a.AtEnd();
    const bool bEnd = b.AtEnd();
    // Once either side is at its end, the two are equal only if both are. Past this line neither
    // impl_ is null, because AtEnd is true for an iterator without an implementation; the
    // dereferences below rely on that.
    if (aEnd || bEnd) return aEnd == bEnd;
    return a.impl_->Equals(*b.impl_);
}

PaStructureType::AField& PaStructureType::AField::operator=(const AField& other) {
    if (this != &other) {
        // The copy is made before the old entry is released, so if Clone throws, this field still
        // holds a valid implementation.
        Impl* copy = other.impl_->Clone();
        impl_->Release();
        impl_ = copy;
    }
    return *this;
}

// Release instead of delete, because Clone may have answered a shared implementation that lives as
// long as its structure.
PaStructureType::AField::~AField() { impl_->Release(); }

// FieldsEnd() has no implementation, so a loop comparing against it stops as soon as the running
// iterator reports AtEnd; the readers' Equals is never asked about an end position.
bool operator==(const PaStructureType::FieldIterator& a, const PaStructureType::FieldIterator& b) {
    const bool aEnd = a.AtEnd();
    const bool bEnd = b.AtEnd();
    if (aEnd || bEnd) return aEnd == bEnd;
    return a.impl_->Equals(*b.impl_);
}

std::string PaStructureType::Tag() const { return Impl()->Tag(); }
std::string PaStructureType::SimpleTag() const { return Impl()->SimpleTag(*this); }
bool PaStructureType::DeclaredWithClassKeyword() const { return Impl()->DeclaredWithClassKeyword(); }
std::uint32_t PaStructureType::NumberOfFields() const { return Impl()->NumberOfFields(); }
const PaDataType* PaStructureType::Field(std::uint32_t index) const { return Impl()->Field(index); }
std::string PaStructureType::FieldName(std::uint32_t index) const { return Impl()->FieldName(index); }
bool PaStructureType::IsBitfield(std::uint32_t index) const { return Impl()->IsBitfield(index); }
std::uint64_t PaStructureType::ByteOffset(std::uint32_t index) const { return Impl()->ByteOffset(index); }
std::uint32_t PaStructureType::BitOffset(std::uint32_t index) const { return Impl()->BitOffset(index); }
std::uint32_t PaStructureType::BitWidth(std::uint32_t index) const { return Impl()->BitWidth(index); }
// The implementation returned here is a new object, and the FieldIterator takes over its
// ownership.
PaStructureType::FieldIterator PaStructureType::FieldsBegin() const { return FieldIterator(Impl()->FieldsBegin(*this)); }
PaStructureType::FieldIterator PaStructureType::UnloweredFieldsBegin() const {
    return FieldIterator(Impl()->UnloweredFieldsBegin(*this));
}
// The assignment swaps implementations, so whatever the caller's iterator held before is destroyed
// and the iterator can be reused.
void PaStructureType::Bases(PaTypeExpanded::BaseIterator& iterator) const {
    iterator = PaTypeExpanded::BaseIterator(Impl()->Bases(*this));
}
void PaStructureType::VisitElements(PaTypeVisitor& visitor) const { Impl()->VisitElements(visitor); }

void PaStructType::Accept(PaTypeVisitor& visitor) const { visitor.VisitStruct(*this); }
void PaUnionType::Accept(PaTypeVisitor& visitor) const { visitor.VisitUnion(*this); }
void PaVoidType::Accept(PaTypeVisitor& visitor) const { visitor.VisitVoid(*this); }

void PaPtrToMemberType::Accept(PaTypeVisitor& visitor) const { visitor.VisitPtrToMember(*this); }
const PaType* PaPtrToMemberType::PtrToMemberRef() const { return Impl()->PtrToMemberRef(); }
const PaType* PaPtrToMemberType::PtrToMemberClass() const { return Impl()->PtrToMemberClass(); }
const PaDataType* PaPtrToMemberType::PtrToMemberLoweredType() const { return Impl()->PtrToMemberLoweredType(); }

// Function types derive from PaType directly and not from PaDataType; their null AsDataType is
// what makes PointerToDefaultMemory choose the code default for them.
void PaFunctionType::Accept(PaTypeVisitor& visitor) const { visitor.VisitFunction(*this); }
const PaType* PaFunctionType::ReturnType() const { return Impl()->ReturnType(); }
std::uint32_t PaFunctionType::NumberOfParameters() const { return Impl()->NumberOfParameters(); }
const PaType* PaFunctionType::Parameter(std::uint32_t index) const { return Impl()->Parameter(index); }
bool PaFunctionType::IsVarArgs() const { return Impl()->IsVarArgs(); }
bool PaFunctionType::IsPrototyped() const { return Impl()->IsPrototyped(); }
bool PaFunctionType::HasTargetFunctionTypeAttribute(std::uint32_t attribute) const {
    return Impl()->HasTargetFunctionTypeAttribute(attribute);
}
std::uint32_t PaFunctionType::MaxTargetFunctionTypeAttribute() const { return Impl()->MaxTargetFunctionTypeAttribute(); }
bool PaFunctionType::IsInterrupt() const { return Impl()->IsInterrupt(); }
bool PaFunctionType::IsTrap() const { return Impl()->IsTrap(); }
bool PaFunctionType::IsMonitor() const { return Impl()->IsMonitor(); }
bool PaFunctionType::IsTask() const { return Impl()->IsTask(); }
const PaFunctionType* PaFunctionType::InterruptVariant() const { return Impl()->InterruptVariant(); }
const PaFunctionType* PaFunctionType::TrapVariant() const { return Impl()->TrapVariant(); }
const PaFunctionType* PaFunctionType::MonitorVariant() const { return Impl()->MonitorVariant(); }
const PaFunctionType* PaFunctionType::TaskVariant() const { return Impl()->TaskVariant(); }
const PaFunctionType* PaFunctionType::NonInterruptVariant() const { return Impl()->NonInterruptVariant(); }
const PaFunctionType* PaFunctionType::NonTrapVariant() const { return Impl()->NonTrapVariant(); }
const PaFunctionType* PaFunctionType::NonMonitorVariant() const { return Impl()->NonMonitorVariant(); }
const PaFunctionType* PaFunctionType::NonTaskVariant() const { return Impl()->NonTaskVariant(); }
bool PaFunctionType::IsConstMemberFunction() const { return Impl()->IsConstMemberFunction(); }
bool PaFunctionType::IsVolatileMemberFunction() const { return Impl()->IsVolatileMemberFunction(); }
std::uint32_t PaFunctionType::UnloweredNumberOfParameters() const { return Impl()->UnloweredNumberOfParameters(); }
const PaType* PaFunctionType::UnloweredParameter(std::uint32_t index) const {
    return Impl()->UnloweredParameter(index);
}

// Works by dispatch instead of a cast: Accept calls the detector's operation for the handle's
// class, and the detector keeps what it found. The detector is local, so each call starts afresh.
const PaPtrToMemberType* PaPtrToMemberOf(const PaType& type) {
    PaPtrToMemberDetector detector;
    type.Accept(detector);
    return detector.Found();
}

}  // namespace dbginfo
