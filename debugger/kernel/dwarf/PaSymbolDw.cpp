/*
 * Builds the names and declaration text of DWARF symbols and finds the class or block that
 * declares them, working from the name, scope and signature each symbol stores. The template
 * bodies are instantiated here for four views. The remaining code keeps the growable attribute
 * bits of variables and functions, and turns a proxy's target cell into a symbol of the right
 * kind, ending in an internal error when there is none.
 */
#include "debugger/kernel/dwarf/PaSymbolDw.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "debugger/kernel/dwarf/DwarfInternalError.h"
#include "debugger/kernel/typemodel/PaType.h"

namespace dbginfo {

template <class View>
std::string PaSymbolIH<View>::Name() const {
    if (!IdentityName().empty()) return IdentityName();
    // The placeholder carries the object's own address, so it tells unnamed symbols apart but may
    // change between runs.
    char text[40];
    std::snprintf(text, sizeof text, "<Unnamed %p>", static_cast<const void*>(this));
    return text;
}

template <class View>
std::string PaSymbolIH<View>::QualifiedName() const {
    if (IdentityName().empty()) return Name();
    std::ostringstream text;
    const PaSymbolDwarf::Scope::Impl* scope = IdentityScope();
    // Block scopes add no prefix, so a local x stays x. In a scope that prints as S, a const
    // member f taking int and char becomes S::f(int, char) const.
    if (scope && !scope->AsBlockScope()) {
        scope->Print(text);
        text << "::";
    }
    text << IdentityName();
    const PaType* signature = Signature().Type();
    if (const PaFunctionType* function = signature ? signature->AsFunctionType() : nullptr) {
        text << '(';
        for (std::uint32_t i = 0; i < function->UnloweredNumberOfParameters(); ++i) {
            if (i) text << ", ";
            function->UnloweredParameter(i)->Print(text, 0);
        }
        text << ')';
        if (function->IsConstMemberFunction()) text << " const";
        if (function->IsVolatileMemberFunction()) text << " volatile";
    }
    return text.str();
}

template <class View>
void PaSymbolIH<View>::Declare(std::ostream& stream) const {
    const PaSymbol& self = *General();
    // Typedefs must be tested first: they are built as not external, so IsStatic answers true for
    // them.
    if (self.AsTypedefSymbol())
        stream << "typedef ";
    else if (self.IsStatic())
        stream << "static ";
    else if (!self.IsDefinition())
        stream << "extern ";
    if (const PaVariableSymbol* variable = self.AsVariableSymbol()) {
        // The count is the size of the bit list, not the number of set attributes: with only
        // attribute 5 set it is 6, and one name is printed.
        for (std::uint32_t n = 0; n < variable->AttributeCount(); ++n)
            if (variable->HasAttribute(static_cast<std::uint16_t>(n))) stream << VariableAttributeName(n) << ' ';
    } else if (const PaFunctionSymbol* function = self.AsFunctionSymbol()) {
        for (std::uint32_t n = 0; n < function->AttributeCount(); ++n)
            if (function->HasAttribute(static_cast<std::uint16_t>(n))) stream << FunctionAttributeName(n) << ' ';
        if (function->IsIntrinsic()) stream << "__intrinsic ";
    }
    // A typedef's own type is the typedef: its declaration names the type the typedef stands
    // for. An assembler label has no type to declare its name with.
    const PaType* type = Type();
    if (type && self.AsTypedefSymbol()) type = type->UnderlyingOnce();
    if (type)
        type->Declare(Name(), stream, 0);
    else
        stream << Name() << ';';
}

template <class View>
std::unique_ptr<PaPragmaIterator> PaSymbolIH<View>::AssociatedPragmas() const {
    DwarfInternalError("Must check if has associated pragmas before calling here");
}

template <class View>
const PaStructureType* PaSymbolIH<View>::EnclosingClass() const {
    // Only the directly declaring scope counts; the search does not go outwards.
    const PaSymbolDwarf::Scope::Impl* scope = IdentityScope();
    const PaSymbolDwarf::Scope::ClassScope* classScope = scope ? scope->AsClassScope() : nullptr;
    return classScope ? classScope->Key() : nullptr;
}

template <class View>
const DuScopeMembers* PaSymbolIH<View>::EnclosingBlock() const {
    const PaSymbolDwarf::Scope::Impl* scope = IdentityScope();
    const PaSymbolDwarf::Scope::BlockScope* block = scope ? scope->AsBlockScope() : nullptr;
    return block ? block->Key() : nullptr;
}

template <class View>
bool PaSymbolIH<View>::IsLocal() const {
    return EnclosingBlock() != nullptr;
}

// A new view needs its own line here, or the members defined in this file fail to link.
template class PaSymbolIH<PaVariableSymbolExpanded>;
template class PaSymbolIH<PaFunctionSymbolExpanded>;
template class PaSymbolIH<PaTypedefSymbol>;
template class PaSymbolIH<PaAsmSymbol>;

namespace {

void SetBit(std::vector<bool>& bits, std::uint16_t n, bool on) {
    // Clearing past the end changes nothing, as missing bits already read as false. Setting bit 5
    // in an empty list grows it to 6 bits; clearing it later leaves the size at 6.
    if (n >= bits.size()) {
        if (!on) return;
        bits.resize(n + 1u, false);
    }
    bits[n] = on;
}

}  // namespace

void PaVariableSymbolIH::SetAttribute(std::uint16_t n) { SetBit(attributes_, n, true); }
void PaVariableSymbolIH::ClearAttribute(std::uint16_t n) { SetBit(attributes_, n, false); }
void PaFunctionSymbolIH::SetAttribute(std::uint16_t n) { SetBit(attributes_, n, true); }
void PaFunctionSymbolIH::ClearAttribute(std::uint16_t n) { SetBit(attributes_, n, false); }

const PaSymbol& PaSymbolDwarfProxy::Target() const {
    // The cell pointer is tested before the cell, since an unset proxy has no cell to read.
    if (!target_ || !*target_) DwarfInternalError("Must have a valid proxy here");
    return **target_;
}

PaVariableSymbol& PaVariableSymbolDwarfProxy::Var() const {
    // The cast lets the proxy's setters change the target itself. A target of another kind gives
    // null here.
    PaVariableSymbol* variable = const_cast<PaSymbol&>(Target()).AsVariableSymbol();
    if (!variable) DwarfInternalError("Must have a valid proxy here");
    return *variable;
}

PaFunctionSymbol& PaFunctionSymbolDwarfProxy::Fn() const {
    PaFunctionSymbol* function = const_cast<PaSymbol&>(Target()).AsFunctionSymbol();
    if (!function) DwarfInternalError("Must have a valid proxy here");
    return *function;
}

}  // namespace dbginfo
