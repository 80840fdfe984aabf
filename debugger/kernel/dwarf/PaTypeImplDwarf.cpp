/*
 * Gives the types read from DWARF their shared behaviour: comparison, qualified variants and
 * printing. Work that yields another type goes through the type table, reached by way of the
 * type's own cell, so that cell must be set before a variant, a pointer or a memory default is
 * asked for. Comparison and printing leave the class-specific part to the virtual DispatchEquals
 * and PrintDeclarator and settle here what surrounds them: qualifiers, memory attributes and
 * options.
 */
#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

#include <sstream>

#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/dwarf/DwarfTypeTable.h"

namespace dbginfo {

using PaTypeDwarf::Declarator;
using PaTypeDwarf::PrintOptions;

// Must not return: the header's overrides with a result type call this in place of a return
// statement.
void PaTypeImplDwarf::NotApplicable(const char* operation) {
    DwarfInternalError(std::string("PaTypeImplDwarf: ") + operation + " not applicable to this object");
}

DwarfTypeTable& PaTypeImplDwarf::Table() const {
    if (!ownCell_ || !ownCell_->table) DwarfInternalError("PaTypeImplDwarf: type without a table");
    return *ownCell_->table;
}

PaTypeImplDwarf* PaTypeImplDwarf::ModifierOnOwnCell(std::uint32_t tag) const {
    // The modifier is built on the cell, not on this object, so it follows the cell when a merge
    // of duplicates swaps the type held there.
    return Table().Modifier(0, tag, PaTypeDwarf::TypeRef(ownCell_), 0).Impl();
}

bool PaTypeImplDwarf::Equals(const PaTypeImpl& otherImpl) const {
    PaTypeImplDwarf* other = const_cast<PaTypeImpl&>(otherImpl).AsDwarf();
    if (!other) return false;
    // Only the class comparison uses the underlying types. Qualifiers, function kinds and memory
    // attributes are read from the two original types, since the underlying ones may not carry
    // them.
    PaTypeImplDwarf* mine = Underlying()->Impl()->AsDwarf();
    PaTypeImplDwarf* theirs = other->Underlying()->Impl()->AsDwarf();
    if (!mine || !theirs || !mine->DispatchEquals(*theirs)) return false;
    if (Type()->AsDataType()) {
        if (IsConst() != other->IsConst() || IsVolatile() != other->IsVolatile() || IsRestrict() != other->IsRestrict())
            return false;
    } else if (Type()->AsFunctionType()) {
        if (IsInterrupt() != other->IsInterrupt() || IsTrap() != other->IsTrap() || IsTask() != other->IsTask() ||
            IsMonitor() != other->IsMonitor())
            return false;
    }
    if (HasMemoryAttribute() != other->HasMemoryAttribute()) return false;
    // Here both types have an attribute or neither has, so the values matter only in the first
    // case.
    return !HasMemoryAttribute() || MemoryAttribute() == other->MemoryAttribute();
}

const PaType* PaTypeImplDwarf::WithMemoryAttribute(std::uint16_t attribute) const {
    // An attribute is replaced, not stacked. The recursion ends only if Unqualified answers a type
    // without one.
    if (HasMemoryAttribute()) return Unqualified()->WithMemoryAttribute(attribute);
    return Table().MemoryType(attribute, PaTypeDwarf::TypeRef(ownCell_)).Type();
}

const PaPointerType* PaTypeImplDwarf::PointerTo() const { return ModifierOnOwnCell(0x0f)->Type()->AsPointerType(); }

// A type that is const already answers itself, so asking twice adds no second modifier; otherwise
// the table supplies one with DWARF's const tag, 0x26. The other variants follow the same pattern
// with their own tags.
const PaDataType* PaTypeImplDwarf::ConstVariant() const {
    return IsConst() ? Type()->AsDataType() : ModifierOnOwnCell(0x26)->Type()->AsDataType();
}
const PaDataType* PaTypeImplDwarf::VolatileVariant() const {
    return IsVolatile() ? Type()->AsDataType() : ModifierOnOwnCell(0x35)->Type()->AsDataType();
}
const PaDataType* PaTypeImplDwarf::RestrictVariant() const {
    return IsRestrict() ? Type()->AsDataType() : ModifierOnOwnCell(0x37)->Type()->AsDataType();
}
const PaFunctionType* PaTypeImplDwarf::InterruptVariant() const {
    return IsInterrupt() ? Type()->AsFunctionType() : ModifierOnOwnCell(0x4080)->Type()->AsFunctionType();
}
const PaFunctionType* PaTypeImplDwarf::TrapVariant() const {
    return IsTrap() ? Type()->AsFunctionType() : ModifierOnOwnCell(0x4081)->Type()->AsFunctionType();
}
const PaFunctionType* PaTypeImplDwarf::MonitorVariant() const {
    return IsMonitor() ? Type()->AsFunctionType() : ModifierOnOwnCell(0x4083)->Type()->AsFunctionType();
}
const PaFunctionType* PaTypeImplDwarf::TaskVariant() const {
    return IsTask() ? Type()->AsFunctionType() : ModifierOnOwnCell(0x4082)->Type()->AsFunctionType();
}

void PaTypeImplDwarf::Print(std::ostream& stream, std::uint32_t flags) const {
    Declarator declarator;
    PrintOptions options;
    options.expandUnnamed = flags != 0;
    PrintDeclarator(stream, options, declarator);
}

void PaTypeImplDwarf::PrintAlternative(std::ostream& stream, std::uint32_t flags) const {
    Declarator declarator;
    PrintOptions options;
    options.expandUnnamed = flags != 0;
    options.expandTypedefs = true;
    PrintDeclarator(stream, options, declarator);
}

void PaTypeImplDwarf::Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const {
    Declarator declarator;
    // The name goes in first because printing builds outwards from it: a pointer to int declared
    // as p becomes `int *p;`.
    declarator.AddName(name);
    PrintOptions options;
    options.expandUnnamed = flags != 0;
    PrintDeclarator(stream, options, declarator);
    stream << ";";
}

// Unlike Print, this lets the caller set each option, such as expandBodies, which the stream
// methods leave false.
std::string PaTypeImplDwarf::Text(const PrintOptions& options) const {
    std::ostringstream stream;
    Declarator declarator;
    PrintDeclarator(stream, options, declarator);
    return stream.str();
}

std::uint16_t PaTypeImplDwarf::DefaultDataMemoryAttribute() const { return Table().Memory().defaultData; }
std::uint16_t PaTypeImplDwarf::DefaultCodeMemoryAttribute() const { return Table().Memory().defaultCode; }
const PaTypeTranslation* PaTypeImplDwarf::TypeTranslation() const { return Table().Translation(); }

}  // namespace dbginfo
