/*
 * Answers the kernel's questions about symbols either from values stored at construction or by
 * passing them on to another symbol. Stored symbols combine an identity, from which names and
 * enclosing scopes are worked out, with a type reference and flags; functions get their signature
 * and member kind through separate setters after construction. Proxies hold a pointer to a cell of
 * the symbol table, which must be filled before they are questioned. Setters called on a proxy act
 * on the target, so proxies of the same cell share attribute and intrinsic state, while definition
 * status and a variable's own type stay with the proxy.
 */
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/dwarf/PaSymbolDwarf.h"
#include "debugger/kernel/dwarf/PaTypeDwarf.h"
#include "debugger/kernel/model/DiVariableContext.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

namespace dbginfo {

// The symbols of the DWARF symbol table, seen by the kernel through the symbol interfaces. One
// template (PaSymbolIH) answers everything a DWARF entry can tell for every kind of symbol; the
// kinds add their own views. The proxies stand for entries that only refer to another entry
// (the declaration a definition completes, or an abstract origin) and forward through that
// entry's cell, read on every call.
// What DWARF cannot tell is reported as an unsupported operation (an internal error).
//
// The type library's interfaces do not share one PaSymbol base between a symbol's general view
// and its kind view; every class here overrides the questions of both, so both views answer
// alike. The table keeps each symbol under its general view (PaSymbolExpanded).

// What every DWARF symbol carries besides its kind: name (empty for an unnamed entry), the scope
// that declares it (null for assembler labels), the module of its unit and, for functions, the
// signature that qualified names print.
class PaSymbolDwIdentity {
public:
    PaSymbolDwIdentity(std::string name, const PaSymbolDwarf::Scope::Impl* scope, int module)
        : name_(std::move(name)), scope_(scope), module_(module) {}
    // Virtual, so that deleting a symbol through this base destroys the whole object.
    virtual ~PaSymbolDwIdentity() = default;

    const std::string& IdentityName() const { return name_; }
    const PaSymbolDwarf::Scope::Impl* IdentityScope() const { return scope_; }
    int Module() const { return module_; }
    // Kept apart from the symbol's type. Unless SetSignature is called it stays a default
    // reference, and QualifiedName then prints no parameter list.
    const PaTypeDwarf::TypeRef& Signature() const { return signature_; }
    void SetSignature(PaTypeDwarf::TypeRef signature) { signature_ = signature; }

private:
    std::string name_;
    // Not owned. Qualified names and the enclosing class or block are read through this pointer on
    // demand, so the scope has to outlive the symbol.
    const PaSymbolDwarf::Scope::Impl* scope_;
    int module_;
    PaTypeDwarf::TypeRef signature_;
};

// Holds the answers that do not depend on the kind of symbol. IsDefinition is not answered here,
// although Declare asks for it, so each concrete kind supplies its own.
template <class View>
class PaSymbolIH : public PaSymbolDwIdentity, public PaSymbolExpanded, public View {
public:
    // The one range given serves as both the first and the second source range. The type is only
    // stored; it does not become the signature.
    PaSymbolIH(std::string name, const PaSymbolDwarf::Scope::Impl* scope, int module, PaTypeDwarf::TypeRef type,
               const DiSourceRange& range, bool external, int access)
        : PaSymbolDwIdentity(std::move(name), scope, module),
          type_(type),
          firstRange_(range),
          secondRange_(range),
          external_(external),
          access_(access) {}

    // The cast names PaSymbolExpanded because View can bring in a PaSymbol base of its own, which
    // would leave a direct conversion to PaSymbol ambiguous.
    PaSymbol* General() { return static_cast<PaSymbolExpanded*>(this); }
    const PaSymbol* General() const { return static_cast<const PaSymbolExpanded*>(this); }

    // The reference is resolved on each call instead of being kept as a pointer to the type.
    const PaType* Type() const override { return type_.Type(); }
    // Everything outside a block counts as global, including class members and symbols with a null
    // scope.
    bool IsGlobal() const override { return !(IdentityScope() && IdentityScope()->AsBlockScope()); }
    // The plain rule for kinds without storage information: whatever is not external is static.
    // Variables override it.
    bool IsStatic() const override { return !external_; }
    bool IsExternal() const override { return external_; }
    std::string QualifiedName() const override;
    std::string Name() const override;
    bool IsUnnamed() const override { return IdentityName().empty(); }
    bool HasExtraProperty() const override { return false; }
    void Declare(std::ostream& stream) const override;
    DiSourceRange FirstSourceRange() const override { return firstRange_; }
    DiSourceRange SecondSourceRange() const override { return secondRange_; }
    // The same text comes back for every number, so Declare shows one placeholder for each set
    // attribute without telling which attribute it is.
    std::string VariableAttributeName(std::uint32_t) const override { return "--VarAttr--"; }
    std::string FunctionAttributeName(std::uint32_t) const override { return "--FuncAttr--"; }
    // Answering false keeps callers away from AssociatedPragmas, which ends in an internal error
    // for these symbols.
    bool HasAssociatedPragmas() const override { return false; }
    std::unique_ptr<PaPragmaIterator> AssociatedPragmas() const override;
    // Gives access to questions such as Access and EnclosingClass from a plain PaSymbol reference;
    // the proxies reach their target's answers this way.
    const PaSymbolExpanded* Expanded() const override { return this; }

    int Access() const override { return access_; }
    const PaStructureType* EnclosingClass() const override;
    const DuScopeMembers* EnclosingBlock() const override;
    bool IsLocal() const override;

protected:
    // The variable and function classes declare a SetType that takes a PaType pointer, which hides
    // this overload. A derived class must therefore name PaSymbolIH explicitly to reach it.
    void SetType(PaTypeDwarf::TypeRef type) { type_ = type; }

private:
    PaTypeDwarf::TypeRef type_;
    DiSourceRange firstRange_;
    DiSourceRange secondRange_;
    // Also decides IsStatic, as its opposite, unless a derived class overrides that.
    bool external_;
    int access_;
};

// Variables are also the objects that variable contexts pair with an inlining origin.
class PaVariableSymbolIH : public PaSymbolIH<PaVariableSymbolExpanded>, public DiVariableObject {
public:
    // The flags beyond the common ones are stored as given and are not checked against each other;
    // for example, parameter and staticStorage are independent here.
    PaVariableSymbolIH(std::string name, const PaSymbolDwarf::Scope::Impl* scope, int module, PaTypeDwarf::TypeRef type,
                       const DiSourceRange& range, bool external, int access, bool parameter, bool staticStorage,
                       bool artificial, bool definition)
        : PaSymbolIH(std::move(name), scope, module, type, range, external, access),
          parameter_(parameter),
          staticStorage_(staticStorage),
          artificial_(artificial),
          definition_(definition) {}

    PaDataSymbol* AsDataSymbol() override { return this; }
    const PaDataSymbol* AsDataSymbol() const override { return this; }
    // Declare and the variable proxy recognise a variable by this call returning non-null, so it
    // must keep returning the object itself.
    PaVariableSymbol* AsVariableSymbol() override { return this; }
    const PaVariableSymbol* AsVariableSymbol() const override { return this; }
    // Being not external is not enough for a variable. An automatic local has staticStorage false
    // and external false, so it is not static; a file-level static has true and false, so it is;
    // an external global has true and true, so it is not.
    bool IsStatic() const override { return staticStorage_ && !IsExternal(); }
    bool IsDefinition() const override { return definition_; }
    bool IsLocal() const override { return PaSymbolIH::IsLocal(); }

    // This class offers no way to replace the type after construction. The method also hides the
    // protected overload that takes a type reference.
    void SetType(const PaType*) override { PaSymbolNotSupported("PaSymbolIH::SetType"); }
    // PaSymbolNotSupported stands where a value would be returned, so it must never return to its
    // caller. The text passed names the method that was asked.
    std::uint64_t Size() const override { PaSymbolNotSupported("PaVariableSymbolIH::Size() const"); }
    std::uint32_t Alignment() const override { PaSymbolNotSupported("PaVariableSymbolIH::Alignment() const"); }
    bool IsParameter() const override { return parameter_; }
    bool HasStaticStorage() const override { return staticStorage_; }
    bool IsObject() const override { return true; }
    // Even yes-or-no questions like this one end in the error, so they cannot be used to probe a
    // symbol. IsAnonymousUnion and HasExtraProperty, by contrast, simply answer false.
    bool HasInitializer() const override { PaSymbolNotSupported("PaVariableSymbolIH::HasInitializer() const"); }

    // The bound is tested first because the list only reaches as far as the highest attribute ever
    // set. With 6 bits stored, attribute 9 reads as false without touching the list.
    bool HasAttribute(std::uint16_t n) const override { return n < attributes_.size() && attributes_[n]; }
    void SetAttribute(std::uint16_t n) override;
    void ClearAttribute(std::uint16_t n) override;
    // An upper bound for loops over HasAttribute, not a tally of set attributes. It does not
    // shrink when attributes are cleared.
    std::uint32_t AttributeCount() const override { return static_cast<std::uint32_t>(attributes_.size()); }
    bool IsAnonymousUnion() const override { return false; }
    bool IsConstant() const override { PaSymbolNotSupported("PaVariableSymbolIH::IsConstant() const"); }
    bool IsStringLiteral() const override { PaSymbolNotSupported("PaVariableSymbolIH::IsStringLiteral() const"); }
    bool IsLocated() const override { PaSymbolNotSupported("PaVariableSymbolIH::IsLocated() const"); }
    std::uint64_t Location() const override { PaSymbolNotSupported("PaVariableSymbolIH::Location() const"); }
    void SetLocation(bool, std::uint64_t) override {
        PaSymbolNotSupported("PaVariableSymbolIH::SetLocation(bool located, uintmax_t location)");
    }
    std::string LocationString() const override { PaSymbolNotSupported("PaVariableSymbolIH::LocationString() const"); }
    void SetLocationString(const std::string&) override {
        PaSymbolNotSupported("PaVariableSymbolIH::SetLocationString(char const *str)");
    }
    bool HasAttributeNoInit() const override { PaSymbolNotSupported("PaVariableSymbolIH::HasAttributeNoInit() const"); }
    void ClearAttributeNoInit() override { PaSymbolNotSupported("PaVariableSymbolIH::ClearAttributeNoInit()"); }
    void SetAttributeNoInit() override { PaSymbolNotSupported("PaVariableSymbolIH::SetAttributeNoInit()"); }
    bool HasAttributeRoot() const override { PaSymbolNotSupported("PaVariableSymbolIH::HasAttributeRoot() const"); }
    void ClearAttributeRoot() override { PaSymbolNotSupported("PaVariableSymbolIH::ClearAttributeRoot()"); }
    void SetAttributeRoot() override { PaSymbolNotSupported("PaVariableSymbolIH::SetAttributeRoot()"); }
    bool AddressTaken() const override { PaSymbolNotSupported("PaVariableSymbolIH::AddressTaken() const"); }
    bool IsOkToDelete() const override { PaSymbolNotSupported("PaVariableSymbolIH::IsOkToDelete() const"); }
    bool IsArtificial() const override { return artificial_; }
    // All three conditions are needed: a C parameter that the programmer named this is not
    // artificial and gives false, and so does any artificial parameter with another name.
    bool IsThisParameter() const override { return artificial_ && parameter_ && IdentityName() == "this"; }

    bool PrintsItself() const override { return false; }
    // Goes through Name rather than the stored identity, so an unnamed variable prints its
    // placeholder instead of nothing.
    void Print(std::ostream& stream) const override { stream << Name(); }
    void WriteName(std::ostream& stream) const override { stream << Name(); }
    // For variables this flag carries the same answer as IsParameter; the proxy keeps to the same
    // rule.
    bool SecondFlag() const override { return parameter_; }

private:
    // Empty until the first SetAttribute, which grows it just far enough to hold that number.
    std::vector<bool> attributes_;
    bool parameter_;
    bool staticStorage_;
    bool artificial_;
    bool definition_;
};

// A function is completed in steps: the constructor stores the type, SetFunctionType adds the
// signature and SetMemberKind tells whether there is a this parameter. Before those calls
// QualifiedName prints no parentheses, HasNoSignature is true and HasThis is false.
class PaFunctionSymbolIH : public PaSymbolIH<PaFunctionSymbolExpanded> {
public:
    // The type passed here answers Type but leaves the signature empty, so constructing with a
    // function type is not enough to get parameters into qualified names.
    PaFunctionSymbolIH(std::string name, const PaSymbolDwarf::Scope::Impl* scope, int module, PaTypeDwarf::TypeRef type,
                       const DiSourceRange& range, bool external, int access, bool isMain, bool artificial,
                       bool definition, int specialMember, bool isExplicit)
        : PaSymbolIH(std::move(name), scope, module, type, range, external, access),
          main_(isMain),
          artificial_(artificial),
          definition_(definition),
          specialMember_(specialMember),
          explicit_(isExplicit) {}

    PaFunctionSymbol* AsFunctionSymbol() override { return this; }
    const PaFunctionSymbol* AsFunctionSymbol() const override { return this; }
    bool IsDefinition() const override { return definition_; }

    // Sets the type and the signature that qualified names print.
    void SetFunctionType(PaTypeDwarf::TypeRef type) {
        // The qualified call is required, since the SetType declared below hides the template's
        // overload and would end in an error.
        PaSymbolIH::SetType(type);
        // Type and signature are set together so that Declare and QualifiedName describe the same
        // function.
        SetSignature(type);
    }
    // Only the low three bits are kept, so the stored kind lies between 0 and 7. A value of 10 is
    // stored as 2, which makes HasThis true and IsVirtual false.
    void SetMemberKind(int kind) { memberKind_ = kind & 7; }

    // Later type changes go through SetFunctionType, which takes a type reference; this interface
    // method always ends in the error.
    void SetType(const PaType*) override { PaSymbolNotSupported("PaSymbolIH::SetType"); }
    bool IsMain() const override { return main_; }
    bool IsStaticInitializer() const override {
        // Compares just the first seven characters, the length of the prefix, so __sti__x matches.
        // A shorter name such as __sti compares as five characters and fails. An ordinary function
        // with the prefix fails as well, because it is not artificial.
        return artificial_ && !IdentityName().empty() && IdentityName().compare(0, 7, "__sti__") == 0;
    }
    // Numbers past the end of the list read as false, as they do for variables.
    bool HasAttribute(std::uint16_t n) const override { return n < attributes_.size() && attributes_[n]; }
    void SetAttribute(std::uint16_t n) override;
    void ClearAttribute(std::uint16_t n) override;
    std::uint32_t AttributeCount() const override { return static_cast<std::uint32_t>(attributes_.size()); }
    bool IsLocated() const override { PaSymbolNotSupported("PaFunctionSymbolIH::IsLocated() const"); }
    std::uint64_t Location() const override { PaSymbolNotSupported("PaFunctionSymbolIH::Location() const"); }
    void SetLocation(bool, std::uint64_t) override {
        PaSymbolNotSupported("PaFunctionSymbolIH::SetLocation(bool located, uintmax_t location)");
    }
    std::string LocationString() const override { PaSymbolNotSupported("PaFunctionSymbolIH::LocationString() const"); }
    void SetLocationString(const std::string&) override {
        PaSymbolNotSupported("PaFunctionSymbolIH::SetLocationString(char const *str)");
    }
    bool HasExtraFunctionPropertyA() const override { return false; }
    std::vector<std::uint64_t> Vector() const override { PaSymbolNotSupported("PaFunctionSymbolIH::Vector() const"); }
    void SetVector(const std::vector<std::uint64_t>&) override {
        PaSymbolNotSupported("PaFunctionSymbolIH::SetVector(std::vector<uintmax_t> const &v)");
    }
    // A plain flag that starts false and changes only through the two setters below. When it is
    // set, Declare writes __intrinsic after the attribute names.
    bool IsIntrinsic() const override { return intrinsic_; }
    void SetIntrinsic() override { intrinsic_ = true; }
    void ClearIntrinsic() override { intrinsic_ = false; }
    // The reference parameter is left unnamed and is never written, as the call ends in the error.
    bool HasAttributeIntrinsicTarget(std::uint32_t&) const override {
        PaSymbolNotSupported(
            "PaFunctionSymbolIH::HasAttributeIntrinsicTarget(PaIntrinsicFunctionNumber &inumber) const");
    }
    bool HasAttributeRootFunction() const override {
        PaSymbolNotSupported("PaFunctionSymbolIH::HasAttributeRootFunction() const");
    }
    void SetAttributeRootFunction() override { PaSymbolNotSupported("PaFunctionSymbolIH::SetAttributeRootFunction()"); }
    void ClearAttributeRootFunction() override {
        PaSymbolNotSupported("PaFunctionSymbolIH::ClearAttributeRootFunction()");
    }
    bool HasAttributeNoReturn() const override {
        PaSymbolNotSupported("PaFunctionSymbolIH::HasAttributeNoReturn() const");
    }
    void SetAttributeNoReturn() override { PaSymbolNotSupported("PaFunctionSymbolIH::SetAttributeNoReturn()"); }
    void ClearAttributeNoReturn() override { PaSymbolNotSupported("PaFunctionSymbolIH::ClearAttributeNoReturn()"); }
    bool HasExtraFunctionPropertyB() const override { return false; }
    std::uint32_t MemoryForTemps() const override {
        PaSymbolNotSupported("PaFunctionSymbolIH::MemoryForTemps() const");
    }
    // Inlining questions end in the error too, so a caller must not take them for a harmless
    // false.
    bool IsInline() const override { PaSymbolNotSupported("PaFunctionSymbolIH::IsInline() const"); }
    bool IsForcedInline() const override { PaSymbolNotSupported("PaFunctionSymbolIH::IsForcedInline() const"); }
    bool IsOkToDelete() const override { PaSymbolNotSupported("PaFunctionSymbolIH::IsOkToDelete() const"); }
    bool IsOkToInline() const override { PaSymbolNotSupported("PaFunctionSymbolIH::IsOkToInline() const"); }

    // Looks at the signature and not at the type: a function that only went through the
    // constructor has a type but still reports no signature.
    bool HasNoSignature() const override { return Signature().Empty(); }
    int SpecialMemberKind() const override { return specialMember_; }
    bool IsExplicit() const override { return explicit_; }
    // Kinds 2 and 3 have a this parameter, and 3 alone is virtual, so a virtual function always
    // reports HasThis as well. The other stored values answer false to both.
    bool HasThis() const override { return memberKind_ == 2 || memberKind_ == 3; }
    bool IsVirtual() const override { return memberKind_ == 3; }
    bool IsArtificial() const override { return artificial_; }

private:
    std::vector<bool> attributes_;
    bool main_;
    bool artificial_;
    bool definition_;
    bool intrinsic_ = false;
    int specialMember_;
    bool explicit_;
    // Zero, the value before SetMemberKind is called, means neither a this parameter nor virtual.
    int memberKind_ = 0;
};

// Adds no state to the template. Typedefs are passed on as not external, which makes IsStatic
// true, and they are never definitions; Declare therefore has to recognise them through
// AsTypedefSymbol before it looks at either answer.
class PaTypedefSymbolDw : public PaSymbolIH<PaTypedefSymbol> {
public:
    PaTypedefSymbolDw(std::string name, const PaSymbolDwarf::Scope::Impl* scope, int module, PaTypeDwarf::TypeRef type,
                      const DiSourceRange& range, int access)
        : PaSymbolIH(std::move(name), scope, module, type, range, false, access) {}
    PaTypedefSymbol* AsTypedefSymbol() override { return this; }
    const PaTypedefSymbol* AsTypedefSymbol() const override { return this; }
    bool IsDefinition() const override { return false; }
};

// A label of the ELF symbol table: a place in a memory zone, without type or scope.
class PaAsmSymbolDw : public PaSymbolIH<PaAsmSymbol> {
public:
    // The null scope makes a label global, with no enclosing class or block and no prefix on its
    // qualified name. The empty type makes Declare write just the name: a label loop that is not
    // external gives "static loop;", and an external one gives "loop;".
    PaAsmSymbolDw(std::string name, int module, bool external, std::uint32_t zone, std::uint32_t address)
        : PaSymbolIH(std::move(name), nullptr, module, PaTypeDwarf::TypeRef(), DiSourceRange(), external, 0),
          location_{zone, address} {}
    // Always true, so Declare never writes extern for a label.
    bool IsDefinition() const override { return true; }
    ZoneAddressValue ZoneAddress() const override { return location_; }

private:
    // Zone and address are kept as a pair, in the order the constructor lists them.
    ZoneAddressValue location_;
};

// Stands for an entry that only refers to another one; every question goes to the symbol in the
// target cell at the time it is asked.
class PaSymbolDwarfProxy : public PaSymbolExpanded {
public:
    // The cell is not owned and must outlive the proxy. It may still be empty, or the pointer
    // null, at this point: nothing is read until the first question, so a proxy can be made before
    // the symbol it refers to.
    explicit PaSymbolDwarfProxy(PaSymbolDwarf::Cell* target) : target_(target) {}
    // Returns the pointer unchecked, so unlike Target it can be called on a proxy whose cell is
    // null or empty.
    PaSymbolDwarf::Cell* TargetCell() const { return target_; }
    void SetTargetCell(PaSymbolDwarf::Cell* target) { target_ = target; }
    const PaSymbol& Target() const;

protected:
    PaSymbolDwarf::Cell* target_;
};

// Forwards the questions that are common to all kinds. A target may itself be a proxy, in which
// case the call travels on from there, so a chain of proxies must end in a stored symbol.
template <class View>
class PaSymbolDwarfProxyOf : public PaSymbolDwarfProxy, public View {
public:
    using PaSymbolDwarfProxy::PaSymbolDwarfProxy;
    // Takes the same route through PaSymbolExpanded as the stored symbols, for the same ambiguity.
    PaSymbol* General() { return static_cast<PaSymbolExpanded*>(this); }

    const PaType* Type() const override { return Target().Type(); }
    bool IsGlobal() const override { return Target().IsGlobal(); }
    bool IsStatic() const override { return Target().IsStatic(); }
    bool IsExternal() const override { return Target().IsExternal(); }
    std::string QualifiedName() const override { return Target().QualifiedName(); }
    // For an unnamed stored target this is the placeholder with the target's address, so the proxy
    // and its target show the same name.
    std::string Name() const override { return Target().Name(); }
    bool IsUnnamed() const override { return Target().IsUnnamed(); }
    bool HasExtraProperty() const override { return Target().HasExtraProperty(); }
    // Runs inside the target, so the storage words and the type it writes come from the target's
    // own answers.
    void Declare(std::ostream& stream) const override { Target().Declare(stream); }
    DiSourceRange FirstSourceRange() const override { return Target().FirstSourceRange(); }
    DiSourceRange SecondSourceRange() const override { return Target().SecondSourceRange(); }
    std::string VariableAttributeName(std::uint32_t n) const override { return Target().VariableAttributeName(n); }
    std::string FunctionAttributeName(std::uint32_t n) const override { return Target().FunctionAttributeName(n); }
    bool HasAssociatedPragmas() const override { return Target().HasAssociatedPragmas(); }
    std::unique_ptr<PaPragmaIterator> AssociatedPragmas() const override { return Target().AssociatedPragmas(); }
    // Returns the proxy and not the target, so that answers overridden in the proxy are the ones a
    // caller sees.
    const PaSymbolExpanded* Expanded() const override { return this; }
    // Target yields a PaSymbol, so this question and the two below first go to its expanded view.
    int Access() const override { return Target().Expanded()->Access(); }
    const PaStructureType* EnclosingClass() const override { return Target().Expanded()->EnclosingClass(); }
    const DuScopeMembers* EnclosingBlock() const override { return Target().Expanded()->EnclosingBlock(); }
};

class PaVariableSymbolDwarfProxy : public PaSymbolDwarfProxyOf<PaVariableSymbolExpanded>, public DiVariableObject {
public:
    using PaSymbolDwarfProxyOf::PaSymbolDwarfProxyOf;
    // A definition that completes a declaration may name a type of its own: `extern const char
    // t[];` is completed by a definition with the array's size. The definition's type holds.
    void SetOwnType(PaTypeDwarf::TypeRef type) { ownType_ = type; }
    // With an own type set, Target is not consulted, so the type is available even while the cell
    // is empty. If the declaration has t[] and the own type is t[6], the answer is t[6]; without
    // an own type it is t[].
    const PaType* Type() const override { return ownType_.Empty() ? Target().Type() : ownType_.Type(); }
    PaDataSymbol* AsDataSymbol() override { return this; }
    const PaDataSymbol* AsDataSymbol() const override { return this; }
    PaVariableSymbol* AsVariableSymbol() override { return this; }
    const PaVariableSymbol* AsVariableSymbol() const override { return this; }
    // Fixed for variables, whatever the target answers; a function proxy is told by its creator
    // instead.
    bool IsDefinition() const override { return true; }
    bool IsLocal() const override { return Var().IsLocal(); }

    // Forwarded like the rest, so with a stored variable as target it ends in that variable's
    // unsupported error.
    void SetType(const PaType* type) override { Var().SetType(type); }
    std::uint64_t Size() const override { return Var().Size(); }
    std::uint32_t Alignment() const override { return Var().Alignment(); }
    bool IsParameter() const override { return Var().IsParameter(); }
    bool HasStaticStorage() const override { return Var().HasStaticStorage(); }
    bool IsObject() const override { return Var().IsObject(); }
    bool HasInitializer() const override { return Var().HasInitializer(); }
    bool HasAttribute(std::uint16_t n) const override { return Var().HasAttribute(n); }
    // Writes into the target's attribute list, so the change also shows on the target itself and
    // on other proxies of the same cell.
    void SetAttribute(std::uint16_t n) override { Var().SetAttribute(n); }
    void ClearAttribute(std::uint16_t n) override { Var().ClearAttribute(n); }
    std::uint32_t AttributeCount() const override { return Var().AttributeCount(); }
    bool IsAnonymousUnion() const override { return Var().IsAnonymousUnion(); }
    bool IsConstant() const override { return Var().IsConstant(); }
    bool IsStringLiteral() const override { return Var().IsStringLiteral(); }
    bool IsLocated() const override { return Var().IsLocated(); }
    std::uint64_t Location() const override { return Var().Location(); }
    void SetLocation(bool located, std::uint64_t location) override { Var().SetLocation(located, location); }
    std::string LocationString() const override { return Var().LocationString(); }
    void SetLocationString(const std::string& text) override { Var().SetLocationString(text); }
    bool HasAttributeNoInit() const override { return Var().HasAttributeNoInit(); }
    void ClearAttributeNoInit() override { Var().ClearAttributeNoInit(); }
    void SetAttributeNoInit() override { Var().SetAttributeNoInit(); }
    bool HasAttributeRoot() const override { return Var().HasAttributeRoot(); }
    void ClearAttributeRoot() override { Var().ClearAttributeRoot(); }
    void SetAttributeRoot() override { Var().SetAttributeRoot(); }
    bool AddressTaken() const override { return Var().AddressTaken(); }
    bool IsOkToDelete() const override { return Var().IsOkToDelete(); }
    // Artificial and this-parameter status belong to the expanded variable view, hence the extra
    // step after Var.
    bool IsArtificial() const override { return Var().VariableExpanded()->IsArtificial(); }
    bool IsThisParameter() const override { return Var().VariableExpanded()->IsThisParameter(); }

    bool PrintsItself() const override { return false; }
    // Name is forwarded, so this prints the target's name.
    void Print(std::ostream& stream) const override { stream << Name(); }
    void WriteName(std::ostream& stream) const override { stream << Name(); }
    bool SecondFlag() const override { return IsParameter(); }

private:
    // Const, yet returns a symbol that can be changed, so the const queries and the setters can
    // share it. A target that is not a variable ends in an internal error.
    PaVariableSymbol& Var() const;

    // Empty unless SetOwnType is called, in which case it takes precedence over the target's type.
    PaTypeDwarf::TypeRef ownType_;
};

class PaFunctionSymbolDwarfProxy : public PaSymbolDwarfProxyOf<PaFunctionSymbolExpanded> {
public:
    // Whether the proxy counts as a definition is decided by its creator and may differ from the
    // target, as when a definition refers to its earlier declaration.
    PaFunctionSymbolDwarfProxy(PaSymbolDwarf::Cell* target, bool definition)
        : PaSymbolDwarfProxyOf(target), definition_(definition) {}
    PaFunctionSymbol* AsFunctionSymbol() override { return this; }
    const PaFunctionSymbol* AsFunctionSymbol() const override { return this; }
    bool IsDefinition() const override { return definition_; }
    // Asks the expanded view directly, so unlike the calls through Fn it does not check that the
    // target is a function.
    bool IsLocal() const override { return Target().Expanded()->IsLocal(); }

    void SetType(const PaType* type) override { Fn().SetType(type); }
    bool IsMain() const override { return Fn().IsMain(); }
    bool IsStaticInitializer() const override { return Fn().IsStaticInitializer(); }
    bool HasAttribute(std::uint16_t n) const override { return Fn().HasAttribute(n); }
    void SetAttribute(std::uint16_t n) override { Fn().SetAttribute(n); }
    void ClearAttribute(std::uint16_t n) override { Fn().ClearAttribute(n); }
    // Comes from the same target as HasAttribute, so the bound and the bits of an attribute loop
    // agree.
    std::uint32_t AttributeCount() const override { return Fn().AttributeCount(); }
    bool IsLocated() const override { return Fn().IsLocated(); }
    std::uint64_t Location() const override { return Fn().Location(); }
    void SetLocation(bool located, std::uint64_t location) override { Fn().SetLocation(located, location); }
    std::string LocationString() const override { return Fn().LocationString(); }
    void SetLocationString(const std::string& text) override { Fn().SetLocationString(text); }
    bool HasExtraFunctionPropertyA() const override { return Fn().HasExtraFunctionPropertyA(); }
    std::vector<std::uint64_t> Vector() const override { return Fn().Vector(); }
    void SetVector(const std::vector<std::uint64_t>& v) override { Fn().SetVector(v); }
    bool IsIntrinsic() const override { return Fn().IsIntrinsic(); }
    // Sets the flag on the target, where IsIntrinsic reads it back; the proxy keeps no flag of its
    // own.
    void SetIntrinsic() override { Fn().SetIntrinsic(); }
    void ClearIntrinsic() override { Fn().ClearIntrinsic(); }
    // Hands on the caller's variable by reference, so a target that supports the question can
    // write its result straight into it.
    bool HasAttributeIntrinsicTarget(std::uint32_t& n) const override { return Fn().HasAttributeIntrinsicTarget(n); }
    bool HasAttributeRootFunction() const override { return Fn().HasAttributeRootFunction(); }
    void SetAttributeRootFunction() override { Fn().SetAttributeRootFunction(); }
    void ClearAttributeRootFunction() override { Fn().ClearAttributeRootFunction(); }
    bool HasAttributeNoReturn() const override { return Fn().HasAttributeNoReturn(); }
    void SetAttributeNoReturn() override { Fn().SetAttributeNoReturn(); }
    void ClearAttributeNoReturn() override { Fn().ClearAttributeNoReturn(); }
    bool HasExtraFunctionPropertyB() const override { return Fn().HasExtraFunctionPropertyB(); }
    std::uint32_t MemoryForTemps() const override { return Fn().MemoryForTemps(); }
    bool IsInline() const override { return Fn().IsInline(); }
    bool IsForcedInline() const override { return Fn().IsForcedInline(); }
    bool IsOkToDelete() const override { return Fn().IsOkToDelete(); }
    bool IsOkToInline() const override { return Fn().IsOkToInline(); }
    // This and the remaining questions belong to the expanded function view, so they take one more
    // step after Fn has checked the target's kind.
    bool HasNoSignature() const override { return Fn().FunctionExpanded()->HasNoSignature(); }
    int SpecialMemberKind() const override { return Fn().FunctionExpanded()->SpecialMemberKind(); }
    bool IsExplicit() const override { return Fn().FunctionExpanded()->IsExplicit(); }
    bool HasThis() const override { return Fn().FunctionExpanded()->HasThis(); }
    bool IsVirtual() const override { return Fn().FunctionExpanded()->IsVirtual(); }
    bool IsArtificial() const override { return Fn().FunctionExpanded()->IsArtificial(); }

private:
    PaFunctionSymbol& Fn() const;
    // The only answer stored in the function proxy itself; it stays the same when SetTargetCell
    // points the proxy elsewhere.
    bool definition_;
};

}  // namespace dbginfo
