/*
 * Presents the variables, functions, typedefs and assembler labels of a Tavro file through the
 * kernel's symbol interfaces. An object is its own sort key: the identity base holds what the set
 * compares, and Symbol() leads from a key found there back to the full symbol. PaSymbolTv adds the
 * fields common to the kinds, and the subclasses add flags, attributes or an address. Types,
 * attributes and the intrinsic flag can change later, while the identity is fixed at construction
 * because the order of the set rests on it.
 */
#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/typemodel/OgAttributeSet.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

class TvModuleTable;
class DuScopeMembers;

namespace dbginfo {

// The symbols of a Tavro executable as the kernel sees them. They are made while the file's
// variable information is read and live in the file's symbol set (TvSymbolSet), which orders
// them by identity: name entry, module number, enclosing scope. The classes form one family and
// are kept together here.

// Name entry, scope and module number of a symbol; alone it is a search key.
class PaSymbolTvIdentity {
public:
    // Keeps the pointers without owning them, so the name entry and the scope must outlive the
    // symbol or key.
    PaSymbolTvIdentity(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number)
        : name_(name), scope_(scope), number_(number) {}
    // Virtual, so a complete symbol can be deleted through a pointer to its identity.
    virtual ~PaSymbolTvIdentity() = default;
    // The complete symbol; null for a search key.
    virtual const PaSymbol* Symbol() const { return nullptr; }

    const scoped_name_rec* NameEntry() const { return name_; }
    const DuScopeMembers* Scope() const { return scope_; }
    std::uint32_t Number() const { return number_; }

private:
    // These three have no setters: changing one while the symbol is in an ordered set would leave
    // it in the wrong place and make searches miss it.
    const scoped_name_rec* name_;
    const DuScopeMembers* scope_;
    std::uint32_t number_;
};

// The identity order.
struct TvIdentityLess {
    // Passed to scoped_less for comparing names. It has no default, so it must be set when the
    // comparator is made.
    type_universe* universe;
    bool operator()(const PaSymbolTvIdentity* a, const PaSymbolTvIdentity* b) const;
};

// What the reader knows about a symbol of whatever kind. The defaults describe a symbol that is
// not external and has no type; a null table makes attribute names come out as __unknown__.
struct TvSymbolFields {
    const TvModuleTable* table = nullptr;
    const PaType* type = nullptr;
    DiSourceRange first;
    DiSourceRange second;
    bool external = false;
    int access = 0;
};

// The kernel interface is a virtual base, so a subclass that adds a further interface built on it
// still has one copy, and the overrides here serve both.
class PaSymbolTv : public PaSymbolTvIdentity, public virtual PaSymbolExpanded {
public:
    PaSymbolTv(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number, const TvSymbolFields& fields)
        : PaSymbolTvIdentity(name, scope, number), fields_(fields) {}

    const PaSymbol* Symbol() const override { return this; }

    const PaType* Type() const override { return fields_.type; }
    bool IsGlobal() const override;
    // The plain rule is that what is not external is static. PaVariableSymbolTv narrows it, since
    // an automatic variable is neither.
    bool IsStatic() const override { return !fields_.external; }
    bool IsExternal() const override { return fields_.external; }
    std::string QualifiedName() const override;
    std::string Name() const override;
    bool IsUnnamed() const override { return NameEntry() == nullptr; }
    bool IsDefinition() const override { return true; }
    bool HasExtraProperty() const override { return false; }
    void Declare(std::ostream& stream) const override;
    DiSourceRange FirstSourceRange() const override { return fields_.first; }
    DiSourceRange SecondSourceRange() const override { return fields_.second; }
    std::string VariableAttributeName(std::uint32_t attribute) const override;
    std::string FunctionAttributeName(std::uint32_t attribute) const override;
    bool HasAssociatedPragmas() const override { return false; }
    std::unique_ptr<PaPragmaIterator> AssociatedPragmas() const override;

    int Access() const override { return fields_.access; }
    const PaStructureType* EnclosingClass() const override;
    // The scope from the identity is the single source for the block, for IsLocal and for half of
    // IsGlobal; these must stay in agreement.
    const DuScopeMembers* EnclosingBlock() const override { return Scope(); }
    bool IsLocal() const override { return Scope() != nullptr; }

protected:
    // The attribute words written before the declaration.
    virtual void DeclareAttributes(std::ostream&) const {}
    // Protected because the subclasses replace the type through SetType and read the external
    // flag.
    TvSymbolFields fields_;
};

class PaVariableSymbolTv : public PaSymbolTv, public virtual PaVariableSymbolExpanded {
public:
    // Bits that may be combined: 9 is an artificial parameter, which IsThisParameter accepts once
    // its name is "this".
    enum Flags : std::uint8_t { kParameter = 1, kStaticStorage = 2, kAnonymousUnion = 4, kArtificial = 8 };
    PaVariableSymbolTv(const scoped_name_rec* name, const DuScopeMembers* scope, std::uint32_t number,
                       const TvSymbolFields& fields, std::uint8_t flags, const OgAttributeSet& attributes)
        : PaSymbolTv(name, scope, number, fields), flags_(flags), attributes_(attributes) {}

    // With static storage and not external, as for a file-level static, the answer is true. An
    // automatic local has neither mark and gives false, where the base rule would say true.
    bool IsStatic() const override { return (flags_ & kStaticStorage) && !fields_.external; }
    bool IsLocal() const override { return Scope() != nullptr; }

    // The type is not part of the identity, so it may be replaced while the symbol is in the set.
    void SetType(const PaType* type) override { fields_.type = type; }
    std::uint64_t Size() const override;
    std::uint32_t Alignment() const override;
    bool IsParameter() const override { return flags_ & kParameter; }
    bool HasStaticStorage() const override { return flags_ & kStaticStorage; }
    bool IsObject() const override { return AsFunctionSymbol() == nullptr; }
    bool HasInitializer() const override;

    bool HasAttribute(std::uint16_t attribute) const override;
    void SetAttribute(std::uint16_t attribute) override { attributes_ = attributes_.With(attribute, true); }
    void ClearAttribute(std::uint16_t attribute) override { attributes_ = attributes_.With(attribute, false); }
    std::uint32_t AttributeCount() const override { return attributes_.BitCount(); }
    bool IsAnonymousUnion() const override { return flags_ & kAnonymousUnion; }
    bool IsConstant() const override;
    bool IsStringLiteral() const override;
    bool IsLocated() const override;
    std::uint64_t Location() const override;
    void SetLocation(bool located, std::uint64_t location) override;
    std::string LocationString() const override;
    void SetLocationString(const std::string& text) override;
    bool HasAttributeNoInit() const override;
    void ClearAttributeNoInit() override;
    void SetAttributeNoInit() override;
    bool HasAttributeRoot() const override;
    void ClearAttributeRoot() override;
    void SetAttributeRoot() override;
    bool AddressTaken() const override;
    bool IsOkToDelete() const override;

    bool IsArtificial() const override { return flags_ & kArtificial; }
    bool IsThisParameter() const override { return IsArtificial() && IsParameter() && Name() == "this"; }

protected:
    void DeclareAttributes(std::ostream& stream) const override;

private:
    std::uint8_t flags_;
    // Its bit count is also AttributeCount, the limit both for HasAttribute and for the loop that
    // prints the names.
    OgAttributeSet attributes_;
};

// Properties of a function, handed over as a group and returned by the accessors below. Of these,
// only intrinsic can be changed after construction.
struct TvFunctionFlags {
    bool main = false;
    bool artificial = false;
    bool propertyB = false;
    bool propertyA = false;
    bool intrinsic = false;
    int specialMemberKind = 0;
    bool isExplicit = false;
    // 2 is a member function with a this pointer and 3 is a virtual one, which has it too; HasThis
    // and IsVirtual read other values as neither.
    int memberKind = 0;
};

// The constructor takes no scope and passes null, so a function is not local, and two functions
// are told apart by name entry and module number alone.
class PaFunctionSymbolTv : public PaSymbolTv, public virtual PaFunctionSymbolExpanded {
public:
    PaFunctionSymbolTv(const scoped_name_rec* name, std::uint32_t number, const TvSymbolFields& fields,
                       const TvFunctionFlags& flags, const OgAttributeSet& attributes)
        : PaSymbolTv(name, nullptr, number, fields), flags_(flags), attributes_(attributes) {}

    void SetType(const PaType* type) override { fields_.type = type; }
    bool IsMain() const override { return flags_.main; }
    bool IsStaticInitializer() const override;
    bool HasAttribute(std::uint16_t attribute) const override;
    void SetAttribute(std::uint16_t attribute) override { attributes_ = attributes_.With(attribute, true); }
    void ClearAttribute(std::uint16_t attribute) override { attributes_ = attributes_.With(attribute, false); }
    std::uint32_t AttributeCount() const override { return attributes_.BitCount(); }
    bool IsLocated() const override;
    std::uint64_t Location() const override;
    void SetLocation(bool located, std::uint64_t location) override;
    std::string LocationString() const override;
    void SetLocationString(const std::string& text) override;
    bool HasExtraFunctionPropertyA() const override { return flags_.propertyA; }
    std::vector<std::uint64_t> Vector() const override;
    void SetVector(const std::vector<std::uint64_t>& vector) override;
    bool IsIntrinsic() const override { return flags_.intrinsic; }
    // Affects later output as well: Declare writes __intrinsic as long as the flag is set.
    void SetIntrinsic() override { flags_.intrinsic = true; }
    void ClearIntrinsic() override { flags_.intrinsic = false; }
    bool HasAttributeIntrinsicTarget(std::uint32_t& intrinsic) const override;
    bool HasAttributeRootFunction() const override;
    void SetAttributeRootFunction() override;
    void ClearAttributeRootFunction() override;
    bool HasAttributeNoReturn() const override;
    void SetAttributeNoReturn() override;
    void ClearAttributeNoReturn() override;
    bool HasExtraFunctionPropertyB() const override { return flags_.propertyB; }
    std::uint32_t MemoryForTemps() const override;
    bool IsInline() const override;
    bool IsForcedInline() const override;
    bool IsOkToDelete() const override;
    bool IsOkToInline() const override;

    // The signature belongs to the name entry, so the answer comes from the kind of that entry and
    // not from the function's type.
    bool HasNoSignature() const override { return !scoped_kind_is_overload(NameEntry()); }
    int SpecialMemberKind() const override { return flags_.specialMemberKind; }
    bool IsExplicit() const override { return flags_.isExplicit; }
    bool HasThis() const override { return flags_.memberKind == 2 || flags_.memberKind == 3; }
    bool IsVirtual() const override { return flags_.memberKind == 3; }
    bool IsArtificial() const override { return flags_.artificial; }

protected:
    void DeclareAttributes(std::ostream& stream) const override;

private:
    TvFunctionFlags flags_;
    OgAttributeSet attributes_;
};

// Inherits the full constructor, scope included, so a typedef inside a block can be placed there.
class PaTypedefSymbolTv : public PaSymbolTv, public virtual PaTypedefSymbol {
public:
    using PaSymbolTv::PaSymbolTv;
};

// A label known by zone and address. It has no scope, and its location is fixed at construction.
class PaAsmSymbolTv : public PaSymbolTv, public virtual PaAsmSymbol {
public:
    PaAsmSymbolTv(const scoped_name_rec* name, std::uint32_t number, const TvSymbolFields& fields, std::uint32_t zone,
                  std::uint32_t address)
        : PaSymbolTv(name, nullptr, number, fields), location_{zone, address} {}
    ZoneAddressValue ZoneAddress() const override { return location_; }

private:
    ZoneAddressValue location_;
};

}  // namespace dbginfo
