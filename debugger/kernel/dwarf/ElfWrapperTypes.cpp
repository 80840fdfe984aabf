/*
 * Creates facades for the wrapper types, puts a wrapper back after something beneath it was
 * removed, and prints the wrappers. A removal runs down to the target, comes back as a facade, is
 * traced to its type cell by CellOf(), and goes through Rewrap(), which asks the type table for
 * the same wrapper over that cell. Printing also runs downwards: a modifier or memory layer adds
 * its word to the shared declarator and lets the target go on, while a typedef normally ends the
 * walk with its name.
 */
#include "debugger/kernel/dwarf/ElfWrapperTypes.h"

#include <ostream>
#include <sstream>

#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaTypeVisitor.h"

using namespace dbginfo;

using PaTypeDwarf::Declarator;
using PaTypeDwarf::PrintOptions;
using PaTypeDwarf::TypeRef;

namespace {

// Makes a new facade of the model's class, bound to another implementation.
class CloneVisitor : public PaTypeVisitor {
public:
    explicit CloneVisitor(PaTypeImpl* impl) : impl_(impl) {}
    // The visits look only at the class of the model and take nothing from its contents. The new
    // facade is bound to impl_, so its answers come from the wrapper.
    void VisitInteger(const PaIntegerType&) override { made_ = std::make_unique<PaIntegerType>(impl_); }
    void VisitEnum(const PaEnumType&) override { made_ = std::make_unique<PaEnumType>(impl_); }
    void VisitFloat(const PaFloatType&) override { made_ = std::make_unique<PaFloatType>(impl_); }
    void VisitFixedPoint(const PaFixedPointType&) override { made_ = std::make_unique<PaFixedPointType>(impl_); }
    void VisitPointer(const PaPointerType&) override { made_ = std::make_unique<PaPointerType>(impl_); }
    void VisitArray(const PaArrayType&) override { made_ = std::make_unique<PaArrayType>(impl_); }
    void VisitStruct(const PaStructType&) override { made_ = std::make_unique<PaStructType>(impl_); }
    void VisitUnion(const PaUnionType&) override { made_ = std::make_unique<PaUnionType>(impl_); }
    void VisitFunction(const PaFunctionType&) override { made_ = std::make_unique<PaFunctionType>(impl_); }
    void VisitVoid(const PaVoidType&) override { made_ = std::make_unique<PaVoidType>(impl_); }
    void VisitPtrToMember(const PaPtrToMemberType&) override { made_ = std::make_unique<PaPtrToMemberType>(impl_); }

    std::unique_ptr<PaType> Take() {
        // Reached when none of the visits above ran, as for a model that is itself unsupported.
        // Taking the result empties made_, so a visitor serves for one clone.
        if (!made_) made_ = std::make_unique<PaUnsupportedType>(impl_);
        return std::move(made_);
    }

private:
    PaTypeImpl* impl_;
    std::unique_ptr<PaType> made_;
};

// For const over an integer type the model is an integer facade, so VisitInteger() runs and the
// result is an integer facade that answers through the const wrapper.
std::unique_ptr<PaType> MakeClone(const PaType& model, PaTypeImplDwarf* impl) {
    CloneVisitor visitor(impl);
    model.Accept(visitor);
    return visitor.Take();
}

PaTypeDwarf::TypeCell* CellOf(const PaType* type) {
    PaTypeImplDwarf* impl = type ? type->Impl()->AsDwarf() : nullptr;
    // A null type, one that is not a DWARF type and one without a cell all end here. The call must
    // not return, since the next line uses impl.
    if (!impl || !impl->OwnCell()) DwarfInternalError("PaTypeImplDwarf: type without a cell");
    return impl->OwnCell();
}

}  // namespace

const PaType* ElfWrapperType::Type() const {
    // Made once and then kept, so its class is fixed by what the target is at the first call.
    if (!facade_) facade_ = MakeClone(*target_.Type(), const_cast<ElfWrapperType*>(this));
    return facade_.get();
}

// A null result from the target's operation is not passed on: CellOf() reports it as an internal
// error.
const PaType* ElfWrapperType::RewrapType(const PaType* type) const { return Rewrap(CellOf(type)).Type(); }

const PaDataType* ElfWrapperType::RewrapData(const PaType* type) const { return RewrapType(type)->AsDataType(); }

const PaFunctionType* ElfWrapperType::RewrapFunction(const PaType* type) const {
    return RewrapType(type)->AsFunctionType();
}

// Asks the table for a modifier with the same tag instead of constructing one here.
TypeRef ElfModifierType::Rewrap(PaTypeDwarf::TypeCell* target) const {
    return Table().Modifier(0, tag_, TypeRef(target), 0);
}

const PaDataType* ElfModifierType::NonConstVariant() const {
    // For its own tag (0x26, DW_TAG_const_type) the layer drops out and the search goes on below,
    // so const over volatile over const loses both const layers. The volatile layer in between
    // takes the other branch and is put back.
    return tag_ == 0x26 ? TargetImpl()->NonConstVariant() : ElfWrapperType::NonConstVariant();
}
const PaDataType* ElfModifierType::NonVolatileVariant() const {
    return tag_ == 0x35 ? TargetImpl()->NonVolatileVariant() : ElfWrapperType::NonVolatileVariant();
}
const PaDataType* ElfModifierType::NonRestrictVariant() const {
    return tag_ == 0x37 ? TargetImpl()->NonRestrictVariant() : ElfWrapperType::NonRestrictVariant();
}
const PaFunctionType* ElfModifierType::NonInterruptVariant() const {
    // Unlike the qualifiers, this returns the target as it stands and looks no further down:
    // interrupt over interrupt still leaves one interrupt layer.
    return tag_ == 0x4080 ? Target().Type()->AsFunctionType() : ElfWrapperType::NonInterruptVariant();
}
const PaFunctionType* ElfModifierType::NonTrapVariant() const {
    return tag_ == 0x4081 ? Target().Type()->AsFunctionType() : ElfWrapperType::NonTrapVariant();
}
const PaFunctionType* ElfModifierType::NonMonitorVariant() const {
    return tag_ == 0x4083 ? Target().Type()->AsFunctionType() : ElfWrapperType::NonMonitorVariant();
}
const PaFunctionType* ElfModifierType::NonTaskVariant() const {
    return tag_ == 0x4082 ? Target().Type()->AsFunctionType() : ElfWrapperType::NonTaskVariant();
}

void ElfModifierType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // The word has to reach the declarator before the target prints, because the target does the
    // writing. An unlisted tag adds nothing.
    switch (tag_) {
        case 0x26: declarator.Qualify(Declarator::kConst); break;
        case 0x35: declarator.Qualify(Declarator::kVolatile); break;
        case 0x37: declarator.Qualify(Declarator::kRestrict); break;
        case 0x4080: declarator.AddWord("__interrupt"); break;
        case 0x4081: declarator.AddWord("__trap"); break;
        case 0x4082: declarator.AddWord("__task"); break;
        case 0x4083: declarator.AddWord("__monitor"); break;
        default: break;
    }
    TargetImpl()->PrintDeclarator(stream, options, declarator);
}

TypeRef ElfMemoryType::Rewrap(PaTypeDwarf::TypeCell* target) const {
    return Table().MemoryType(attribute_, TypeRef(target));
}

void ElfMemoryType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    const DwarfMemoryAttributes::Attribute* attribute = Table().Memory().Find(attribute_);
    // An attribute the table does not know is shown by number: 7 prints as "__MEM7".
    declarator.AddWord(attribute ? attribute->name : "__MEM" + std::to_string(attribute_));
    TargetImpl()->PrintDeclarator(stream, options, declarator);
}

std::string ElfTypedefType::Tag() const {
    // Without a scope the bare name is the tag. Otherwise a scope that prints as "N" and the name
    // "T" give "N::T".
    if (!scope_) return name_;
    std::ostringstream text;
    scope_->PrintScope(text);
    text << "::" << name_;
    return text.str();
}

const PaStructureType* ElfTypedefType::NamedType(const PaType&) const {
    return scope_ ? scope_->EnclosingClassType() : nullptr;
}

bool ElfTypedefType::HasTypedef(const PaType&) const { return scope_ && scope_->IsBlockScope(); }

const PaSymbol* ElfTypedefType::Typedef(const PaType&) const {
    // Either the cell pointer or the cell's content can be null. The cell is read at each call, so
    // a symbol stored later is still found.
    const PaSymbol* symbol = symbolCell_ ? *symbolCell_ : nullptr;
    return symbol && symbol->AsTypedefSymbol() ? symbol : nullptr;
}

void ElfTypedefType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // The target gets the same options, so typedefs further down are expanded too.
    if (options.expandTypedefs) {
        TargetImpl()->PrintDeclarator(stream, options, declarator);
        return;
    }
    std::string text = Tag();
    const PaSymbol* symbol = symbolCell_ ? *symbolCell_ : nullptr;
    // Adds the start of the symbol's source range as a comment right after the name, but only if
    // the symbol has been read and has a range.
    if (options.showOrigins && symbol && !symbol->FirstSourceRange().IsNone()) {
        std::ostringstream origin;
        origin << "/*" << symbol->FirstSourceRange().Start() << "*/";
        text += origin.str();
    }
    // The target is not printed; the name stands for everything beneath it.
    declarator.WriteAfter(stream, text);
}
