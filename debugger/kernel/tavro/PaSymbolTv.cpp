/*
 * Answers the kernel's questions about Tavro symbols from the identity (name entry, module number,
 * scope), the fields given at construction and, for names and classes, the universe and type cache
 * of the name entry's owner. TvIdentityLess gives the order in which the symbol set keeps them.
 * Declare runs in a fixed sequence: storage word, attribute words from the subclass, then the
 * declaration built from the type. Questions for which a Tavro symbol holds no data end in
 * TvFatal, so generic code must not ask them just to find out.
 */
#include "debugger/kernel/tavro/PaSymbolTv.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "debugger/kernel/tavro/PaTypeImplTavro.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvTypeCache.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/typemodel/DuScopeMembers.h"

namespace dbginfo {

namespace {

// The noreturn mark lets the members below that have a result type consist of this call alone,
// without a return value.
[[noreturn]] void NotSupported(const char* member) { TvFatal(std::string("Not supported - ") + member); }

// The row picks the kind of symbol: the callers pass 2 for variables and 3 for functions. Numbers
// from 256 up are refused before the cast, which would otherwise turn 258 into 2 and give the name
// of another attribute.
std::string AttributeName(const TvModuleTable* table, std::uint8_t row, std::uint32_t attribute) {
    const char* name = table && attribute < 256 ? table->AttributeName(row, static_cast<std::uint8_t>(attribute)) : nullptr;
    return name ? name : "__unknown__";
}

// Three-way order: no scope first, then by start position, index and finally address. The last
// step means two different scopes do not compare equal, though their order may then differ from
// run to run.
int CompareScopes(const DuScopeMembers* a, const DuScopeMembers* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const DiSourcePosition& sa = a->Range().Start();
    const DiSourcePosition& sb = b->Range().Start();
    if (sa < sb) return -1;
    if (sb < sa) return 1;
    if (a->Index() != b->Index()) return a->Index() < b->Index() ? -1 : 1;
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // promise.
    return std::less<const DuScopeMembers*>()(a, b) ? -1 : 1;
}

}  // namespace

// Compares name entry, then module number, then scope. An ordered set needs a strict weak
// ordering, so a new criterion must treat both arguments alike.
bool TvIdentityLess::operator()(const PaSymbolTvIdentity* a, const PaSymbolTvIdentity* b) const {
    if (a->NameEntry() != b->NameEntry()) {
        // The entries differ, so at most one is null here; the symbol without a name sorts first.
        if (!a->NameEntry() || !b->NameEntry()) return !a->NameEntry();
        // Two different entries can rank equal in scoped_less. Asking in both directions finds
        // that case, and the number and the scope then decide.
        if (scoped_less(universe, a->NameEntry(), b->NameEntry())) return true;
        if (scoped_less(universe, b->NameEntry(), a->NameEntry())) return false;
    }
    if (a->Number() != b->Number()) return a->Number() < b->Number();
    return CompareScopes(a->Scope(), b->Scope()) < 0;
}

// Depends on EnclosingClass, so a member counts as global as long as no structure is found for its
// class.
bool PaSymbolTv::IsGlobal() const { return !Scope() && !EnclosingClass(); }

std::string PaSymbolTv::QualifiedName() const {
    if (!NameEntry()) {
        char text[64];
        // The cast to PaSymbol comes before the one to void because a virtual base lies at another
        // address than this object. The text thus shows the pointer value that holders of a
        // PaSymbol have.
        std::snprintf(text, sizeof text, "<Unnamed %p>", static_cast<const void*>(static_cast<const PaSymbol*>(this)));
        return text;
    }
    TvNamesAndTypes* owner = TvNamesAndTypes::OwnerOf(NameEntry());
    type_universe* universe = owner ? owner->Universe() : nullptr;
    return scoped_name_text(universe, NameEntry());
}

std::string PaSymbolTv::Name() const { return NameEntry() ? scoped_identifier(NameEntry()) : ""; }

// Static wins over extern, and a symbol that is neither static nor without a definition gets no
// storage word. The attribute words go through the virtual DeclareAttributes, which variables and
// functions override.
void PaSymbolTv::Declare(std::ostream& stream) const {
    if (IsStatic()) stream << "static ";
    else if (!IsDefinition()) stream << "extern ";
    DeclareAttributes(stream);
    const PaType* type = Type();
    PaTypeImplTavro* impl = type ? type->Impl()->AsTavro() : nullptr;
    // The storage and attribute words are already written by now, so a symbol without a Tavro type
    // prints just those.
    if (!impl) return;
    stream << describe_declaration(impl->Cache()->Universe(), impl->Reference(), const_cast<scoped_name_rec*>(NameEntry()),
                                   0, false, false);
}

std::string PaSymbolTv::VariableAttributeName(std::uint32_t attribute) const {
    return AttributeName(fields_.table, 2, attribute);
}

std::string PaSymbolTv::FunctionAttributeName(std::uint32_t attribute) const {
    return AttributeName(fields_.table, 3, attribute);
}

// HasAssociatedPragmas is false for these symbols, so a call here means that the caller skipped
// that check.
std::unique_ptr<PaPragmaIterator> PaSymbolTv::AssociatedPragmas() const {
    TvFatal("Must check if has associated pragmas before calling here");
}

// Takes the parent of the primary name entry and looks it up among the structures registered in
// the owner's type cache. For an entry f whose parent is S, that is the structure registered under
// S. An unnamed symbol, or a name without a parent or an owner, has no class.
const PaStructureType* PaSymbolTv::EnclosingClass() const {
    if (!NameEntry()) return nullptr;
    const scoped_name_rec* primary = scoped_primary(const_cast<scoped_name_rec*>(NameEntry()));
    if (!scoped_kind_is_name(primary) || !scoped_parent(primary)) return nullptr;
    TvNamesAndTypes* owner = TvNamesAndTypes::OwnerOf(NameEntry());
    return owner ? owner->Cache().RegisteredStructure(scoped_parent(primary)) : nullptr;
}

// From here to IsOkToDelete, the interface demands answers that neither the symbol fields nor the
// flags hold. Each call ends in TvFatal with the member's signature in the message.
std::uint64_t PaVariableSymbolTv::Size() const { NotSupported("PaVariableSymbolTv::Size() const"); }
std::uint32_t PaVariableSymbolTv::Alignment() const { NotSupported("PaVariableSymbolTv::Alignment() const"); }
bool PaVariableSymbolTv::HasInitializer() const { NotSupported("PaVariableSymbolTv::HasInitializer() const"); }
bool PaVariableSymbolTv::IsConstant() const { NotSupported("PaVariableSymbolTv::IsConstant() const"); }
bool PaVariableSymbolTv::IsStringLiteral() const { NotSupported("PaVariableSymbolTv::IsStringLiteral() const"); }
bool PaVariableSymbolTv::IsLocated() const { NotSupported("PaVariableSymbolTv::IsLocated() const"); }
std::uint64_t PaVariableSymbolTv::Location() const { NotSupported("PaVariableSymbolTv::Location() const"); }
void PaVariableSymbolTv::SetLocation(bool, std::uint64_t) {
    NotSupported("PaVariableSymbolTv::SetLocation(bool located, uintmax_t location)");
}
std::string PaVariableSymbolTv::LocationString() const { NotSupported("PaVariableSymbolTv::LocationString() const"); }
void PaVariableSymbolTv::SetLocationString(const std::string&) {
    NotSupported("PaVariableSymbolTv::SetLocationString(char const *str)");
}
bool PaVariableSymbolTv::HasAttributeNoInit() const { NotSupported("PaVariableSymbolTv::HasAttributeNoInit() const"); }
void PaVariableSymbolTv::ClearAttributeNoInit() { NotSupported("PaVariableSymbolTv::ClearAttributeNoInit()"); }
void PaVariableSymbolTv::SetAttributeNoInit() { NotSupported("PaVariableSymbolTv::SetAttributeNoInit()"); }
bool PaVariableSymbolTv::HasAttributeRoot() const { NotSupported("PaVariableSymbolTv::HasAttributeRoot() const"); }
void PaVariableSymbolTv::ClearAttributeRoot() { NotSupported("PaVariableSymbolTv::ClearAttributeRoot()"); }
void PaVariableSymbolTv::SetAttributeRoot() { NotSupported("PaVariableSymbolTv::SetAttributeRoot()"); }
bool PaVariableSymbolTv::AddressTaken() const { NotSupported("PaVariableSymbolTv::AddressTaken() const"); }
bool PaVariableSymbolTv::IsOkToDelete() const { NotSupported("PaVariableSymbolTv::IsOkToDelete() const"); }

// A number beyond the set means that the attribute is absent; the size test must come first so
// that Test is not asked for a bit outside it.
bool PaVariableSymbolTv::HasAttribute(std::uint16_t attribute) const {
    return attribute < attributes_.BitCount() && attributes_.Test(attribute);
}

// Writes names in ascending attribute number, each followed by a blank, so the declaration can
// follow directly.
void PaVariableSymbolTv::DeclareAttributes(std::ostream& stream) const {
    for (std::uint32_t n = 0; n < AttributeCount(); ++n) {
        if (HasAttribute(static_cast<std::uint16_t>(n))) stream << VariableAttributeName(n) << ' ';
    }
}

// Both the artificial flag and the prefix are needed, so a user function that happens to be called
// __sti__x is not taken for one. A name shorter than seven characters compares unequal.
bool PaFunctionSymbolTv::IsStaticInitializer() const {
    return flags_.artificial && NameEntry() && Name().compare(0, 7, "__sti__") == 0;
}

bool PaFunctionSymbolTv::HasAttribute(std::uint16_t attribute) const {
    return attribute < attributes_.BitCount() && attributes_.Test(attribute);
}

void PaFunctionSymbolTv::DeclareAttributes(std::ostream& stream) const {
    for (std::uint32_t n = 0; n < AttributeCount(); ++n) {
        if (HasAttribute(static_cast<std::uint16_t>(n))) stream << FunctionAttributeName(n) << ' ';
    }
    // Intrinsic is a flag of its own and not one of the numbered attributes, so the loop above
    // does not cover it.
    if (IsIntrinsic()) stream << "__intrinsic ";
}

// As with the variables, the members from here on hold no Tavro data and end in TvFatal when
// called.
std::uint32_t PaFunctionSymbolTv::MemoryForTemps() const { NotSupported("PaFunctionSymbolTv::MemoryForTemps() const"); }
bool PaFunctionSymbolTv::IsLocated() const { NotSupported("PaFunctionSymbolTv::IsLocated() const"); }
std::uint64_t PaFunctionSymbolTv::Location() const { NotSupported("PaFunctionSymbolTv::Location() const"); }
void PaFunctionSymbolTv::SetLocation(bool, std::uint64_t) {
    NotSupported("PaFunctionSymbolTv::SetLocation(bool located, uintmax_t location)");
}
std::string PaFunctionSymbolTv::LocationString() const { NotSupported("PaFunctionSymbolTv::LocationString() const"); }
void PaFunctionSymbolTv::SetLocationString(const std::string&) {
    NotSupported("PaFunctionSymbolTv::SetLocationString(char const *str)");
}
std::vector<std::uint64_t> PaFunctionSymbolTv::Vector() const { NotSupported("PaFunctionSymbolTv::Vector() const"); }
void PaFunctionSymbolTv::SetVector(const std::vector<std::uint64_t>&) {
    NotSupported("PaFunctionSymbolTv::SetVector(std::vector<uintmax_t> const &v)");
}
bool PaFunctionSymbolTv::HasAttributeIntrinsicTarget(std::uint32_t&) const {
    NotSupported("PaFunctionSymbolTv::HasAttributeIntrinsicTarget(PaIntrinsicFunctionNumber &inumber) const");
}
bool PaFunctionSymbolTv::HasAttributeRootFunction() const {
    NotSupported("PaFunctionSymbolTv::HasAttributeRootFunction() const");
}
void PaFunctionSymbolTv::SetAttributeRootFunction() { NotSupported("PaFunctionSymbolTv::SetAttributeRootFunction()"); }
void PaFunctionSymbolTv::ClearAttributeRootFunction() {
    NotSupported("PaFunctionSymbolTv::ClearAttributeRootFunction()");
}
bool PaFunctionSymbolTv::HasAttributeNoReturn() const { NotSupported("PaFunctionSymbolTv::HasAttributeNoReturn() const"); }
void PaFunctionSymbolTv::SetAttributeNoReturn() { NotSupported("PaFunctionSymbolTv::SetAttributeNoReturn()"); }
void PaFunctionSymbolTv::ClearAttributeNoReturn() { NotSupported("PaFunctionSymbolTv::ClearAttributeNoReturn()"); }
bool PaFunctionSymbolTv::IsInline() const { NotSupported("PaFunctionSymbolTv::IsInline() const"); }
bool PaFunctionSymbolTv::IsForcedInline() const { NotSupported("PaFunctionSymbolTv::IsForcedInline() const"); }
bool PaFunctionSymbolTv::IsOkToDelete() const { NotSupported("PaFunctionSymbolTv::IsOkToDelete() const"); }
bool PaFunctionSymbolTv::IsOkToInline() const { NotSupported("PaFunctionSymbolTv::IsOkToInline() const"); }

}  // namespace dbginfo
